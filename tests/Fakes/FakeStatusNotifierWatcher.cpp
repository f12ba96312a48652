// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Fakes/FakeStatusNotifierWatcher.h"

#include <QDBusMessage>

namespace voltari::testing {

namespace {

const QString kService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(QDBusConnection bus)
    : m_bus(std::move(bus))
{
    m_bus.registerObject(kPath, this,
                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                             QDBusConnection::ExportAllSignals);
    m_isOwner = m_bus.registerService(kService);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher()
{
    m_bus.unregisterService(kService);
    m_bus.unregisterObject(kPath);
}

void FakeStatusNotifierWatcher::RegisterStatusNotifierItem(const QString& serviceOrPath)
{
    m_registrations.append({message().service(), serviceOrPath});
    if (!m_answersRegistrations) {
        setDelayedReply(true);  // and never replies: a hung panel
        return;
    }
    const QString item = serviceOrPath.startsWith(QLatin1Char('/')) ? message().service() + serviceOrPath
                                                                    : serviceOrPath + QStringLiteral("/StatusNotifierItem");
    m_items.append(item);
    emit StatusNotifierItemRegistered(item);
}

} // namespace voltari::testing

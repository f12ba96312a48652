// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>

namespace voltari {

namespace {

// The first instance answers from its main thread, which a refresh holds for a few ms at most.
constexpr int kForwardTimeoutMilliseconds = 3000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

SingleInstance::~SingleInstance()
{
    if (m_ownsName) {
        m_bus.unregisterService(QString::fromLatin1(kServiceName));
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

SingleInstance::Role SingleInstance::claim()
{
    QDBusConnectionInterface* daemon = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!daemon) {
        return Role::alone;
    }
    const QString path = QString::fromLatin1(kObjectPath);
    if (!m_bus.objectRegisteredAt(path)) {
        m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
        QString::fromLatin1(kServiceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        m_bus.unregisterObject(path);
        return Role::alone;  // a bus that refuses names: better a second item than none
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        return Role::first;
    }
    m_bus.unregisterObject(path);
    return Role::later;
}

bool SingleInstance::forward(Request request)
{
    const QString method = request == Request::showPreviewWindow ? QStringLiteral("ShowPreviewWindow")
                                                                 : QStringLiteral("ShowDashboard");
    const QDBusMessage call = QDBusMessage::createMethodCall(
        QString::fromLatin1(kServiceName), QString::fromLatin1(kObjectPath), QString::fromLatin1(kInterface), method);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kForwardTimeoutMilliseconds);
    return reply.type() == QDBusMessage::ReplyMessage;
}

void SingleInstance::ShowDashboard()
{
    emit showDashboardRequested();
}

void SingleInstance::ShowPreviewWindow()
{
    emit showPreviewWindowRequested();
}

} // namespace voltari

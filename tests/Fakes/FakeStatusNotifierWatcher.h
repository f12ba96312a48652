// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>

namespace voltari::testing {

// Stands in for a panel on a test's private bus: owns org.kde.StatusNotifierWatcher, accepts
// registrations the way the real hosts resolve them ("/path" means the sender's unique name at
// that path, anything else a name at /StatusNotifierItem), and says a host is present.
class FakeStatusNotifierWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    // On a connection of its own, which it keeps; the name is released when it goes.
    explicit FakeStatusNotifierWatcher(QDBusConnection bus);
    ~FakeStatusNotifierWatcher() override;

    bool isOwner() const { return m_isOwner; }
    // "service/path" of each registered item.
    QStringList registeredItems() const { return m_items; }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // false: registrations are taken but never answered, as by a panel that hangs.
    void setAnswersRegistrations(bool answers) { m_answersRegistrations = answers; }
    // (sender, argument) of each registration.
    const QList<QPair<QString, QString>>& registrations() const { return m_registrations; }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath);
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);

private:
    QDBusConnection m_bus;
    bool m_isOwner = false;
    bool m_answersRegistrations = true;
    QStringList m_items;
    QList<QPair<QString, QString>> m_registrations;
};

} // namespace voltari::testing

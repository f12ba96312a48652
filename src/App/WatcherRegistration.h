// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QTimer>

#include <cstdint>
#include <memory>

class QDBusServiceWatcher;

namespace voltari {

// The item's registration with the session's org.kde.StatusNotifierWatcher: registers by the
// connection's unique name (again whenever the watcher's owner changes) and follows whether a
// host shows the registered items. Every call is asynchronous, with a timeout of 2 s; a
// watcher that does not answer in time counts as none, and is asked again later.
class WatcherRegistration : public QObject {
    Q_OBJECT

public:
    explicit WatcherRegistration(QDBusConnection bus, QObject* parent = nullptr);
    ~WatcherRegistration() override;

    // Starts following the watcher. Emits `answered` once the first answer is known, before
    // returning when there is no watcher at all.
    void start();
    void stop();

    // The watcher accepted the item and says a host shows its items.
    bool isShownByHost() const { return m_isRegistered && m_isHostRegistered; }

signals:
    // A new answer to isShownByHost() is known (it may be the same as before).
    void answered();

private slots:
    void onHostsChanged();

private:
    void registerWithWatcher();
    void readHostRegistered();
    void watcherOwnerChanged(const QString& newOwner);

    QDBusConnection m_bus;
    std::unique_ptr<QDBusServiceWatcher> m_watcherWatcher;
    bool m_isStarted = false;
    bool m_isRegistered = false;       // the current watcher accepted us
    bool m_isHostRegistered = false;   // ... and says a host shows its items
    std::uint64_t m_registration = 0;  // drops replies for a watcher that has gone since
    QTimer m_retry;                    // asks again a watcher that did not answer
    int m_retryDelayMilliseconds = 5000;
};

} // namespace voltari

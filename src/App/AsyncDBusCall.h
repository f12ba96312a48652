// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QObject>

#include <functional>

namespace voltari {

// Sends `message` on `bus` without waiting; `answered` gets the reply (or the error, a
// timeout included) on `context`'s thread, unless `context` is gone by then. `timeoutMs` -1
// is the bus default (25 s).
inline void callAsync(const QDBusConnection& bus, const QDBusMessage& message, QObject* context,
                      std::function<void(const QDBusPendingCall&)> answered, int timeoutMs = -1)
{
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(message, timeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* call) {
                         call->deleteLater();
                         answered(*call);
                     });
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/LowPowerModeSystem.h"

#include <QDBusConnection>

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>

namespace voltari {

// The low power mode as power-profiles-daemon's "power-saver" profile, over D-Bus: on when
// `ActiveProfile` is "power-saver"; switching on selects "power-saver", off selects "balanced".
// Asks `org.freedesktop.UPower.PowerProfiles` first, then the older `net.hadess.PowerProfiles`
// name that daemons before 0.20 and tuned-ppd own.
//
// Every call blocks the calling thread (any thread, a plain std::thread included) on a blocking
// QDBusConnection call, which needs no event loop in that thread; the connection's own thread
// reads the replies. A read and a change may run at the same time. The monitor makes both on
// worker threads, never on the UI thread.
class PowerProfilesLowPowerMode final : public LowPowerModeSystem {
public:
    // A hung daemon must not hold a read for D-Bus's default 25 s: polls would queue up.
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{500};
    // A change may wait for the user to answer an authorization prompt.
    static constexpr std::chrono::milliseconds kDefaultChangeTimeout{std::chrono::minutes(5)};

    // Gives the connection; called once, on the thread of the first read or change.
    using BusConnector = std::function<QDBusConnection()>;

    // `bus` is a private bus in tests.
    explicit PowerProfilesLowPowerMode(QDBusConnection bus,
                                       std::chrono::milliseconds readTimeout = kDefaultReadTimeout,
                                       std::chrono::milliseconds changeTimeout = kDefaultChangeTimeout);
    // The application's: `connect` returns the system bus. Connecting waits for the bus's
    // authentication and Hello round trips, so it is left to the first read, which runs on the
    // controller's worker, never on the thread that builds the services.
    explicit PowerProfilesLowPowerMode(BusConnector connect,
                                       std::chrono::milliseconds readTimeout = kDefaultReadTimeout,
                                       std::chrono::milliseconds changeTimeout = kDefaultChangeTimeout);

    // A property Get; absent when no daemon answers, the call fails or times out.
    std::optional<bool> currentValue() override;
    // As currentValue, and unavailable when neither name is served or there is no bus.
    LowPowerModeReading read() override;
    // A property Set that allows interactive authorization.
    std::optional<LowPowerModeError> setEnabled(bool enabled) override;

private:
    QDBusConnection bus();

    BusConnector m_connect;
    std::once_flag m_connected;  // reads and changes run on two workers
    std::optional<QDBusConnection> m_bus;
    int m_readTimeoutMilliseconds;
    int m_changeTimeoutMilliseconds;
};

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string_view>

namespace voltari {

using WallClockTime = std::chrono::system_clock::time_point;

// One reading of the battery, the adapter and the system's power draw.
// Watts are signed only for the battery: positive while it takes in power.
struct BatterySnapshot {
    std::int64_t level = 0;                          // percent, 0...100
    std::optional<double> systemWatts{};             // 0...250
    std::optional<double> batteryPowerWatts{};       // -250...250
    std::optional<double> adapterWatts{};            // 0...250
    std::optional<double> adapterCapacityWatts{};    // 0...250
    std::optional<double> temperatureCelsius{};
    std::optional<std::int64_t> timeToFullMinutes{}; // 0...1440
    std::optional<std::int64_t> timeToEmptyMinutes{}; // 0...1440, only while on battery
    bool isConnectedToPower = false;
    bool isCharging = false;
    // The firmware's charge limit (the end threshold), 1...100 percent; absent where the
    // battery has none. 100 is the attribute with no limit set.
    std::optional<std::int64_t> chargeLimitPercent{};
    // On the charger and not charging because the charge reached the limit.
    bool isHeldAtChargeLimit = false;
    // The firmware took the limit but charges past it (seen for a minute on the charger).
    bool isChargeLimitIgnored = false;
    WallClockTime updatedAt{};

    // The snapshot before the first reading and whenever the battery cannot be read.
    // Built once, on first use; every call returns the same value.
    static const BatterySnapshot& empty();

    // String-table key for the power state; the UI layer looks it up in the user's locale.
    std::string_view stateLabel() const;

    // Every field equal; absent equals only absent; NaN equals nothing (std::optional<double>
    // compares the doubles with ==).
    friend bool operator==(const BatterySnapshot& lhs, const BatterySnapshot& rhs) = default;
};

// Which sources this machine has, learnt from the readings: a source counts from its first
// reading on (a key present, even with an implausible value), so a reading missed for a moment
// stays a gap in a source that exists, while a source never seen is one the machine lacks.
struct MeasuredSources {
    bool temperature = false;  // any battery temperature: SMC keys or the battery's own
    // The system's draw on the charger: a system load or charger input sensor (Apple's SMC).
    // Without one (x86) only the battery's own power is known while the charger is in.
    bool systemPower = false;

    friend bool operator==(const MeasuredSources&, const MeasuredSources&) = default;
};

} // namespace voltari

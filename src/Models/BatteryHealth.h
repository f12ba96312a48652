// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace voltari {

// The battery's wear as the driver reports it; every field absent where it does not.
struct BatteryHealth {
    // What a full charge holds now and held new, in one unit: Wh when the driver reports
    // energy, else Ah (then no watt-hours are known).
    std::optional<double> fullCapacity;
    std::optional<double> designCapacity;
    bool capacityIsEnergy = false;
    std::optional<std::int64_t> cycleCount;
    std::optional<std::string> technology;
    std::optional<std::string> manufacturer;
    std::optional<std::string> model;

    // Capacity now against design, in percent (above 100 for a new battery that beats its
    // rating); absent without both.
    std::optional<double> healthPercent() const
    {
        if (!fullCapacity || !designCapacity || !(*designCapacity > 0)) {
            return std::nullopt;
        }
        return 100.0 * *fullCapacity / *designCapacity;
    }
    std::optional<double> fullWattHours() const { return capacityIsEnergy ? fullCapacity : std::nullopt; }
    std::optional<double> designWattHours() const { return capacityIsEnergy ? designCapacity : std::nullopt; }

    friend bool operator==(const BatteryHealth&, const BatteryHealth&) = default;
};

} // namespace voltari

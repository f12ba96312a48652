// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltari {

// The battery registry's values from sysfs power-supply attributes, as plain values: what
// SysfsBatteryRegistry reads goes in, the registry's keys and units come out. Decides
// nothing about the machine beyond what the attributes say.

// The registry's "no estimate" time, minutes.
inline constexpr std::int64_t kNoTimeEstimate = 65535;

// One system battery's attributes as the driver gives them: µWh, µAh, µV, µA, µW, %, 0.1 °C
// and seconds. Absent: the file is missing or holds no number.
struct BatteryAttributes {
    std::optional<std::string> status;  // "Charging", "Discharging", "Full", ...
    std::optional<std::int64_t> capacity;
    std::optional<std::int64_t> energyNow;
    std::optional<std::int64_t> energyFull;
    std::optional<std::int64_t> chargeNow;
    std::optional<std::int64_t> chargeFull;
    std::optional<std::int64_t> voltageNow;
    std::optional<std::int64_t> currentNow;
    std::optional<std::int64_t> currentAverage;
    std::optional<std::int64_t> powerNow;
    std::optional<std::int64_t> temp;
    std::optional<std::int64_t> timeToFullAverage;
    std::optional<std::int64_t> timeToFullNow;
    // The driver has a time_to_full_* file, even when it holds no estimate now.
    bool hasTimeToFull = false;
    std::optional<std::int64_t> timeToEmptyAverage;
    std::optional<std::int64_t> timeToEmptyNow;

    // Wear: what a full charge holds now against new, in µWh or µAh, and the identity.
    std::optional<std::int64_t> energyFullDesign;
    std::optional<std::int64_t> chargeFullDesign;
    std::optional<std::int64_t> cycleCount;
    std::optional<std::string> technology;
    std::optional<std::string> manufacturer;
    std::optional<std::string> modelName;

    // Charge control, in percent: charging stops at the end threshold and resumes below the
    // start threshold. Absent where the driver has no such attribute.
    std::optional<std::int64_t> chargeControlEndThreshold;
    std::optional<std::int64_t> chargeControlStartThreshold;
};

// One system Mains or USB supply's attributes: µV and µA.
struct LinePowerAttributes {
    std::optional<std::int64_t> online;
    std::optional<std::int64_t> voltageMax;
    std::optional<std::int64_t> voltageMaxDesign;
    std::optional<std::int64_t> currentMax;
    std::optional<std::int64_t> voltageNow;
    std::optional<std::int64_t> currentNow;
};

// Everything one registry read takes in.
struct PowerSupplyAttributes {
    std::vector<BatteryAttributes> batteries;     // present system batteries only
    std::vector<LinePowerAttributes> linePowers;  // system line-power supplies only
    std::optional<std::int64_t> smcACInputMicrowatts;      // macsmc_hwmon "AC Input Power"
    std::optional<std::int64_t> smcTotalSystemMicrowatts;  // macsmc_hwmon "Total System Power"
    // An Apple laptop, whose battery driver's capacity does not follow the charge.
    bool appleLaptop = false;
};

// The registry's properties; absent when there is no system battery.
std::optional<PropertyMap> registryProperties(const PowerSupplyAttributes& attributes);

// "AC Power" when a line-power supply is online, "Battery Power" when none is and a battery
// discharges, else absent. Reads only the statuses and `online`.
std::optional<std::string> providingPowerSourceType(const PowerSupplyAttributes& attributes);

// Whether class/dmi/id's sys_vendor and product_name name an Apple laptop. Its capacity file
// stays put while the charge moves (upower ignores it on MacBooks for this reason).
bool isAppleLaptop(std::optional<std::string_view> systemVendor, std::optional<std::string_view> productName);

} // namespace voltari

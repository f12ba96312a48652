// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/BatteryRegistry.h"

#include <filesystem>
#include <string>

namespace voltari {

// The battery registry read from sysfs: <root>/class/power_supply for the batteries and the
// line-power supplies, <root>/class/hwmon for the SMC's input and system power sensors on
// Apple Silicon, and once <root>/class/dmi/id for whether this is an Apple laptop. Reads the
// attributes fresh on each call and leaves their translation into the registry's keys and
// units to PowerSupplyMapping. A missing or unreadable attribute is an absent key.
class SysfsBatteryRegistry final : public BatteryRegistry {
public:
    // sysfsRoot is "/sys" on a real machine, a fixture tree in tests.
    explicit SysfsBatteryRegistry(const std::filesystem::path& sysfsRoot);

    // Absent when there is no system battery (desktops; peripheral batteries do not count).
    std::optional<PropertyMap> batteryProperties() override;

    // "AC Power" when a mains or USB supply is online, "Battery Power" when none is and a
    // system battery discharges, else absent.
    std::optional<std::string> providingPowerSourceType() override;

private:
    std::string m_powerSupplyDir;
    std::string m_hwmonDir;
    bool m_appleLaptop = false;
};

} // namespace voltari

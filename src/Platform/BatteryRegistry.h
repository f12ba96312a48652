// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/PropertyValue.h"

#include <optional>
#include <string>

namespace voltari {

// The battery's power-management registry entry and the providing power source, in the
// registry's own keys and units ("CurrentCapacity" in percent, "Voltage" in mV, ...).
class BatteryRegistry {
public:
    virtual ~BatteryRegistry() = default;

    // A fresh copy of the entry's properties on every call; absent when there is no entry.
    virtual std::optional<PropertyMap> batteryProperties() = 0;

    // The providing power source type name ("AC Power", "Battery Power", ...), absent when
    // the system reports no power source information.
    virtual std::optional<std::string> providingPowerSourceType() = 0;
};

} // namespace voltari

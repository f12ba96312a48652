// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/BatteryRegistry.h"

#include <optional>
#include <string>
#include <utility>

namespace voltari::testing {

// A registry entry and power source the test sets; counts how often each is asked for.
// Keep a raw pointer before handing the fake to its owner to change it between reads.
class FakeBatteryRegistry final : public BatteryRegistry {
public:
    FakeBatteryRegistry() = default;
    explicit FakeBatteryRegistry(std::optional<PropertyMap> properties) : m_properties(std::move(properties)) {}
    FakeBatteryRegistry(std::optional<PropertyMap> properties, std::optional<std::string> providingPowerSourceType)
        : m_properties(std::move(properties)), m_providingPowerSourceType(std::move(providingPowerSourceType))
    {
    }

    // Absent: no entry, as when the battery is removed or the registry cannot be read.
    void setProperties(std::optional<PropertyMap> properties) { m_properties = std::move(properties); }
    // Absent: no power source information.
    void setProvidingPowerSourceType(std::optional<std::string> type) { m_providingPowerSourceType = std::move(type); }

    int batteryPropertiesCalls() const { return m_batteryPropertiesCalls; }
    int providingPowerSourceTypeCalls() const { return m_providingPowerSourceTypeCalls; }

    std::optional<PropertyMap> batteryProperties() override
    {
        ++m_batteryPropertiesCalls;
        return m_properties;
    }

    std::optional<std::string> providingPowerSourceType() override
    {
        ++m_providingPowerSourceTypeCalls;
        return m_providingPowerSourceType;
    }

private:
    std::optional<PropertyMap> m_properties;
    std::optional<std::string> m_providingPowerSourceType;
    int m_batteryPropertiesCalls = 0;
    int m_providingPowerSourceTypeCalls = 0;
};

} // namespace voltari::testing

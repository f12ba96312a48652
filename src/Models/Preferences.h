// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <optional>
#include <string_view>

namespace voltari {

// The temperature unit of the dashboard, stored under kTemperatureUnitKey as "celsius" or
// "fahrenheit".
enum class TemperatureUnitPreference { celsius, fahrenheit };

// Exact, case-sensitive match of the stored string; anything else is no unit (readers then use
// Celsius).
std::optional<TemperatureUnitPreference> parseTemperatureUnitPreference(std::string_view stored);
std::string_view storedTemperatureUnit(TemperatureUnitPreference unit);

// The four user preferences: keys and the defaults every reader passes. Defaults are never
// written to the store; a key that was never written reads as its default everywhere.
namespace preferences {
inline constexpr std::string_view kTemperatureUnitKey = "temperatureUnit";
inline constexpr std::string_view kShowsPercentageInMenuBarKey = "showsPercentageInMenuBar";
inline constexpr std::string_view kShowsPowerUsageInMenuBarKey = "showsPowerUsageInMenuBar";
inline constexpr std::string_view kHighlightsBatteryDrainInMenuBarKey = "highlightsBatteryDrainInMenuBar";

inline constexpr std::string_view kTemperatureUnitDefault = "celsius";
inline constexpr bool kShowsPercentageInMenuBarDefault = true;
inline constexpr bool kShowsPowerUsageInMenuBarDefault = true;
inline constexpr bool kHighlightsBatteryDrainInMenuBarDefault = true;
} // namespace preferences

// What the menu bar item shows, as the three switches read at one moment.
struct MenuBarPreferences {
    bool showsPercentage = preferences::kShowsPercentageInMenuBarDefault;
    bool showsPowerUsage = preferences::kShowsPowerUsageInMenuBarDefault;
    bool highlightsBatteryDrain = preferences::kHighlightsBatteryDrainInMenuBarDefault;

    friend bool operator==(const MenuBarPreferences&, const MenuBarPreferences&) = default;
};

} // namespace voltari

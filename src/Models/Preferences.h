// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace voltari {

// The temperature unit of the dashboard, stored under kTemperatureUnitKey as "celsius" or
// "fahrenheit".
enum class TemperatureUnitPreference { celsius, fahrenheit };

// Exact, case-sensitive match of the stored string; anything else is no unit (readers then use
// Celsius).
std::optional<TemperatureUnitPreference> parseTemperatureUnitPreference(std::string_view stored);
std::string_view storedTemperatureUnit(TemperatureUnitPreference unit);

// The user preferences: keys and the defaults every reader passes. Defaults are never
// written to the store; a key that was never written reads as its default everywhere.
namespace preferences {
inline constexpr std::string_view kTemperatureUnitKey = "temperatureUnit";
inline constexpr std::string_view kShowsPercentageInMenuBarKey = "showsPercentageInMenuBar";
inline constexpr std::string_view kShowsPowerUsageInMenuBarKey = "showsPowerUsageInMenuBar";
inline constexpr std::string_view kHighlightsBatteryDrainInMenuBarKey = "highlightsBatteryDrainInMenuBar";
// Whether a panel that draws the item's label says "No battery" there on a machine without one
// (off: the label hides, as the desktop's own battery indicator does).
inline constexpr std::string_view kShowsNoBatteryInMenuBarKey = "showsNoBatteryInMenuBar";
// Whether the tray application records the history.
inline constexpr std::string_view kRecordsHistoryKey = "recordsHistory";

inline constexpr std::string_view kTemperatureUnitDefault = "celsius";
inline constexpr bool kShowsPercentageInMenuBarDefault = true;
inline constexpr bool kShowsPowerUsageInMenuBarDefault = true;
inline constexpr bool kHighlightsBatteryDrainInMenuBarDefault = true;
inline constexpr bool kShowsNoBatteryInMenuBarDefault = false;

// The notifications, each switchable: low battery at a level of the user's (percent), an
// application drawing far more than usual, the charge limit reached.
inline constexpr std::string_view kNotifiesLowBatteryKey = "notifiesLowBattery";
inline constexpr std::string_view kLowBatteryNotificationLevelKey = "lowBatteryNotificationLevel";
inline constexpr std::string_view kNotifiesHeavyApplicationsKey = "notifiesHeavyApplications";
inline constexpr std::string_view kNotifiesChargeLimitReachedKey = "notifiesChargeLimitReached";
inline constexpr bool kNotifiesLowBatteryDefault = true;
inline constexpr int kLowBatteryNotificationLevelDefault = 10;
inline constexpr int kLowBatteryNotificationLevelMinimum = 5;
inline constexpr int kLowBatteryNotificationLevelMaximum = 50;
inline constexpr bool kNotifiesHeavyApplicationsDefault = true;
inline constexpr bool kNotifiesChargeLimitReachedDefault = true;
inline constexpr bool kRecordsHistoryDefault = true;
} // namespace preferences

// What a preference file stores: each switch absent when the file does not hold it, or holds
// anything but the exact word "true" or "false" under its key. The unit is the text stored
// (at most kMaximumStoredUnitBytes, else empty), a unit only when one of the two words.
struct StoredPreferences {
    std::optional<std::string> temperatureUnit;
    std::optional<bool> showsPercentageInMenuBar;
    std::optional<bool> showsPowerUsageInMenuBar;
    std::optional<bool> highlightsBatteryDrainInMenuBar;
    std::optional<bool> notifiesLowBattery;
    std::optional<int> lowBatteryNotificationLevel;  // within the minimum and maximum only
    std::optional<bool> notifiesHeavyApplications;
    std::optional<bool> notifiesChargeLimitReached;
    std::optional<bool> recordsHistory;
    std::optional<bool> showsNoBatteryInMenuBar;

    friend bool operator==(const StoredPreferences&, const StoredPreferences&) = default;
};

// The file is a few hundred bytes; anything longer is not ours.
inline constexpr std::size_t kMaximumPreferenceFileBytes = 64 * 1024;
inline constexpr std::size_t kMaximumStoredUnitBytes = 32;

// The values of a preference file, the INI text QSettings writes: "[General]" (or no section),
// then "key=value" lines; blank lines, ";" and "#" comments and other sections are allowed and
// ignored, as are unknown keys. Values are plain text with the blanks around them trimmed:
// nothing is interpreted beyond comparing with the words, so a serialised type
// ("@Variant(...)") is only text that is no value. Absent when the text is not such a file at all: longer
// than kMaximumPreferenceFileBytes, a control character other than tab, CR or LF, or a line
// that is none of the above. A leading UTF-8 byte order mark (editors on other systems add
// one) is skipped.
std::optional<StoredPreferences> parsePreferenceFile(std::string_view text);

// The file for `stored`: "[General]" and one line per value present, in a fixed order.
std::string preferenceFileText(const StoredPreferences& stored);
// `existing` (a file parsePreferenceFile read) with our keys set to `stored`: comments, other
// sections and keys this version does not know (a newer one's) are kept as they were.
std::string preferenceFileText(const StoredPreferences& stored, std::string_view existing);

// What the menu bar item shows, as the four switches read at one moment.
struct MenuBarPreferences {
    bool showsPercentage = preferences::kShowsPercentageInMenuBarDefault;
    bool showsPowerUsage = preferences::kShowsPowerUsageInMenuBarDefault;
    bool highlightsBatteryDrain = preferences::kHighlightsBatteryDrainInMenuBarDefault;
    bool showsNoBattery = preferences::kShowsNoBatteryInMenuBarDefault;

    friend bool operator==(const MenuBarPreferences&, const MenuBarPreferences&) = default;
};

} // namespace voltari

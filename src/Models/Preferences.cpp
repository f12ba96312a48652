// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Models/Preferences.h"

#include "Models/KeyFileText.h"

namespace voltari {

std::optional<TemperatureUnitPreference> parseTemperatureUnitPreference(std::string_view stored)
{
    if (stored == "celsius") {
        return TemperatureUnitPreference::celsius;
    }
    if (stored == "fahrenheit") {
        return TemperatureUnitPreference::fahrenheit;
    }
    return std::nullopt;
}

namespace {

std::optional<bool> parseStoredBool(std::string_view value)
{
    if (value == "true") {
        return true;
    }
    if (value == "false") {
        return false;
    }
    return std::nullopt;
}

// Whole percentages within the level's range, as the settings window offers them.
std::optional<int> parseStoredLevel(std::string_view value)
{
    if (value.empty() || value.size() > 2) {
        return std::nullopt;
    }
    int level = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        level = level * 10 + (c - '0');
    }
    if (level < preferences::kLowBatteryNotificationLevelMinimum || level > preferences::kLowBatteryNotificationLevelMaximum) {
        return std::nullopt;
    }
    return level;
}

void appendBool(std::string& text, std::string_view key, std::optional<bool> value)
{
    if (value) {
        text.append(key).append("=").append(*value ? "true" : "false").append("\n");
    }
}

} // namespace

std::optional<StoredPreferences> parsePreferenceFile(std::string_view text)
{
    if (text.size() > kMaximumPreferenceFileBytes) {
        return std::nullopt;
    }
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && c != '\t' && c != '\r' && c != '\n') || byte == 0x7F) {
            return std::nullopt;
        }
    }
    StoredPreferences stored;
    bool inGeneral = true;  // keys before any section are top-level, as in [General]
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmedKeyFileText(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                return std::nullopt;
            }
            inGeneral = line == "[General]";
            continue;
        }
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos || trimmedKeyFileText(line.substr(0, equals)).empty()) {
            return std::nullopt;
        }
        if (!inGeneral) {
            continue;
        }
        const std::string_view key = trimmedKeyFileText(line.substr(0, equals));
        const std::string_view value = trimmedKeyFileText(line.substr(equals + 1));
        if (key == preferences::kTemperatureUnitKey) {
            stored.temperatureUnit = std::string(value.size() <= kMaximumStoredUnitBytes ? value : std::string_view());
        } else if (key == preferences::kShowsPercentageInMenuBarKey) {
            stored.showsPercentageInMenuBar = parseStoredBool(value);
        } else if (key == preferences::kShowsPowerUsageInMenuBarKey) {
            stored.showsPowerUsageInMenuBar = parseStoredBool(value);
        } else if (key == preferences::kHighlightsBatteryDrainInMenuBarKey) {
            stored.highlightsBatteryDrainInMenuBar = parseStoredBool(value);
        } else if (key == preferences::kNotifiesLowBatteryKey) {
            stored.notifiesLowBattery = parseStoredBool(value);
        } else if (key == preferences::kLowBatteryNotificationLevelKey) {
            stored.lowBatteryNotificationLevel = parseStoredLevel(value);
        } else if (key == preferences::kNotifiesHeavyApplicationsKey) {
            stored.notifiesHeavyApplications = parseStoredBool(value);
        } else if (key == preferences::kNotifiesChargeLimitReachedKey) {
            stored.notifiesChargeLimitReached = parseStoredBool(value);
        }
    }
    return stored;
}

std::string preferenceFileText(const StoredPreferences& stored)
{
    std::string text = "[General]\n";
    appendBool(text, preferences::kHighlightsBatteryDrainInMenuBarKey, stored.highlightsBatteryDrainInMenuBar);
    appendBool(text, preferences::kShowsPercentageInMenuBarKey, stored.showsPercentageInMenuBar);
    appendBool(text, preferences::kShowsPowerUsageInMenuBarKey, stored.showsPowerUsageInMenuBar);
    if (stored.lowBatteryNotificationLevel) {
        text.append(preferences::kLowBatteryNotificationLevelKey)
            .append("=")
            .append(std::to_string(*stored.lowBatteryNotificationLevel))
            .append("\n");
    }
    appendBool(text, preferences::kNotifiesChargeLimitReachedKey, stored.notifiesChargeLimitReached);
    appendBool(text, preferences::kNotifiesHeavyApplicationsKey, stored.notifiesHeavyApplications);
    appendBool(text, preferences::kNotifiesLowBatteryKey, stored.notifiesLowBattery);
    if (stored.temperatureUnit) {
        text.append(preferences::kTemperatureUnitKey).append("=").append(*stored.temperatureUnit).append("\n");
    }
    return text;
}

std::string_view storedTemperatureUnit(TemperatureUnitPreference unit)
{
    return unit == TemperatureUnitPreference::fahrenheit ? "fahrenheit" : "celsius";
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Models/Preferences.h"

#include "Models/KeyFileText.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace voltari {

// Accepts exactly the two words storedTemperatureUnit writes, so a unit survives a round trip
// through the file. "Celsius" with a capital, or an empty text, gives no unit.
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

// Absent stands for anything but the two words, "1", "True" and an empty value included. Callers
// can thus tell a switch stored as off from one that is not stored in a usable form.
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
    // Two digits are enough for the maximum of 50, and the cap keeps the sum below from
    // overflowing however long the value is. A maximum of 100 or more would need a longer cap
    // here.
    if (value.empty() || value.size() > 2) {
        return std::nullopt;
    }
    int level = 0;
    // Digits only, so "-5", "5%" and "1 0" are no level. "25" goes 0, 2, 25; "07" reads as 7.
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        level = level * 10 + (c - '0');
    }
    // Out of range is absent, not clamped: "4" and "51" both give no level, and neither becomes 5
    // or 50.
    if (level < preferences::kLowBatteryNotificationLevelMinimum || level > preferences::kLowBatteryNotificationLevelMaximum) {
        return std::nullopt;
    }
    return level;
}

// Writes nothing for an absent value, so a preference that was never set stays out of the file.
void appendBool(std::string& text, std::string_view key, std::optional<bool> value)
{
    if (value) {
        text.append(key).append("=").append(*value ? "true" : "false").append("\n");
    }
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Our keys and their lines for `stored`, in the fixed order; an absent value has no line.
std::vector<std::pair<std::string_view, std::optional<std::string>>> ownLines(const StoredPreferences& stored)
{
    const auto boolean = [](std::optional<bool> value) -> std::optional<std::string> {
        if (!value) {
            return std::nullopt;
        }
        return std::string(*value ? "true" : "false");
    };
    // The same keys in the same order as the one-argument preferenceFileText. A new preference has
    // to be added here, there and in parsePreferenceFile; a key left out here counts as unknown in
    // a merge, so its old line is kept and a new value is not written.
    return {
        {preferences::kHighlightsBatteryDrainInMenuBarKey, boolean(stored.highlightsBatteryDrainInMenuBar)},
        {preferences::kShowsPercentageInMenuBarKey, boolean(stored.showsPercentageInMenuBar)},
        {preferences::kShowsPowerUsageInMenuBarKey, boolean(stored.showsPowerUsageInMenuBar)},
        {preferences::kLowBatteryNotificationLevelKey,
         stored.lowBatteryNotificationLevel ? std::optional<std::string>(std::to_string(*stored.lowBatteryNotificationLevel))
                                            : std::nullopt},
        {preferences::kNotifiesChargeLimitReachedKey, boolean(stored.notifiesChargeLimitReached)},
        {preferences::kNotifiesHeavyApplicationsKey, boolean(stored.notifiesHeavyApplications)},
        {preferences::kNotifiesLowBatteryKey, boolean(stored.notifiesLowBattery)},
        {preferences::kRecordsHistoryKey, boolean(stored.recordsHistory)},
        {preferences::kShowsNoBatteryInMenuBarKey, boolean(stored.showsNoBatteryInMenuBar)},
        {preferences::kTemperatureUnitKey, stored.temperatureUnit},
    };
}

} // namespace

std::optional<StoredPreferences> parsePreferenceFile(std::string_view text)
{
    if (text.starts_with(kByteOrderMark)) {
        text.remove_prefix(kByteOrderMark.size());
    }
    // Measured without the mark, and before the text is scanned.
    if (text.size() > kMaximumPreferenceFileBytes) {
        return std::nullopt;
    }
    // The whole text is checked first, so a control character refuses the file even inside a
    // comment or another section.
    for (const char c : text) {
        // Unsigned, because where char is signed the bytes of non-ASCII UTF-8 are negative and
        // would count as below 0x20.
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
        // The last line may lack its line feed; the rest is then removed whole, which ends the
        // loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == ';' || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (line.back() != ']') {
                return std::nullopt;
            }
            // Compared exactly, so "[general]" is another section. A later "[General]" switches
            // the keys back on.
            inGeneral = line == "[General]";
            continue;
        }
        const std::size_t equals = line.find('=');
        // Runs before the section test below, so a line without "=" or with an empty key refuses
        // the file in other sections as well.
        if (equals == std::string_view::npos || trimmedKeyFileText(line.substr(0, equals)).empty()) {
            return std::nullopt;
        }
        if (!inGeneral) {
            continue;
        }
        const std::string_view key = trimmedKeyFileText(line.substr(0, equals));
        // Split at the first "=" only, so a value may contain more of them.
        const std::string_view value = trimmedKeyFileText(line.substr(equals + 1));
        // A repeated key overwrites what came before, so the last line wins, even when its value
        // is unusable: "recordsHistory=true" followed by "recordsHistory=maybe" leaves it absent.
        if (key == preferences::kTemperatureUnitKey) {
            // An overlong text becomes an empty string, not absent: the key was there, but it
            // names no unit.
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
        } else if (key == preferences::kRecordsHistoryKey) {
            stored.recordsHistory = parseStoredBool(value);
        } else if (key == preferences::kShowsNoBatteryInMenuBarKey) {
            stored.showsNoBatteryInMenuBar = parseStoredBool(value);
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
    appendBool(text, preferences::kRecordsHistoryKey, stored.recordsHistory);
    appendBool(text, preferences::kShowsNoBatteryInMenuBarKey, stored.showsNoBatteryInMenuBar);
    if (stored.temperatureUnit) {
        text.append(preferences::kTemperatureUnitKey).append("=").append(*stored.temperatureUnit).append("\n");
    }
    return text;
}

std::string preferenceFileText(const StoredPreferences& stored, std::string_view existing)
{
    // A mark the file had is written back: dropped, a second one behind it (or text an editor
    // put there) would become the file's first bytes and read differently.
    const bool markedUtf8 = existing.starts_with(kByteOrderMark);
    if (markedUtf8) {
        existing.remove_prefix(kByteOrderMark.size());
    }
    std::vector<std::string_view> lines;
    while (!existing.empty()) {
        const std::size_t end = existing.find('\n');
        // Views into `existing`, untrimmed, so lines that are not ours can be copied out byte for
        // byte.
        lines.push_back(existing.substr(0, end));
        existing.remove_prefix(end == std::string_view::npos ? existing.size() : end + 1);
    }
    // Which lines are in [General] (or before any section), and where ours that have no line
    // yet go: after the first [General] block's last line, else after the keys before any
    // section, else in a [General] of their own at the top.
    std::vector<bool> general(lines.size(), false);
    // An index into `lines`: ours go in before that line. It may equal lines.size(), and it stays
    // absent when there is neither a [General] header nor a key before the first section.
    std::optional<std::size_t> insertAt;
    bool inGeneral = true;
    bool generalHeaderSeen = false;
    bool topLevelContent = false;
    bool blockDone = false;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = trimmedKeyFileText(lines[index]);
        if (!line.empty() && line.front() == '[') {
            // The next header ends the block, which fixes insertAt. Keys before any section count
            // as the block too: if a "[General]" follows them, ours still go behind those keys,
            // not into the later section.
            if (inGeneral && (generalHeaderSeen || topLevelContent) && !blockDone && insertAt) {
                blockDone = true;
            }
            inGeneral = line == "[General]";
            if (inGeneral && !generalHeaderSeen && !blockDone) {
                generalHeaderSeen = true;
                insertAt = index + 1;
            }
            continue;
        }
        general[index] = inGeneral;
        const bool isKey = !line.empty() && line.front() != ';' && line.front() != '#';
        if (inGeneral && isKey) {
            topLevelContent = topLevelContent || !generalHeaderSeen;
            if (!blockDone) {
                // Only keys move the place on, not blanks or comments. For "[General]", "a=1", "",
                // "[Other]" it goes from 1 to 2, so new lines land right after "a=1" and the blank
                // line still separates the sections.
                insertAt = index + 1;
            }
        }
    }

    const auto own = ownLines(stored);
    // Ours that have a line already are written in its place.
    std::vector<bool> placed(own.size(), false);
    // Known before anything is written, because appendRemaining may run ahead of a line that
    // already holds one of our keys; without it that key would be written twice.
    std::vector<bool> present(own.size(), false);
    for (std::size_t index = 0; index < lines.size(); ++index) {
        const std::string_view line = trimmedKeyFileText(lines[index]);
        const std::size_t equals = line.find('=');
        // An "=" was found, so the line is not empty and front() is valid.
        if (general[index] && equals != std::string_view::npos && line.front() != ';' && line.front() != '#') {
            for (std::size_t key = 0; key < own.size(); ++key) {
                present[key] = present[key] || trimmedKeyFileText(line.substr(0, equals)) == own[key].first;
            }
        }
    }
    std::string text;
    // Writes the keys with a value but no line in the file. It marks them placed, so a further
    // call adds nothing twice.
    const auto appendRemaining = [&] {
        for (std::size_t key = 0; key < own.size(); ++key) {
            if (!placed[key] && !present[key] && own[key].second) {
                text.append(own[key].first).append("=").append(*own[key].second).append("\n");
                placed[key] = true;
            }
        }
    };
    // No general line holds a key here, so every value present goes under the new header. The
    // lines that follow keep their own section headers.
    if (!insertAt) {
        text = "[General]\n";
        appendRemaining();
    }
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (insertAt && index == *insertAt) {
            appendRemaining();
        }
        const std::string_view line = trimmedKeyFileText(lines[index]);
        const std::size_t equals = line.find('=');
        if (general[index] && equals != std::string_view::npos && line.front() != ';' && line.front() != '#') {
            const std::string_view key = trimmedKeyFileText(line.substr(0, equals));
            // The key is looked up only for general lines; one of the same name in another section
            // is copied unchanged.
            const auto found = std::find_if(own.begin(), own.end(), [&](const auto& entry) { return entry.first == key; });
            if (found != own.end()) {
                const auto position = static_cast<std::size_t>(found - own.begin());
                // An absent value drops the line, so the preference reads as its default again.
                if (!placed[position] && found->second) {
                    text.append(key).append("=").append(*found->second).append("\n");
                }
                // Later copies must go, since parsePreferenceFile takes the last one and an old
                // value there would override the new.
                placed[position] = true;  // a repeated key keeps its first line only
                continue;
            }
        }
        // The raw line, so indentation and a carriage return survive. A last line without a line
        // feed gains one.
        text.append(lines[index]).append("\n");
    }
    // Needed when insertAt is lines.size(), which the loop never reaches: "[General]" and "a=1"
    // alone give 2 for two lines. Otherwise everything is already placed and this adds nothing.
    appendRemaining();
    return markedUtf8 ? std::string(kByteOrderMark) + text : text;
}

// The inverse of parseTemperatureUnitPreference; both must use the same words.
std::string_view storedTemperatureUnit(TemperatureUnitPreference unit)
{
    return unit == TemperatureUnitPreference::fahrenheit ? "fahrenheit" : "celsius";
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "PanelLine.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace voltari::cli {
namespace {

// Fills in the snapshot fields these tests vary and leaves the rest at their defaults. The
// battery's watts are signed: the charging rows pass a positive figure, the discharging ones a
// negative one. Both times are in minutes and unknown unless given. Time to full comes before time
// to empty, so an on-battery row with an estimate has to pass std::nullopt first; swapping the two
// would still compile.
BatterySnapshot reading(std::int64_t level, std::optional<double> systemWatts, std::optional<double> batteryWatts,
                        bool connected, bool charging, std::optional<std::int64_t> timeToFull = std::nullopt,
                        std::optional<std::int64_t> timeToEmpty = std::nullopt)
{
    BatterySnapshot snapshot;
    snapshot.level = level;
    snapshot.systemWatts = systemWatts;
    snapshot.batteryPowerWatts = batteryWatts;
    snapshot.isConnectedToPower = connected;
    snapshot.isCharging = charging;
    snapshot.timeToFullMinutes = timeToFull;
    snapshot.timeToEmptyMinutes = timeToEmpty;
    return snapshot;
}

// Written as an escape because U+2007 looks like an ordinary space in an editor. Fonts give it the
// width of a digit, which is what lets it stand in for a missing one.
const QString kFigureSpace = QStringLiteral("\u2007");

// The battery's presence is passed apart from the snapshot, so the no-battery rows have to give
// both BatterySnapshot::empty() and false.
PanelReading of(const BatterySnapshot& snapshot, bool hasBattery = true)
{
    PanelReading panel;
    panel.snapshot = snapshot;
    panel.hasBattery = hasBattery;
    return panel;
}

// The initialisers are positional: percentage, power, then the switch for the draining highlight.
// As the three are of one type, reordering the fields of MenuBarPreferences would change what
// these constants mean without a compile error.
constexpr MenuBarPreferences kBoth{true, true, true};
constexpr MenuBarPreferences kPercentOnly{true, false, true};
constexpr MenuBarPreferences kPowerOnly{false, true, true};
constexpr MenuBarPreferences kNeither{false, false, true};
// Differs from kBoth in the last switch alone, so a row that changes its result between the two
// shows the highlight's effect and nothing else.
constexpr MenuBarPreferences kNoHighlight{true, true, false};

// One table drives three functions, so the plain line, the class and the JSON cannot drift apart.
// The watts in the line are the system's, rounded to whole numbers: 12.5 gives 13 and 2.49 gives
// 2. With the system's power unknown the line is just "42%", although the battery's -8 W is known.
TEST(PanelLine, TheStatusLineIsTheTrayLabelsTextAndTheClassFollowsTheState)
{
    // Plugged in and not charging splits three ways. At level 60, -5 W is "draining" but -0.1 W is
    // too little and stays "plugged"; at 0 W, level 100 is "full" and level 80 "plugged". The
    // class does not depend on the text: with both switches off the line is empty and the class
    // still "charging".
    const struct {
        PanelReading reading;
        MenuBarPreferences preferences;
        QString line;
        QString waybarClass;
    } cases[] = {
        {of(reading(87, 12.5, 10, true, true)), kBoth, "87% · 13 W", "charging"},
        {of(reading(87, 12.5, 10, true, true)), kPercentOnly, "87%", "charging"},
        {of(reading(87, 12.5, 10, true, true)), kPowerOnly, "13 W", "charging"},
        {of(reading(87, 12.5, 10, true, true)), kNeither, "", "charging"},
        {of(reading(42, std::nullopt, -8, false, false)), kBoth, "42%", "discharging"},
        {of(reading(42, 2.49, -2.49, false, false)), kPowerOnly, "2 W", "discharging"},
        // On the adapter, yet the battery drains: the label's yellow rule, and only with it.
        {of(reading(60, 30, -5, true, false)), kBoth, "60% · 30 W", "draining"},
        {of(reading(60, 30, -0.1, true, false)), kBoth, "60% · 30 W", "plugged"},
        {of(reading(60, 30, -5, true, false)), kNoHighlight, "60% · 30 W", "plugged"},
        {of(reading(100, 9, 0, true, false)), kBoth, "100% · 9 W", "full"},
        {of(reading(80, 9, 0, true, false)), kPercentOnly, "80%", "plugged"},
        {of(BatterySnapshot::empty(), false), kBoth, "No battery", "no-battery"},
        {of(BatterySnapshot::empty(), false), kPowerOnly, "No battery", "no-battery"},
        {of(BatterySnapshot::empty(), false), kNeither, "", "no-battery"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(statusLine(c.reading, c.preferences), c.line) << c.line.toStdString();
        EXPECT_EQ(waybarClass(c.reading, c.preferences), c.waybarClass) << c.line.toStdString();
        // Output that is not valid JSON parses to an empty object, so it shows up as failed
        // comparisons below and not as a crash.
        const QJsonObject json =
            QJsonDocument::fromJson(waybarLine(c.reading, c.preferences, std::nullopt).toUtf8()).object();
        EXPECT_EQ(json.value("class").toString(), c.waybarClass);
        // The default of -1 keeps a missing or non-numeric percentage from passing as the 0
        // expected without a battery.
        EXPECT_EQ(json.value("percentage").toInt(-1), c.reading.hasBattery ? c.reading.snapshot.level : 0);
    }
}

// The module keeps one width whatever the figures: each number takes three digits' room and the
// text the reserved text's length, in figure spaces; a format is left as the user wrote it.
TEST(PanelLine, WaybarTextKeepsItsWidthWithFigureSpaces)
{
    // Shortened so that the padding can be counted in the table: 5 takes two spaces, 87 takes one
    // and 100 none, which makes three digits' room in each case.
    const QString f = kFigureSpace;
    const struct {
        PanelReading reading;
        MenuBarPreferences preferences;
        QString text;
    } cases[] = {
        {of(reading(100, 123, -123, false, false)), kBoth, "100% · 123 W"},
        {of(reading(87, 12.5, -12.5, false, false)), kBoth, f + "87% · " + f + "13 W"},
        {of(reading(5, 4, -4, false, false)), kBoth, f + f + "5% · " + f + f + "4 W"},
        // The watts unknown: a figure dash, as wide as a digit, holds their place.
        {of(reading(87, std::nullopt, 22, true, true)), kBoth, f + "87% · " + f + f + "\u2012 W"},
        {of(reading(87, std::nullopt, 22, true, true)), kPowerOnly, f + f + "\u2012 W"},
        {of(reading(9, 3, -3, false, false)), kPercentOnly, f + f + "9%"},
        {of(reading(9, 3, -3, false, false)), kPowerOnly, f + f + "3 W"},
        {of(reading(9, 3, -3, false, false)), kNeither, ""},
        {of(BatterySnapshot::empty(), false), kBoth, "No battery"},
    };
    // Twelve UTF-16 units, as is the padded "87% · 13 W" with its two figure spaces. The
    // separator, the figure space and the figure dash are one unit apiece, so comparing sizes
    // compares characters.
    const QString reserved = QStringLiteral("100% · 000 W");
    for (const auto& c : cases) {
        const QJsonObject json = QJsonDocument::fromJson(waybarLine(c.reading, c.preferences, std::nullopt).toUtf8()).object();
        EXPECT_EQ(json.value("text").toString(), c.text) << c.text.toStdString();
        // The reserved text holds both numbers, so its length applies just where both are shown;
        // the single-number rows and "No battery" are shorter.
        if (c.preferences.showsPercentage && c.preferences.showsPowerUsage && c.reading.hasBattery) {
            EXPECT_EQ(json.value("text").toString().size(), reserved.size()) << c.text.toStdString();
        }
    }
    // Passing a parsed format in place of std::nullopt switches the padding off: level 9 comes out
    // as "9%", without the two spaces the built-in label would put before it.
    const std::optional<PanelFormat> format = parsePanelFormat("{level}%").format;
    EXPECT_EQ(QJsonDocument::fromJson(waybarLine(of(reading(9, 3, -3, false, false)), kBoth, format).toUtf8())
                  .object()
                  .value("text")
                  .toString(),
              "9%");
}

// The tooltip and the JSON carry the time that applies: left on battery, to full while
// charging, H:MM in the text and minutes in the keys, null where none applies.
TEST(PanelLine, WaybarCarriesTheTimeThatApplies)
{
    // An expected std::nullopt stands for a key that is there with the value null, not for a
    // missing key. The times are traced as 232 = 3 × 60 + 52, shown as 3:52, and 65 as 1:05, with
    // the minutes padded to two digits.
    const struct {
        const char* name;
        PanelReading reading;
        MenuBarPreferences preferences;
        QString tooltip;
        std::optional<int> toEmpty;
        std::optional<int> toFull;
    } cases[] = {
        {"on battery", of(reading(73, 9.8, -9.8, false, false, std::nullopt, 232)), kBoth,
         "73% · 10 W\nOn battery · 3:52 left", 232, std::nullopt},
        {"on battery, no estimate yet", of(reading(73, 9.8, -9.8, false, false)), kBoth, "73% · 10 W\nOn battery",
         std::nullopt, std::nullopt},
        {"charging", of(reading(48, 20, 22.8, true, true, 65)), kBoth, "48% · 20 W\nCharging · 1:05 until full",
         std::nullopt, 65},
        {"charging, nine minutes", of(reading(97, 20, 5, true, true, 9)), kBoth, "97% · 20 W\nCharging · 0:09 until full",
         std::nullopt, 9},
        // A stale estimate of the other direction is not shown.
        {"plugged in, an old time left", of(reading(80, 9, 0, true, false, 30, 120)), kBoth, "80% · 9 W\nPower adapter",
         std::nullopt, std::nullopt},
        {"no label: the spoken text over the time", of(reading(42, 5, -5, false, false, std::nullopt, 65)), kNeither,
         "Battery 42 percent, On battery\n1:05 left", 65, std::nullopt},
        {"no battery", of(BatterySnapshot::empty(), false), kBoth, "No battery", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString line = waybarLine(c.reading, c.preferences, std::nullopt);
        // Waybar takes a line of output as one update, so the tooltip's line break must be escaped
        // inside the JSON string; a raw one would cut the object in two.
        EXPECT_FALSE(line.contains(QLatin1Char('\n')));
        const QJsonObject json = QJsonDocument::fromJson(line.toUtf8()).object();
        EXPECT_EQ(json.value("tooltip").toString(), c.tooltip);
        // Presence is asserted before the value, so that a failure tells a dropped key from a
        // wrong one. Scripts can then read both keys in any of these states.
        for (const auto& [key, expected] : {std::pair{"timeToEmptyMinutes", c.toEmpty}, std::pair{"timeToFullMinutes", c.toFull}}) {
            ASSERT_TRUE(json.contains(QLatin1String(key))) << key;
            if (expected) {
                EXPECT_EQ(json.value(QLatin1String(key)).toInt(-1), *expected) << key;
            } else {
                EXPECT_TRUE(json.value(QLatin1String(key)).isNull()) << key;
            }
        }
    }
}

// These readings carry no time estimate, so the tooltip ends at the state, with no separator left
// dangling after it.
TEST(PanelLine, WaybarGetsOneLineWithTheTraysTooltip)
{
    const QString line = waybarLine(of(reading(87, 12.5, 10, true, true)), kBoth, std::nullopt);
    EXPECT_FALSE(line.contains(QLatin1Char('\n')));
    const QJsonObject json = QJsonDocument::fromJson(line.toUtf8()).object();
    EXPECT_EQ(json.value("tooltip").toString(), "87% · 13 W\nCharging");
    EXPECT_EQ(QJsonDocument::fromJson(waybarLine(of(BatterySnapshot::empty(), false), kBoth, std::nullopt).toUtf8())
                  .object()
                  .value("tooltip")
                  .toString(),
              "No battery");
    // Both switches off: the spoken text stands in, as in the tray.
    EXPECT_EQ(QJsonDocument::fromJson(waybarLine(of(reading(42, 5, -5, false, false)), kNeither, std::nullopt).toUtf8())
                  .object()
                  .value("tooltip")
                  .toString(),
              "Battery 42 percent, On battery");
    // A format replaces the label's text altogether: kBoth asks for percentage and watts, yet the
    // result is the bare level.
    const std::optional<PanelFormat> format = parsePanelFormat("{level}").format;
    EXPECT_EQ(QJsonDocument::fromJson(waybarLine(of(reading(42, 5, -5, false, false)), kBoth, format).toUtf8())
                  .object()
                  .value("text")
                  .toString(),
              "42");
}

// A format goes through two steps: parsePanelFormat checks it and yields either a format or an
// error, and formattedLine fills a valid one from a reading. Field mistakes are thus found before
// there is any reading to show.
TEST(PanelLine, FormatsNamedFieldsAndRefusesUnknownOnes)
{
    const PanelReading charging = of(reading(48, 21.6, 22.8, true, true, 74));
    // Holds both times on purpose, 30 minutes to full and 232 to empty, so that the state alone
    // decides which field is filled. The battery's -10.25 W prints as -10.3, one decimal with the
    // sign kept.
    const PanelReading onBattery = of(reading(73, std::nullopt, -10.25, false, false, 30, 232));
    const PanelReading almostFull = of(reading(99, 21.6, 5, true, true, 9));
    const PanelReading justUnplugged = of(reading(99, 8, -8, false, false, std::nullopt, 65));
    const PanelReading calculating = of(reading(99, 8, -8, false, false));
    const PanelReading none = of(BatterySnapshot::empty(), false);
    PanelReading busy = of(reading(50, 12, -12, false, false));
    // The second name contains a line break, which must become a space for the output to stay on
    // one line.
    busy.topApplications = {{"firefox", "Firefox", 3.14, {}}, {"term", "Ter\nminal", 0.4, {}}};
    // Doubled braces stand for literal ones: in "{{{level}}}" the outer pairs become "{" and "}"
    // around the field, giving "{48}". Without a battery, the level, watts and state together give
    // "No battery" once, not once per field, while a time field is just empty.
    const struct {
        std::string format;
        const PanelReading* reading;
        QString line;
    } cases[] = {
        {"{level}% {watts} W {state} {time_to_full}", &charging, "48% 22 W Charging 1:14"},
        {"{level}|{watts}|{battery_watts}|{time_to_full}", &onBattery, "73||-10.3|"},
        // H:MM, two digits of minutes; each time only in its own state.
        {"{time_to_empty}", &onBattery, "3:52"},
        {"{time_to_empty}", &justUnplugged, "1:05"},
        {"{time_to_empty}", &calculating, ""},
        {"{time_to_full}", &almostFull, "0:09"},
        {"[{time_to_full}][{time_to_empty}]", &charging, "[1:14][]"},
        {"[{time_to_empty}]", &none, "[]"},
        // One line per refresh: a newline in the format is a space.
        {"{level}%\n{state}", &charging, "48% Charging"},
        {"a\nb\n", &charging, "a b "},
        {"{label} ({state})", &charging, "48% · 22 W (Charging)"},
        {"{{{level}}}", &charging, "{48}"},
        {"{level}{watts}{state}", &none, "No battery"},
        {"{apps}", &busy, "Firefox 3.1 W, Ter minal 0.4 W"},
        {"plain", &charging, "plain"},
    };
    for (const auto& c : cases) {
        const PanelFormatParse parsed = parsePanelFormat(c.format);
        // Must stop the test here, since the next line dereferences the format.
        ASSERT_TRUE(parsed.format) << c.format << ": " << parsed.error;
        EXPECT_EQ(formattedLine(*parsed.format, *c.reading, kBoth), c.line) << c.format;
        // The answer comes from the parsed format, without a reading, so a caller can know in
        // advance whether application figures have to be gathered.
        EXPECT_EQ(parsed.format->needsApplications(), c.format == "{apps}") << c.format;
    }
    // An unknown name, a brace left open, a stray closing one, an empty name, and a known name in
    // the wrong case: field names are case-sensitive.
    for (const std::string bad : {"{lvl}", "{level", "level}", "{}", "{Level}"}) {
        const PanelFormatParse parsed = parsePanelFormat(bad);
        EXPECT_FALSE(parsed.format) << bad;
        EXPECT_NE(parsed.error.find("--format"), std::string::npos) << bad;
    }
    EXPECT_NE(parsePanelFormat("{lvl}").error.find("{time_to_empty}"), std::string::npos) << "names the fields";
}

} // namespace
} // namespace voltari::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/DashboardTexts.h"
#include "Views/Dashboard/MetricCard.h"

#include "Desktop/UserLocale.h"
#include "Fakes/GuiApplication.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace voltari {
namespace {

using namespace DashboardTexts;

// Each case runs in English and in German: the string table and ICU follow the one locale.
class DashboardTextsTests : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. One locale object serves all the tests here,
    // and the GUI application is ensured before that object is built and applied.
    static void SetUpTestSuite()
    {
        testing::ensureGuiApplication();
        s_locale = new UserLocale;
    }
    static void TearDownTestSuite()
    {
        // Runs once after the last test; the pointer is cleared so that it does not outlive the
        // object it named.
        delete s_locale;
        s_locale = nullptr;
    }
    // Runs before each test, so a test that ended in German leaves nothing behind: the next one
    // starts in US English again.
    void SetUp() override { s_locale->apply(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Switches the shared locale in the middle of a test. It checks that a German translation is
    // in effect, because otherwise the German columns would be compared with untranslated text.
    // ASSERT_TRUE needs a function that returns void.
    static void useGerman()
    {
        s_locale->apply(QLocale(QLocale::German, QLocale::Germany));
        ASSERT_TRUE(s_locale->isTranslated());
    }

    // Static because GoogleTest builds a new fixture object for each test, while this locale is
    // shared by the whole suite.
    static UserLocale* s_locale;
};
UserLocale* DashboardTextsTests::s_locale = nullptr;

// Builds a snapshot from the fields that the header texts depend on; the other fields keep their
// defaults. The time to full comes before the time to empty, so cases on battery pass {} for the
// first and the estimate for the second.
BatterySnapshot reading(std::int64_t level, bool connected, bool charging, std::optional<std::int64_t> timeToFull = {},
                        std::optional<std::int64_t> timeToEmpty = {})
{
    BatterySnapshot snapshot;
    snapshot.timeToEmptyMinutes = timeToEmpty;
    snapshot.level = level;
    snapshot.isConnectedToPower = connected;
    snapshot.isCharging = charging;
    snapshot.timeToFullMinutes = timeToFull;
    return snapshot;
}

// Converts to UTF-8, so that results compare directly with the literals in the tables and print
// readably when a check fails.
std::string text(const QString& value)
{
    return value.toStdString();
}

TEST_F(DashboardTextsTests, HeadlineAndChargeTime)
{
    // The headline column is English only, while the charge time has a column for each language.
    struct Case {
        BatterySnapshot snapshot;
        const char* headline;
        const char* english;
        const char* german;
    };
    // Covers how the level, the connection and the estimates interact. A level of 100 on the
    // charger reads as fully charged even with 30 minutes still estimated, whereas 99 without an
    // estimate is still calculating. Minutes split into hours and a remainder: 125 gives 2 hours,
    // 5 minutes.
    const Case cases[] = {
        // On battery: how long the charge lasts, at every level, once there is an estimate.
        {reading(87, false, false), "Battery — 87%", "Calculating time…", "Zeit wird berechnet …"},
        {reading(38, false, false, {}, 125), "Battery — 38%", "Time remaining\n2 hours, 5 minutes",
         "Verbleibende Zeit\n2 Stunden, 5 Minuten"},
        {reading(100, false, false, {}, 300), "Battery — 100%", "Time remaining\n5 hours", "Verbleibende Zeit\n5 Stunden"},
        {reading(100, true, true, 30), "Battery — 100%", "Battery is fully charged", "Akku ist vollständig geladen"},
        {reading(100, true, false), "Battery — 100%", "Battery is fully charged", "Akku ist vollständig geladen"},
        {reading(99, true, true), "Battery — 99%", "Calculating time…", "Zeit wird berechnet …"},
        {reading(42, true, true, 65), "Battery — 42%", "Until fully charged\n1 hour, 5 minutes",
         "Bis vollständig geladen\n1 Stunde, 5 Minuten"},
        {reading(80, true, false, 65), "Battery — 80%", "Not charging", "Wird nicht geladen"},  // charge limit
        {reading(5, false, true, 10), "Battery — 5%", "Not charging", "Wird nicht geladen"},   // not on power
    };
    // The headline is streamed as the label of a failed charge time, since it identifies the row
    // by its level.
    for (const Case& c : cases) {
        EXPECT_EQ(text(headline(c.snapshot)), c.headline);
        EXPECT_EQ(text(chargeTimeText(c.snapshot)), c.english) << c.headline;
    }
    useGerman();
    // The German headline has a no-break space between the number and the percent sign, which the
    // English one lacks. It is checked for one level, as the table holds no German headlines.
    EXPECT_EQ(text(headline(reading(87, false, false))), "Akku — 87\u00A0%");
    for (const Case& c : cases) {
        EXPECT_EQ(text(chargeTimeText(c.snapshot)), c.german) << c.headline;
    }
}

// A part that is zero is left out: 120 minutes reads "2 hours" and 45 reads "45 minutes". Hours do
// not turn into days, so 1500 / 60 gives "25 hours". One hour and one minute take the singular in
// both languages.
TEST_F(DashboardTextsTests, ChargeDurationsInHoursAndMinutes)
{
    struct Case {
        std::int64_t minutes;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {65, "1 hour, 5 minutes", "1 Stunde, 5 Minuten"},
        {120, "2 hours", "2 Stunden"},
        {45, "45 minutes", "45 Minuten"},
        {1500, "25 hours", "25 Stunden"},
        {1, "1 minute", "1 Minute"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(formattedChargeDuration(c.minutes)), c.english);
    }
    // The same table runs again after the switch, so both languages are held to the same split of
    // the minutes.
    useGerman();
    for (const Case& c : cases) {
        EXPECT_EQ(text(formattedChargeDuration(c.minutes)), c.german);
    }
}

TEST_F(DashboardTextsTests, BatteryFlowLeavesTheBatteryOnlyBelowMinusATenth)
{
    struct Case {
        std::optional<double> watts;
        const char* title;
        const char* symbol;
        std::optional<double> shown;
    };
    // The limit itself still counts as flow to the battery: -0.1 gives "To battery" and -0.11
    // gives "From battery". The watts shown are the magnitude, since the title carries the
    // direction. A missing reading keeps the default title and symbol but has no watts.
    const Case cases[] = {
        {-8.4, "From battery", "arrow.up.to.line.compact", 8.4},
        {-0.11, "From battery", "arrow.up.to.line.compact", 0.11},
        {-0.1, "To battery", "arrow.down.to.line.compact", 0.1},
        {-0.05, "To battery", "arrow.down.to.line.compact", 0.05},
        {12.5, "To battery", "arrow.down.to.line.compact", 12.5},
        {std::nullopt, "To battery", "arrow.down.to.line.compact", std::nullopt},
    };
    for (const Case& c : cases) {
        BatterySnapshot snapshot;
        snapshot.batteryPowerWatts = c.watts;
        const BatteryFlow flow = batteryFlow(snapshot);
        // EXPECT_STREQ compares the characters of the key, not its address. The value 999 merely
        // labels the row without a reading if a check fails.
        EXPECT_STREQ(flow.titleKey, c.title) << c.watts.value_or(999);
        EXPECT_EQ(flow.symbol, c.symbol) << c.watts.value_or(999);
        EXPECT_EQ(flow.watts, c.shown) << c.watts.value_or(999);
    }
    // Follows a value just past the limit through to the card: -0.11 becomes 0.11, and one decimal
    // place turns that into "0.1 W".
    const MetricCard card{"From battery", batteryFlow(BatterySnapshot{.batteryPowerWatts = -0.11}).watts,
                          wattUnit(), "arrow.up.to.line.compact"};
    EXPECT_EQ(text(card.valueText()), "0.1 W");
}

TEST_F(DashboardTextsTests, ChargerRatingRoundsHalvesAwayFromZero)
{
    struct Case {
        std::optional<double> capacity;
        std::optional<std::string> english;
        std::optional<std::string> german;
    };
    // The rating is shown in whole watts: 29.5 becomes 30 and 64.49 becomes 64. A rating of 0.4
    // still gives a caption, with 0 W; only a missing rating gives none.
    const Case cases[] = {
        {29.5, "Charger rated at 30 W", "Netzteil mit 30 W Nennleistung"},
        {96, "Charger rated at 96 W", "Netzteil mit 96 W Nennleistung"},
        {64.49, "Charger rated at 64 W", "Netzteil mit 64 W Nennleistung"},
        {0.4, "Charger rated at 0 W", "Netzteil mit 0 W Nennleistung"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    // The snapshot is connected and charging, so the adapter's rating is the one thing that
    // varies. A missing caption stays nullopt, which keeps it distinct from an empty one.
    const auto caption = [](std::optional<double> capacity) -> std::optional<std::string> {
        BatterySnapshot snapshot = reading(50, true, true);
        snapshot.adapterCapacityWatts = capacity;
        const std::optional<QString> shown = adapterCaption(snapshot);
        return shown ? std::optional(shown->toStdString()) : std::nullopt;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(caption(c.capacity), c.english);
    }
    useGerman();
    for (const Case& c : cases) {
        EXPECT_EQ(caption(c.capacity), c.german);
    }
}

TEST_F(DashboardTextsTests, TemperatureInTheStoredUnit)
{
    struct Case {
        std::optional<double> celsius;
        const char* storedUnit;
        const char* english;
        const char* german;
    };
    // 31.24 °C is 31.24 × 9 / 5 + 32 = 88.232 °F, shown as 88.2. A missing temperature becomes a
    // dash but keeps the unit that was chosen.
    const Case cases[] = {
        {31.24, "fahrenheit", "88.2°F", "88,2 °F"},
        {31.24, "celsius", "31.2°C", "31,2 °C"},
        {31.24, "Fahrenheit", "31.2°C", "31,2 °C"},  // only the exact stored value selects °F
        {31.24, "kelvin", "31.2°C", "31,2 °C"},
        {-5.0, "celsius", "-5.0°C", "-5,0 °C"},
        {std::nullopt, "celsius", "— °C", "— °C"},
        {std::nullopt, "fahrenheit", "— °F", "— °F"},
    };
    // Passes the unit as the raw stored string, so spellings that match no known unit can be tried
    // as well.
    const auto shown = [](const Case& c) {
        BatterySnapshot snapshot;
        snapshot.temperatureCelsius = c.celsius;
        return text(temperatureText(snapshot, QString::fromLatin1(c.storedUnit)));
    };
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c), c.english) << c.storedUnit;
    }
    useGerman();
    for (const Case& c : cases) {
        EXPECT_EQ(shown(c), c.german) << c.storedUnit;
    }
}

TEST_F(DashboardTextsTests, ApplicationWattsAndCardValues)
{
    struct Case {
        double watts;
        const char* english;
        const char* german;
    };
    // Two decimals, with a special text for amounts above zero but under 0.01: 0.004 says "less
    // than", while exactly 0 reads "0.00 W" and 0.01 is printed as a number.
    const Case applicationCases[] = {
        {0.004, "less than 0.01 W", "weniger als 0,01 W"},
        {0.01, "0.01 W", "0,01 W"},
        {0, "0.00 W", "0,00 W"},
        {1.234, "1.23 W", "1,23 W"},
        {12, "12.00 W", "12,00 W"},
    };
    struct CardCase {
        std::optional<double> value;
        const char* english;
        const char* german;
    };
    // Cards use one decimal, so 12.345 becomes 12.3 and -3.26 becomes -3.3. Thousands are grouped
    // by the locale, which swaps the comma and the point between English and German.
    const CardCase cardCases[] = {
        {std::nullopt, "— W", "— W"},
        {0, "0.0 W", "0,0 W"},
        {7, "7.0 W", "7,0 W"},
        {12.345, "12.3 W", "12,3 W"},
        {-3.26, "-3.3 W", "-3,3 W"},  // the sign is kept
        {1234.5, "1,234.5 W", "1.234,5 W"},
    };
    // The title and symbol are fixed here, as the checks read nothing but the value text.
    const auto cardText = [](std::optional<double> value) {
        return text(MetricCard{"Charger output", value, wattUnit(), "powerplug"}.valueText());
    };
    for (const Case& c : applicationCases) {
        EXPECT_EQ(text(wattsText(c.watts)), c.english) << c.watts;
    }
    for (const CardCase& c : cardCases) {
        EXPECT_EQ(cardText(c.value), c.english) << c.value.value_or(-1);
    }
    useGerman();
    for (const Case& c : applicationCases) {
        EXPECT_EQ(text(wattsText(c.watts)), c.german) << c.watts;
    }
    for (const CardCase& c : cardCases) {
        EXPECT_EQ(cardText(c.value), c.german) << c.value.value_or(-1);
    }
}

} // namespace
} // namespace voltari

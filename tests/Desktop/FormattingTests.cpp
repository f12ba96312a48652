// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/Formatting.h"
#include "Desktop/UserLocale.h"
#include "Fakes/GuiApplication.h"

#include <gtest/gtest.h>

#include <unicode/locid.h>

#include <map>
#include <string>

namespace voltari {
namespace {

class FormattingTest : public ::testing::Test {
protected:
    void SetUp() override { testing::ensureGuiApplication(); }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
};

struct FormattingCase {
    const char* locale;
    QString decimal;       // formatDecimal(1234.5, 1)
    QString twoDigits;     // formatDecimal(1.234, 2)
    QString celsius;       // 31.24 °C
    QString fahrenheit;    // 88.232 °F
    QString hourMinutes;   // 65 minutes
    QString hours;         // 120
    QString minutes;       // 45
    QString manyHours;     // 1500
    QString percent;       // 87
    QString percentTenths; // 7.26 with one fraction digit
    QString watts;         // 12.6 W with none and with two fraction digits, the second signed
    QString signedWatts;
    QString minutes45;     // formatMinutes(45)
    QString monthDay;      // formatMonthDay of 2027-01-04
};

TEST_F(FormattingTest, NumbersTemperaturesAndDurationsFollowTheLocale)
{
    const FormattingCase cases[] = {
        {"en_US", "1,234.5", "1.23", "31.2°C", "88.2°F", "1 hour, 5 minutes", "2 hours", "45 minutes", "25 hours",
         "87%", "7.3%", "13 W", "+12.60 W", "45 min", "Jan 4"},
        {"C", "1,234.5", "1.23", "31.2°C", "88.2°F", "1 hour, 5 minutes", "2 hours", "45 minutes", "25 hours",
         "87%", "7.3%", "13 W", "+12.60 W", "45 min", "Jan 4"},
        {"de_DE", "1.234,5", "1,23", "31,2 °C", "88,2 °F", "1 Stunde, 5 Minuten", "2 Stunden", "45 Minuten",
         "25 Stunden", "87\u00A0%", "7,3\u00A0%", "13 W", "+12,60 W", "45 Min.", "4. Jan."},
        {"de_CH", "1’234.5", "1.23", "31.2 °C", "88.2 °F", "1 Stunde, 5 Minuten", "2 Stunden", "45 Minuten",
         "25 Stunden", "87%", "7.3%", "13 W", "+12.60 W", "45 Min.", "4. Jan."},
    };
    for (const FormattingCase& expected : cases) {
        SCOPED_TRACE(expected.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(expected.locale)));
        EXPECT_EQ(formatDecimal(1234.5, 1), expected.decimal);
        EXPECT_EQ(formatDecimal(1.234, 2), expected.twoDigits);
        EXPECT_EQ(formatTemperature(31.24, TemperatureUnitPreference::celsius), expected.celsius);
        EXPECT_EQ(formatTemperature(88.232, TemperatureUnitPreference::fahrenheit), expected.fahrenheit);
        EXPECT_EQ(formatDuration(65), expected.hourMinutes);
        EXPECT_EQ(formatDuration(120), expected.hours);
        EXPECT_EQ(formatDuration(45), expected.minutes);
        EXPECT_EQ(formatDuration(1500), expected.manyHours);
        EXPECT_EQ(formatPercent(87), expected.percent);
        EXPECT_EQ(formatPercent(7.26, 1), expected.percentTenths);
        EXPECT_EQ(formatWatts(12.6, 0), expected.watts);
        EXPECT_EQ(formatWatts(12.6, 2, true), expected.signedWatts);
        EXPECT_EQ(formatMinutes(45), expected.minutes45);
        EXPECT_EQ(formatMonthDay(QDate(2027, 1, 4)), expected.monthDay);
    }
    // A negative value keeps its sign either way, and zero is never "+0".
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(formatWatts(-9.85, 2, true), QStringLiteral("-9.85 W"));
    EXPECT_EQ(formatWatts(0, 2, true), QStringLiteral("0.00 W"));
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(formatDecimal(12, 2), QStringLiteral("12.00"));
    EXPECT_EQ(formatDuration(1), QStringLiteral("1 minute"));
    EXPECT_EQ(formatDuration(0), QStringLiteral("0 minutes"));
    EXPECT_EQ(temperatureUnitSymbol(TemperatureUnitPreference::fahrenheit), QStringLiteral("°F"));
}

TEST_F(FormattingTest, TheLocaleComesFromLcAllThenLcMessagesThenLangAndTheLanguageFromLanguage)
{
    struct Case {
        std::map<std::string, std::string> environment;
        QString expected;
    };
    const Case cases[] = {
        {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "de_DE"},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "en_GB.UTF-8"}}, "fr_FR"},
        {{{"LANG", "de_AT.UTF-8@euro"}}, "de_AT"},
        {{{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "en_US"},
        {{{"LANG", "POSIX"}}, "en_US"},
        {{}, "en_US"},
        // LANGUAGE: the first language with a table or English; never under C.
        {{{"LANGUAGE", "de:en"}, {"LANG", "en_US.UTF-8"}}, "de_DE"},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "fr_FR.UTF-8"}}, "de_DE"},
        {{{"LANGUAGE", "fr"}, {"LANG", "fr_FR.UTF-8"}}, "fr_FR"},
        {{{"LANGUAGE", "fr:de"}, {"LANG", "en_GB.UTF-8"}}, "de_DE"},
        {{{"LANGUAGE", "en:de"}, {"LANG", "de_DE.UTF-8"}}, "en_US"},
        {{{"LANGUAGE", "de"}, {"LANG", "de_AT.UTF-8"}}, "de_AT"},
        {{{"LANGUAGE", "xx::de_CH"}, {"LANG", "en_US.UTF-8"}}, "de_CH"},
        {{{"LANGUAGE", "de"}, {"LANG", "C.UTF-8"}}, "en_US"},
        {{{"LANGUAGE", "de"}}, "en_US"},
    };
    for (const Case& entry : cases) {
        const QLocale locale = UserLocale::fromEnvironment([&](const char* name) -> const char* {
            const auto found = entry.environment.find(name);
            return found == entry.environment.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(locale.name(), entry.expected);
    }
}

TEST_F(FormattingTest, OneLocaleForQtIcuAndTheStringTable)
{
    UserLocale locale;
    locale.apply(QLocale(QStringLiteral("de_DE")));
    // A number formatted by Qt (the window caption) and one by ICU (a metric card) agree.
    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), formatDecimal(1234.5, 1));
    EXPECT_EQ(icu::Locale::getDefault().getLanguage(), std::string("de"));
    EXPECT_EQ(formatDuration(65), QStringLiteral("1 Stunde, 5 Minuten"));
    // A later QLocale::setDefault is followed by the formatters at once.
    QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    EXPECT_EQ(formatDecimal(0.5, 1), QStringLiteral("0.5"));
}

} // namespace
} // namespace voltari

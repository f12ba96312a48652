// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/PreferenceStore.h"
#include "Fakes/QtApplication.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

namespace voltari {
namespace {

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureQtApplication();
        ASSERT_TRUE(m_directory.isValid());
    }

    QString path() const { return m_directory.filePath(QStringLiteral("Voltari.conf")); }

    std::unique_ptr<PreferenceStore> store() const
    {
        return std::make_unique<PreferenceStore>(std::make_unique<QSettings>(path(), QSettings::IniFormat));
    }

    void writeFile(const QByteArray& contents) const
    {
        QFile file(path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    QByteArray readFile() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_directory;
};

TEST(PreferencesTest, TemperatureUnitParsesOnlyTheExactStrings)
{
    EXPECT_EQ(parseTemperatureUnitPreference("celsius"), TemperatureUnitPreference::celsius);
    EXPECT_EQ(parseTemperatureUnitPreference("fahrenheit"), TemperatureUnitPreference::fahrenheit);
    for (const char* other : {"Fahrenheit", "FAHRENHEIT", "fahrenheit ", "kelvin", ""}) {
        EXPECT_EQ(parseTemperatureUnitPreference(other), std::nullopt) << other;
    }
    EXPECT_EQ(storedTemperatureUnit(TemperatureUnitPreference::fahrenheit), "fahrenheit");
}

TEST_F(PreferenceStoreTest, AnEmptyStoreReadsTheDefaultsAndWritesNothing)
{
    {
        const auto preferences = store();
        EXPECT_TRUE(preferences->showsPercentageInMenuBar());
        EXPECT_TRUE(preferences->showsPowerUsageInMenuBar());
        EXPECT_TRUE(preferences->highlightsBatteryDrainInMenuBar());
        EXPECT_EQ(preferences->temperatureUnitText(), QStringLiteral("celsius"));
        EXPECT_EQ(preferences->temperatureUnit(), TemperatureUnitPreference::celsius);
        EXPECT_EQ(preferences->menuBarPreferences(), MenuBarPreferences{});
    }
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(PreferenceStoreTest, StoredValuesOfAnotherTypeReadAsTheDefault)
{
    struct Case {
        QByteArray stored;
        bool showsPercentage;
        TemperatureUnitPreference unit;
    };
    const Case cases[] = {
        {"showsPercentageInMenuBar=false\ntemperatureUnit=fahrenheit\n", false, TemperatureUnitPreference::fahrenheit},
        {"showsPercentageInMenuBar=true\ntemperatureUnit=celsius\n", true, TemperatureUnitPreference::celsius},
        {"showsPercentageInMenuBar=0\ntemperatureUnit=Fahrenheit\n", true, TemperatureUnitPreference::celsius},
        {"showsPercentageInMenuBar=no\ntemperatureUnit=kelvin\n", true, TemperatureUnitPreference::celsius},
        {"showsPercentageInMenuBar=False\ntemperatureUnit=2\n", true, TemperatureUnitPreference::celsius},
        {"showsPercentageInMenuBar=false, true\ntemperatureUnit=fahrenheit, celsius\n", true,
         TemperatureUnitPreference::celsius},
        {"showsPercentageInMenuBar=@Variant(\\0\\0\\0\\x2\\0\\0\\0\\0)\ntemperatureUnit=@ByteArray(fahrenheit)\n", true,
         TemperatureUnitPreference::celsius},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.stored.toStdString());
        writeFile("[General]\n" + entry.stored);
        const auto preferences = store();
        EXPECT_EQ(preferences->showsPercentageInMenuBar(), entry.showsPercentage);
        EXPECT_EQ(preferences->temperatureUnit(), entry.unit);
    }
}

TEST_F(PreferenceStoreTest, AWriteIsStoredAtOnceAndAnnouncedForItsKeyOnly)
{
    const auto preferences = store();
    QSignalSpy percentage(preferences.get(), &PreferenceStore::showsPercentageInMenuBarChanged);
    QSignalSpy power(preferences.get(), &PreferenceStore::showsPowerUsageInMenuBarChanged);
    QSignalSpy menuBar(preferences.get(), &PreferenceStore::menuBarPreferencesChanged);
    QSignalSpy unit(preferences.get(), &PreferenceStore::temperatureUnitChanged);

    preferences->setShowsPercentageInMenuBar(false);
    EXPECT_EQ(percentage.count(), 1);
    EXPECT_EQ(power.count(), 0);
    EXPECT_EQ(menuBar.count(), 1);
    EXPECT_FALSE(preferences->showsPercentageInMenuBar());
    EXPECT_TRUE(readFile().contains("showsPercentageInMenuBar=false"));

    // Writing what the key already reads announces nothing.
    preferences->setShowsPercentageInMenuBar(false);
    preferences->setShowsPowerUsageInMenuBar(true);
    EXPECT_EQ(percentage.count(), 1);
    EXPECT_EQ(power.count(), 0);

    preferences->setTemperatureUnit(TemperatureUnitPreference::fahrenheit);
    EXPECT_EQ(unit.count(), 1);
    EXPECT_EQ(menuBar.count(), 1);
    EXPECT_TRUE(readFile().contains("temperatureUnit=fahrenheit"));

    preferences->setHighlightsBatteryDrainInMenuBar(false);
    EXPECT_EQ(menuBar.count(), 2);
    // Another store over the same file (a later run) reads the writes.
    const auto later = store();
    EXPECT_EQ(later->menuBarPreferences(), (MenuBarPreferences{false, true, false}));
    EXPECT_EQ(later->temperatureUnit(), TemperatureUnitPreference::fahrenheit);
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/PreferenceStore.h"
#include "Fakes/ChildTemporaryDirectories.h"
#include "Fakes/QtApplication.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <csignal>
#include <cstdlib>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

// Checks the parser of preference texts and the store that keeps those preferences in a file. The
// parser tests work on strings alone; the store tests share a fixture that gives each test one
// path in a temporary directory of its own. Where a test supplies contents, it puts them at that
// path before it builds a store, then judges the outcome by the getters, the signal counts, the
// raw bytes read back and the names left beside the file. A second store over the same path stands
// for a later run of the program.
class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureQtApplication();
        // A fatal failure in SetUp keeps the test body from running. Without it, a directory that
        // could not be made would give path() as an empty string.
        ASSERT_TRUE(m_directory.isValid());
    }

    QString path() const { return m_directory.filePath(QStringLiteral("Voltari.conf")); }

    // Each call builds a new object over the same path, so a second call in a test has to learn
    // the values from the file.
    std::unique_ptr<PreferenceStore> store() const
    {
        return std::make_unique<PreferenceStore>(path());
    }

    // The names in the directory other than the file itself.
    QStringList others() const
    {
        // QDir::System is what lists FIFOs; with QDir::Files alone they would be passed over.
        // Hidden names are not listed.
        QStringList names = QDir(m_directory.path()).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
        names.removeAll(QStringLiteral("Voltari.conf"));
        return names;
    }

    void writeFile(const QByteArray& contents) const
    {
        // WriteOnly truncates, so a case starts from exactly its own bytes whatever the case
        // before it left. The file is flushed and closed when the helper returns, ahead of the
        // store that reads it.
        QFile file(path());
        // ASSERT_TRUE returns from this helper, not from the test that called it, which goes on
        // with the failure recorded.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }

    // A file that is missing or cannot be opened reads as empty, the same as an empty one. Tests
    // that need the difference ask QFile::exists.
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
    // The match is exact: another case or a trailing blank gives nullopt, not the nearest unit.
    for (const char* other : {"Fahrenheit", "FAHRENHEIT", "fahrenheit ", "kelvin", ""}) {
        EXPECT_EQ(parseTemperatureUnitPreference(other), std::nullopt) << other;
    }
    EXPECT_EQ(storedTemperatureUnit(TemperatureUnitPreference::fahrenheit), "fahrenheit");
}

TEST(PreferencesTest, TheFileIsReadAsTextAndOnlyTheWordsCount)
{
    // The doubled backslashes put the escapes into the text as characters, the form in which
    // QSettings writes a serialised QVariant to an INI file. The parser has to take it as plain
    // words.
    const std::string variantList = "@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)";  // 2^31 - 1 strings
    const std::string variantBool = "@Variant(\\0\\0\\0\\x1\\x1)";
    struct Case {
        // A std::string, since one text holds a NUL. Its explicit length of 32 counts the 31
        // characters up to the line feed and the NUL behind them, where a constructor without a
        // length would stop short of it.
        std::string text;
        // nullopt means that the text as a whole is refused. A StoredPreferences with empty
        // members means that it was accepted and that those keys had no usable value, as with a
        // level of 4 or 51.
        std::optional<StoredPreferences> expected;
    };
    // The expected values go by position: the unit text is first, the percentage choice second,
    // the notification level sixth, the no-battery choice tenth. The unit is kept as text even
    // where it names no unit, so the @Variant words come back as they stand, while a text one byte
    // over the limit becomes an empty one.
    const Case cases[] = {
        {"", StoredPreferences{}},
        {"[General]\nhighlightsBatteryDrainInMenuBar=false\nshowsPercentageInMenuBar=true\n"
         "showsPowerUsageInMenuBar=false\ntemperatureUnit=fahrenheit\n",
         StoredPreferences{"fahrenheit", true, false, false,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        // No section, CRLF, blanks, comments; other sections and keys are skipped.
        {"; saved by hand\r\n  showsPercentageInMenuBar = false \r\n# x\n[Other]\nshowsPowerUsageInMenuBar=false\n"
         "[General]\nunknown=1\n",
         StoredPreferences{std::nullopt, false, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"[General]\nshowsPercentageInMenuBar=" + variantList + "\nshowsPowerUsageInMenuBar=" + variantBool
             + "\ntemperatureUnit=" + variantBool + "\n",
         StoredPreferences{variantBool, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        {"[General]\ntemperatureUnit=" + std::string(kMaximumStoredUnitBytes + 1, 'f') + "\n",
         StoredPreferences{"", std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}},
        // The notifications: the level only as a whole percentage within its range.
        {"[General]\nnotifiesLowBattery=false\nlowBatteryNotificationLevel=15\nnotifiesHeavyApplications=true\n"
         "notifiesChargeLimitReached=false\n",
         StoredPreferences{std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, 15, true, false,
                           std::nullopt, std::nullopt}},
        {"[General]\nshowsNoBatteryInMenuBar=true\n",
         StoredPreferences{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                           std::nullopt, std::nullopt, std::nullopt, true}},
        {"[General]\nshowsNoBatteryInMenuBar=yes\n", StoredPreferences{}},
        {"[General]\nlowBatteryNotificationLevel=4\n", StoredPreferences{}},
        {"[General]\nlowBatteryNotificationLevel=51\n", StoredPreferences{}},
        {"[General]\nlowBatteryNotificationLevel=+10\n", StoredPreferences{}},
        {"[General]\nlowBatteryNotificationLevel=10.5\n", StoredPreferences{}},
        {"[General]\nshowsPercentageInMenuBar=false\nnot a line\n", std::nullopt},
        {"[General\n", std::nullopt},
        {"=true\n", std::nullopt},
        {std::string("showsPercentageInMenuBar=false\n\0", 32), std::nullopt},
        {"\x1b[1mshowsPercentageInMenuBar=false\n", std::nullopt},
        {std::string(kMaximumPreferenceFileBytes + 1, '\n'), std::nullopt},
    };
    for (const Case& entry : cases) {
        // Cut to 80 characters, as one case is a text longer than the largest file accepted.
        SCOPED_TRACE(entry.text.substr(0, 80));
        const auto parsed = parsePreferenceFile(entry.text);
        EXPECT_EQ(parsed, entry.expected);
        if (parsed) {
            // The round trip also covers unit texts that name no unit: the empty text left by an
            // overlong value must come back as empty, not as absent.
            EXPECT_EQ(parsePreferenceFile(preferenceFileText(*parsed)), parsed);  // written as read
        }
    }
}

TEST_F(PreferenceStoreTest, AnEmptyStoreReadsTheDefaultsAndWritesNothing)
{
    {
        // The inner scope destroys the store before the file is looked for, so a write from its
        // destructor would be noticed as well as one from construction or reading.
        const auto preferences = store();
        EXPECT_TRUE(preferences->showsPercentageInMenuBar());
        EXPECT_TRUE(preferences->showsPowerUsageInMenuBar());
        EXPECT_TRUE(preferences->highlightsBatteryDrainInMenuBar());
        EXPECT_FALSE(preferences->showsNoBatteryInMenuBar());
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
    // The defaults are true and celsius, so the first row is the one that shows that stored values
    // are read at all. In the rows after the second, neither value is an exact word, and both keys
    // must fall back without the file being refused.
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
        // A list of 2^31 - 1 strings, were it deserialised.
        {"showsPercentageInMenuBar=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\n"
         "temperatureUnit=@Variant(\\0\\0\\0\\xb\\x7f\\xff\\xff\\xff)\n",
         true, TemperatureUnitPreference::celsius},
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
    // This signal covers the menu bar choices together. It is expected beside the signal of the
    // single key, and not for the temperature unit.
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
    // Nothing is stored for this key yet, but it already reads true by default, so setting true
    // changes no value that a listener could see.
    preferences->setShowsPowerUsageInMenuBar(true);
    EXPECT_EQ(percentage.count(), 1);
    EXPECT_EQ(power.count(), 0);

    preferences->setTemperatureUnit(TemperatureUnitPreference::fahrenheit);
    EXPECT_EQ(unit.count(), 1);
    // Still 1 from the percentage write, as the unit is not part of the menu bar preferences. The
    // two writes below bring it to 2 and 3.
    EXPECT_EQ(menuBar.count(), 1);
    EXPECT_TRUE(readFile().contains("temperatureUnit=fahrenheit"));

    preferences->setHighlightsBatteryDrainInMenuBar(false);
    EXPECT_EQ(menuBar.count(), 2);
    // A spy counts from its creation, so this one starts at 0 whatever was set before.
    QSignalSpy noBattery(preferences.get(), &PreferenceStore::showsNoBatteryInMenuBarChanged);
    preferences->setShowsNoBatteryInMenuBar(true);
    EXPECT_EQ(noBattery.count(), 1);
    EXPECT_EQ(menuBar.count(), 3);
    EXPECT_TRUE(readFile().contains("showsNoBatteryInMenuBar=true"));
    // Another store over the same file (a later run) reads the writes.
    const auto later = store();
    // In order: percentage off, power usage at its default of on, battery drain highlight off,
    // no-battery display on.
    EXPECT_EQ(later->menuBarPreferences(), (MenuBarPreferences{false, true, false, true}));
    EXPECT_EQ(later->temperatureUnit(), TemperatureUnitPreference::fahrenheit);
}

// Opening a FIFO for reading waits for a writer: the store must neither block nor take it over.
TEST_F(PreferenceStoreTest, AFileThatIsNotRegularGivesTheDefaultsAndIsLeftAlone)
{
    ASSERT_EQ(::mkfifo(QFile::encodeName(path()).constData(), 0600), 0);
    // In this style the child process runs the test binary anew and reaches the death test through
    // its own SetUp and mkfifo, rather than going on from a fork of a process that may have
    // threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child ends in std::exit, which does not destroy local objects or the fixture, so the
    // QTemporaryDir of the child does not get to remove its directory.
    const testing::ChildTemporaryDirectories temporary;
    // Expectations that fail in the child do not reach the parent, so the child sums up its checks
    // in the exit code. Code 0 and the message on standard error are both required; death by
    // SIGALRM is no exit with a code and fails the match.
    EXPECT_EXIT(
        {
            ::alarm(5);  // a blocking open ends by SIGALRM, failing the test
            PreferenceStore preferences(path());
            preferences.setShowsPercentageInMenuBar(false);  // kept in memory
            std::exit(preferences.menuBarPreferences() == MenuBarPreferences{false, true, true, false}
                              && preferences.temperatureUnit() == TemperatureUnitPreference::celsius
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "Voltari.conf is not a regular file");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path()).constData(), &status), 0);
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
    EXPECT_TRUE(others().isEmpty());
}

TEST_F(PreferenceStoreTest, AFileThatCannotBeParsedIsMovedAsideOnceAndTheNextWriteIsClean)
{
    // A fixed seed gives the same bytes in each run, so a failure can be repeated.
    std::mt19937 random(19);
    QByteArray garbage(64 * 1024, '\0');
    for (char& byte : garbage) {
        byte = static_cast<char>(random());
    }
    // The two lines are 41 bytes, times 20,000 gives 820,000 bytes. Each line is well formed, so
    // it is the amount that makes this text unacceptable, not its syntax.
    const QByteArray tooLarge = QByteArray("[General]\nshowsPercentageInMenuBar=false\n").repeated(20'000);
    for (const QByteArray& contents : {garbage, tooLarge}) {
        SCOPED_TRACE(contents.size());
        writeFile(contents);
        ::testing::internal::CaptureStderr();
        // Built while standard error is captured: the move and its message belong to construction,
        // before any value is asked for or set.
        auto preferences = std::make_unique<PreferenceStore>(path());
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("moved to"), std::string::npos);
        EXPECT_EQ(preferences->menuBarPreferences(), MenuBarPreferences{});
        const QStringList aside = others();
        ASSERT_EQ(aside.size(), 1);
        EXPECT_TRUE(aside.front().startsWith(QStringLiteral("Voltari.conf.unreadable-"))) << aside.front().toStdString();
        // An equal size shows that the old contents were moved whole, not cut to the part that was
        // read.
        EXPECT_EQ(QFile(QDir(QFileInfo(path()).path()).filePath(aside.front())).size(), contents.size());
        EXPECT_FALSE(QFile::exists(path()));

        preferences->setShowsPowerUsageInMenuBar(false);
        // The new file holds the one key that was set. Defaults are not written out, and the
        // percentage choice in the oversized text is not carried over.
        EXPECT_EQ(readFile(), QByteArray("[General]\nshowsPowerUsageInMenuBar=false\n"));
        // The first store is gone before the next one reads the file, as between two runs.
        preferences.reset();
        EXPECT_FALSE(PreferenceStore(path()).showsPowerUsageInMenuBar());
        EXPECT_EQ(others(), aside);  // once
        // Clears the way for the next contents, which again expect exactly one name beside the
        // file.
        QFile::remove(QDir(QFileInfo(path()).path()).filePath(aside.front()));
    }
}

// A write changes our lines only: a byte order mark is read past and kept, and comments, other groups
// and keys a newer version wrote stay; a FIFO left where the temporary file used to go does
// not make saving fail.
TEST_F(PreferenceStoreTest, AWriteKeepsWhatIsNotOursAndSavesPastAFifo)
{
    // Where the line goes depends on what is there: an existing key is replaced in place, and a
    // new one is added at the end of its group, ahead of the next header. Keys before any header
    // count as [General], so no header is added for them; with [Other] alone, a [General] group is
    // put in front.
    const struct {
        const char* name;
        QByteArray before;
        QByteArray after;  // once showsPowerUsageInMenuBar is set to false
    } cases[] = {
        {"a byte order mark", "\xEF\xBB\xBF[General]\nshowsPercentageInMenuBar=false\n",
         "\xEF\xBB\xBF[General]\nshowsPercentageInMenuBar=false\nshowsPowerUsageInMenuBar=false\n"},
        // Found by fuzzing: with the first mark dropped, the second read as one and the key line
        // behind it as an unclosed group, so the saved file was moved aside at the next start.
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF[Ge\xD4@=rR\n",
         "\xEF\xBB\xBF\xEF\xBB\xBF[Ge\xD4@=rR\nshowsPowerUsageInMenuBar=false\n"},
        {"comments, a newer key, another group",
         "; my settings\n[General]\n# the label\nshowsPowerUsageInMenuBar=true\nchargeLimit=80\n\n[Window]\ngeometry=1,2\n",
         "; my settings\n[General]\n# the label\nshowsPowerUsageInMenuBar=false\nchargeLimit=80\n\n[Window]\ngeometry=1,2\n"},
        {"keys before any group", "temperatureUnit=fahrenheit\n[Other]\nx=1\n",
         "temperatureUnit=fahrenheit\nshowsPowerUsageInMenuBar=false\n[Other]\nx=1\n"},
        {"another group only", "[Other]\nx=1\n", "[General]\nshowsPowerUsageInMenuBar=false\n[Other]\nx=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(c.before);
        // mkfifo fails on a name that exists, so the FIFO of the case before has to go first.
        QFile::remove(path() + QStringLiteral(".new"));
        ASSERT_EQ(::mkfifo(QFile::encodeName(path() + QStringLiteral(".new")).constData(), 0600), 0);
        PreferenceStore preferences(path());
        // The case with the single mark is the one that stores false here; the others read the
        // default of true. The string_view makes this a comparison of the characters, where two
        // const char pointers would be compared as addresses.
        EXPECT_EQ(preferences.showsPercentageInMenuBar(), std::string_view(c.name) != "a byte order mark");
        preferences.setShowsPowerUsageInMenuBar(false);
        EXPECT_EQ(readFile(), c.after);
        // The exact list also shows that the contents were not moved aside as unreadable.
        EXPECT_EQ(others(), QStringList{QStringLiteral("Voltari.conf.new")});  // the FIFO, left alone
        EXPECT_FALSE(PreferenceStore(path()).showsPowerUsageInMenuBar());
    }
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOptions.h"
#include "CliOutput.h"
#include "HistoryCommand.h"
#include "ScriptedWeek.h"

#include "History/HistoryRecorder.h"
#include "History/HistoryTesting.h"
#include "History/ScriptedRanges.h"

#include <sqlite3.h>

#include <sys/mount.h>
#include <sys/stat.h>

#include <fstream>
#include <iostream>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace voltari::cli {
namespace {

using history::UnixSeconds;

// The current time is an argument of parseSince, which makes the expected spans exact: "7d" is now
// minus 604800 seconds. A date without a zone means local midnight, while one with Z or an offset
// names a fixed instant, so 02:00+02:00 and 00:00Z are the same second.
TEST(VoltariCliHistoryTests, SinceTakesSpansBackFromNowAndIsoDates)
{
    const UnixSeconds now = history::testing::kDecemberFirst + 12 * 3600;
    const UnixSeconds utcDay = QDateTime(QDate(2026, 11, 28), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    // Built without a zone, hence in the machine's own. It differs from utcDay by the local offset
    // and equals it where that offset is zero, so the rows hold in any zone.
    const UnixSeconds localDay = QDateTime(QDate(2026, 11, 28), QTime(0, 0)).toSecsSinceEpoch();
    // std::nullopt marks refused input: an unknown unit, a unit without a number, zero, a negative
    // span, an empty text and a plain word. 99999999 days would be about 8.6 trillion seconds, so
    // the size of a span is bounded too.
    const struct {
        const char* text;
        std::optional<UnixSeconds> from;
    } cases[] = {
        {"90m", now - 90 * 60},
        {"24h", now - 86400},
        {"7d", now - 7 * 86400},
        {"2w", now - 14 * 86400},
        {"2026-11-28", localDay},
        {"2026-11-28T00:00Z", utcDay},
        {"2026-11-28T02:00+02:00", utcDay},
        {"7x", std::nullopt},
        {"h", std::nullopt},
        {"0h", std::nullopt},
        {"-3h", std::nullopt},
        {"99999999d", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseSince(c.text, now), c.from) << c.text;
    }
}

// Parsing leaves the span as the text the user typed; it becomes a time later, through parseSince.
// The refusals fix the grammar: one output format at a time, no --count with this command, a value
// after --since, and "history" ahead of its options.
TEST(VoltariCliHistoryTests, ParsesTheHistoryCommand)
{
    const ParseResult json = parseOptions({"history", "--since", "7d", "--json", "--history-file", "/tmp/h.sqlite"});
    // There are two optionals to pass: options is empty when parsing failed, and history is empty
    // unless that command was chosen. Both are checked before the fields are read.
    ASSERT_TRUE(json.options && json.options->history);
    EXPECT_EQ(json.options->history->since, "7d");
    EXPECT_EQ(json.options->history->format, HistoryFormat::json);
    EXPECT_EQ(json.options->history->file, "/tmp/h.sqlite");
    const ParseResult defaults = parseOptions({"history"});
    ASSERT_TRUE(defaults.options && defaults.options->history);
    EXPECT_EQ(defaults.options->history->since, "24h");
    EXPECT_EQ(defaults.options->history->format, HistoryFormat::text);
    EXPECT_FALSE(parseOptions({"history", "--json", "--csv"}).options);
    EXPECT_FALSE(parseOptions({"history", "--count", "3"}).options);
    EXPECT_FALSE(parseOptions({"history", "--since"}).options);
    EXPECT_FALSE(parseOptions({"--json", "history"}).options);
}

// An exit code of -1 stands for a run that did not end normally. A program's own status on Unix is
// 0 to 255, so -1 cannot be mistaken for one.
struct CommandRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// `lang` is the child's LANG; the variables that would override it are removed.
CommandRun runHistoryCommand(const QStringList& arguments, const QString& lang = QStringLiteral("C.UTF-8"))
{
    QProcess process;
    // Starts from the test's own environment, so that the child keeps its search paths and home
    // directory; just the language settings are changed.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // LC_ALL outranks the single LC_ categories, which outrank LANG, and LANGUAGE can choose the
    // translation over them. One of these left over from a developer's session would make the
    // German and English expectations fail.
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_NUMERIC"}) {
        environment.remove(QString::fromLatin1(variable));
    }
    environment.insert(QStringLiteral("LANG"), lang);
    process.setProcessEnvironment(environment);
    // The subcommand is put in front here, so callers pass just what follows "history".
    process.start(QStringLiteral(VOLTARI_CLI_PATH), QStringList{QStringLiteral("history")} + arguments);
    process.waitForFinished(30000);
    // exitCode() has a meaning only after a normal exit, so a crash is turned into -1 and fails
    // whatever status the test expected.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// A scripted week read back by the command: the JSON and the CSV carry the same table and
// series, the table is sorted with shares adding up to one, the gaps are there.
TEST(VoltariCliHistoryTests, JsonAndCsvCarryTheTableTheSeriesAndTheGaps)
{
    history::testing::TemporaryDirectory directory;
    {
        // The inner block closes the store before the command is started, so the child reads a
        // finished recording and not one a writer still holds.
        auto store = history::testing::openWriter(directory.file());
        // The week has to end at the real present, because the child counts --since 7d back from
        // its own clock.
        history::recordScriptedWeek(*store, history::unixSeconds(std::chrono::system_clock::now()));
    }
    const QString file = QString::fromStdString(directory.file().string());

    const CommandRun json = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("7d"), QStringLiteral("--json"),
                                        QStringLiteral("--history-file"), file});
    ASSERT_EQ(json.exitCode, 0) << json.standardError.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(json.standardOutput).object();
    const QJsonArray applications = object.value(QLatin1String("applications")).toArray();
    ASSERT_GE(applications.size(), 10);
    EXPECT_EQ(applications[0].toObject().value(QLatin1String("name")).toString(), QStringLiteral("Firefox"));
    double shares = 0;
    // Starts above any plausible figure so that the first row passes; after that a row may equal
    // the one before but not exceed it.
    double previous = 1e9;
    for (const QJsonValue& application : applications) {
        const double wattHours = application.toObject().value(QLatin1String("wattHours")).toDouble();
        EXPECT_LE(wattHours, previous);
        previous = wattHours;
        shares += application.toObject().value(QLatin1String("share")).toDouble();
    }
    // Shares are written rounded, so their sum need not be exactly one: at four decimals, twenty
    // rows can be off by up to 20 × 0.00005 = 0.001.
    EXPECT_NEAR(shares, 1.0, 0.002);
    EXPECT_GT(object.value(QLatin1String("drawnFromBatteryWattHours")).toDouble(), 100);
    const QJsonArray series = object.value(QLatin1String("series")).toArray();
    EXPECT_GT(series.size(), 1000);
    int sleeps = 0, absences = 0;
    for (const QJsonValue& gap : object.value(QLatin1String("gaps")).toArray()) {
        const QString kind = gap.toObject().value(QLatin1String("kind")).toString();
        // Counted by kind, as the two mean different things: the machine asleep, or awake with
        // nothing recording.
        sleeps += kind == QStringLiteral("sleep") ? 1 : 0;
        absences += kind == QStringLiteral("notRunning") ? 1 : 0;
    }
    EXPECT_GE(sleeps, 6);
    EXPECT_EQ(absences, 1);
    EXPECT_FALSE(object.value(QLatin1String("health")).toArray().isEmpty());

    // One table per run: the applications, or with --series the level and power; numbers
    // written as the JSON writes them.
    const CommandRun csv = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("7d"), QStringLiteral("--csv"),
                                       QStringLiteral("--history-file"), file});
    ASSERT_EQ(csv.exitCode, 0);
    // Rows end in CR LF, so splitting at the line feed leaves the carriage return on each row,
    // which is why the expected header ends in one.
    const QList<QByteArray> rows = csv.standardOutput.split('\n');
    EXPECT_EQ(rows[0], QByteArray("id,name,wattHours,share\r"));
    EXPECT_EQ(rows.size() - 2, applications.size());  // the header, and the empty piece after the last line
    // A lone carriage return would be an empty row, such as one separating two tables in the same
    // output.
    EXPECT_FALSE(rows.contains(QByteArray("\r")));
    const CommandRun seriesCsv = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("7d"), QStringLiteral("--csv"),
                                             QStringLiteral("--series"), QStringLiteral("--history-file"), file});
    ASSERT_EQ(seriesCsv.exitCode, 0);
    const QList<QByteArray> points = seriesCsv.standardOutput.split('\n');
    EXPECT_EQ(points[0], QByteArray("end,seconds,level,state,systemWatts,batteryWatts,chargerWatts\r"));
    EXPECT_EQ(points.size() - 2, series.size());
    // Looks at one point in 97, which with more than 1000 points still spreads over ten checks
    // across the whole week. The rows are one ahead of the JSON because of the header.
    for (qsizetype index = 0; index < series.size(); index += 97) {
        // A plain split is enough here: the columns are times, numbers and state words, with no
        // quoted text that could contain a comma.
        const QList<QByteArray> cells = points[index + 1].split(',');
        const QJsonObject point = series[index].toObject();
        // Compared as text, not as numbers, so that the notation is checked too. The shortest form
        // is the fewest digits that read back as the same double: 73 has to appear as "73" and not
        // "73.0".
        EXPECT_EQ(QString::fromUtf8(cells[2]), QString::number(point.value(QLatin1String("level")).toDouble(), 'g', QLocale::FloatingPointShortest));
        EXPECT_EQ(QString::fromUtf8(cells[3]), point.value(QLatin1String("state")).toString());
        // Exact equality works because both sides parse the same decimal text. A power that is
        // unknown would agree as well: null in the JSON and an empty cell both convert to 0.
        EXPECT_EQ(cells[4].toDouble(), point.value(QLatin1String("systemWatts")).toDouble());
    }
}

// The store's range table, through the command: the same ranges, the same truth, for an
// energy- and a charge-based battery (whose wear is a percentage only, never Ah read as Wh).
TEST(VoltariCliHistoryTests, JsonRangesEqualTheScriptedTruth)
{
    // Formats in UTC, where Qt appends a Z, so the range the child parses does not depend on the
    // machine's time zone.
    const auto iso = [](history::UnixSeconds time) {
        return QDateTime::fromSecsSinceEpoch(time, QTimeZone::utc()).toString(Qt::ISODate);
    };
    for (const bool energyBased : {true, false}) {
        SCOPED_TRACE(energyBased ? "energy-based battery" : "charge-based battery");
        history::testing::TemporaryDirectory directory;
        // Declared outside the block that closes the store, because the same object that records
        // the script is asked for the truth of each range afterwards.
        history::testing::ScriptedRanges scripted;
        {
            auto store = history::testing::openWriter(directory.file());
            history::HealthInput health;
            // Tells whether the two capacities are Wh or Ah. The figures are chosen to give the
            // same wear either way: 45.6 / 57 and 3.04 / 3.8 are both 0.8, the 80 percent expected
            // at the end.
            health.capacityIsEnergy = energyBased;
            health.fullCapacity = energyBased ? 45.6 : 3.04;
            health.designCapacity = energyBased ? 57.0 : 3.8;
            scripted.record(*store, health);
        }
        const QString file = QString::fromStdString(directory.file().string());
        for (const history::testing::ScriptedRanges::Range& range : history::testing::ScriptedRanges::ranges()) {
            SCOPED_TRACE(range.name);
            const CommandRun run = runHistoryCommand({QStringLiteral("--since"), iso(range.from), QStringLiteral("--until"),
                                                      iso(range.to), QStringLiteral("--json"), QStringLiteral("--history-file"), file});
            ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
            const QJsonObject object = QJsonDocument::fromJson(run.standardOutput).object();
            const history::testing::ScriptedRanges::Truth truth = scripted.truth(range.from, range.to);
            // Looking up an id the report does not list yields 0 here, which is the right figure
            // for an application that drew nothing within the range.
            std::map<QString, double> wattHours;
            for (const QJsonValue& application : object.value(QLatin1String("applications")).toArray()) {
                wattHours[application.toObject().value(QLatin1String("id")).toString()] =
                    application.toObject().value(QLatin1String("wattHours")).toDouble();
            }
            // The tolerance has a fixed part for rounding and a part that grows with the amount:
            // at 50 Wh it is 0.01 + 0.005 = 0.015 Wh.
            EXPECT_NEAR(wattHours[QStringLiteral("org.example.Editor")], truth.editorWh, 0.01 + truth.editorWh * 1e-4);
            EXPECT_NEAR(wattHours[QStringLiteral("org.example.Build")], truth.buildWh, 0.01 + truth.buildWh * 1e-4);
            EXPECT_NEAR(object.value(QLatin1String("drawnFromBatteryWattHours")).toDouble(), truth.drawnWh, 0.02 + truth.drawnWh * 1e-4);
            EXPECT_NEAR(object.value(QLatin1String("secondsOnBattery")).toDouble(), truth.batterySeconds, 4);
            EXPECT_NEAR(object.value(QLatin1String("secondsRecorded")).toDouble(), truth.recordedSeconds, 4);
        }
        const CommandRun whole = runHistoryCommand({QStringLiteral("--since"), iso(history::testing::ScriptedRanges::kStart),
                                                    QStringLiteral("--until"), iso(history::testing::ScriptedRanges::kEnd),
                                                    QStringLiteral("--json"), QStringLiteral("--history-file"), file});
        ASSERT_EQ(whole.exitCode, 0) << whole.standardError.toStdString();
        const QJsonArray health = QJsonDocument::fromJson(whole.standardOutput).object().value(QLatin1String("health")).toArray();
        ASSERT_FALSE(health.isEmpty());
        const QJsonObject last = health.last().toObject();
        EXPECT_NEAR(last.value(QLatin1String("healthPercent")).toDouble(), 80, 0.05);
        // The ratio of two charges still gives a percentage, but Ah cannot be turned into Wh
        // without a voltage, so for the charge-based battery these keys must be null and not carry
        // a number in the wrong unit.
        EXPECT_EQ(last.value(QLatin1String("fullCapacityWattHours")).isNull(), !energyBased);
        EXPECT_EQ(last.value(QLatin1String("designCapacityWattHours")).isNull(), !energyBased);
        if (energyBased) {
            EXPECT_NEAR(last.value(QLatin1String("fullCapacityWattHours")).toDouble(), 45.6, 0.005);
        }
    }
}

// Keeps two exit statuses apart for scripts: 1 when there is no history to read, 2 when the
// arguments are wrong.
TEST(VoltariCliHistoryTests, MissingFileAndBadSinceAreErrors)
{
    history::testing::TemporaryDirectory directory;
    const QString file = QString::fromStdString(directory.file().string());
    const CommandRun missing = runHistoryCommand({QStringLiteral("--history-file"), file});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.standardError.contains("no history recorded yet"));
    // SQLite creates a missing database by default. A command that reads must not, or the next run
    // would find an empty file where there is no history.
    EXPECT_FALSE(std::filesystem::exists(directory.file()));
    // The history file is still missing in this run, so status 2 instead of 1 shows that the span
    // is judged first.
    const CommandRun badSince = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("soon"), QStringLiteral("--history-file"), file});
    EXPECT_EQ(badSince.exitCode, 2);
}

// The file's conditions a laptop meets: for each, whether the recorder gets a store (or is
// told to try again), whether the file is kept where it was, what the user is told, and the
// exit status of `voltari-cli history`. Everything stays inside the temporary directory; the
// full disk is a small tmpfs of the test's own (tests/History/full-disk.sh), skipped elsewhere.
TEST(VoltariCliHistoryTests, TheFilesConditionsKeepTheHistoryAndSayWhy)
{
    // Carries what has to be undone out of prepare: the lock and the changed permissions must
    // outlast it, because both the command and the recorder have to meet them, and the loop then
    // releases them.
    struct Place {
        std::filesystem::path file;   // what the recorder and the command are given
        sqlite3* holder = nullptr;    // a connection holding the file, closed after the case
        std::filesystem::path readOnly = {};  // a directory made read-only, writable again after the case
    };
    // One row is one condition, met twice on the same path: first by the command, then by the
    // recorder. Where the command fails, both have to give the reason in told.
    struct Case {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything; what they
        // need comes in as the scratch directory and the path of the intact history.
        Place (*prepare)(const std::filesystem::path& directory, const std::filesystem::path& sound);
        bool recorderOpens;   // the recorder gets a store
        bool retry;           // else: it is told to try again
        bool movedAside;      // a damaged file moved aside (the copy still opens)
        int exitStatus;       // voltari-cli history on the same place, before the recorder
        const char* told;     // in the command's error and the recorder's message
    };
    const auto soundWeek = [](const std::filesystem::path& file) {
        auto store = history::testing::openWriter(file);
        history::recordScriptedWeek(*store, history::unixSeconds(std::chrono::system_clock::now()), 2);
    };
    // Checkpoints before it writes. Recent pages may live in the write-ahead log, and intact
    // copies there would hide damage done to the main file. TRUNCATE also empties the log. With
    // zero bytes the checkpoint is the only effect.
    const auto overwrite = [](const std::filesystem::path& file, std::streamoff at, std::size_t bytes) {
        sqlite3* database = nullptr;
        sqlite3_open(file.c_str(), &database);
        sqlite3_exec(database, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
        sqlite3_close(database);
        // Opened for reading as well as writing, since an output stream alone would empty the file
        // first.
        std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
        stream.seekp(at);
        stream << std::string(bytes, '\x7f');
    };
    const Case cases[] = {
        {"sound", [](const auto&, const auto& sound) { return Place{sound}; }, true, false, false, 0, ""},
        {"locked at start", [](const auto&, const auto& sound) {
             Place place{sound};
             // The connection is handed out in the Place and stays open, since closing it would
             // drop the lock.
             sqlite3_open(sound.c_str(), &place.holder);
             // Both statements matter. In WAL mode an exclusive transaction still lets other
             // connections read; the exclusive locking mode is what keeps readers out, so that the
             // command fails as well as the recorder.
             sqlite3_exec(place.holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
             return place;
         }, false, true, false, 1, "in use by another program"},
        {"symlinked directory", [](const auto& directory, const auto& sound) {
             // A link on the way to the file is followed, unlike in the next case, where the file
             // itself is the link and is refused.
             std::filesystem::create_directory_symlink(sound.parent_path(), directory / "linked");
             return Place{directory / "linked" / sound.filename()};
         }, true, false, false, 0, ""},
        {"a link as the file", [](const auto& directory, const auto& sound) {
             std::filesystem::create_symlink(sound, directory / "link.sqlite");
             return Place{directory / "link.sqlite"};
         }, false, false, false, 1, "symbolic link"},
        {"a FIFO", [](const auto& directory, const auto&) {
             ::mkfifo((directory / "fifo.sqlite").c_str(), 0600);
             // Opening a FIFO for reading normally blocks until someone writes to it, so this case
             // also needs the command and the recorder to come back with an answer instead of
             // hanging.
             return Place{directory / "fifo.sqlite"};
         }, false, false, false, 1, "not a regular file"},
        {"a foreign SQLite file", [](const auto& directory, const auto&) {
             // A valid database holding someone else's table. It counts as foreign, not as
             // damaged, so it must be refused without being moved aside.
             sqlite3* database = nullptr;
             sqlite3_open((directory / "foreign.sqlite").c_str(), &database);
             sqlite3_exec(database, "CREATE TABLE notes(text); INSERT INTO notes VALUES ('mine');", nullptr, nullptr, nullptr);
             sqlite3_close(database);
             return Place{directory / "foreign.sqlite"};
         }, false, false, false, 1, "not a Voltari history"},
        {"a newer schema", [](const auto&, const auto& sound) {
             sqlite3* database = nullptr;
             sqlite3_open(sound.c_str(), &database);
             // Sets a schema number above the one this program writes. The data is intact and a
             // newer program can still read it, so the file is refused and left in place.
             sqlite3_exec(database, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
             sqlite3_close(database);
             return Place{sound};
         }, false, false, false, 1, "newer version"},
        {"damaged pages", [](const auto&, const auto& sound) { return Place{sound}; }, true, false, true, 1, "damaged"},
        {"truncated", [](const auto&, const auto& sound) {
             // Half the pages disappear while the header at the start survives, so the file still
             // looks like a database. The loop has checkpointed it beforehand.
             std::filesystem::resize_file(sound, std::filesystem::file_size(sound) / 2);
             return Place{sound};
         }, true, false, true, 1, "damaged"},
        // Read-only: for a user its mode, for root (who writes anywhere) a read-only mount,
        // made where the tmpfs of full-disk.sh says this is a mount namespace of its own.
        {"read-only directory", [](const auto&, const auto& sound) {
             const std::filesystem::path directory = sound.parent_path();
             if (::geteuid() != 0) {
                 // Without the write bit the history can still be found and opened, but no file
                 // can be created beside it, and SQLite needs that for its log and shared memory.
                 std::filesystem::permissions(directory, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             } else {
                 // Binding the directory onto itself gives it a mount of its own. It takes a
                 // second call to make that read-only, because Linux ignores the read-only flag
                 // when a bind mount is first made.
                 EXPECT_EQ(::mount(directory.c_str(), directory.c_str(), nullptr, MS_BIND, nullptr), 0);
                 EXPECT_EQ(::mount(nullptr, directory.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr), 0);
             }
             // Names the directory so that the loop can make it writable again; the middle member
             // stays null because nothing holds the file.
             return Place{sound, nullptr, directory};
         }, false, true, false, 1, "cannot be written here"},
        // A sound week closed yesterday, no room left this morning: read (a read needs no
        // room), never moved aside, recorded once there is room again.
        {"full disk at start", [](const auto& directory, const auto& sound) {
             // The week is already written when the disk is filled. The filler lies outside the
             // history's own directory and is deleted later in the loop to make room again.
             history::testing::fillDisk(directory / "filler");
             return Place{sound};
         }, false, true, false, 0, "the disk is full"},
    };
    // The order within a round matters: write a good week, damage it where the case asks for that,
    // prepare the place, run the command, open the recorder, undo the place, then look at what is
    // left on disk.
    for (const Case& condition : cases) {
        SCOPED_TRACE(condition.name);
        const bool onFullDisk = std::string_view(condition.name) == "full disk at start";
        const bool mountedReadOnly = std::string_view(condition.name) == "read-only directory" && ::geteuid() == 0;
        const std::optional<std::filesystem::path> fullDisk = history::testing::fullDiskRoot();
        // Filling a disk and mounting both reach beyond a temporary directory, so these rounds run
        // just where the special root is available. An ordinary user's read-only case needs
        // neither and runs anywhere.
        if ((onFullDisk || mountedReadOnly) && !fullDisk) {
            std::cout << "skipped \"" << condition.name << "\": no mount namespace of its own (tests/History/full-disk.sh makes one)\n";
            continue;
        }
        history::testing::TemporaryDirectory directory(onFullDisk || mountedReadOnly ? *fullDisk : std::filesystem::temp_directory_path());
        // The history gets a directory of its own, so that links, the FIFO and the filler lie next
        // to it and the search for moved files below sees none of them.
        std::filesystem::create_directory(directory.path() / "voltari");
        const std::filesystem::path sound = directory.path() / "voltari" / "history.sqlite";
        soundWeek(sound);
        if (std::string_view(condition.name) == "damaged pages") {
            // With SQLite's default pages of 4096 bytes this skips the first three and overwrites
            // the next four, bytes 12288 to 28671. The header is left intact, so the damage is
            // found in the content and not by the file failing to look like a database.
            overwrite(sound, 4096 * 3, 4096 * 4);
        } else if (std::string_view(condition.name) == "truncated") {
            overwrite(sound, 0, 0);  // the WAL checkpointed, so the cut loses pages
        }
        const Place place = condition.prepare(directory.path(), sound);
        // Taken after prepare, so a checkpoint or a cut made on purpose is already in the figure
        // and later changes can be told from it.
        const auto before = std::filesystem::exists(sound) ? std::filesystem::file_size(sound) : 0;

        // The command has to come before the recorder: opening as a writer moves a damaged file
        // aside, and the command would then find nothing to report on.
        const CommandRun run = runHistoryCommand({QStringLiteral("--json"), QStringLiteral("--history-file"),
                                                  QString::fromStdString(place.file.string())});
        EXPECT_EQ(run.exitCode, condition.exitStatus) << run.standardError.toStdString();
        if (condition.exitStatus != 0) {
            EXPECT_TRUE(run.standardOutput.isEmpty()) << "no half-read JSON";
            EXPECT_TRUE(run.standardError.contains(condition.told)) << run.standardError.toStdString();
        } else {
            EXPECT_FALSE(QJsonDocument::fromJson(run.standardOutput).object().value(QLatin1String("applications")).toArray().isEmpty())
                << run.standardOutput.toStdString();
        }

        // Given the same path as the command, through the link where there is one, and while any
        // lock is still held.
        history::HistoryStore::OpenResult opened = history::HistoryStore::open(place.file, history::HistoryStore::Mode::writer);
        EXPECT_EQ(static_cast<bool>(opened.store), condition.recorderOpens) << opened.message;
        // Retry separates conditions that can pass, such as a lock, a read-only place or a full
        // disk, from those where trying again would meet the same file, such as a newer schema.
        EXPECT_EQ(opened.retry, condition.retry) << opened.message;
        EXPECT_NE(opened.message.find(condition.told), std::string::npos) << opened.message;
        // Closes the recorder's files before the cleanup, as a mount with open files cannot be
        // unmounted, and before the sizes and permissions are looked at.
        opened.store.reset();
        if (place.holder) {
            sqlite3_close(place.holder);
        }
        if (!place.readOnly.empty()) {
            if (mountedReadOnly) {
                // Removing the bind mount uncovers the same directory as it was before, still
                // writable.
                EXPECT_EQ(::umount(place.readOnly.c_str()), 0);
            } else {
                // Without the write bit back, the temporary directory could not delete what is in
                // it.
                std::filesystem::permissions(place.readOnly, std::filesystem::perms::owner_all);
            }
        }
        std::vector<std::filesystem::path> aside;
        for (const auto& entry : std::filesystem::directory_iterator(directory.path() / "voltari")) {
            // A database moved aside may bring its log and shared-memory files along. They are
            // left out so that one damaged history counts as one.
            if (entry.path().filename().string().starts_with("history.sqlite.corrupt-")
                && !entry.path().string().ends_with("-wal") && !entry.path().string().ends_with("-shm")) {
                aside.push_back(entry.path());
            }
        }
        EXPECT_EQ(aside.size(), condition.movedAside ? 1u : 0u);
        if (condition.movedAside && !aside.empty()) {
            sqlite3* copy = nullptr;
            // Opened read-only, so a missing copy is an error here and not a new empty file.
            EXPECT_EQ(sqlite3_open_v2(aside[0].c_str(), &copy, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_close(copy);
        } else if (!condition.recorderOpens || condition.exitStatus == 0) {
            EXPECT_EQ(std::filesystem::file_size(sound), before) << "the history is kept as it was";
        }
        if (onFullDisk) {
            std::filesystem::remove(directory.path() / "filler");
            // The same path opens without a message once there is room, which is what the earlier
            // request to try again promised.
            history::HistoryStore::OpenResult retried = history::HistoryStore::open(place.file, history::HistoryStore::Mode::writer);
            EXPECT_TRUE(retried.store && retried.message.empty()) << retried.message;
        }
        // The history stays private: the directory 0700, the file and its companions 0600.
        if (condition.recorderOpens) {
            EXPECT_EQ(std::filesystem::status(sound.parent_path()).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_all);
            EXPECT_EQ(std::filesystem::status(sound).permissions() & std::filesystem::perms::all,
                      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        }
    }
}

// A process names itself: its name reaches a spreadsheet and a terminal only as text.
TEST(VoltariCliHistoryTests, CsvCellsAreQuotedEscapedAndDefused)
{
    // Three rules can meet in one cell. A leading =, +, - or @ gets an apostrophe, so that a
    // spreadsheet shows text instead of running a formula. A comma or quote has the cell quoted,
    // with inner quotes doubled. Control characters become visible escapes, so a terminal does not
    // act on them. The formula row needs the first two: apostrophe first, then the quotes around
    // it.
    const struct {
        const char* name;
        const char* cell;
    } cases[] = {
        {"Firefox", "Firefox"},
        {"=HYPERLINK(\"http://x.invalid\",\"y\")", "\"'=HYPERLINK(\"\"http://x.invalid\"\",\"\"y\"\")\""},
        {"+1", "'+1"},
        {"-2+3", "'-2+3"},
        {"@SUM(A1)", "'@SUM(A1)"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\x1b]8;;http://x.invalid\x07link", "\\x1b]8;;http://x.invalid\\x07link"},
        {"two\nlines", "two\\nlines"},
        {"\tTab", "\\tTab"},
    };
    for (const auto& c : cases) {
        history::RangeReport report;
        // The sole application in the report, with 1 Wh, so its share is 1 and the row has to end
        // in ",1,1".
        report.applications.push_back({"org.example.App", c.name, 1.0, ""});
        const QList<QByteArray> lines = historyCsv(report).toUtf8().split('\n');
        ASSERT_GE(lines.size(), 2);
        // The row after the header. As the output is split at line feeds, a name whose line break
        // came through raw would end this row early and fail here.
        EXPECT_EQ(lines[1], QByteArray("org.example.App,") + c.cell + ",1,1\r") << c.name;
    }
}

// The text for people: states in words, the power table headed, a gap's two dates; its own
// --help; a full disk is an error with the reason.
TEST(VoltariCliHistoryTests, TheTextNamesStatesHeadsColumnsAndDatesGaps)
{
    history::testing::TemporaryDirectory directory;
    {
        auto store = history::testing::openWriter(directory.file());
        history::recordScriptedWeek(*store, history::unixSeconds(std::chrono::system_clock::now()));
    }
    const QString file = QString::fromStdString(directory.file().string());
    const CommandRun run = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("7d"), QStringLiteral("--history-file"), file});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QString text = QString::fromUtf8(run.standardOutput);
    // These are the state names meant for programs; in the text for people they must have been
    // replaced by words.
    EXPECT_FALSE(text.contains(QLatin1String("onBattery")) || text.contains(QLatin1String("onPower")));
    EXPECT_TRUE(text.contains(QLatin1String("On battery")));
    // The line breaks in the pattern pin the heading to a line of its own, with the columns in
    // this order whatever their widths.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("\n  Time +Level +Power  State\n"))));
    EXPECT_TRUE(text.contains(QRegularExpression(
        QStringLiteral("not running +\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d to \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d\n"))))
        << text.toStdString();

    const CommandRun help = runHistoryCommand({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    // The help must be the subcommand's: it lists the history options and leaves out --waybar,
    // which belongs to the program's other use.
    EXPECT_TRUE(help.standardOutput.contains("--until") && help.standardOutput.contains("--series"));
    EXPECT_FALSE(help.standardOutput.contains("--waybar"));

    QProcess full;
    // Every write to /dev/full fails for lack of space. Output can sit in a buffer until the end,
    // so the command has to check the final flush too, or it would report success for text that
    // was lost.
    full.setStandardOutputFile(QStringLiteral("/dev/full"));
    full.start(QStringLiteral(VOLTARI_CLI_PATH), {QStringLiteral("history"), QStringLiteral("--history-file"), file});
    ASSERT_TRUE(full.waitForFinished(30000));
    EXPECT_EQ(full.exitCode(), 1);
    EXPECT_TRUE(full.readAllStandardError().contains("No space left on device"));
}

// QString counts UTF-16 units, which is wrong in both directions: an e with a combining accent is
// two units in one column, and two CJK characters are two units in four columns. Padding by units
// would shift the tables.
TEST(VoltariCliHistoryTests, TerminalWidthCountsColumnsNotCodeUnits)
{
    const struct {
        QString text;
        int width;
    } cases[] = {
        {QStringLiteral("Akkuzustand"), 11},
        {QStringLiteral("Ladezyklen \u00fcber"), 15},
        {QStringLiteral("e\u0301"), 1},  // a combining acute accent takes no column
        {QStringLiteral("\u96fb\u6c60"), 4},  // CJK: two columns each
        {QStringLiteral("\U0001F50B"), 2},  // an emoji: a surrogate pair, two columns
        {QStringLiteral("36,6\u00a0%"), 6},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(terminalWidth(c.text), c.width) << c.text.toStdString();
    }
    // Padding goes by columns too: the two characters take four, so two spaces fill up to six.
    // Text already wider than asked is returned whole, not cut.
    EXPECT_EQ(padEnd(QStringLiteral("\u96fb\u6c60"), 6), QStringLiteral("\u96fb\u6c60  "));
    EXPECT_EQ(padStart(QStringLiteral("e\u0301"), 3), QStringLiteral("  e\u0301"));
    EXPECT_EQ(padEnd(QStringLiteral("longer"), 3), QStringLiteral("longer"));
    // Eight columns have to fit in six. Two characters and the ellipsis make five, and a third
    // character would make seven, so the result is shorter than the limit. Text that fits exactly,
    // as in the next line, gets no ellipsis.
    EXPECT_EQ(elide(QStringLiteral("\u96fb\u6c60\u96fb\u6c60"), 6), QStringLiteral("\u96fb\u6c60\u2026"));
    EXPECT_EQ(elide(QStringLiteral("Firefox"), 7), QStringLiteral("Firefox"));
}

// The text follows the user's language: its headings, its numbers and its errors; the
// columns line up in both languages; the CSV stays the same for scripts.
TEST(VoltariCliHistoryTests, TheTextFollowsTheLanguageAndTheFilesDoNot)
{
    history::testing::TemporaryDirectory directory;
    {
        auto store = history::testing::openWriter(directory.file());
        history::recordScriptedWeek(*store, history::unixSeconds(std::chrono::system_clock::now()));
    }
    const QString file = QString::fromStdString(directory.file().string());
    const QStringList arguments{QStringLiteral("--since"), QStringLiteral("7d"), QStringLiteral("--history-file"), file};
    // What changes with the language. The last member is the whole of standard error, line break
    // included, so an extra untranslated line would fail as well.
    const struct {
        QString lang;
        QString energyHeading;
        QString shareHeading;
        QString drawnCaption;
        QString badSince;
    } cases[] = {
        {QStringLiteral("C.UTF-8"), QStringLiteral("Energy by app"), QStringLiteral("Share"), QStringLiteral("Drawn from the battery"),
         QStringLiteral("voltari-cli: --since needs 90m, 24h, 7d or an ISO 8601 date in the past, not \"soon\"\n")},
        {QStringLiteral("de_DE.UTF-8"), QStringLiteral("Energie nach Anwendung"), QStringLiteral("Anteil"),
         QStringLiteral("Dem Akku entnommen"),
         QStringLiteral("voltari-cli: --since braucht 90m, 24h, 7d oder ein vergangenes Datum nach ISO 8601, nicht \"soon\"\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        const CommandRun run = runHistoryCommand(arguments, c.lang);
        ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        const QStringList lines = QString::fromUtf8(run.standardOutput).split(QLatin1Char('\n'));
        const qsizetype heading = lines.indexOf(QRegularExpression(QStringLiteral("^") + c.energyHeading + QStringLiteral(" +Wh +")
                                                                   + c.shareHeading + QStringLiteral("$")));
        // Zero would be the first line and -1 no match. The index is used below to walk the table,
        // so the test stops without it.
        ASSERT_GT(heading, 0) << run.standardOutput.toStdString();
        // "111.4 Wh" in English, "111,4 Wh" in German.
        const QChar separator = c.lang.startsWith(QLatin1String("de")) ? QLatin1Char(',') : QLatin1Char('.');
        // %2 becomes the decimal separator. The backslash before it keeps the English point from
        // matching any character; before the German comma it changes nothing.
        const QRegularExpression drawn(QStringLiteral("^  %1 +\\d+\\%2\\d Wh$").arg(c.drawnCaption, separator));
        EXPECT_GE(lines.indexOf(drawn), 1) << run.standardOutput.toStdString();
        // Every application's row ends where the share heading does, its share in the locale's form.
        const QRegularExpression share(QStringLiteral("\\d\\%1\\d{2} +\\d+\\%1\\d(\\x{00a0})?%$").arg(separator));
        int rows = 0;
        // An empty line ends the table, and rows counts what was walked, so that a table without
        // rows cannot pass unnoticed.
        for (qsizetype index = heading + 1; index < lines.size() && !lines[index].isEmpty(); ++index, ++rows) {
            EXPECT_TRUE(share.match(lines[index]).hasMatch()) << lines[index].toStdString();
            // Rows and heading share their last column, so equal widths mean the right edges line
            // up. Measured in columns, because names and the no-break space are not plain ASCII.
            EXPECT_EQ(terminalWidth(lines[index]), terminalWidth(lines[heading])) << lines[index].toStdString();
        }
        EXPECT_GE(rows, 10);

        // No history file is named: the run has to end at the bad span.
        const CommandRun badSince = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("soon")}, c.lang);
        EXPECT_EQ(badSince.exitCode, 2);
        EXPECT_EQ(QString::fromUtf8(badSince.standardError), c.badSince);

        const CommandRun csv = runHistoryCommand(arguments + QStringList{QStringLiteral("--csv")}, c.lang);
        ASSERT_EQ(csv.exitCode, 0);
        const QList<QByteArray> csvLines = csv.standardOutput.split('\n');
        ASSERT_GE(csvLines.size(), 2);
        EXPECT_EQ(csvLines[0], QByteArray("id,name,wattHours,share\r"));
        // A point as the decimal separator in both languages, with at most four decimals. A
        // decimal comma would split the number over two cells.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[^,]+,Firefox,\\d+(\\.\\d{1,4})?,0(\\.\\d{1,4})?\r$"))
                        .match(QString::fromUtf8(csvLines[1]))
                        .hasMatch())
            << csvLines[1].toStdString();
    }
}

// Each sleep's drain after the gaps, from a scripted night that lost 6 points of 50 Wh in 8 h
// and one on the charger; in the text and the JSON.
TEST(VoltariCliHistoryTests, EachSleepsDrainIsListed)
{
    history::testing::TemporaryDirectory directory;
    // Twenty hours back leaves room for sleeps of eight hours and one, with the waking stretches
    // around them, inside the 24 hours the command is asked for.
    const UnixSeconds start = history::unixSeconds(std::chrono::system_clock::now()) - 20 * 3600;
    {
        auto store = history::testing::openWriter(directory.file());
        history::testing::ScriptedMonitor monitor(start);
        monitor.input_ = history::testing::onBattery(10);
        monitor.input_.level = 70;
        // Works on the store, so it is declared after it and destroyed before it.
        history::HistoryRecorder recorder(*store);
        recorder.start(start);
        // The capacity of 50 Wh is what turns a drop in level into energy: 6 percent of it is 3
        // Wh.
        recorder.recordHealth({50, 57, true, 100}, start);
        const auto awake = [&] {
            for (int refresh = 0; refresh < 300; ++refresh) {
                recorder.record(monitor.next());
            }
        };
        awake();
        monitor.sleep(8 * 3600);
        // Lowered between the sleep and the next refresh, so the whole drop from 70 to 64 falls
        // into the gap.
        monitor.input_.level = 64;
        awake();
        // Plugged in for a stretch before the second sleep, so that sleep begins and ends on the
        // charger and its rise to 90 must not be read as a drain.
        monitor.input_.isConnectedToPower = true;
        monitor.input_.isCharging = true;
        monitor.input_.batteryWatts = 20;
        awake();
        monitor.sleep(3600);
        monitor.input_.level = 90;
        awake();
        recorder.stop(monitor.now());
    }
    const QString file = QString::fromStdString(directory.file().string());
    // The patterns allow 5.9 as well as 6.0 percent, because the level is carried back to the
    // moment of waking: 70 - 64.06 = 5.94 percent, or 2.97 Wh. German puts a no-break space before
    // the percent sign, written as \x{00a0}.
    const struct {
        QString lang, heading, drained, charger;
    } cases[] = {
        {QStringLiteral("C.UTF-8"), QStringLiteral("Drain while asleep"),
         QStringLiteral(" to .* +8 h 0 min +[56]\\.\\d% +2\\.\\d\\d Wh +0\\.\\d%/h$"), QStringLiteral("1 h 0 min  on the charger$")},
        {QStringLiteral("de_DE.UTF-8"), QStringLiteral("Entladung im Ruhemodus"),
         QStringLiteral(" bis .* +8 Std\\. 0 Min\\. +[56],\\d\\x{00a0}% +2,\\d\\d Wh +0,\\d\\x{00a0}%/h$"),
         QStringLiteral("1 Std\\. 0 Min\\.  am Netzteil$")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang.toStdString());
        const CommandRun run = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("24h"), QStringLiteral("--history-file"), file}, c.lang);
        ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        const QStringList lines = QString::fromUtf8(run.standardOutput).split(QLatin1Char('\n'));
        const qsizetype heading = lines.indexOf(c.heading);
        ASSERT_GT(heading, 0) << run.standardOutput.toStdString();
        // The two lines after the heading are read by index below, the night first and then the
        // hour on the charger.
        ASSERT_GE(lines.size(), heading + 3);
        EXPECT_TRUE(QRegularExpression(c.drained).match(lines[heading + 1]).hasMatch()) << lines[heading + 1].toStdString();
        EXPECT_TRUE(QRegularExpression(c.charger).match(lines[heading + 2]).hasMatch()) << lines[heading + 2].toStdString();
    }

    const CommandRun json = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("24h"), QStringLiteral("--json"),
                                               QStringLiteral("--history-file"), file});
    ASSERT_EQ(json.exitCode, 0);
    const QJsonArray drains = QJsonDocument::fromJson(json.standardOutput).object().value(QLatin1String("sleepDrains")).toArray();
    ASSERT_EQ(drains.size(), 2);
    const QJsonObject night = drains[0].toObject();
    EXPECT_FALSE(night.value(QLatin1String("charged")).toBool());
    EXPECT_EQ(night.value(QLatin1String("levelBefore")).toDouble(), 70);
    // 64 % read 10 s after waking at 10 W: 64.06 % at waking.
    EXPECT_NEAR(night.value(QLatin1String("drainedPercent")).toDouble(), 6, 0.1);
    EXPECT_NEAR(night.value(QLatin1String("drainedWattHours")).toDouble(), 3, 0.05);
    // 6 percent over 8 hours is 0.75 percent an hour, and the corrected 5.94 gives 0.74, within
    // the margin.
    EXPECT_NEAR(night.value(QLatin1String("percentPerHour")).toDouble(), 0.75, 0.02);
    const QJsonObject charged = drains[1].toObject();
    EXPECT_TRUE(charged.value(QLatin1String("charged")).toBool());
    // Null and not zero: on the charger a drain cannot be told from the level, and a zero would
    // claim that nothing was used.
    EXPECT_TRUE(charged.value(QLatin1String("drainedPercent")).isNull());
}

} // namespace
} // namespace voltari::cli

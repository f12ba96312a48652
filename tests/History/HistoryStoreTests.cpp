// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/HistoryTesting.h"
#include "History/ScriptedRanges.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <iostream>
#include <numeric>

namespace voltari::history {
namespace {

using namespace testing;

// Adds up the energy of all rows given, the row with the empty identity included. The start value
// 0.0 is a double, so the fractions survive the sum, and an empty list gives 0.
double totalWattHours(const std::vector<ApplicationTotal>& totals)
{
    return std::accumulate(totals.begin(), totals.end(), 0.0,
                           [](double sum, const ApplicationTotal& total) { return sum + total.wattHours; });
}

// Returns a pointer into the caller's vector, so it holds only while that vector lives unchanged;
// do not pass a temporary. An identity that is not listed gives nullptr, which callers must check
// first.
const ApplicationTotal* find(const std::vector<ApplicationTotal>& totals, const std::string& identity)
{
    for (const ApplicationTotal& total : totals) {
        if (total.identity == identity) {
            return &total;
        }
    }
    return nullptr;
}

// Half an hour on battery at 10 W, two applications drawing 6 W and 3 W: the queries give the
// energy, the time on battery, the per-application table and a bounded series back.
TEST(HistoryRecorderTests, ScriptedHalfHourComesBackFromEveryQuery)
{
    TemporaryDirectory directory;
    auto store = openWriter(directory.file());
    // The script begins ten hours into the day. The 900 refreshes below cover 1800 s, so each step
    // of next() without an argument stands for 2 s of scripted time; no real time passes.
    ScriptedMonitor monitor(kDecemberFirst + 10 * 3600);
    monitor.input_ = onBattery(10, {{"org.example.Editor", "Editor", 6}, {"org.example.Player", "Player", 3}});
    HistoryRecorder recorder(*store);
    const UnixSeconds from = monitor.now();
    recorder.start(from);
    for (int refresh = 0; refresh < 900; ++refresh) {
        // Integer division lowers the level by one percent every 90 refreshes, from 80 at refresh
        // 0 to 71 at refresh 899 (899 / 90 = 9). The first and last series points are checked
        // against these two values.
        monitor.input_.level = 80 - refresh / 90;
        recorder.record(monitor.next());
    }
    // The stop writes what has gathered since the last periodic flush; the queries below read from
    // the store, not from the recorder.
    recorder.stop(monitor.now());
    const UnixSeconds to = monitor.now();
    EXPECT_GE(recorder.flushCount(), 6);  // every 5 minutes, and the stop

    const RangeSummary summary = store->summary(from, to);
    // 10 W for half an hour is 5 Wh. The tolerances leave room for the first refresh, which has no
    // earlier one to measure an interval from.
    EXPECT_NEAR(summary.drawnFromBatteryWh, 5.0, 0.05);
    EXPECT_NEAR(static_cast<double>(summary.batterySeconds), 1800, 10);
    ASSERT_TRUE(summary.averageSystemWatts);
    EXPECT_NEAR(*summary.averageSystemWatts, 10, 0.01);

    const std::vector<ApplicationTotal> totals = store->applicationTotals(from, to);
    ASSERT_EQ(totals.size(), 2u);
    // The order matters here: the table comes highest first, so the Editor (6 W for half an hour,
    // 3 Wh) stands before the Player (1.5 Wh).
    EXPECT_EQ(totals[0].identity, "org.example.Editor");
    EXPECT_EQ(totals[0].name, "Editor");
    EXPECT_NEAR(totals[0].wattHours, 3.0, 0.03);
    EXPECT_NEAR(totals[1].wattHours, 1.5, 0.02);

    // At most 60 points are asked for over 1800 s, about 30 s each. The bounds allow one more, for
    // buckets that do not line up with the start of the range, and a few less.
    const std::vector<SeriesPoint> series = store->series(from, to, 60);
    ASSERT_GE(series.size(), 55u);
    ASSERT_LE(series.size(), 61u);
    EXPECT_EQ(series.front().level, 80);
    EXPECT_EQ(series.back().level, 71);
    EXPECT_NEAR(series[10].systemWatts.value_or(0), 10, 0.01);
    // Battery power is signed: negative while the battery discharges, whereas system power stays
    // positive.
    EXPECT_NEAR(series[10].batteryWatts.value_or(0), -10, 0.01);
    EXPECT_TRUE(store->gaps(from, to).empty());

    // The reader sees the same commits.
    HistoryStore::OpenResult reader = HistoryStore::open(directory.file(), HistoryStore::Mode::reader);
    // This second connection is opened while the writer still holds the file, so it also shows
    // that a reader works beside a live writer. The expected 4.5 Wh is 3 for the Editor plus 1.5
    // for the Player.
    ASSERT_TRUE(reader.store) << reader.message;
    EXPECT_NEAR(totalWattHours(reader.store->applicationTotals(from, to)), 4.5, 0.05);
}

// Three days at 10 W: the raw rows of the first day go after 48 h, the rollups keep its
// energy, and every range adds up the same whichever rows answer it. After 30 more days
// the rollups go too.
TEST(HistoryRecorderTests, RollupsKeepTheTotalsAndRetentionDropsThem)
{
    TemporaryDirectory directory;
    auto store = openWriter(directory.file());
    ScriptedMonitor monitor(kDecemberFirst);
    monitor.input_ = onBattery(10, {{"org.example.Build", "Build", 8}});
    HistoryRecorder recorder(*store);
    recorder.start(monitor.now());
    for (int refresh = 0; refresh < 3 * 86400 / 10; ++refresh) {
        recorder.record(monitor.next(10));
    }
    recorder.flush();
    store->maintain(monitor.now());
    const UnixSeconds end = monitor.now();

    struct Case {
        const char* name;
        UnixSeconds from, to;
        double hours;
    };
    const Case cases[] = {
        {"first day, rollups only", kDecemberFirst, kDecemberFirst + 86400, 24},
        {"across the split", kDecemberFirst + 12 * 3600, kDecemberFirst + 60 * 3600, 48},
        {"last hour, raw rows", end - 3600, end, 1},
        {"all of it", kDecemberFirst, end, 72},
    };
    for (const Case& range : cases) {
        SCOPED_TRACE(range.name);
        const RangeSummary summary = store->summary(range.from, range.to);
        EXPECT_NEAR(summary.drawnFromBatteryWh, 10 * range.hours, 0.02 * range.hours + 0.1);
        EXPECT_NEAR(totalWattHours(store->applicationTotals(range.from, range.to)), 8 * range.hours,
                    0.02 * range.hours + 0.2);
        const std::vector<SeriesPoint> series = store->series(range.from, range.to, 300);
        EXPECT_LE(series.size(), 301u);
        EXPECT_GE(series.size(), 200u);
    }

    // A clock 31 days ahead drops nothing while no row was recorded there...
    store->maintain(end + 31 * 86400);
    EXPECT_NEAR(store->summary(kDecemberFirst, end).drawnFromBatteryWh, 720, 2);
    // ...and once the recorder has been there, the old rows go.
    monitor.pause(31 * 86400);
    for (int refresh = 0; refresh < 30; ++refresh) {
        recorder.record(monitor.next(2));
    }
    recorder.flush();
    store->maintain(monitor.now());
    EXPECT_EQ(store->summary(kDecemberFirst, end).recordedSeconds, 0);
    EXPECT_TRUE(store->applicationTotals(kDecemberFirst, end).empty());
}

// A sleep leaves a sleep gap and no energy; a quit and a later start, or a crash and a later
// start, leave a not-running gap from the last sign of the earlier run.
TEST(HistoryRecorderTests, SleepsAndAbsencesAreGapsWithoutEnergy)
{
    TemporaryDirectory directory;
    auto store = openWriter(directory.file());
    ScriptedMonitor monitor(kDecemberFirst);
    monitor.input_ = onBattery(12, {{"org.example.Editor", "Editor", 5}});
    const UnixSeconds from = monitor.now();

    auto recorder = std::make_unique<HistoryRecorder>(*store);
    recorder->start(monitor.now());
    for (int refresh = 0; refresh < 300; ++refresh) {
        recorder->record(monitor.next());
    }
    const UnixSeconds sleptAt = monitor.now();
    // The recorder is not told of the sleep. It has to find it from the next refresh it is handed,
    // and must not bill the hour at 12 W.
    monitor.sleep(3600);
    for (int refresh = 0; refresh < 300; ++refresh) {
        recorder->record(monitor.next());
    }
    const UnixSeconds stoppedAt = monitor.now();
    recorder->stop(stoppedAt);

    monitor.pause(1800);  // not running
    // A new recorder on the same store stands for a new run of the program: what it knows of the
    // earlier run can come only from the store.
    recorder = std::make_unique<HistoryRecorder>(*store);
    recorder->start(monitor.now());
    const UnixSeconds restartedAt = monitor.now();
    for (int refresh = 0; refresh < 300; ++refresh) {
        recorder->record(monitor.next());
    }
    // Puts the rows of this run in the store before the crash, so that the last sign of life lies
    // close to crashedAfter.
    recorder->flush();
    const UnixSeconds crashedAfter = monitor.now();
    recorder.reset();  // dies without a stop

    monitor.pause(900);
    recorder = std::make_unique<HistoryRecorder>(*store);
    const UnixSeconds secondRestart = monitor.now();
    recorder->start(secondRestart);
    for (int refresh = 0; refresh < 30; ++refresh) {
        recorder->record(monitor.next());
    }
    recorder->stop(monitor.now());
    const UnixSeconds to = monitor.now();

    const std::vector<Gap> gaps = store->gaps(from, to);
    ASSERT_EQ(gaps.size(), 3u);
    EXPECT_EQ(gaps[0].kind, GapKind::sleep);
    // The start may be off by one 2 s refresh, since the sleep is seen only between two refreshes.
    EXPECT_NEAR(static_cast<double>(gaps[0].start), static_cast<double>(sleptAt), 2);
    EXPECT_NEAR(static_cast<double>(gaps[0].end - gaps[0].start), 3600, 3);
    EXPECT_EQ(gaps[1].kind, GapKind::notRunning);
    // After a proper stop both ends are known exactly. After the crash below, the start is only
    // the last sign that reached the store, hence its tolerance of 10 s.
    EXPECT_EQ(gaps[1].start, stoppedAt);
    EXPECT_EQ(gaps[1].end, restartedAt);
    EXPECT_EQ(gaps[2].kind, GapKind::notRunning);
    EXPECT_NEAR(static_cast<double>(gaps[2].start), static_cast<double>(crashedAfter), 10);
    EXPECT_EQ(gaps[2].end, secondRestart);

    // 10 min + 10 min + 10 min + 1 min awake at 12 W; nothing for the sleep or the absences.
    const RangeSummary summary = store->summary(from, to);
    EXPECT_NEAR(static_cast<double>(summary.recordedSeconds), 1860, 20);
    // 12 W for 1860 s is 6.2 Wh. Billing the hour of sleep as well would add another 12 Wh, far
    // outside the tolerance.
    EXPECT_NEAR(summary.drawnFromBatteryWh, 12.0 * 1860 / 3600, 0.1);
    // The range is about 8160 s long, so a limit of 10,000 points gives no cause to merge samples
    // into buckets that might reach across a gap.
    const std::vector<SeriesPoint> series = store->series(from, to, 10000);
    for (const SeriesPoint& point : series) {
        // A point covers the time from end - seconds to end. The condition is true when that span
        // overlaps the sleep, shortened by 10 s on either side for samples that touch its edges.
        EXPECT_FALSE(point.end > gaps[0].start + 10 && point.end - point.seconds < gaps[0].end - 10)
            << "a sample inside the sleep ending at " << point.end;
    }
}

// 5,000 distinct applications a day for 31 days, each minute 80 of them, names 60 bytes
// long: the file stays under 50 MB.
TEST(HistoryStoreTests, FiveThousandApplicationsADayStayUnderTheSizeBound)
{
    TemporaryDirectory directory;
    auto store = openWriter(directory.file());
    std::uint32_t random = 12345;
    // A small generator with a fixed seed, so each run writes the same rows. The unsigned product
    // wraps at 32 bits by design. The low bits of such a generator repeat quickly, which is why
    // its users shift them away with >> 12.
    const auto next = [&random] { return random = random * 1664525u + 1013904223u; };
    const std::string padding(40, 'x');
    for (UnixSeconds day = 0; day < 31; ++day) {
        for (UnixSeconds batchStart = 0; batchStart < 86400; batchStart += 300) {
            Batch batch;
            for (UnixSeconds minute = batchStart; minute < batchStart + 300; minute += 60) {
                const UnixSeconds at = kDecemberFirst + day * 86400 + minute;
                for (int sample = 1; sample <= 6; ++sample) {
                    // 9000 mW for 10 s is 0.025 Wh, stored as 25,000 µWh. The time is the end of
                    // the sample, so the six samples of a minute end at its seconds 10 to 60.
                    batch.samples.push_back({at + sample * 10, 10, 50, PowerState::onBattery, 9000, -9000, std::nullopt, 10, 25000});
                }
                for (int application = 0; application < 80; ++application) {
                    // The day is part of the identity, so each day brings up to 5,000 names not
                    // seen before. The draw may repeat an identity within a minute, so append()
                    // must accept two rows for the same minute and application.
                    const std::string id = "app." + std::to_string(day) + "." + std::to_string((next() >> 12) % 5000) + padding;
                    batch.applicationMinutes.push_back({at, id, id, static_cast<std::int64_t>((next() >> 12) % 20000 + 1)});
                }
            }
            ASSERT_TRUE(store->append(batch));
            // True for the last batch of each hour, as 3300 + 300 = 3600. Maintenance thus runs
            // hourly, at the time the batch ends.
            if (batchStart % 3600 == 3300) {
                ASSERT_TRUE(store->maintain(kDecemberFirst + day * 86400 + batchStart + 300));
            }
        }
    }
    std::error_code error;
    // The write-ahead log counts too, because recent commits may still be there and not in the
    // main file. The error_code overload keeps a missing log from throwing.
    const auto fileBytes = std::filesystem::file_size(directory.file(), error)
        + std::filesystem::file_size(directory.path() / "history.sqlite-wal", error);
    EXPECT_LT(fileBytes, 50u * 1024 * 1024);
    std::cout << "history file after 31 days: " << fileBytes << " bytes, " << store->usedBytes() << " in use\n";
    EXPECT_LT(store->usedBytes(), HistoryStore::kSoftLimitBytes + 4 * 1024 * 1024);
    // The last day is whole: every minute's 80 applications, most of them apart.
    const UnixSeconds lastDay = kDecemberFirst + 30 * 86400;
    // The day has 1440 × 80 = 115,200 draws from 5,000 identities, about 23 for each, so nearly
    // all of them occur; 4,000 leaves ample room.
    EXPECT_GT(store->applicationTotals(lastDay, lastDay + 86400).size(), 4000u);
}

// A writer killed between two statements of a batch: the file opens, passes its check and
// holds every batch committed before.
TEST(HistoryStoreTests, WriterKilledInMidBatchLosesOnlyThatBatch)
{
    TemporaryDirectory directory;
    // The child reports through this pipe that its transaction is open, so the kill does not
    // depend on timing.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        // The store is opened only after the fork, in the child: an SQLite connection must not be
        // carried across a fork. Failure leaves through _exit, which skips the test framework's
        // cleanup in the copied process.
        HistoryStore::OpenResult opened = HistoryStore::open(directory.file(), HistoryStore::Mode::writer);
        if (!opened.store) {
            ::_exit(3);
        }
        // Twenty batches of 30 samples, 10 s each, commit 6000 s in all, the figure the parent
        // expects back.
        for (int batch = 0; batch < 20; ++batch) {
            Batch rows;
            for (int sample = 0; sample < 30; ++sample) {
                rows.samples.push_back({kDecemberFirst + batch * 300 + sample * 10 + 10, 10, 50, PowerState::onBattery, 1000, -1000, std::nullopt, 10, 2778});
            }
            opened.store->append(rows);
        }
        // The 21st batch: begun, half written, never committed.
        sqlite3* database = nullptr;
        // A second, plain connection lets the child stop halfway through a transaction, which
        // append() gives no way to do.
        sqlite3_open(directory.file().c_str(), &database);
        sqlite3_exec(database, "BEGIN IMMEDIATE; INSERT INTO samples VALUES (1796089210, 10, 50, 0, 1, 1, 1, 10, 1);",
                     nullptr, nullptr, nullptr);
        // Sent only after the BEGIN and the first insert, so the parent cannot kill the child
        // before there is something uncommitted.
        const char byte = 'x';
        (void)!::write(ready[1], &byte, 1);
        for (;;) {
            // Copies the rows 100,000 s ahead inside the open transaction. The bound on t keeps
            // copies from being copied again, and NOT IN keeps later rounds from clashing with the
            // primary key. There is no COMMIT, so the loop ends only with the kill.
            sqlite3_exec(database, "INSERT INTO samples SELECT t + 100000, seconds, level, state, system_mw, battery_mw,"
                                   " charger_mw, battery_seconds, drawn_uwh FROM samples WHERE t < 1796090000 AND t + 100000 NOT IN (SELECT t FROM samples)",
                         nullptr, nullptr, nullptr);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    // Blocks until the child is ready. If the child ends early, the pipe closes and read() returns
    // 0, which fails here instead of hanging; that works only because the parent has closed its
    // own write end.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Tells a child that was killed from one that left by itself with status 3.
    ASSERT_TRUE(WIFSIGNALED(status));

    HistoryStore::OpenResult reopened = HistoryStore::open(directory.file(), HistoryStore::Mode::writer);
    ASSERT_TRUE(reopened.store) << reopened.message;
    // Rolling back an unfinished batch is ordinary recovery: it must not be reported as damage or
    // move the file aside.
    EXPECT_TRUE(reopened.message.empty()) << reopened.message;
    // Three days reach past the copies made 100,000 s ahead, so any uncommitted row that survived
    // would raise the sum above 6000 s.
    const RangeSummary summary = reopened.store->summary(kDecemberFirst, kDecemberFirst + 86400 * 3);
    EXPECT_EQ(summary.recordedSeconds, 20 * 300);
}

// A file that fails its check is moved aside with a message, and a new history begins.
TEST(HistoryStoreTests, DamagedFileIsMovedAsideAndReplaced)
{
    struct Case {
        const char* name;
        void (*damage)(const std::filesystem::path&);
    };
    const Case cases[] = {
        {"not a database", [](const std::filesystem::path& file) {
             // 8192 equal letters have no SQLite header, so the file is not recognised as a
             // database at all.
             std::ofstream(file) << std::string(8192, 'v');
         }},
        {"a page overwritten", [](const std::filesystem::path& file) {
             {
                 auto store = openWriter(file);
                 Batch batch;
                 // Enough rows to fill the pages that are overwritten below.
                 for (int sample = 0; sample < 2000; ++sample) {
                     batch.samples.push_back({kDecemberFirst + sample * 10, 10, 50, PowerState::onBattery, 1000, -1000, 1, 10, 1});
                 }
                 store->append(batch);
                 sqlite3* database = nullptr;
                 sqlite3_open(file.c_str(), &database);
                 // Moves the rows from the write-ahead log into the main file and empties the log.
                 // Otherwise the damage could land on a file that is still short, or be hidden by
                 // good pages in the log.
                 sqlite3_exec(database, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
                 sqlite3_close(database);
             }
             // Opening for both reading and writing keeps the content; an output stream alone
             // would truncate the file.
             std::fstream stream(file, std::ios::in | std::ios::out | std::ios::binary);
             // Bytes 12,288 to 24,575 are replaced. The header at the start stays intact, so the
             // file still looks like a database and only a check of its content can find the
             // damage.
             stream.seekp(4096 * 3);
             stream << std::string(4096 * 3, '\x7f');
         }},
    };
    for (const Case& damage : cases) {
        SCOPED_TRACE(damage.name);
        TemporaryDirectory directory;
        damage.damage(directory.file());
        HistoryStore::OpenResult opened = HistoryStore::open(directory.file(), HistoryStore::Mode::writer);
        ASSERT_TRUE(opened.store) << opened.message;
        EXPECT_NE(opened.message.find("moved aside"), std::string::npos) << opened.message;
        EXPECT_EQ(opened.store->schemaVersion(), HistoryStore::kSchemaVersion);
        int asideFiles = 0;
        for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
            asideFiles += entry.path().filename().string().starts_with("history.sqlite.corrupt-") ? 1 : 0;
        }
        EXPECT_GE(asideFiles, 1);
        // The range is wide enough to take in any row of the old file, so 0 shows that the
        // replacement starts empty.
        EXPECT_EQ(opened.store->summary(0, kDecemberFirst * 2).recordedSeconds, 0);
    }
}

// Places the history must not use: it is not opened, the call returns, and the file the link
// points to is untouched.
TEST(HistoryStoreTests, UnsafePlacesAreRefusedWithoutBlocking)
{
    struct Case {
        const char* name;
        std::filesystem::path (*prepare)(const std::filesystem::path& directory);
        bool needsUnprivileged;
        bool needsRoot = false;
    };
    const Case cases[] = {
        {"a FIFO", [](const std::filesystem::path& directory) {
             ::mkfifo((directory / "history.sqlite").c_str(), 0600);
             return directory / "history.sqlite";
         }, false},
        {"a FIFO as its WAL", [](const std::filesystem::path& directory) {
             ::mkfifo((directory / "history.sqlite-wal").c_str(), 0600);
             return directory / "history.sqlite";
         }, false},
        {"a link as the file", [](const std::filesystem::path& directory) {
             std::ofstream(directory / "elsewhere") << "x";
             std::filesystem::create_symlink(directory / "elsewhere", directory / "history.sqlite");
             return directory / "history.sqlite";
         }, false},
        {"a link as its WAL", [](const std::filesystem::path& directory) {
             std::ofstream(directory / "elsewhere") << "x";
             std::filesystem::create_symlink(directory / "elsewhere", directory / "history.sqlite-wal");
             return directory / "history.sqlite";
         }, false},
        {"a file where the directory should be", [](const std::filesystem::path& directory) {
             std::ofstream(directory / "voltari") << "x";
             return directory / "voltari" / "history.sqlite";
         }, false},
        {"a read-only directory", [](const std::filesystem::path& directory) {
             std::filesystem::create_directory(directory / "voltari");
             std::filesystem::permissions(directory / "voltari", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
             return directory / "voltari" / "history.sqlite";
         }, true, false},
        // Another user's file in our directory (only root can make one): never written into.
        {"a file of another user", [](const std::filesystem::path& directory) {
             openWriter(directory / "history.sqlite").reset();
             for (const char* suffix : {"", ".lock"}) {
                 EXPECT_EQ(::chown((directory / (std::string("history.sqlite") + suffix)).c_str(), 65534, 65534), 0);
             }
             return directory / "history.sqlite";
         }, false, true},
    };
    for (const Case& place : cases) {
        SCOPED_TRACE(place.name);
        if ((place.needsUnprivileged && ::geteuid() == 0) || (place.needsRoot && ::geteuid() != 0)) {
            continue;  // root writes anywhere; only root gives a file away
        }
        TemporaryDirectory directory;
        const std::filesystem::path file = place.prepare(directory.path());
        for (const HistoryStore::Mode mode : {HistoryStore::Mode::writer, HistoryStore::Mode::reader}) {
            HistoryStore::OpenResult opened = HistoryStore::open(file, mode);
            EXPECT_FALSE(opened.store);
            EXPECT_FALSE(opened.message.empty());
        }
        if (std::filesystem::exists(directory.path() / "elsewhere")) {
            EXPECT_EQ(std::filesystem::file_size(directory.path() / "elsewhere"), 1u);
        }
    }
}

// A file of the first schema (no health table) moves forward with its rows; a file of a newer
// schema is left alone.
TEST(HistoryStoreTests, OlderSchemaMigratesForwardNewerIsLeftAlone)
{
    TemporaryDirectory directory;
    {
        sqlite3* database = nullptr;
        ASSERT_EQ(sqlite3_open(directory.file().c_str(), &database), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(database, R"sql(
            PRAGMA journal_mode = WAL;
            CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
            CREATE TABLE samples(t INTEGER PRIMARY KEY, seconds INTEGER NOT NULL, level INTEGER, state INTEGER NOT NULL,
                system_mw INTEGER, battery_mw INTEGER, charger_mw INTEGER, battery_seconds INTEGER NOT NULL, drawn_uwh INTEGER NOT NULL);
            CREATE TABLE samples_5min(t INTEGER PRIMARY KEY, seconds INTEGER NOT NULL, level INTEGER, state INTEGER NOT NULL,
                system_mw INTEGER, battery_mw INTEGER, charger_mw INTEGER, battery_seconds INTEGER NOT NULL, drawn_uwh INTEGER NOT NULL);
            CREATE TABLE applications(id INTEGER PRIMARY KEY, identity TEXT NOT NULL UNIQUE, name TEXT NOT NULL);
            INSERT INTO applications VALUES (0, '', ''), (7, 'org.example.Old', 'Old');
            CREATE TABLE app_minutes(minute INTEGER NOT NULL, app INTEGER NOT NULL, uwh INTEGER NOT NULL, PRIMARY KEY(minute, app)) WITHOUT ROWID;
            CREATE TABLE app_hours(hour INTEGER NOT NULL, app INTEGER NOT NULL, uwh INTEGER NOT NULL, PRIMARY KEY(hour, app)) WITHOUT ROWID;
            CREATE TABLE events(start INTEGER NOT NULL, kind INTEGER NOT NULL, end INTEGER);
            CREATE INDEX events_by_start ON events(start);
            INSERT INTO samples VALUES (1796083210, 10, 60, 0, 5000, -5000, NULL, 10, 13889);
            INSERT INTO app_minutes VALUES (1796083200, 7, 2500000);
            PRAGMA user_version = 1;
        )sql", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(database);
    }
    {
        auto store = openWriter(directory.file());
        ASSERT_TRUE(store);
        EXPECT_EQ(store->schemaVersion(), 2);
        EXPECT_EQ(store->summary(kDecemberFirst, kDecemberFirst + 60).recordedSeconds, 10);
        const std::vector<ApplicationTotal> totals = store->applicationTotals(kDecemberFirst, kDecemberFirst + 60);
        ASSERT_EQ(totals.size(), 1u);
        EXPECT_EQ(totals[0].name, "Old");
        EXPECT_DOUBLE_EQ(totals[0].wattHours, 2.5);
        Batch batch;
        batch.health.push_back({kDecemberFirst, 45000, 50000, true, 120});
        ASSERT_TRUE(store->append(batch));
        const std::vector<HealthPoint> health = store->health(kDecemberFirst, kDecemberFirst + 86400);
        ASSERT_EQ(health.size(), 1u);
        EXPECT_DOUBLE_EQ(health[0].healthPercent.value_or(0), 90);
        EXPECT_EQ(health[0].cycleCount, 120);
    }
    {
        sqlite3* database = nullptr;
        sqlite3_open(directory.file().c_str(), &database);
        sqlite3_exec(database, "PRAGMA user_version = 9", nullptr, nullptr, nullptr);
        sqlite3_close(database);
        // A newer version's file is neither written nor read as if it were ours, and keeps
        // its journal mode.
        sqlite3_open(directory.file().c_str(), &database);
        sqlite3_exec(database, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr);
        sqlite3_close(database);
        for (const HistoryStore::Mode mode : {HistoryStore::Mode::writer, HistoryStore::Mode::reader}) {
            HistoryStore::OpenResult newer = HistoryStore::open(directory.file(), mode);
            EXPECT_FALSE(newer.store);
            EXPECT_NE(newer.message.find("newer version"), std::string::npos) << newer.message;
        }
        sqlite3_open(directory.file().c_str(), &database);
        sqlite3_stmt* journal = nullptr;
        sqlite3_prepare_v2(database, "PRAGMA journal_mode", -1, &journal, nullptr);
        ASSERT_EQ(sqlite3_step(journal), SQLITE_ROW);
        EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(journal, 0)), "delete");
        sqlite3_finalize(journal);
        sqlite3_close(database);
    }
}

// Per minute the top applications stay apart and the rest become one row; the table then
// gives both back, highest first.
TEST(HistoryStoreTests, ApplicationsBeyondTheCapAreKeptTogether)
{
    TemporaryDirectory directory;
    auto store = openWriter(directory.file());
    ScriptedMonitor monitor(kDecemberFirst);
    std::vector<RefreshInput::Application> applications;
    for (int index = 0; index < 100; ++index) {
        // The draw rises from 0.10 W for app.0 to 1.09 W for app.99, so no two are equal and it is
        // clear which ones fall under the cap.
        applications.push_back({"app." + std::to_string(index), "App " + std::to_string(index), 0.1 + index * 0.01});
    }
    monitor.input_ = onBattery(20, applications);
    HistoryRecorder recorder(*store);
    recorder.start(monitor.now());
    for (int refresh = 0; refresh < 30; ++refresh) {
        recorder.record(monitor.next());
    }
    recorder.stop(monitor.now());
    // The extra 60 s take in the last minute whole, wherever in it the recording stopped.
    const std::vector<ApplicationTotal> totals = store->applicationTotals(kDecemberFirst, monitor.now() + 60);
    ASSERT_EQ(totals.size(), HistoryStore::kApplicationsPerMinute + 1);
    // The row for the rest, with its empty identity, adds up many applications and may lead the
    // table. The highest named one then stands second.
    EXPECT_EQ(totals[totals[0].identity.empty() ? 1 : 0].identity, "app.99");
    const ApplicationTotal* rest = find(totals, "");
    ASSERT_TRUE(rest);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end(),
                               [](const ApplicationTotal& a, const ApplicationTotal& b) { return a.wattHours > b.wattHours; }));
    double expected = 0;
    for (const auto& application : applications) {
        // Thirty refreshes enclose 29 intervals of 2 s, so 58 s and not 60 are billed. The sum
        // runs over all 100 applications, because the cap may merge rows but must not lose energy.
        expected += application.watts * 58 / 3600;
    }
    EXPECT_NEAR(totalWattHours(totals), expected, 0.01);
}

// The wear goes in once a day, the day's first reading; the trend comes back oldest first.
TEST(HistoryRecorderTests, HealthIsRecordedOnceADay)
{
    TemporaryDirectory directory;
    auto store = openWriter(directory.file());
    HistoryRecorder recorder(*store);
    recorder.start(kDecemberFirst);
    recorder.recordHealth({52.0, 57.0, true, 200}, kDecemberFirst + 60);
    // Same day as the reading before, so it is dropped: the first trend point must still show 200
    // cycles, not 201.
    recorder.recordHealth({51.0, 57.0, true, 201}, kDecemberFirst + 7200);
    recorder.recordHealth({50.0, 57.0, true, 202}, kDecemberFirst + 86400 + 60);
    // A reading without any values leaves no point, so the trend has two entries although three
    // days were reported.
    recorder.recordHealth({std::nullopt, std::nullopt, false, std::nullopt}, kDecemberFirst + 2 * 86400);
    recorder.stop(kDecemberFirst + 2 * 86400 + 60);
    const std::vector<HealthPoint> trend = store->health(kDecemberFirst, kDecemberFirst + 3 * 86400);
    ASSERT_EQ(trend.size(), 2u);
    EXPECT_NEAR(trend[0].healthPercent.value_or(0), 52.0 / 57 * 100, 0.01);
    EXPECT_EQ(trend[0].cycleCount, 200);
    EXPECT_NEAR(trend[1].fullCapacityWh.value_or(0), 50.0, 1e-9);
    // A point carries the start of its day, not the time of the reading, which came 60 s later.
    EXPECT_EQ(trend[1].day, kDecemberFirst + 86400);
}

// The limit counts bytes, not characters, and a character that does not fit whole is left out.
TEST(HistoryStoreTests, TruncationKeepsCharactersWhole)
{
    EXPECT_EQ(truncatedUtf8("abc", 5), "abc");
    // The last character takes two bytes. A limit of 3 would keep only its first byte, so the cut
    // moves back to 2.
    EXPECT_EQ(truncatedUtf8("ab\xc3\xa4", 3), "ab");
    // Two characters of three bytes each: 5 bytes hold the first and only part of the second, so 3
    // bytes remain.
    EXPECT_EQ(truncatedUtf8("\xe2\x82\xac\xe2\x82\xac", 5), "\xe2\x82\xac");
}

// Every range, at any start and end second, equals the script's truth: each application's
// Wh, the energy drawn from the battery and the time on it. The rows a range cuts count in
// proportion, so the only slack is the 2 s by which a refresh's reading trails its interval,
// at each end. Health comes back in Wh from an energy-based battery and as a percentage only
// from a charge-based one.
TEST(HistoryStoreTests, RangesEqualTheScriptedTruthAtAnySecond)
{
    for (const bool energyBased : {true, false}) {
        SCOPED_TRACE(energyBased ? "energy-based battery" : "charge-based battery");
        TemporaryDirectory directory;
        auto store = openWriter(directory.file());
        ScriptedRanges scripted;
        HealthInput health;
        health.capacityIsEnergy = energyBased;
        health.fullCapacity = energyBased ? 45.6 : 3.04;
        health.designCapacity = energyBased ? 57.0 : 3.8;
        scripted.record(*store, health);

        for (const ScriptedRanges::Range& range : ScriptedRanges::ranges()) {
            SCOPED_TRACE(range.name);
            const ScriptedRanges::Truth truth = scripted.truth(range.from, range.to);
            const std::vector<ApplicationTotal> totals = store->applicationTotals(range.from, range.to);
            const ApplicationTotal* editor = find(totals, "org.example.Editor");
            const ApplicationTotal* build = find(totals, "org.example.Build");
            EXPECT_NEAR(editor ? editor->wattHours : 0.0, truth.editorWh, 0.01 + truth.editorWh * 1e-4);
            EXPECT_NEAR(build ? build->wattHours : 0.0, truth.buildWh, 0.01 + truth.buildWh * 1e-4);
            const RangeSummary summary = store->summary(range.from, range.to);
            EXPECT_NEAR(summary.drawnFromBatteryWh, truth.drawnWh, 0.02 + truth.drawnWh * 1e-4);
            EXPECT_NEAR(static_cast<double>(summary.batterySeconds), truth.batterySeconds, 4);
            EXPECT_NEAR(static_cast<double>(summary.recordedSeconds), truth.recordedSeconds, 4);
        }

        const std::vector<HealthPoint> points = store->health(ScriptedRanges::kStart, ScriptedRanges::kEnd);
        ASSERT_FALSE(points.empty());
        EXPECT_NEAR(points.back().healthPercent.value_or(0), 80, 0.01);
        EXPECT_EQ(points.back().fullCapacityWh.has_value(), energyBased);
        EXPECT_EQ(points.back().designCapacityWh.has_value(), energyBased);
    }
}

// A passing failure over a flush, for three minutes: a write lock held by another program,
// and a full disk (a real one: a small tmpfs filled, tests/History/full-disk.sh). The batch
// stays in memory, the recorder says why it is paused, retries with backoff and writes
// everything once the lock is gone or the filler deleted: each watt-hour once.
TEST(HistoryRecorderTests, APassingFailureMidRunPausesAndLosesNothing)
{
    struct Failure {
        const char* name;
        const char* told;
        bool onFullDisk;
    };
    const Failure failures[] = {
        {"a write lock held", "in use", false},
        {"the disk full", "the disk is full", true},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        const std::optional<std::filesystem::path> fullDisk = fullDiskRoot();
        if (failure.onFullDisk && !fullDisk) {
            std::cout << "skipped \"" << failure.name << "\": no disk of its own to fill (tests/History/full-disk.sh makes one)\n";
            continue;
        }
        TemporaryDirectory directory(failure.onFullDisk ? *fullDisk : std::filesystem::temp_directory_path());
        const std::filesystem::path filler = directory.path() / "filler";
        auto store = openWriter(directory.file());
        ScriptedMonitor monitor(kDecemberFirst);
        monitor.input_ = onBattery(10, {{"org.example.Editor", "Editor", 6}});
        HistoryRecorder recorder(*store);
        recorder.start(monitor.now());
        sqlite3* holder = nullptr;
        bool paused = false;
        for (int refresh = 1; refresh <= 600; ++refresh) {  // 20 minutes
            if (refresh == 90) {
                if (failure.onFullDisk) {
                    fillDisk(filler);
                } else {
                    sqlite3_open(directory.file().c_str(), &holder);
                    sqlite3_exec(holder, "BEGIN IMMEDIATE; INSERT INTO meta VALUES ('held', 1);", nullptr, nullptr, nullptr);
                }
            }
            if (refresh == 180) {
                if (failure.onFullDisk) {
                    std::filesystem::remove(filler);
                } else {
                    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
                    sqlite3_close(holder);
                }
            }
            recorder.record(monitor.next());
            if (!recorder.pauseReason().empty()) {
                paused = true;
                EXPECT_NE(recorder.pauseReason().find(failure.told), std::string::npos) << recorder.pauseReason();
            }
            if (refresh == 170) {
                // Paused (the 5-minute flush failed), and the file is read as ever (voltari-cli,
                // the window): the rows waiting are not in it yet.
                EXPECT_FALSE(recorder.pauseReason().empty());
                HistoryStore::OpenResult reader = HistoryStore::open(directory.file(), HistoryStore::Mode::reader);
                ASSERT_TRUE(reader.store) << reader.message;
                EXPECT_TRUE(reader.store->applicationTotals(kDecemberFirst, kDecemberFirst + 3600).empty());
            }
        }
        EXPECT_TRUE(paused);
        EXPECT_TRUE(recorder.pauseReason().empty()) << recorder.pauseReason();
        recorder.stop(monitor.now());
        const std::vector<ApplicationTotal> totals = store->applicationTotals(kDecemberFirst, monitor.now() + 60);
        ASSERT_EQ(totals.size(), 1u);
        // 1198 s: the first refresh has no interval before it.
        EXPECT_NEAR(totals[0].wattHours, 6.0 * (1200 - 2) / 3600, 0.01);
        const RangeSummary summary = store->summary(kDecemberFirst, monitor.now() + 60);
        EXPECT_NEAR(summary.drawnFromBatteryWh, 10.0 * (1200 - 2) / 3600, 0.01);
        EXPECT_EQ(summary.recordedSeconds, 1200 - 2);
    }
}

// A week recorded, then the wall clock held days ahead (a bad RTC, a resumed VM, NTP) or
// behind, and set right again: every watt-hour is still there, the steps are recorded as events, and
// the rollups follow the real time rather than the jump.
TEST(HistoryRecorderTests, WallClockStepsLoseNothing)
{
    const struct {
        const char* name;
        double step;       // seconds the wall clock is ahead
        int refreshesThere; // 2 s refreshes while it is
    } cases[] = {{"+5 days for an hour", 5 * 86400.0, 1800},
                 {"+400 days for 12 s", 400 * 86400.0, 6},
                 {"-3 days for an hour, into the rollups", -3 * 86400.0, 1800}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryDirectory directory;
        auto store = openWriter(directory.file());
        ScriptedMonitor monitor(kDecemberFirst);
        monitor.input_ = onBattery(10, {{"org.example.Build", "Build", 8}});
        HistoryRecorder recorder(*store);
        recorder.start(monitor.now());
        double seconds = 0;
        const auto run = [&](int refreshes, double step) {
            for (int refresh = 0; refresh < refreshes; ++refresh) {
                recorder.record(monitor.next(step));
                seconds += step;
            }
        };
        run(7 * 8640, 10);  // a week
        monitor.stepWall(c.step);
        // The refresh across the step counts too: only a clock moved.
        run(c.refreshesThere, 2);
        monitor.stepWall(-c.step);
        run(3 * 1800, 2);  // three more hours
        recorder.flush();
        const UnixSeconds realEnd = monitor.now();

        const UnixSeconds everything = kDecemberFirst + 500 * 86400;
        EXPECT_NEAR(store->summary(kDecemberFirst - 60, everything).drawnFromBatteryWh, 10 * (seconds - 10) / 3600, 0.1);
        EXPECT_NEAR(totalWattHours(store->applicationTotals(kDecemberFirst - 60, everything)), 8 * (seconds - 10) / 3600, 0.1);

        sqlite3* database = nullptr;
        sqlite3_open_v2(directory.file().c_str(), &database, SQLITE_OPEN_READONLY, nullptr);
        const auto value = [&](const char* sql) {
            sqlite3_stmt* statement = nullptr;
            sqlite3_prepare_v2(database, sql, -1, &statement, nullptr);
            const std::int64_t result = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int64(statement, 0) : -1;
            sqlite3_finalize(statement);
            return result;
        };
        EXPECT_EQ(value("SELECT count(*) FROM events WHERE kind = 4"), 2);
        // Rolled up to within the last hour of the real time, not to the jump's.
        const std::int64_t rolled = value("SELECT value FROM meta WHERE key = 'samples_rolled_until'");
        EXPECT_LE(rolled, realEnd);
        EXPECT_GE(rolled, realEnd - 3600 - HistoryStore::kSampleRollup);
        sqlite3_close(database);

        // Three days on, the week's raw rows are gone and its energy is still all there.
        run(3 * 8640, 10);
        recorder.flush();
        store->maintain(monitor.now());
        EXPECT_NEAR(store->summary(kDecemberFirst - 60, everything).drawnFromBatteryWh, 10 * (seconds - 10) / 3600, 0.1);
    }
}

// A refresh that comes late (a stalled main thread, not a sleep: both clocks moved) adds no
// time and no energy for the wait; the refreshes around it count as usual.
TEST(HistoryRecorderTests, ARefreshLaterThanTenSecondsCountsNoTime)
{
    TemporaryDirectory directory;
    auto store = openWriter(directory.file());
    ScriptedMonitor monitor(kDecemberFirst);
    monitor.input_ = onBattery(10, {{"org.example.Editor", "Editor", 6}});
    HistoryRecorder recorder(*store);
    recorder.start(monitor.now());
    for (int refresh = 0; refresh < 30; ++refresh) {
        recorder.record(monitor.next());
    }
    recorder.record(monitor.next(40));
    for (int refresh = 0; refresh < 30; ++refresh) {
        recorder.record(monitor.next());
    }
    recorder.stop(monitor.now());
    const RangeSummary summary = store->summary(kDecemberFirst, monitor.now() + 1);
    // 29 intervals before the wait (the first refresh has none before it), none for it, 30 after.
    EXPECT_EQ(summary.recordedSeconds, 2 * (29 + 30));
    EXPECT_NEAR(summary.drawnFromBatteryWh, 10.0 * 118 / 3600, 0.001);
    EXPECT_NEAR(totalWattHours(store->applicationTotals(kDecemberFirst, monitor.now() + 60)), 6.0 * 118 / 3600, 0.001);
    EXPECT_TRUE(store->gaps(kDecemberFirst, monitor.now()).empty());
}

} // namespace
} // namespace voltari::history

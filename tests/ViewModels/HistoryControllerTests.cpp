// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/HistoryController.h"

#include "Fakes/MonitorHarness.h"
#include "History/HistoryStore.h"
#include "History/HistoryTesting.h"
#include "ScriptedWeek.h"

#include <sqlite3.h>

#include <iostream>

#include <QFile>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace voltari {
namespace {

using history::testing::ScriptedClock;

// The monitor's refreshes reach the file through the worker; a query answers on the main
// thread with the last minutes included; the end writes the stop.
TEST(HistoryControllerTests, RecordsRefreshesAndAnswersOnTheMainThread)
{
    history::testing::TemporaryDirectory directory;
    testing::MonitorHarness harness;
    harness.addApplication(100, "org.example.Editor", "Editor");
    double seconds = 0;
    {
        HistoryController controller(*harness.monitor, directory.file(), std::make_unique<ScriptedClock>(&seconds));
        // A refresh that reads the low power mode is announced once the read is back, as the
        // event loop between two refreshes would let it be.
        QSignalSpy announced(harness.monitor.get(), &BatteryMonitor::refreshCountChanged);
        for (int refresh = 0; refresh < 40; ++refresh) {
            seconds += 2;
            harness.refreshAfterTwoSeconds({{100, 10.0}});
            if (announced.count() <= refresh) {
                ASSERT_TRUE(announced.wait(5000));
            }
        }
        QSignalSpy ready(&controller, &HistoryController::rangeReady);
        std::optional<history::RangeReport> report;
        const QThread* answeredOn = nullptr;
        QObject::connect(&controller, &HistoryController::rangeReady, &controller,
                         [&](std::uint64_t request, const history::RangeReport& answer) {
                             EXPECT_EQ(request, 7u);
                             report = answer;
                             answeredOn = QThread::currentThread();
                         });
        controller.requestRange(7, history::testing::kDecemberFirst, history::testing::kDecemberFirst + 3600, 100);
        ASSERT_TRUE(ready.wait(5000));
        EXPECT_EQ(answeredOn, QThread::currentThread());
        ASSERT_TRUE(report);
        ASSERT_FALSE(report->applications.empty());
        EXPECT_EQ(report->applications[0].name, "Editor");
        // 5 W over the first minute's 56 s after its first refresh (the first estimate
        // needs two samples); the open minute waits until it ends.
        EXPECT_NEAR(report->applications[0].wattHours, 5.0 * 56 / 3600, 0.002);
        EXPECT_TRUE(controller.isRecording());
    }
    history::HistoryStore::OpenResult reader =
        history::HistoryStore::open(directory.file(), history::HistoryStore::Mode::reader);
    ASSERT_TRUE(reader.store) << reader.message;
    // The stop wrote the open minute too.
    EXPECT_NEAR(reader.store->applicationTotals(history::testing::kDecemberFirst, history::testing::kDecemberFirst + 3600)[0].wattHours,
                5.0 * 78 / 3600, 0.002);
}

// A place the history cannot use: the controller says so, the monitor runs on.
TEST(HistoryControllerTests, UnusableFileStopsRecordingOnly)
{
    history::testing::TemporaryDirectory directory;
    ::mkfifo(directory.file().c_str(), 0600);
    testing::MonitorHarness harness;
    double seconds = 0;
    HistoryController controller(*harness.monitor, directory.file(), std::make_unique<ScriptedClock>(&seconds));
    QSignalSpy changed(&controller, &HistoryController::recordingChanged);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_FALSE(controller.isRecording());
    EXPECT_FALSE(controller.problem().isEmpty());
    harness.refreshAfterTwoSeconds({});
    EXPECT_EQ(harness.monitor->refreshCount(), 1);
}

// A lock held, or the disk full (a small tmpfs filled, tests/History/full-disk.sh), when the
// tray starts: the controller says recording is paused and why, shows what was recorded
// before where the file can be read, keeps the refreshes in memory, and writes them once
// the file opens.
TEST(HistoryControllerTests, APassingFailureAtStartPausesAndLosesNothing)
{
    struct Failure {
        const char* name;
        const char* told;
        bool onFullDisk;
        bool readable;  // the week before can be shown meanwhile
    };
    const Failure failures[] = {
        {"an exclusive lock held", "in use", false, false},
        {"the disk full", "the disk is full", true, true},
    };
    for (const Failure& failure : failures) {
        SCOPED_TRACE(failure.name);
        const std::optional<std::filesystem::path> fullDisk = history::testing::fullDiskRoot();
        if (failure.onFullDisk && !fullDisk) {
            std::cout << "skipped \"" << failure.name << "\": no disk of its own to fill (tests/History/full-disk.sh makes one)\n";
            continue;
        }
        history::testing::TemporaryDirectory directory(failure.onFullDisk ? *fullDisk : std::filesystem::temp_directory_path());
        const std::filesystem::path filler = directory.path() / "filler";
        {
            auto store = history::testing::openWriter(directory.file());
            history::recordScriptedWeek(*store, history::testing::kDecemberFirst - 3600, 2);
        }
        sqlite3* holder = nullptr;
        if (failure.onFullDisk) {
            history::testing::fillDisk(filler);
        } else {
            sqlite3_open(directory.file().c_str(), &holder);
            sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr);
        }

        testing::MonitorHarness harness;
        harness.addApplication(100, "org.example.Editor", "Editor");
        double seconds = 0;
        {
            HistoryController controller(*harness.monitor, directory.file(), std::make_unique<ScriptedClock>(&seconds));
            QSignalSpy changed(&controller, &HistoryController::recordingChanged);
            ASSERT_TRUE(changed.wait(10000));
            EXPECT_EQ(controller.recording(), HistoryController::Recording::paused);
            EXPECT_TRUE(controller.problem().contains(QLatin1String(failure.told))) << controller.problem().toStdString();
            QSignalSpy ready(&controller, &HistoryController::rangeReady);
            controller.requestRange(1, history::testing::kDecemberFirst - 86400, history::testing::kDecemberFirst, 100);
            ASSERT_TRUE(ready.wait(10000));
            EXPECT_EQ(!ready.first().at(1).value<history::RangeReport>().applications.empty(), failure.readable);
            QSignalSpy announced(harness.monitor.get(), &BatteryMonitor::refreshCountChanged);
            for (int refresh = 0; refresh < 60; ++refresh) {
                if (refresh == 15) {
                    // The other program lets go, or a file is deleted, after 30 s.
                    if (failure.onFullDisk) {
                        std::filesystem::remove(filler);
                    } else {
                        sqlite3_close(holder);
                        holder = nullptr;
                    }
                }
                seconds += 2;
                harness.refreshAfterTwoSeconds({{100, 10.0}});
                if (announced.count() <= refresh) {
                    ASSERT_TRUE(announced.wait(5000));
                }
            }
            for (int wait = 0; wait < 50 && !controller.isRecording(); ++wait) {
                changed.wait(200);
            }
            EXPECT_TRUE(controller.isRecording()) << controller.problem().toStdString();
        }
        history::HistoryStore::OpenResult reader = history::HistoryStore::open(directory.file(), history::HistoryStore::Mode::reader);
        ASSERT_TRUE(reader.store) << reader.message;
        const auto totals = reader.store->applicationTotals(history::testing::kDecemberFirst, history::testing::kDecemberFirst + 3600);
        ASSERT_FALSE(totals.empty());
        // 5 W from the second refresh on (the first estimate needs two samples): all 118 s,
        // the 30 s the file could not be written included.
        EXPECT_NEAR(totals[0].wattHours, 5.0 * 118 / 3600, 0.003);
    }
}

// Two sessions of one user: one records, the other shows the history and says why it does
// not record; the file holds each refresh once.
TEST(HistoryControllerTests, TwoSessionsRecordOnce)
{
    history::testing::TemporaryDirectory directory;
    testing::MonitorHarness first, second;
    first.addApplication(100, "org.example.Editor", "Editor");
    second.addApplication(100, "org.example.Editor", "Editor");
    double seconds = 0;
    {
        HistoryController recording(*first.monitor, directory.file(), std::make_unique<ScriptedClock>(&seconds));
        QSignalSpy readyFirst(&recording, &HistoryController::rangeReady);
        recording.requestRange(1, 0, 1, 1);  // the first has opened the file
        ASSERT_TRUE(readyFirst.wait(5000));
        HistoryController showing(*second.monitor, directory.file(), std::make_unique<ScriptedClock>(&seconds));
        QSignalSpy changed(&showing, &HistoryController::recordingChanged);
        ASSERT_TRUE(changed.wait(5000));
        EXPECT_EQ(showing.recording(), HistoryController::Recording::otherSession);
        QSignalSpy announcedFirst(first.monitor.get(), &BatteryMonitor::refreshCountChanged);
        QSignalSpy announcedSecond(second.monitor.get(), &BatteryMonitor::refreshCountChanged);
        for (int refresh = 0; refresh < 40; ++refresh) {
            seconds += 2;
            first.refreshAfterTwoSeconds({{100, 10.0}});
            second.refreshAfterTwoSeconds({{100, 10.0}});
            for (QSignalSpy* announced : {&announcedFirst, &announcedSecond}) {
                if (announced->count() <= refresh) {
                    ASSERT_TRUE(announced->wait(5000));
                }
            }
        }
        EXPECT_TRUE(recording.isRecording());
    }
    history::HistoryStore::OpenResult reader = history::HistoryStore::open(directory.file(), history::HistoryStore::Mode::reader);
    ASSERT_TRUE(reader.store) << reader.message;
    const auto totals = reader.store->applicationTotals(history::testing::kDecemberFirst, history::testing::kDecemberFirst + 3600);
    ASSERT_EQ(totals.size(), 1u);
    EXPECT_NEAR(totals[0].wattHours, 5.0 * 78 / 3600, 0.002);  // as one recorder alone writes
}

// Switched off in Settings: nothing more is written and the window says why; cleared: nothing
// recorded is left, in the file or its WAL.
TEST(HistoryControllerTests, SwitchedOffRecordsNothingAndClearedLeavesNothing)
{
    history::testing::TemporaryDirectory directory;
    testing::MonitorHarness harness;
    harness.addApplication(100, "org.example.Editor", "Editor");
    double seconds = 0;
    const auto refresh = [&](int count) {
        QSignalSpy announced(harness.monitor.get(), &BatteryMonitor::refreshCountChanged);
        for (int index = 0; index < count; ++index) {
            seconds += 2;
            harness.refreshAfterTwoSeconds({{100, 10.0}});
            if (announced.count() <= index) {
                ASSERT_TRUE(announced.wait(5000));
            }
        }
    };
    const auto recordedWattHours = [&] {
        history::HistoryStore::OpenResult reader = history::HistoryStore::open(directory.file(), history::HistoryStore::Mode::reader);
        const auto totals = reader.store ? reader.store->applicationTotals(0, history::testing::kDecemberFirst + 86400)
                                         : std::vector<history::ApplicationTotal>{};
        return totals.empty() ? 0.0 : totals[0].wattHours;
    };
    HistoryController controller(*harness.monitor, directory.file(), std::make_unique<ScriptedClock>(&seconds));
    refresh(40);
    QSignalSpy changed(&controller, &HistoryController::recordingChanged);
    controller.setRecordingEnabled(false);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_EQ(controller.recording(), HistoryController::Recording::switchedOff);
    const double before = recordedWattHours();
    EXPECT_NEAR(before, 5.0 * 78 / 3600, 0.002);
    refresh(40);
    EXPECT_EQ(recordedWattHours(), before);

    QSignalSpy cleared(&controller, &HistoryController::historyCleared);
    controller.clearHistory();
    ASSERT_TRUE(cleared.wait(5000));
    EXPECT_TRUE(cleared.front().front().toBool());
    EXPECT_EQ(recordedWattHours(), 0.0);
    QFile file(QString::fromStdString(directory.file().string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("org.example.Editor"));
    QFile wal(QString::fromStdString(directory.file().string() + "-wal"));
    if (wal.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(wal.readAll().contains("org.example.Editor"));
    }

    controller.setRecordingEnabled(true);
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(controller.isRecording());
}

} // namespace
} // namespace voltari

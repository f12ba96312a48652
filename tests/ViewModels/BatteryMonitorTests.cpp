// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/BatteryMonitor.h"

#include "Fakes/MonitorHarness.h"

#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace voltari {
namespace {

using testing::FakeLowPowerModeSystem;
using testing::MonitorHarness;
using namespace std::chrono_literals;

// Registry properties of a battery charging at 57 percent. The publication tests expect
// CurrentCapacity to come back as the snapshot's level and IsCharging as its isCharging.
PropertyMap chargingBattery()
{
    return PropertyMap{{"CurrentCapacity", 57}, {"ExternalConnected", true}, {"IsCharging", true}};
}

// The test fires the timer by hand, so each fire() stands for one expired wait and no real seconds
// pass. The count goes 1 on run(), 2 on refreshNow(), then 3 and 4 on the two expiries.
TEST(BatteryMonitorLoopTests, RefreshesNowThenTwoSecondsAfterEachRefresh)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;

    EXPECT_TRUE(monitor.run());
    EXPECT_TRUE(monitor.isRunning());
    EXPECT_EQ(monitor.refreshCount(), 1);
    // Fatal, because the delay compared next has a meaning only while a wait is pending.
    ASSERT_TRUE(harness.timer->isPending());
    EXPECT_EQ(harness.timer->pendingDelay(), std::chrono::nanoseconds(2s));

    // A second loop is never started, and nothing is refreshed for it.
    EXPECT_FALSE(monitor.run());
    EXPECT_EQ(monitor.refreshCount(), 1);
    // Still the single wait that the first run() started; a second start here would mean two loops
    // sharing one timer.
    EXPECT_EQ(harness.timer->startCount(), 1);

    // A refresh from the dashboard between two loop refreshes counts too.
    monitor.refreshNow();
    EXPECT_EQ(monitor.refreshCount(), 2);
    harness.timer->fire();
    EXPECT_EQ(monitor.refreshCount(), 3);
    // The expiry has to arm the next wait as well as refresh, otherwise the loop would stop after
    // one round.
    EXPECT_TRUE(harness.timer->isPending());
    harness.timer->fire();
    EXPECT_EQ(monitor.refreshCount(), 4);

    // Another interval (voltari-cli --interval) from the next wait on.
    monitor.setRefreshInterval(500ms);
    // The interval is taken when a wait starts: the pending one keeps its 2 s, and only the wait
    // armed after the next expiry has 500 ms.
    EXPECT_EQ(harness.timer->pendingDelay(), std::chrono::nanoseconds(2s)) << "the wait under way stays";
    harness.timer->fire();
    EXPECT_EQ(harness.timer->pendingDelay(), std::chrono::nanoseconds(500ms));
}

TEST(BatteryMonitorLoopTests, CancellingDuringTheWaitEndsTheLoopWithoutAnotherRefresh)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;
    // Created before run() so that it sees every runFinished of this loop.
    QSignalSpy finished(&monitor, &BatteryMonitor::runFinished);

    monitor.run();
    harness.timer->fire();
    ASSERT_EQ(monitor.refreshCount(), 2);
    monitor.cancelRun();

    // Checked straight after cancelRun(), with no event loop run in between: cancelling a waiting
    // loop stops the timer and announces the end within the call.
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_FALSE(harness.timer->isPending());
    EXPECT_EQ(finished.count(), 1);
    harness.timer->fire();  // a late expiry does nothing
    EXPECT_EQ(monitor.refreshCount(), 2);

    // A later loop starts afresh and the count goes on.
    EXPECT_TRUE(monitor.run());
    // The refresh of the new run() itself, which comes before any wait: 1 from the first run(), 2
    // from the expiry, 3 from here. The count belongs to the monitor, not to one loop.
    EXPECT_EQ(monitor.refreshCount(), 3);
}

// Here the cancel comes from inside the refresh, through a handler of refreshCountChanged, so the
// loop must look at it again before it arms the next wait.
TEST(BatteryMonitorLoopTests, CancellingDuringARefreshEndsTheLoopAfterIt)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;
    QObject::connect(&monitor, &BatteryMonitor::refreshCountChanged, [&] {
        if (monitor.refreshCount() == 2) {
            monitor.cancelRun();
        }
    });

    monitor.run();
    // Refresh 1 reads the mode on the worker and is announced only once that read is back. Without
    // settling here, the announcement of refresh 2 would be held up too, and the handler would not
    // cancel within fire().
    harness.settle();
    harness.timer->fire();

    EXPECT_EQ(monitor.refreshCount(), 2);
    EXPECT_FALSE(monitor.isRunning());
    EXPECT_FALSE(harness.timer->isPending());
}

// The snapshot starts out equal to empty(), and a reading without a battery gives the same value,
// so there is no change to announce however often it is repeated.
TEST(BatteryMonitorPublicationTests, MissingBatteryIsNeverAnnounced)
{
    MonitorHarness harness(std::nullopt);
    QSignalSpy snapshots(harness.monitor.get(), &BatteryMonitor::snapshotChanged);

    for (int i = 0; i < 3; ++i) {
        harness.monitor->refreshNow();
    }

    EXPECT_EQ(snapshots.count(), 0);
    EXPECT_EQ(harness.monitor->snapshot(), BatterySnapshot::empty());
}

TEST(BatteryMonitorPublicationTests, HasBatteryFollowsTheRegistryEntryAndTheRankingRunsWithout)
{
    MonitorHarness harness(chargingBattery());
    BatteryMonitor& monitor = *harness.monitor;
    QSignalSpy changes(&monitor, &BatteryMonitor::hasBatteryChanged);
    EXPECT_TRUE(monitor.hasBattery());  // nothing claims a missing battery before looking

    monitor.refreshNow();
    EXPECT_TRUE(monitor.hasBattery());
    EXPECT_EQ(changes.count(), 0);

    harness.registry->setProperties(std::nullopt);
    // A process needs two refreshes to be ranked: the first one that sees it only records its
    // energy counter, the second takes the difference. Here 2 J more over 2 s puts the editor in
    // the ranking although the battery is gone.
    harness.kernel->addProcess(4312, "/usr/bin/editor");
    monitor.refreshNow();
    harness.clock->advanceSeconds(2);
    harness.kernel->process(4312).usage.energyNanojoules += 2'000'000'000;
    monitor.refreshNow();
    EXPECT_FALSE(monitor.hasBattery());
    // Two refreshes ran without a battery, but only the first of them changed the value.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(monitor.snapshot(), BatterySnapshot::empty());
    ASSERT_EQ(monitor.topApplications().size(), 1u);
    EXPECT_EQ(monitor.topApplications()[0].name, "editor");

    harness.registry->setProperties(chargingBattery());
    monitor.refreshNow();
    EXPECT_TRUE(monitor.hasBattery());
    EXPECT_EQ(changes.count(), 2);
}

// Two readings with the same registry properties still count as two, unlike the empty snapshot of
// a missing battery.
TEST(BatteryMonitorPublicationTests, EveryNewReadingIsAnnounced)
{
    MonitorHarness harness(chargingBattery());
    QSignalSpy snapshots(harness.monitor.get(), &BatteryMonitor::snapshotChanged);

    harness.monitor->refreshNow();
    harness.monitor->refreshNow();

    EXPECT_EQ(snapshots.count(), 2);  // each reading carries its own updatedAt
    EXPECT_EQ(harness.monitor->snapshot().level, 57);
    EXPECT_TRUE(harness.monitor->snapshot().isCharging);
}

// With no earlier sample to subtract, the first refresh has no energy to share out, yet it still
// announces its ranking.
TEST(BatteryMonitorPublicationTests, FirstRefreshPublishesAnEmptyRankingAndNoDuration)
{
    MonitorHarness harness;
    QSignalSpy rankings(harness.monitor.get(), &BatteryMonitor::topApplicationsChanged);
    QSignalSpy durations(harness.monitor.get(), &BatteryMonitor::appEnergyWindowDurationChanged);

    harness.monitor->refreshNow();
    EXPECT_EQ(rankings.count(), 1);
    EXPECT_TRUE(harness.monitor->topApplications().empty());
    EXPECT_EQ(harness.monitor->appEnergyWindowDuration(), 0);
    // The duration was 0 before the refresh and stays 0, and an equal duration is not announced.
    EXPECT_EQ(durations.count(), 0);

    // The ranking has no equality: an equal one is announced again.
    harness.monitor->refreshNow();
    EXPECT_EQ(rankings.count(), 2);
}

TEST(BatteryMonitorPublicationTests, TheRankingAndItsWindowComeFromTheEnergyAccounting)
{
    MonitorHarness harness;
    harness.kernel->addProcess(4312, "/usr/bin/editor");
    // Records the starting energy of the process; the window measured below begins here.
    harness.monitor->refreshNow();

    harness.clock->advanceSeconds(2);
    harness.kernel->process(4312).usage.energyNanojoules += 3'000'000'000;  // 3 J in 2 s
    harness.monitor->refreshNow();

    ASSERT_EQ(harness.monitor->topApplications().size(), 1u);
    EXPECT_EQ(harness.monitor->topApplications()[0].name, "editor");
    EXPECT_DOUBLE_EQ(harness.monitor->topApplications()[0].watts, 1.5);  // no measured power: uncalibrated
    EXPECT_EQ(harness.monitor->appEnergyWindowDuration(), 2);
    EXPECT_EQ(harness.monitor->appEnergyWindowLabel(), QStringLiteral("collected 2 sec / 20 sec"));
}

// A refresh polls when its number is 1 or a multiple of 5. The loop notes the refresh count each
// time the number of reads has moved.
TEST(BatteryMonitorLowPowerModeTests, PollsOnTheFirstRefreshAndEveryFifth)
{
    MonitorHarness harness;
    std::vector<std::int64_t> polled;
    std::size_t reads = 0;
    for (int refresh = 1; refresh <= 20; ++refresh) {
        harness.refresh();
        if (harness.lowPowerModeReads() != reads) {
            reads = harness.lowPowerModeReads();
            polled.push_back(harness.monitor->refreshCount());
        }
    }
    EXPECT_EQ(polled, (std::vector<std::int64_t>{1, 5, 10, 15, 20}));
}

// The handler samples the mode at the moment of each announcement. The mode is false until it is
// read, so an announcement sent ahead of its read would make the first entry false.
TEST(BatteryMonitorLowPowerModeTests, EveryAnnouncedRefreshCarriesTheModeReadInIt)
{
    MonitorHarness harness;
    std::vector<bool> announced;
    QObject::connect(harness.monitor.get(), &BatteryMonitor::refreshCountChanged,
                     [&] { announced.push_back(harness.monitor->isLowPowerModeEnabled()); });

    harness.lowPowerMode->setValue(true);
    harness.refresh();  // 1: read
    harness.lowPowerMode->setValue(false);
    for (int i = 0; i < 4; ++i) {
        harness.refresh();  // 2..4 keep it, 5 reads it again
    }
    EXPECT_EQ(announced, (std::vector<bool>{true, true, true, true, false}));
}

// Declared ahead of its definition because a test above that definition already uses it.
void waitForChangeToFinish(BatteryMonitor& monitor);

// A read that is never answered holds no refresh on the main thread: the read runs on the
// controller's worker, later refreshes do not pile up reads behind it, and their announcement
// waits for the mode.
TEST(BatteryMonitorLowPowerModeTests, AReadThatHangsHoldsNoRefresh)
{
    MonitorHarness harness;
    QSignalSpy announced(harness.monitor.get(), &BatteryMonitor::refreshCountChanged);
    harness.lowPowerMode->setValue(true);
    harness.lowPowerMode->setReadGateOpen(false);
    for (int i = 0; i < 5; ++i) {
        harness.monitor->refreshNow();  // 1 and 5 poll
    }
    // All five refreshes are done and counted on the main thread while the read of refresh 1 is
    // still held at the gate. Only their announcement is outstanding.
    EXPECT_EQ(harness.monitor->refreshCount(), 5);
    EXPECT_TRUE(harness.monitor->isReadingLowPowerMode());
    EXPECT_EQ(announced.count(), 0);
    EXPECT_FALSE(harness.monitor->isLowPowerModeEnabled());

    harness.lowPowerMode->setReadGateOpen(true);
    harness.settle();
    // One announcement stands for all five held refreshes. The single read below shows that the
    // poll due at refresh 5 started none while the first was under way.
    EXPECT_EQ(announced.count(), 1);
    EXPECT_TRUE(harness.monitor->isLowPowerModeEnabled());
    ASSERT_EQ(harness.lowPowerModeReads(), 1u);
    // The fake notes the thread of each read, which must not be the one running the test.
    EXPECT_NE(harness.lowPowerMode->readThreads().front(), std::this_thread::get_id());
}

TEST(BatteryMonitorLowPowerModeTests, ASystemWithoutAProviderMakesTheModeUnavailable)
{
    MonitorHarness harness;
    QSignalSpy availability(harness.monitor.get(), &BatteryMonitor::isLowPowerModeAvailableChanged);
    EXPECT_TRUE(harness.monitor->isLowPowerModeAvailable());  // until a read says otherwise
    harness.lowPowerMode->setUnavailable(true);
    harness.refresh();
    EXPECT_FALSE(harness.monitor->isLowPowerModeAvailable());

    // A change that finds no provider says so as well; a provider that appears is seen at the next poll.
    harness.lowPowerMode->setOutcome(LowPowerModeError::serviceMissing());
    harness.monitor->setLowPowerMode(true);
    waitForChangeToFinish(*harness.monitor);
    // Fatal, since the optional is dereferenced on the next line.
    ASSERT_TRUE(harness.monitor->lowPowerModeError());
    EXPECT_EQ(harness.monitor->lowPowerModeError()->toStdString(), "Needs power-profiles-daemon, which is not running");
    harness.lowPowerMode->setUnavailable(false);
    for (int i = 0; i < 4; ++i) {
        harness.refresh();  // 2..5
    }
    EXPECT_TRUE(harness.monitor->isLowPowerModeAvailable());
    // One change to false at refresh 1 and one back to true at refresh 5. The failed change in
    // between found the mode unavailable already and adds none.
    EXPECT_EQ(availability.count(), 2);
}

// The schedule follows the monitor's total refresh count, not the loop's own rounds.
TEST(BatteryMonitorLowPowerModeTests, ARefreshFromTheDashboardShiftsThePollSchedule)
{
    MonitorHarness harness;
    harness.monitor->run();  // refresh 1: polled
    // Lets the read of refresh 1 come back, because a poll that falls due while a read is under
    // way starts no new one.
    harness.settle();
    for (int i = 0; i < 3; ++i) {
        harness.timer->fire();  // loop refreshes 2, 3, 4
    }
    harness.refresh();  // refresh 5, from the dashboard: polled
    EXPECT_EQ(harness.lowPowerModeReads(), 2u);
    harness.settle();
    harness.timer->fire();  // the loop's next refresh is 6: not polled
    EXPECT_EQ(harness.monitor->refreshCount(), 6);
    // The reads of refreshes 1 and 5. Counting loop rounds alone would make this expiry the loop's
    // fifth and add a third read.
    EXPECT_EQ(harness.lowPowerModeReads(), 2u);
}

TEST(BatteryMonitorLowPowerModeTests, AnUnreadableModeKeepsTheLastValue)
{
    MonitorHarness harness;
    QSignalSpy changes(harness.monitor.get(), &BatteryMonitor::isLowPowerModeEnabledChanged);

    harness.lowPowerMode->setValue(true);
    harness.refresh();  // 1: read
    EXPECT_TRUE(harness.monitor->isLowPowerModeEnabled());

    // An empty value makes the read fail; that must not be taken for "off".
    harness.lowPowerMode->setValue(std::nullopt);
    for (int i = 0; i < 4; ++i) {
        harness.refresh();  // 2..5: the read at 5 fails
    }
    EXPECT_TRUE(harness.monitor->isLowPowerModeEnabled());

    harness.lowPowerMode->setValue(true);
    for (int i = 0; i < 5; ++i) {
        harness.refresh();  // 10: equal value, not announced
    }
    // Only the step from false to true at refresh 1. Neither the failed read at 5 nor the equal
    // value at 10 is a change.
    EXPECT_EQ(changes.count(), 1);
}

TEST(BatteryMonitorWindowLabelTests, FloorsTheDurationAndSwitchesAtEighteenSeconds)
{
    struct Case {
        double elapsedSeconds;
        const char* label;
    };
    // 17.9 is floored to 17 and stays below the switch, while 18.0 already gives the average
    // although the label names 20 sec. A clock that went back by 3 s counts as 0.
    const Case cases[] = {
        {0, "collected 0 sec / 20 sec"},     {17.9, "collected 17 sec / 20 sec"},
        {18.0, "average over 20 sec"},       {20, "average over 20 sec"},
        {-3, "collected 0 sec / 20 sec"},
    };
    for (const Case& c : cases) {
        // A new harness for each case, since the window runs from the first refresh to the second
        // and must not carry over time from the case before.
        MonitorHarness harness;
        harness.monitor->refreshNow();
        harness.clock->advanceSeconds(c.elapsedSeconds);
        harness.monitor->refreshNow();
        EXPECT_EQ(harness.monitor->appEnergyWindowLabel().toStdString(), c.label) << c.elapsedSeconds;
    }
}

// Waits, running the event loop, until the change in progress has been handed back.
void waitForChangeToFinish(BatteryMonitor& monitor)
{
    // The result is handed back through this thread's event loop, which runs only inside wait(),
    // so the signal cannot slip by between the check and the wait. If the change is already over,
    // waiting would just run into the 5 s limit. A failed ASSERT leaves this function only; the
    // calling test goes on.
    QSignalSpy changing(&monitor, &BatteryMonitor::isChangingLowPowerModeChanged);
    if (monitor.isChangingLowPowerMode()) {
        ASSERT_TRUE(changing.wait(5000));
    }
    ASSERT_FALSE(monitor.isChangingLowPowerMode());
}

TEST(BatteryMonitorLowPowerModeTests, AChangeRunsOffTheMainThreadWhileRefreshesGoOn)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;
    QThread* mainThread = QThread::currentThread();
    // Atomic because the watcher would run on the worker if a signal were ever emitted there.
    std::atomic<int> offThreadAnnouncements{0};
    const auto watch = [&] {
        if (QThread::currentThread() != mainThread) {
            ++offThreadAnnouncements;
        }
    };
    // The braced list needs one common type, so it takes only signals with the same signature; one
    // with other parameters needs a connect of its own.
    for (auto signal : {&BatteryMonitor::snapshotChanged, &BatteryMonitor::topApplicationsChanged,
                        &BatteryMonitor::isLowPowerModeEnabledChanged, &BatteryMonitor::isChangingLowPowerModeChanged,
                        &BatteryMonitor::lowPowerModeErrorChanged, &BatteryMonitor::refreshCountChanged}) {
        // A direct connection runs the watcher on the emitting thread. The default type would
        // queue an emission from the worker over to the monitor's thread and hide exactly what is
        // being looked for.
        QObject::connect(&monitor, signal, &monitor, watch, Qt::DirectConnection);
    }

    harness.lowPowerMode->setGateOpen(false);
    monitor.setLowPowerMode(true);
    EXPECT_TRUE(monitor.isChangingLowPowerMode());
    // Waits until the change has reached the fake and is held at its gate, so that everything
    // below really happens during a change.
    harness.lowPowerMode->waitForChangesStarted(1);

    // A second request while one runs does nothing: no second prompt.
    monitor.setLowPowerMode(false);
    for (int i = 0; i < 5; ++i) {
        monitor.refreshNow();
    }
    EXPECT_EQ(monitor.refreshCount(), 5);
    EXPECT_TRUE(monitor.isChangingLowPowerMode());

    harness.lowPowerMode->setGateOpen(true);
    waitForChangeToFinish(monitor);

    // Only the first request got through. Had the second been queued, there would be two changes
    // and the mode would end up false.
    EXPECT_EQ(harness.lowPowerMode->changes().size(), 1u);
    EXPECT_TRUE(monitor.isLowPowerModeEnabled());
    EXPECT_FALSE(monitor.lowPowerModeError());
    EXPECT_EQ(offThreadAnnouncements, 0);
}

TEST(BatteryMonitorLowPowerModeTests, OutcomesOfAChange)
{
    struct Case {
        const char* name;
        // None means that the change succeeds.
        std::optional<LowPowerModeError> outcome;
        // Two levels: an outer value that is itself empty makes the read-back fail, and an inner
        // true or false is what the read-back reports.
        std::optional<std::optional<bool>> readBack;  // none: the mode as the change left it
        bool expectedMode;
        std::optional<std::string> expectedError;
    };
    // A failed change leaves the mode at false. After a success the read-back decides: if it
    // fails, the requested true is kept, and if it says false, false wins without an error.
    const Case cases[] = {
        {"cancelled", LowPowerModeError::cancelled(), std::nullopt, false, "Change cancelled"},
        {"launch failed", LowPowerModeError::launchFailed(), std::nullopt, false, "Could not open system confirmation"},
        {"refused with text", LowPowerModeError::commandFailed("Not authorized"), std::nullopt, false,
         "Could not change mode: Not authorized"},
        {"refused silently", LowPowerModeError::commandFailed(""), std::nullopt, false, "Could not change mode"},
        {"success, read back", std::nullopt, std::nullopt, true, std::nullopt},
        {"success, read-back fails", std::nullopt, std::optional<bool>(), true, std::nullopt},
        {"success, read-back disagrees", std::nullopt, std::optional<bool>(false), false, std::nullopt},
    };
    for (const Case& c : cases) {
        MonitorHarness harness;
        BatteryMonitor& monitor = *harness.monitor;
        harness.lowPowerMode->setOutcome(c.outcome);
        harness.readBack->setReadBackAfterChange(c.readBack);

        monitor.setLowPowerMode(true);
        // Checked before the event loop runs, so even an outcome that is a failure has not been
        // handed back yet.
        EXPECT_FALSE(monitor.lowPowerModeError()) << c.name;
        waitForChangeToFinish(monitor);

        EXPECT_EQ(monitor.isLowPowerModeEnabled(), c.expectedMode) << c.name;
        // Turned into optional strings so that "no error" and the exact text are compared in one
        // step, with both sides of the same type.
        const std::optional<std::string> error
            = monitor.lowPowerModeError() ? std::optional(monitor.lowPowerModeError()->toStdString()) : std::nullopt;
        EXPECT_EQ(error, c.expectedError) << c.name;
    }
}

TEST(BatteryMonitorLowPowerModeTests, ANewChangeClearsTheLastError)
{
    MonitorHarness harness;
    BatteryMonitor& monitor = *harness.monitor;
    harness.lowPowerMode->setOutcome(LowPowerModeError::cancelled());
    monitor.setLowPowerMode(true);
    waitForChangeToFinish(monitor);
    ASSERT_TRUE(monitor.lowPowerModeError());

    // Holds the second change open, so the check below shows that the old error goes when a change
    // starts, not when it succeeds.
    harness.lowPowerMode->setGateOpen(false);
    harness.lowPowerMode->setOutcome(std::nullopt);
    monitor.setLowPowerMode(true);
    EXPECT_FALSE(monitor.lowPowerModeError());
    // Lets the held change finish before the harness is destroyed at the end of the test.
    harness.lowPowerMode->setGateOpen(true);
    waitForChangeToFinish(monitor);
}

} // namespace
} // namespace voltari

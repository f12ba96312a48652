// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/MonitorHarness.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

using testing::findApplication;
using testing::MonitorHarness;
using namespace std::chrono_literals;

TEST(ProcessEnergyMonitorTests, FirstRefreshRanksNothingAndTheSecondEstimates)
{
    MonitorHarness harness;
    auto& process = harness.kernel->addProcess(700, "/usr/bin/encoder");
    // The counters start above zero so that an estimate made from totals instead of differences
    // would miss the expected value.
    process.usage = {.processStartTime = 5, .energyNanojoules = 1000, .diskBytesRead = 10, .diskBytesWritten = 20,
                     .packageIdleWakeups = 30, .interruptWakeups = 40};

    const auto first = harness.sample();
    EXPECT_TRUE(first.applications.empty());
    EXPECT_EQ(first.collectedDuration, 0);

    process.usage.energyNanojoules += 3'000'000'000;  // 3 J
    process.usage.diskBytesRead += 20'000'000;        // 20 MB
    process.usage.diskBytesWritten += 10'000'000;     // 10 MB
    process.usage.packageIdleWakeups += 150;
    process.usage.interruptWakeups += 250;
    const auto second = harness.sampleAfter(2);
    ASSERT_EQ(second.applications.size(), 1u);
    const AppEnergy& encoder = second.applications[0];
    EXPECT_EQ(encoder.id, "process:/usr/bin/encoder");
    EXPECT_EQ(encoder.name, "encoder");
    // The 3 J over 2 s give 1.5 W; disk traffic and wakeups add 0.13 W, for 1.63 W in all. No
    // system reading is passed, so the estimate is not scaled.
    EXPECT_NEAR(encoder.watts, 1.5 + 0.015 + 0.015 + 0.1, 1e-12);
    EXPECT_EQ(second.collectedDuration, 2);
}

// The list of every application carries each refresh's own energy: summed over the refreshes
// it is the counters' growth, each joule once, while the watts are the window's average (which
// would count a burst in every refresh that still has it in its window). Calibrated alike.
TEST(ProcessEnergyMonitorTests, EveryApplicationCarriesTheEnergySinceTheRefreshBefore)
{
    MonitorHarness harness;
    harness.monitor->setReportsEveryApplication(true);
    auto& process = harness.kernel->addProcess(700, "/usr/bin/encoder");
    process.usage = {.processStartTime = 5, .energyNanojoules = 1000};
    harness.sample();
    const double bursts[] = {6, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 2};  // J per 2 s refresh
    double counted = 0;
    double drawn = 0;
    for (const double joules : bursts) {
        process.usage.energyNanojoules += static_cast<std::uint64_t>(joules * 1e9);
        process.usage.interruptWakeups += 1;  // keeps it charged in the quiet refreshes
        drawn += joules + 0.0005;
        const auto report = harness.sampleAfter(2);
        ASSERT_EQ(report.everyApplication.size(), 1U);
        counted += report.everyApplication[0].joules;
        EXPECT_NEAR(report.everyApplication[0].joules, joules + 0.0005, 1e-9);
    }
    EXPECT_NEAR(counted, drawn, 1e-9);

    // With a measured system power the energy is scaled as the watts are.
    process.usage.energyNanojoules += 4'000'000'000;
    const auto scaled = harness.sampleAfter(2, 0.1);  // below the estimate: scaled down
    ASSERT_EQ(scaled.everyApplication.size(), 1U);
    const double factor = scaled.everyApplication[0].watts / EnergyEstimator::estimatedPower(
        harness.monitor->processSampler().history(700).front(), harness.monitor->processSampler().history(700).back()).value();
    EXPECT_LT(factor, 1);
    EXPECT_NEAR(scaled.everyApplication[0].joules, 4 * factor, 1e-9);
}

// A monitor of every user's processes keeps one application's users apart, each entry with its
// uid; by default their processes are one application, with no user.
TEST(ProcessEnergyMonitorTests, KeepsUsersApartWhenAsked)
{
    for (const bool apart : {false, true}) {
        MonitorHarness harness;
        harness.monitor->setKeepsUsersApart(apart);
        harness.monitor->setReportsEveryApplication(true);
        auto& alice = harness.kernel->addProcess(700, "/usr/bin/encoder");
        auto& bob = harness.kernel->addProcess(701, "/usr/bin/encoder");
        auto& bobsOther = harness.kernel->addProcess(702, "/usr/bin/encoder");
        alice.uid = 1000;
        bob.uid = bobsOther.uid = 1001;
        alice.usage.processStartTime = bob.usage.processStartTime = bobsOther.usage.processStartTime = 5;
        harness.sample();
        alice.usage.energyNanojoules += 2'000'000'000;
        bob.usage.energyNanojoules += 1'000'000'000;
        bobsOther.usage.energyNanojoules += 1'000'000'000;
        const auto report = harness.sampleAfter(2);
        if (!apart) {
            ASSERT_EQ(report.applications.size(), 1U);
            EXPECT_EQ(report.applications[0].user, std::nullopt);
            EXPECT_NEAR(report.applications[0].watts, 2.0, 1e-12);
            continue;
        }
        ASSERT_EQ(report.applications.size(), 2U);
        ASSERT_EQ(report.everyApplication.size(), 2U);
        for (const AppEnergy& application : report.applications) {
            EXPECT_EQ(application.id, "process:/usr/bin/encoder");
            ASSERT_TRUE(application.user.has_value());
            EXPECT_NEAR(application.watts, 1.0, 1e-12) << *application.user;
        }
        EXPECT_NE(report.applications[0].user, report.applications[1].user);
    }
}

TEST(ProcessEnergyMonitorTests, CollectedDurationGrowsToTheWindow)
{
    MonitorHarness harness;
    harness.sample();
    EXPECT_DOUBLE_EQ(harness.sampleAfter(7.5).collectedDuration, 7.5);
    // Twelve refreshes of 2 s add 24 s to the first 7.5 s, and the final one brings the elapsed
    // time to 33.5 s. The reported duration nevertheless stops at 20.
    for (int refresh = 0; refresh < 12; ++refresh) {
        harness.sampleAfter(2);
    }
    EXPECT_EQ(harness.sampleAfter(2).collectedDuration, 20);
}

// Process 10 uses nothing and the counter of process 11 runs backwards, from 5 J to 1 J. Neither
// gives a positive estimate, so neither reaches the identity lookup, which keeps idle processes
// cheap.
TEST(ProcessEnergyMonitorTests, ProcessesWithoutAPositiveEstimateAreNeitherResolvedNorRanked)
{
    MonitorHarness harness;
    harness.kernel->addProcess(10, "/usr/bin/idle");
    harness.kernel->addProcess(11, "/usr/bin/rewound").usage.energyNanojoules = 5'000'000'000;
    harness.kernel->addProcess(12, "/usr/bin/busy");
    harness.sample();
    harness.kernel->process(11).usage.energyNanojoules = 1'000'000'000;
    harness.burn(12, 1);
    const auto report = harness.sampleAfter(2);

    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_EQ(report.applications[0].id, "process:/usr/bin/busy");
    // A single catalog call, for process 12, shows that the filter is applied before identities
    // are resolved and not just before ranking.
    ASSERT_EQ(harness.catalog->desktopCalls.size(), 1u);
    EXPECT_EQ(harness.catalog->desktopCalls[0].pid, 12);
    EXPECT_FALSE(harness.cachedIdentity(10));
    EXPECT_FALSE(harness.cachedIdentity(11));
}

TEST(ProcessEnergyMonitorTests, LastTwoReadingsStayWhileTheMeasurementIsAbsent)
{
    MonitorHarness harness;
    harness.kernel->addProcess(300, "/usr/bin/app");
    // Of these four readings only the last two, 6 W and 8 W, should survive the long gap that
    // follows.
    for (const double watts : {20.0, 20.0, 6.0, 8.0}) {
        harness.sampleAfter(2, watts);
    }
    // These 30 refreshes cover 60 s without a reading, far beyond the 20 s window, so age alone
    // would have removed all four readings.
    for (int refresh = 0; refresh < 30; ++refresh) {
        harness.sampleAfter(2);
    }
    // (6 + 8) / 2 = 7; if the two 20 W readings still counted, the average would be 13.5.
    EXPECT_DOUBLE_EQ(*harness.monitor->energyEstimator().averageSystemPower(), 7);

    // 2 W over the 18 s the history spans, scaled up to 7 W less the 2.45 W reserve.
    harness.burn(300, 2, 18);
    const auto report = harness.sampleAfter(2);
    ASSERT_EQ(report.applications.size(), 1u);
    // Being the only application, it receives all of the 4.55 W left to share, although its own
    // counters account for just 2 W.
    EXPECT_NEAR(report.applications[0].watts, 4.55, 1e-9);
}

// The helper is a child of the browser and its path lies inside the same bundle, so both are
// reported under the bundle's identifier.
TEST(ProcessEnergyMonitorTests, ProcessesOfOneApplicationAreSummed)
{
    MonitorHarness harness;
    harness.catalog->addBundle("/opt/Browser.app", "org.example.browser", {{"CFBundleName", "Browser"}});
    harness.kernel->addProcess(50, "/opt/Browser.app/browser");
    harness.kernel->addProcess(51, "/opt/Browser.app/helpers/renderer", 50);
    harness.kernel->addProcess(52, "/usr/bin/other");
    harness.sample();
    harness.burn(50, 0.5);
    harness.burn(51, 1.25);
    harness.burn(52, 1);
    const auto report = harness.sampleAfter(2);

    // The sum is 0.5 + 1.25 = 1.75 W, which puts the browser ahead of the other process at 1 W.
    // Ranked one by one, the browser's main process would have come last.
    ASSERT_EQ(report.applications.size(), 2u);
    EXPECT_EQ(report.applications[0].id, "org.example.browser");
    EXPECT_EQ(report.applications[0].name, "Browser");
    EXPECT_NEAR(report.applications[0].watts, 1.75, 1e-9);
    ASSERT_TRUE(report.applications[0].icon);
    EXPECT_EQ(report.applications[0].icon->source, "/opt/Browser.app");
}

TEST(ProcessEnergyMonitorTests, ReusedIdentifierIsNeverEstimatedAcrossInstances)
{
    MonitorHarness harness;
    // The last argument tells the two instances apart: 1000 here and 2000 for the program that
    // takes over the identifier.
    auto& process = harness.kernel->addProcess(60, "/usr/bin/first", 1, 1000);
    process.usage.energyNanojoules = 1'000'000'000;
    harness.sample();
    harness.burn(60, 1);
    EXPECT_TRUE(findApplication(harness.sampleAfter(2), "process:/usr/bin/first"));

    // Same identifier, new program with larger counters than the old one had.
    auto& reused = harness.kernel->addProcess(60, "/usr/bin/second", 1, 2000);
    reused.usage.energyNanojoules = 90'000'000'000;
    // Compared with the old history, the counter would seem to have grown from 1 J to 90 J in 4 s,
    // or 22.25 W. The rise alone cannot reveal the reuse, so the old samples have to be discarded
    // and the new instance starts with one sample.
    EXPECT_TRUE(harness.sampleAfter(2).applications.empty());

    harness.burn(60, 2);
    const auto report = harness.sampleAfter(2);
    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_EQ(report.applications[0].id, "process:/usr/bin/second");
    // 4 J over the 2 s between the new instance's own two samples; nothing of the first program is
    // left in the estimate.
    EXPECT_NEAR(report.applications[0].watts, 2, 1e-9);
}

// An exec (the same process lifetime, another program): the process's window goes on, shared
// among its programs by the energy each used there; the interval across the exec is the old
// program's, whose share then ages out of the 20-s window as any energy does. A new instance
// behind a reused identifier (another lifetime) is not an exec.
TEST(ProcessEnergyMonitorTests, AnExecLeavesNoGapAndTheOldProgramAgesOut)
{
    MonitorHarness harness;
    auto& process = harness.kernel->addProcess(60, "/usr/bin/first", 1, 1000);
    process.usage.processLifetime = 1000;
    harness.sample();
    harness.burn(60, 3);
    ASSERT_TRUE(findApplication(harness.sampleAfter(2), "process:/usr/bin/first"));

    auto& exec = harness.kernel->addProcess(60, "/usr/bin/second", 1, 1000 + (1ull << 48));
    exec.usage.processLifetime = 1000;
    harness.burn(60, 3);  // across the exec
    struct Step {
        const char* what;
        double watts;  // the new program burns, over the 2 s before
        std::optional<double> first;
        std::optional<double> second;
    };
    const Step steps[] = {
        {"the exec: the interval is the old program's", 0, 3, std::nullopt},
        {"the old program's 12 J and the new one's 2 J over 6 s", 1, 12.0 / 6, 2.0 / 6},
        {"", 1, 12.0 / 8, 4.0 / 8},
        {"", 1, 12.0 / 10, 6.0 / 10},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        harness.burn(60, step.watts);
        const auto report = harness.sampleAfter(2);
        const auto* first = findApplication(report, "process:/usr/bin/first");
        const auto* second = findApplication(report, "process:/usr/bin/second");
        ASSERT_EQ(first != nullptr, step.first.has_value());
        ASSERT_EQ(second != nullptr, step.second.has_value());
        if (first) {
            EXPECT_NEAR(first->watts, *step.first, 1e-9);
        }
        if (second) {
            EXPECT_NEAR(second->watts, *step.second, 1e-9);
        }
    }
    // 20 s after its last growth the old program has left the window.
    for (int refresh = 0; refresh < 8; ++refresh) {
        harness.burn(60, 1);
        harness.sampleAfter(2);
    }
    const auto late = harness.sampleAfter(2);
    EXPECT_FALSE(findApplication(late, "process:/usr/bin/first"));
    EXPECT_TRUE(findApplication(late, "process:/usr/bin/second"));

    // Another lifetime behind the identifier: no interval bridged.
    auto& reused = harness.kernel->addProcess(60, "/usr/bin/third", 1, 5000);
    reused.usage.processLifetime = 5000;
    harness.burn(60, 5);
    const auto afterReuse = harness.sampleAfter(2);
    EXPECT_FALSE(findApplication(afterReuse, "process:/usr/bin/third"));
    EXPECT_FALSE(findApplication(afterReuse, "process:/usr/bin/second"));
}

// Scripts of one interpreter are applications of their own, named after the script: two
// scripts are two entries, one script run twice is one.
TEST(ProcessEnergyMonitorTests, ScriptsOfOneInterpreterAreTheirOwnApplications)
{
    MonitorHarness harness;
    for (const auto& [pid, script] : {std::pair{70, "/home/ana/bin/sync_photos.py"},
                                      std::pair{71, "/home/ana/bin/backup_mail.py"},
                                      std::pair{72, "/home/ana/bin/sync_photos.py"}}) {
        auto& process = harness.kernel->addProcess(pid, "/usr/bin/python3.11", 1, 100 + pid);
        process.script = script;
        process.name = std::string(script).substr(std::string(script).rfind('/') + 1);
    }
    harness.sample();
    harness.burn(70, 1);
    harness.burn(71, 2);
    harness.burn(72, 0.5);
    const auto report = harness.sampleAfter(2);
    ASSERT_EQ(report.applications.size(), 2u);
    const auto* photos = findApplication(report, "process:/home/ana/bin/sync_photos.py");
    const auto* mail = findApplication(report, "process:/home/ana/bin/backup_mail.py");
    ASSERT_TRUE(photos && mail);
    EXPECT_EQ(photos->name, "sync_photos.py");
    EXPECT_NEAR(photos->watts, 1.5, 1e-9);
    EXPECT_EQ(mail->name, "backup_mail.py");
    EXPECT_NEAR(mail->watts, 2, 1e-9);
}

TEST(ProcessEnergyMonitorTests, EstimatesSpanTheWholeRetainedWindow)
{
    MonitorHarness harness;
    harness.kernel->addProcess(8, "/usr/bin/steady");
    harness.sample();
    ProcessEnergyMonitor::Report report;
    for (int refresh = 0; refresh < 20; ++refresh) {
        // 1 W for 30 s, then 4 W: the window blends the two until it holds only the latter.
        harness.burn(8, refresh < 15 ? 1 : 4);
        report = harness.sampleAfter(2);
    }
    ASSERT_EQ(report.applications.size(), 1u);
    // The retained samples run from 22 s to 40 s. That covers four steps at 1 W and five at 4 W:
    // 48 J over 18 s, about 2.67 W. An estimate from the last two samples alone would give 4 W.
    EXPECT_NEAR(report.applications[0].watts, (4 * 1.0 + 5 * 4.0) / 9, 1e-9);
}

// The two failures strike at different points. Without counters, process 11 gets no sample at all.
// Process 10 is sampled, but its metadata is needed once it has a positive estimate, and the
// failed read then removes it from every map.
TEST(ProcessEnergyMonitorTests, ProcessWithoutReadableInfoIsSkipped)
{
    MonitorHarness harness;
    harness.kernel->addProcess(10, "/usr/bin/a").bsdInfoFails = true;
    harness.kernel->addProcess(11, "/usr/bin/b").resourceUsageFails = true;
    harness.kernel->addProcess(12, "/usr/bin/c");
    harness.sample();
    for (const std::int32_t pid : {10, 11, 12}) {
        harness.burn(pid, 1);
    }
    const auto report = harness.sampleAfter(2);

    EXPECT_FALSE(harness.tracks(10));
    EXPECT_FALSE(harness.tracks(11));
    EXPECT_TRUE(harness.tracks(12));
    EXPECT_FALSE(findApplication(report, "process:/usr/bin/a"));
    EXPECT_TRUE(findApplication(report, "process:/usr/bin/c"));
    // `count` is used because indexing the map would insert an entry for a process that was never
    // asked about.
    EXPECT_EQ(harness.kernel->bsdInfoCalls.count(11), 0u);  // no metadata read without counters
}

// The first refresh ranks nothing (an estimate takes two samples), so it names nothing; a
// process is named when it first used energy, and its ancestors when the walk reaches them.
TEST(ProcessEnergyMonitorTests, OnlyProcessesThatUsedEnergyAndTheirAncestorsAreNamed)
{
    MonitorHarness harness;
    harness.kernel->addProcess(60, "/usr/bin/idle");
    harness.kernel->addProcess(61, "/usr/bin/shell");
    harness.kernel->addProcess(62, "/usr/bin/worker", 61);
    harness.sample();
    // Three more refreshes with unchanged counters: there are enough samples to estimate from, but
    // no energy was used, so still nobody is named.
    for (int refresh = 0; refresh < 3; ++refresh) {
        EXPECT_TRUE(harness.sampleAfter(2).applications.empty());
    }
    for (const std::int32_t pid : {60, 61, 62}) {
        SCOPED_TRACE(pid);
        // Each `count` is 0 when the call was never made for this process, so the sum is 0 only if
        // parent, path and name were all left unread.
        EXPECT_EQ(harness.kernel->bsdInfoCalls.count(pid) + harness.kernel->pathCalls.count(pid)
                      + harness.kernel->nameCalls.count(pid),
                  0u);
        // Counters are read at each refresh, idle or not: once in the first sample and three times
        // in the loop.
        EXPECT_EQ(harness.kernel->resourceUsageCalls[pid], 4);
    }

    // Three rounds of use would show repeated reads if the metadata were not cached. The parent
    // shell is visited during the walk but used no energy itself, so the worker stays the only
    // entry.
    for (int refresh = 0; refresh < 3; ++refresh) {
        harness.burn(62, 1);
        const auto report = harness.sampleAfter(2);
        ASSERT_EQ(report.applications.size(), 1u);
        EXPECT_EQ(report.applications[0].id, "process:/usr/bin/worker");
        EXPECT_GT(report.applications[0].watts, 0);
    }
    const struct {
        std::int32_t pid;
        std::size_t reads;  // of parent, path and name each: once per instance
    } cases[] = {{60, 0}, {61, 1}, {62, 1}};
    // Indexing with 60 yields a zero count for a process whose metadata was never requested, so
    // the same comparison serves all three rows.
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.pid);
        EXPECT_EQ(static_cast<std::size_t>(harness.kernel->bsdInfoCalls[testCase.pid]), testCase.reads);
        EXPECT_EQ(static_cast<std::size_t>(harness.kernel->pathCalls[testCase.pid]), testCase.reads);
        EXPECT_EQ(static_cast<std::size_t>(harness.kernel->nameCalls[testCase.pid]), testCase.reads);
    }
}

TEST(ProcessEnergyMonitorTests, ReusedIdentifierWhoseMetadataCannotBeReadIsDropped)
{
    MonitorHarness harness;
    harness.kernel->addProcess(40, "/usr/bin/old", 1, 1000);
    harness.sample();
    harness.burn(40, 1);
    ASSERT_TRUE(findApplication(harness.sampleAfter(2), "process:/usr/bin/old"));
    auto& reused = harness.kernel->addProcess(40, "/usr/bin/new", 1, 2000);
    reused.bsdInfoFails = true;
    // The new instance has only one sample now, so no estimate asks for its metadata and the
    // failing read is not yet reached. The old entry must already be gone at this point.
    harness.sampleAfter(2);
    // The old instance's metadata must not be lent to the new one.
    EXPECT_EQ(harness.monitor->processSampler().cachedMetadata(40), nullptr);
    // This use gives the new instance a positive estimate, so its metadata is requested for the
    // first time and the read fails.
    harness.burn(40, 1);
    EXPECT_TRUE(harness.sampleAfter(2).applications.empty());
    EXPECT_FALSE(harness.tracks(40));  // asked for, unreadable: left out

    // Being readable again is not enough: the history was dropped too, so this refresh takes a
    // first sample and the next one can estimate.
    reused.bsdInfoFails = false;
    harness.sampleAfter(2);
    harness.burn(40, 1);
    EXPECT_TRUE(findApplication(harness.sampleAfter(2), "process:/usr/bin/new"));
    EXPECT_EQ(harness.monitor->processSampler().cachedMetadata(40)->name, "new");
    // Two samples, not four: those taken before the failed metadata read were discarded with the
    // rest.
    EXPECT_EQ(harness.monitor->processSampler().history(40).size(), 2u);
}

TEST(ProcessEnergyMonitorTests, PruningForgetsProcessesMissingFromTheRefresh)
{
    MonitorHarness harness;
    harness.kernel->addProcess(20, "/usr/bin/leaves");
    harness.kernel->addProcess(21, "/usr/bin/flaky");
    harness.kernel->addProcess(22, "/usr/bin/stays");
    harness.sample();
    for (const std::int32_t pid : {20, 21, 22}) {
        harness.burn(pid, 1);
    }
    // This refresh gives all three a positive estimate, which fills the metadata and identity maps
    // along with the histories.
    harness.sampleAfter(2);
    ASSERT_TRUE(harness.cachedIdentity(20));  // all three maps hold it

    harness.kernel->exit(20);
    // A live process whose counters cannot be read is treated like one that has exited: missing
    // from a single refresh, it loses its history and both cached entries.
    harness.kernel->process(21).resourceUsageFails = true;
    harness.sampleAfter(2);
    EXPECT_FALSE(harness.tracks(20));
    EXPECT_FALSE(harness.tracks(21));
    // Process 22 keeps its three samples and its identity although it used nothing in the last
    // step, because pruning depends on presence and not on activity.
    EXPECT_TRUE(harness.monitor->processSampler().history(22).size() == 3u && harness.cachedIdentity(22));

    // Back after one failed read: a fresh history, so no estimate until the next refresh.
    harness.kernel->process(21).resourceUsageFails = false;
    // This energy is added before the first sample of the fresh history, so it becomes part of the
    // starting value and is never estimated.
    harness.burn(21, 1);
    EXPECT_FALSE(findApplication(harness.sampleAfter(2), "process:/usr/bin/flaky"));
    EXPECT_EQ(harness.monitor->processSampler().history(21).size(), 1u);
    // Only what is used from here on lies between two samples of the new history, so the process
    // can be ranked again.
    harness.burn(21, 1);
    EXPECT_TRUE(findApplication(harness.sampleAfter(2), "process:/usr/bin/flaky"));
}

} // namespace
} // namespace voltari

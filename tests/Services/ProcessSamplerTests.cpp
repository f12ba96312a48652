// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/ProcessSampler.h"

#include "Fakes/FakeKernelProcessInfo.h"
#include "Fakes/FakeWallClock.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voltari {
namespace {

using namespace std::chrono_literals;

// A sampler over a fake kernel, refreshed with the steps a monitor's refresh takes: the
// records, each record's history, then the pruning.
struct SamplerHarness {
    // The sampler takes ownership of the fake, so the plain pointer is taken before the move and
    // stays usable while `sampler` holds the kernel. Tests steer the fake through it after
    // construction.
    SamplerHarness()
    {
        auto ownedKernel = std::make_unique<testing::FakeKernelProcessInfo>();
        kernel = ownedKernel.get();
        sampler = std::make_unique<ProcessSampler>(std::move(ownedKernel));
    }

    // One clock reading dates the records and the history entries, which lets tests compare sample
    // dates with `clock.now()` exactly. History is updated from the records just returned, and
    // pruning comes last and is given the same records.
    const ProcessRecordMap& refresh()
    {
        const auto now = clock.now();
        const ProcessRecordMap& records = sampler->processRecords(now);
        for (const auto& [pid, record] : records) {
            sampler->updateHistory(pid, record.sample, now);
        }
        sampler->prune(records);
        return records;
    }
    const ProcessRecordMap& refreshAfter(double seconds)
    {
        clock.advanceSeconds(seconds);
        return refresh();
    }

    std::vector<std::int32_t> userProcessIDs()
    {
        const auto listed = sampler->userProcessIDs();
        return {listed.begin(), listed.end()};
    }

    testing::FakeKernelProcessInfo* kernel = nullptr;
    testing::FakeWallClock clock;
    std::unique_ptr<ProcessSampler> sampler;
};

// An absent answer leaves the fake's own reply in force, which for the size query is the bytes its
// table needs.
struct ListCase {
    const char* label;
    std::vector<std::int32_t> table;                // what the kernel lists
    std::optional<int> sizeAnswer;                  // overrides the null-buffer answer
    std::optional<int> fillAnswer;                  // overrides the buffer call's answer
    std::vector<std::int32_t> startedBetweenCalls;
    std::vector<std::int32_t> expected;
    std::optional<int> expectedBufferBytes;         // absent: no second call
};

std::vector<std::int32_t> range(std::int32_t first, std::int32_t count)
{
    std::vector<std::int32_t> pids;
    for (std::int32_t pid = first; pid < first + count; ++pid) {
        pids.push_back(pid);
    }
    return pids;
}

// The buffer is the size of the first answer, rounded down to whole 4-byte identifiers, plus 32
// spare entries. Three processes need 3 * 4 = 12 bytes and the spare entries 32 * 4 = 128, so the
// second call gets 140 bytes, room for 35 identifiers. An answer of 13 bytes still counts as
// three.
TEST(ProcessSamplerTests, ListsTheUsersProcessesWithTwoCallsSizedByTheFirst)
{
    const std::vector<std::int32_t> three{300, 12, 4500};
    const std::vector<ListCase> cases{
        {"sized from the bytes needed", three, {}, {}, {}, three, 12 + 128},
        {"odd byte count rounded down", three, 13, {}, {}, three, 12 + 128},
        {"32 spare slots for new processes", three, {}, {}, range(10, 32), [&] {
             auto all = three;
             auto added = range(10, 32);
             all.insert(all.end(), added.begin(), added.end());
             return all;
         }(), 12 + 128},
        {"beyond the spare slots dropped", three, {}, {}, range(10, 40), [&] {
             // Forty processes start between the calls but just 32 fit, so 10 to 41 are expected
             // and 42 to 49 are lost from this listing.
             auto all = three;
             auto added = range(10, 32);
             all.insert(all.end(), added.begin(), added.end());
             return all;
         }(), 12 + 128},
        {"a claim past the buffer reads only the buffer", three, {}, 100000, {}, three, 12 + 128},
        {"zero and negative entries dropped, order kept", {7, 0, -3, 5, 0, 9}, {}, {}, {}, {7, 5, 9}, 24 + 128},
        {"size query fails", three, 0, {}, {}, {}, {}},
        {"size query errs", three, -1, {}, {}, {}, {}},
        {"fill fails", three, {}, 0, {}, {}, 12 + 128},
        {"fill errs", three, {}, -1, {}, {}, 12 + 128},
    };
    for (const ListCase& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        // A new harness for each case keeps the recorded calls apart, since the checks below index
        // them from zero.
        SamplerHarness harness;
        harness.kernel->uid = 1000;
        harness.kernel->listedPIDsOverride = testCase.table;
        harness.kernel->sizeAnswerOverride = testCase.sizeAnswer;
        harness.kernel->fillAnswerOverride = testCase.fillAnswer;
        harness.kernel->startedBetweenListCalls = testCase.startedBetweenCalls;

        EXPECT_EQ(harness.userProcessIDs(), testCase.expected);

        const auto& calls = harness.kernel->listCalls;
        // A size query that answers zero or less must end the listing, leaving one recorded call.
        // The count is asserted because `calls[1]` is read below.
        ASSERT_EQ(calls.size(), testCase.expectedBufferBytes ? 2u : 1u);
        EXPECT_EQ(calls[0].uid, 1000u);
        EXPECT_FALSE(calls[0].hadBuffer);
        EXPECT_EQ(calls[0].bufferSizeBytes, 0);
        if (testCase.expectedBufferBytes) {
            EXPECT_EQ(calls[1].uid, 1000u);
            EXPECT_TRUE(calls[1].hadBuffer);
            // In the case with zero and negative entries the size is 24 + 128, as all six listed
            // entries are counted before three of them are dropped.
            EXPECT_EQ(calls[1].bufferSizeBytes, *testCase.expectedBufferBytes);
        }
    }
}

TEST(ProcessSamplerTests, ReusesThePIDBufferWithoutStaleEntries)
{
    SamplerHarness harness;
    harness.kernel->listedPIDsOverride = range(100, 50);
    ASSERT_EQ(harness.userProcessIDs().size(), 50u);
    // Fewer processes next time: what the longer list left in the buffer must not come back.
    harness.kernel->listedPIDsOverride = std::vector<std::int32_t>{100, 101};
    // The fake claims 160 bytes, or 40 entries, while two are listed. Two identifiers size the
    // buffer at 8 + 128 = 136 bytes, so at most 34 entries may be read, and those after the second
    // must not show 102, 103 and on from the first listing.
    harness.kernel->fillAnswerOverride = 40 * 4;
    EXPECT_EQ(harness.userProcessIDs(), (std::vector<std::int32_t>{100, 101}));
}

// Text ends at the first NUL, and ill-formed bytes become U+FFFD, with a cut but so far valid
// sequence replaced as one unit. In E2 28 A1 the lead byte lacks its continuation, 28 is kept as
// an opening parenthesis and A1 stands alone, giving two replacements. E0 80 80 gives three, since
// 80 cannot follow E0 in valid UTF-8.
TEST(ProcessSamplerTests, TextFromKernelBuffersStopsAtNULAndReplacesInvalidUTF8)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
        // Inputs with a NUL pass their length, such as 11 for 3 + 1 + 7 bytes, because
        // construction from a plain literal would stop at the NUL and leave nothing to test.
        std::string bytes;
        std::string expected;
    } cases[] = {
        {std::string("zsh\0garbage", 11), "zsh"},
        {"no terminator", "no terminator"},
        {std::string("\0", 1), ""},
        {"", ""},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"a\xFF" "b", "a" + replacement + "b"},
        {"lone \x80 continuation", "lone " + replacement + " continuation"},
        {"cut \xC3", "cut " + replacement},
        {"cut \xE2\x82", "cut " + replacement},               // one maximal subpart, one U+FFFD
        {"\xF0\x9F\x98x", replacement + "x"},
        {"\xE2\x28\xA1", replacement + "(" + replacement},
        {"\xC0\xAF", replacement + replacement},               // overlong
        {"\xE0\x80\x80", replacement + replacement + replacement},
        {"\xED\xA0\x80", replacement + replacement + replacement},  // surrogate
        {"\xF4\x90\x80\x80", replacement + replacement + replacement + replacement},  // past U+10FFFF
        {"\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},               // U+10FFFF itself
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.bytes);
        EXPECT_EQ(ProcessSampler::string(testCase.bytes), testCase.expected);
    }
}

// The name falls back in steps: the kernel's name, then the last component of the path, then the
// identifier as text. With neither readable, process 4312 is called PID 4312, while its path stays
// absent. Invalid UTF-8 is replaced in the path as well as in the name taken from it.
TEST(ProcessSamplerTests, MetadataFallsBackForUnreadablePathsAndNames)
{
    const struct {
        const char* label;
        std::optional<std::string> path;
        std::optional<std::string> name;
        std::optional<std::string> expectedPath;
        std::string expectedName;
    } cases[] = {
        {"path and name", "/usr/bin/zsh", "zsh-5.9", "/usr/bin/zsh", "zsh-5.9"},
        {"no path", std::nullopt, "kworker", std::nullopt, "kworker"},
        {"no name", "/opt/tool/bin/indexer", std::nullopt, "/opt/tool/bin/indexer", "indexer"},
        {"neither", std::nullopt, std::nullopt, std::nullopt, "PID 4312"},
        {"invalid UTF-8", "/tmp/b\xFF" "d", std::nullopt, "/tmp/b\xEF\xBF\xBD" "d", "b\xEF\xBF\xBD" "d"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        SamplerHarness harness;
        auto& process = harness.kernel->process(4312);
        process.path = testCase.path;
        process.name = testCase.name;
        process.parentPID = 77;
        // The refresh has to come after the fields are set and before the metadata is asked for,
        // because a process without a record has no metadata.
        harness.refresh();

        const auto metadata = harness.sampler->metadata(4312);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->executablePath, testCase.expectedPath);
        EXPECT_EQ(metadata->name, testCase.expectedName);
        EXPECT_EQ(metadata->parentPID, 77);
    }
}

TEST(ProcessSamplerTests, MetadataIsReadOncePerProcessInstanceWhenAskedFor)
{
    SamplerHarness harness;
    harness.kernel->addProcess(40, "/usr/bin/old", 1, 1000);
    harness.refreshAfter(2);
    EXPECT_EQ(harness.sampler->cachedMetadata(40), nullptr);  // not read unless asked for
    EXPECT_EQ(harness.kernel->bsdInfoCalls.count(40) + harness.kernel->pathCalls.count(40), 0u);
    for (int refresh = 0; refresh < 5; ++refresh) {
        harness.refreshAfter(2);
        ASSERT_TRUE(harness.sampler->metadata(40));
        EXPECT_EQ(harness.sampler->metadata(40), harness.sampler->records().at(40).metadata);
    }
    EXPECT_EQ(harness.sampler->metadata(41), nullptr);  // no record
    EXPECT_EQ(harness.kernel->bsdInfoCalls[40], 1);
    EXPECT_EQ(harness.kernel->pathCalls[40], 1);
    EXPECT_EQ(harness.kernel->nameCalls[40], 1);
    // Usage is read at each refresh, one before the loop and five in it, against a single metadata
    // read over the same time.
    EXPECT_EQ(harness.kernel->resourceUsageCalls[40], 6);

    // The identifier now names another program.
    harness.kernel->addProcess(40, "/usr/bin/new", 1, 2000);
    // The replacement is noticed at a refresh: the new instance starts without metadata, and the
    // count of 2 below covers one read for the old program and one for the new.
    harness.refreshAfter(2);
    EXPECT_EQ(harness.sampler->cachedMetadata(40), nullptr);
    EXPECT_EQ(harness.sampler->metadata(40)->name, "new");
    harness.refreshAfter(2);
    EXPECT_EQ(harness.sampler->metadata(40)->name, "new");
    EXPECT_EQ(harness.kernel->bsdInfoCalls[40], 2);
}

TEST(ProcessSamplerTests, HistoryKeepsTheWindowAtTheTwoSecondCadence)
{
    SamplerHarness harness;
    harness.kernel->addProcess(5, "/usr/bin/a");
    // Samples fall at 2, 4, ... 30 seconds. At 30 the window keeps 12 to 30, ten samples, and the
    // one at 10, exactly 20 seconds old, is out.
    for (int refresh = 0; refresh < 15; ++refresh) {
        harness.refreshAfter(2);
    }
    const auto history = harness.sampler->history(5);
    ASSERT_EQ(history.size(), 10u);  // dated now-18 s ... now; the one at now-20 s is gone
    EXPECT_EQ(history.front().date, harness.clock.now() - 18s);
    EXPECT_EQ(history.back().date, harness.clock.now());
}

TEST(ProcessSamplerTests, HistoryKeepsTwoSamplesAcrossLongGaps)
{
    SamplerHarness harness;
    harness.kernel->addProcess(5, "/usr/bin/a");
    harness.refresh();
    EXPECT_EQ(harness.sampler->history(5).size(), 1u);
    // Samples fall at 0, 30, 60 and 90 seconds. At 90 the one from 60 is already older than the
    // window but is kept, since a change over time needs two samples to compare.
    for (int refresh = 0; refresh < 3; ++refresh) {
        harness.refreshAfter(30);
    }
    const auto history = harness.sampler->history(5);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.front().date, harness.clock.now() - 30s);
    EXPECT_EQ(history.back().date, harness.clock.now());
}

TEST(ProcessSamplerTests, HistoryStartsAgainForANewProcessInstance)
{
    SamplerHarness harness;
    harness.kernel->addProcess(5, "/usr/bin/a", 1, 1000);
    harness.refresh();
    harness.refreshAfter(2);
    // The identifier and the path stay the same and just the start time changes, so this alone
    // must mark a new instance. The two samples already stored belong to the old one and must go.
    harness.kernel->process(5).usage.processStartTime = 2000;
    harness.refreshAfter(2);
    const auto history = harness.sampler->history(5);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.front().processStartTime, 2000u);
}

// The two wakeup counters are summed and held at the 64-bit maximum. Without that, allOnes - 10
// plus 11 would wrap to 0, and twice allOnes to allOnes - 1; the case with 10 reaches the maximum
// without overflowing.
TEST(ProcessSamplerTests, WakeupCountersAddAndSaturate)
{
    constexpr std::uint64_t allOnes = std::numeric_limits<std::uint64_t>::max();
    const struct {
        std::uint64_t packageIdle;
        std::uint64_t interrupt;
        std::uint64_t expected;
    } cases[] = {
        {300, 45, 345},
        {allOnes - 10, 10, allOnes},
        {allOnes - 10, 11, allOnes},
        {allOnes, allOnes, allOnes},
    };
    for (const auto& testCase : cases) {
        SamplerHarness harness;
        auto& process = harness.kernel->addProcess(9, "/usr/bin/a");
        process.usage.packageIdleWakeups = testCase.packageIdle;
        process.usage.interruptWakeups = testCase.interrupt;
        process.usage.diskBytesRead = 7;
        process.usage.diskBytesWritten = 8;
        process.usage.energyNanojoules = 9;
        harness.refresh();
        const auto history = harness.sampler->history(9);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].wakeups, testCase.expected);
        EXPECT_EQ(history[0].diskBytesRead, 7u);
        EXPECT_EQ(history[0].diskBytesWritten, 8u);
        EXPECT_EQ(history[0].energyNanojoules, 9u);
        EXPECT_EQ(history[0].date, harness.clock.now());
    }
}

} // namespace
} // namespace voltari

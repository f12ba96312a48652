#include "Services/ProcessEnergyMonitorHarness.h"

#include <gtest/gtest.h>

#include <limits>

namespace voltari {
namespace {

using Access = ProcessEnergyMonitorTestAccess;
using testing::MonitorHarness;
using namespace std::chrono_literals;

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
        MonitorHarness harness;
        harness.kernel->uid = 1000;
        harness.kernel->listedPIDsOverride = testCase.table;
        harness.kernel->sizeAnswerOverride = testCase.sizeAnswer;
        harness.kernel->fillAnswerOverride = testCase.fillAnswer;
        harness.kernel->startedBetweenListCalls = testCase.startedBetweenCalls;

        EXPECT_EQ(Access::userProcessIDs(*harness.monitor), testCase.expected);

        const auto& calls = harness.kernel->listCalls;
        ASSERT_EQ(calls.size(), testCase.expectedBufferBytes ? 2u : 1u);
        EXPECT_EQ(calls[0].uid, 1000u);
        EXPECT_FALSE(calls[0].hadBuffer);
        EXPECT_EQ(calls[0].bufferSizeBytes, 0);
        if (testCase.expectedBufferBytes) {
            EXPECT_EQ(calls[1].uid, 1000u);
            EXPECT_TRUE(calls[1].hadBuffer);
            EXPECT_EQ(calls[1].bufferSizeBytes, *testCase.expectedBufferBytes);
        }
    }
}

TEST(ProcessSamplerTests, ReusesThePIDBufferWithoutStaleEntries)
{
    MonitorHarness harness;
    harness.kernel->listedPIDsOverride = range(100, 50);
    ASSERT_EQ(Access::userProcessIDs(*harness.monitor).size(), 50u);
    // Fewer processes next time: what the longer list left in the buffer must not come back.
    harness.kernel->listedPIDsOverride = std::vector<std::int32_t>{100, 101};
    harness.kernel->fillAnswerOverride = 40 * 4;
    EXPECT_EQ(Access::userProcessIDs(*harness.monitor), (std::vector<std::int32_t>{100, 101}));
}

TEST(ProcessSamplerTests, TextFromKernelBuffersStopsAtNULAndReplacesInvalidUTF8)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const struct {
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
        EXPECT_EQ(Access::string(testCase.bytes), testCase.expected);
    }
}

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
        MonitorHarness harness;
        auto& process = harness.kernel->process(4312);
        process.path = testCase.path;
        process.name = testCase.name;
        process.parentPID = 77;
        harness.sample();

        const auto metadata = Access::cachedMetadata(*harness.monitor, 4312);
        ASSERT_TRUE(metadata);
        EXPECT_EQ(metadata->executablePath, testCase.expectedPath);
        EXPECT_EQ(metadata->name, testCase.expectedName);
        EXPECT_EQ(metadata->parentPID, 77);
    }
}

TEST(ProcessSamplerTests, ProcessWithoutReadableInfoIsSkipped)
{
    MonitorHarness harness;
    harness.kernel->addProcess(10, "/usr/bin/a").bsdInfoFails = true;
    harness.kernel->addProcess(11, "/usr/bin/b").resourceUsageFails = true;
    harness.kernel->addProcess(12, "/usr/bin/c");
    harness.sample();

    EXPECT_FALSE(Access::tracks(*harness.monitor, 10));
    EXPECT_FALSE(Access::tracks(*harness.monitor, 11));
    EXPECT_TRUE(Access::tracks(*harness.monitor, 12));
    EXPECT_EQ(harness.kernel->bsdInfoCalls.count(11), 0u);  // no metadata read without counters
}

TEST(ProcessSamplerTests, MetadataIsReadOncePerProcessInstance)
{
    MonitorHarness harness;
    harness.kernel->addProcess(40, "/usr/bin/old", 1, 1000);
    for (int refresh = 0; refresh < 5; ++refresh) {
        harness.sampleAfter(2);
    }
    EXPECT_EQ(harness.kernel->bsdInfoCalls[40], 1);
    EXPECT_EQ(harness.kernel->pathCalls[40], 1);
    EXPECT_EQ(harness.kernel->nameCalls[40], 1);
    EXPECT_EQ(harness.kernel->resourceUsageCalls[40], 5);

    // The identifier now names another program.
    harness.kernel->addProcess(40, "/usr/bin/new", 1, 2000);
    harness.sampleAfter(2);
    harness.sampleAfter(2);
    EXPECT_EQ(harness.kernel->bsdInfoCalls[40], 2);
    EXPECT_EQ(Access::cachedMetadata(*harness.monitor, 40)->name, "new");
}

TEST(ProcessSamplerTests, ReusedIdentifierWhoseMetadataCannotBeReadIsDropped)
{
    MonitorHarness harness;
    harness.kernel->addProcess(40, "/usr/bin/old", 1, 1000);
    harness.sample();
    auto& reused = harness.kernel->addProcess(40, "/usr/bin/new", 1, 2000);
    reused.bsdInfoFails = true;
    harness.sampleAfter(2);
    // The old instance's metadata must not be lent to the new one.
    EXPECT_FALSE(Access::tracks(*harness.monitor, 40));

    reused.bsdInfoFails = false;
    harness.sampleAfter(2);
    EXPECT_EQ(Access::cachedMetadata(*harness.monitor, 40)->name, "new");
    EXPECT_EQ(Access::history(*harness.monitor, 40).size(), 1u);
}

TEST(ProcessSamplerTests, HistoryKeepsTheWindowAtTheTwoSecondCadence)
{
    MonitorHarness harness;
    harness.kernel->addProcess(5, "/usr/bin/a");
    for (int refresh = 0; refresh < 15; ++refresh) {
        harness.sampleAfter(2);
    }
    const auto history = Access::history(*harness.monitor, 5);
    ASSERT_EQ(history.size(), 10u);  // dated now-18 s ... now; the one at now-20 s is gone
    EXPECT_EQ(history.front().date, harness.clock->now() - 18s);
    EXPECT_EQ(history.back().date, harness.clock->now());
}

TEST(ProcessSamplerTests, HistoryKeepsTwoSamplesAcrossLongGaps)
{
    MonitorHarness harness;
    harness.kernel->addProcess(5, "/usr/bin/a");
    harness.sample();
    EXPECT_EQ(Access::history(*harness.monitor, 5).size(), 1u);
    for (int refresh = 0; refresh < 3; ++refresh) {
        harness.sampleAfter(30);
    }
    const auto history = Access::history(*harness.monitor, 5);
    ASSERT_EQ(history.size(), 2u);
    EXPECT_EQ(history.front().date, harness.clock->now() - 30s);
    EXPECT_EQ(history.back().date, harness.clock->now());
}

TEST(ProcessSamplerTests, HistoryStartsAgainForANewProcessInstance)
{
    MonitorHarness harness;
    harness.kernel->addProcess(5, "/usr/bin/a", 1, 1000);
    harness.sample();
    harness.sampleAfter(2);
    harness.kernel->process(5).usage.processStartTime = 2000;
    harness.sampleAfter(2);
    const auto history = Access::history(*harness.monitor, 5);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history.front().processStartTime, 2000u);
}

TEST(ProcessSamplerTests, PruningForgetsProcessesMissingFromTheRefresh)
{
    MonitorHarness harness;
    harness.kernel->addProcess(20, "/usr/bin/leaves");
    harness.kernel->addProcess(21, "/usr/bin/flaky");
    harness.kernel->addProcess(22, "/usr/bin/stays");
    harness.sample();
    for (const std::int32_t pid : {20, 21, 22}) {
        harness.burn(pid, 1);
    }
    harness.sampleAfter(2);
    ASSERT_TRUE(Access::cachedIdentity(*harness.monitor, 20));  // all three maps hold it

    harness.kernel->exit(20);
    harness.kernel->process(21).resourceUsageFails = true;
    harness.sampleAfter(2);
    EXPECT_FALSE(Access::tracks(*harness.monitor, 20));
    EXPECT_FALSE(Access::tracks(*harness.monitor, 21));
    EXPECT_TRUE(Access::history(*harness.monitor, 22).size() == 3u && Access::cachedIdentity(*harness.monitor, 22));

    // Back after one failed read: a fresh history, so no estimate until the next refresh.
    harness.kernel->process(21).resourceUsageFails = false;
    harness.burn(21, 1);
    EXPECT_FALSE(testing::findApplication(harness.sampleAfter(2), "process:/usr/bin/flaky"));
    EXPECT_EQ(Access::history(*harness.monitor, 21).size(), 1u);
    harness.burn(21, 1);
    EXPECT_TRUE(testing::findApplication(harness.sampleAfter(2), "process:/usr/bin/flaky"));
}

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
        MonitorHarness harness;
        auto& process = harness.kernel->addProcess(9, "/usr/bin/a");
        process.usage.packageIdleWakeups = testCase.packageIdle;
        process.usage.interruptWakeups = testCase.interrupt;
        process.usage.diskBytesRead = 7;
        process.usage.diskBytesWritten = 8;
        process.usage.energyNanojoules = 9;
        harness.sample();
        const auto history = Access::history(*harness.monitor, 9);
        ASSERT_EQ(history.size(), 1u);
        EXPECT_EQ(history[0].wakeups, testCase.expected);
        EXPECT_EQ(history[0].diskBytesRead, 7u);
        EXPECT_EQ(history[0].diskBytesWritten, 8u);
        EXPECT_EQ(history[0].energyNanojoules, 9u);
        EXPECT_EQ(history[0].date, harness.clock->now());
    }
}

} // namespace
} // namespace voltari

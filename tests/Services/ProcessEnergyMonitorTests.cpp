#include "Services/ProcessEnergyMonitorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace voltari {
namespace {

using Access = ProcessEnergyMonitorTestAccess;
using ResourceSample = ProcessEnergyMonitor::ResourceSample;
using testing::findApplication;
using testing::MonitorHarness;
using namespace std::chrono_literals;

TEST(ProcessEnergyMonitorTests, FirstRefreshRanksNothingAndTheSecondEstimates)
{
    MonitorHarness harness;
    auto& process = harness.kernel->addProcess(700, "/usr/bin/encoder");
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
    EXPECT_NEAR(encoder.watts, 1.5 + 0.015 + 0.015 + 0.1, 1e-12);
    EXPECT_EQ(second.collectedDuration, 2);
}

TEST(ProcessEnergyMonitorTests, CollectedDurationGrowsToTheWindow)
{
    MonitorHarness harness;
    harness.sample();
    EXPECT_DOUBLE_EQ(harness.sampleAfter(7.5).collectedDuration, 7.5);
    for (int refresh = 0; refresh < 12; ++refresh) {
        harness.sampleAfter(2);
    }
    EXPECT_EQ(harness.sampleAfter(2).collectedDuration, 20);
}

ResourceSample sampleAt(double seconds, std::uint64_t energy = 0, std::uint64_t read = 0, std::uint64_t written = 0,
                        std::uint64_t wakeups = 0, std::uint64_t startTime = 1)
{
    const auto date = testing::FakeWallClock::kStart
        + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
    return {startTime, energy, read, written, wakeups, date};
}

TEST(ProcessEnergyMonitorTests, EstimatesPowerFromCounterGrowth)
{
    const ResourceSample base = sampleAt(0, 1'000, 1'000, 1'000, 1'000);
    const struct {
        const char* label;
        ResourceSample to;
        std::optional<double> expected;
    } cases[] = {
        {"energy, disk and wakeups", sampleAt(2, 1'000 + 3'000'000'000, 1'000 + 20'000'000, 1'000 + 10'000'000, 1'400),
         1.63},
        {"disk capped at 2 W", sampleAt(2, 1'000, 1'000 + 10'000'000'000, 1'000, 1'000), 2.0},
        {"wakeups capped at 1 W", sampleAt(2, 1'000, 1'000, 1'000, 1'000 + 20'000), 1.0},
        {"written weighs twice read", sampleAt(1, 1'000, 1'000, 1'000 + 100'000'000, 1'000), 0.3},
        {"nothing grew", sampleAt(2, 1'000, 1'000, 1'000, 1'000), 0.0},
        {"0.2 s apart", sampleAt(0.2, 1'000 + 1'000'000'000, 1'000, 1'000, 1'000), std::nullopt},
        {"0.21 s apart", sampleAt(0.21, 1'000 + 210'000'000, 1'000, 1'000, 1'000), 1.0},
        {"clock went back", sampleAt(-2, 1'000 + 1'000'000'000, 1'000, 1'000, 1'000), std::nullopt},
        {"exactly 250 W", sampleAt(2, 1'000 + 500'000'000'000, 1'000, 1'000, 1'000), std::nullopt},
        {"just under 250 W", sampleAt(2, 1'000 + 499'998'000'000, 1'000, 1'000, 1'000), 249.999},
        {"energy went back", sampleAt(2, 999, 1'000 + 20'000'000, 1'000, 1'000), std::nullopt},
        {"read bytes went back", sampleAt(2, 1'000 + 3'000'000'000, 999, 1'000, 1'000), std::nullopt},
        {"written bytes went back", sampleAt(2, 1'000 + 3'000'000'000, 1'000, 999, 1'000), std::nullopt},
        {"wakeups went back", sampleAt(2, 1'000 + 3'000'000'000, 1'000, 1'000, 999), std::nullopt},
        {"another process instance", sampleAt(2, 1'000 + 3'000'000'000, 1'000, 1'000, 1'000, 2), std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        const std::optional<double> watts = Access::estimatedPower(base, testCase.to);
        ASSERT_EQ(watts.has_value(), testCase.expected.has_value());
        if (watts) {
            EXPECT_NEAR(*watts, *testCase.expected, 1e-9);
        }
    }
}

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
    ASSERT_EQ(harness.catalog->desktopCalls.size(), 1u);
    EXPECT_EQ(harness.catalog->desktopCalls[0].pid, 12);
    EXPECT_FALSE(Access::cachedIdentity(*harness.monitor, 10));
    EXPECT_FALSE(Access::cachedIdentity(*harness.monitor, 11));
}

TEST(ProcessEnergyMonitorTests, CalibratesTowardTheAveragedSystemPower)
{
    const std::optional<double> absent;
    const struct {
        double total;
        std::optional<double> systemWatts;
        double factor;
    } cases[] = {
        {5, absent, 1},
        {0.2, 10, 1},         // too little to scale
        {12, 10, 10.0 / 12},  // down to the measurement
        {200, 10, 0.1},       // never below a tenth
        {1.5, 4, 2.0 / 1.5},  // reserve at least 2 W
        {3, 8, 5.2 / 3},
        {2, 10, 6.5 / 2},
        {0.5, 10, 4},         // at most fourfold
        {6.5, 10, 1},         // target not above the total
        {20, 30, 26.0 / 20},  // reserve at most 4 W
        {1, 1.5, 1},          // nothing left after the reserve
        {5, 0, 1},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(::testing::PrintToString(testCase.total) + " W against "
                     + (testCase.systemWatts ? ::testing::PrintToString(*testCase.systemWatts) : "absent"));
        MonitorHarness harness;
        harness.kernel->addProcess(1001, "/usr/bin/large");
        harness.kernel->addProcess(1002, "/usr/bin/small");
        harness.sample(testCase.systemWatts);
        harness.burn(1001, testCase.total * 0.75);
        harness.burn(1002, testCase.total * 0.25);
        const auto report = harness.sampleAfter(2, testCase.systemWatts);

        ASSERT_EQ(report.applications.size(), 2u);
        EXPECT_EQ(report.applications[0].id, "process:/usr/bin/large");
        EXPECT_NEAR(report.applications[0].watts, testCase.total * 0.75 * testCase.factor, 1e-9);
        EXPECT_NEAR(report.applications[1].watts, testCase.total * 0.25 * testCase.factor, 1e-9);
    }
}

TEST(ProcessEnergyMonitorTests, SystemPowerAverageTakesOnlyPlausibleReadingsOfTheWindow)
{
    MonitorHarness harness;
    EXPECT_FALSE(Access::averageSystemPower(*harness.monitor));
    const std::optional<double> readings[] = {10,
                                              std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(),
                                              -0.5,
                                              250.01,
                                              std::nullopt,
                                              250,
                                              0};
    for (const auto& reading : readings) {
        harness.sampleAfter(1, reading);
    }
    EXPECT_DOUBLE_EQ(*Access::averageSystemPower(*harness.monitor), (10.0 + 250 + 0) / 3);

    // 2 s cadence: the window holds the readings of the last 18 s.
    for (int refresh = 0; refresh < 15; ++refresh) {
        harness.sampleAfter(2, refresh < 5 ? 100.0 : 10.0);
    }
    EXPECT_DOUBLE_EQ(*Access::averageSystemPower(*harness.monitor), 10);
}

TEST(ProcessEnergyMonitorTests, LastTwoReadingsStayWhileTheMeasurementIsAbsent)
{
    MonitorHarness harness;
    harness.kernel->addProcess(300, "/usr/bin/app");
    for (const double watts : {20.0, 20.0, 6.0, 8.0}) {
        harness.sampleAfter(2, watts);
    }
    for (int refresh = 0; refresh < 30; ++refresh) {
        harness.sampleAfter(2);
    }
    EXPECT_DOUBLE_EQ(*Access::averageSystemPower(*harness.monitor), 7);

    // 2 W over the 18 s the history spans, scaled up to 7 W less the 2.45 W reserve.
    harness.burn(300, 2, 18);
    const auto report = harness.sampleAfter(2);
    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_NEAR(report.applications[0].watts, 4.55, 1e-9);
}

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

    ASSERT_EQ(report.applications.size(), 2u);
    EXPECT_EQ(report.applications[0].id, "org.example.browser");
    EXPECT_EQ(report.applications[0].name, "Browser");
    EXPECT_NEAR(report.applications[0].watts, 1.75, 1e-9);
    ASSERT_TRUE(report.applications[0].icon);
    EXPECT_EQ(report.applications[0].icon->source, "/opt/Browser.app");
}

struct RankedApp {
    std::string name;
    double watts;
};

std::vector<std::string> rankedNames(const std::vector<RankedApp>& apps)
{
    MonitorHarness harness;
    std::int32_t pid = 100;
    for (const RankedApp& app : apps) {
        auto& process = harness.kernel->process(pid++);
        process.path = "/usr/bin/app" + std::to_string(pid);
        process.name = app.name;
    }
    harness.sample();
    pid = 100;
    for (const RankedApp& app : apps) {
        harness.burn(pid++, app.watts);
    }
    std::vector<std::string> names;
    for (const AppEnergy& application : harness.sampleAfter(2).applications) {
        names.push_back(application.name);
    }
    return names;
}

TEST(ProcessEnergyMonitorTests, RanksTheTopFiveByWattsThenByComposedCodePoints)
{
    using Names = std::vector<std::string>;
    const std::string decomposedE = "e\xCC\x81";  // e + U+0301, composes to U+00E9, after "f"
    const struct {
        const char* label;
        std::vector<RankedApp> apps;
        Names expected;
    } cases[] = {
        {"highest first, lowest of six left out",
         {{"c", 3}, {"f", 0.5}, {"a", 5}, {"e", 1}, {"b", 4}, {"d", 2}},
         {"a", "b", "c", "d", "e"}},
        {"of two equal lowest, the later name left out",
         {{"c", 3}, {"zeta", 1}, {"a", 5}, {"eta", 1}, {"b", 4}, {"d", 2}},
         {"a", "b", "c", "d", "eta"}},
        {"upper case before lower case", {{"alpha", 1}, {"Beta", 1}}, {"Beta", "alpha"}},
        {"names compared in composed form", {{decomposedE, 1}, {"f", 1}, {"\xC3\xA0", 1}},
         {"f", "\xC3\xA0", decomposedE}},
        {"fewer than five", {{"x", 1}}, {"x"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        EXPECT_EQ(rankedNames(testCase.apps), testCase.expected);
    }
}

TEST(ProcessEnergyMonitorTests, ReusedIdentifierIsNeverEstimatedAcrossInstances)
{
    MonitorHarness harness;
    auto& process = harness.kernel->addProcess(60, "/usr/bin/first", 1, 1000);
    process.usage.energyNanojoules = 1'000'000'000;
    harness.sample();
    harness.burn(60, 1);
    EXPECT_TRUE(findApplication(harness.sampleAfter(2), "process:/usr/bin/first"));

    // Same identifier, new program with larger counters than the old one had.
    auto& reused = harness.kernel->addProcess(60, "/usr/bin/second", 1, 2000);
    reused.usage.energyNanojoules = 90'000'000'000;
    EXPECT_TRUE(harness.sampleAfter(2).applications.empty());

    harness.burn(60, 2);
    const auto report = harness.sampleAfter(2);
    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_EQ(report.applications[0].id, "process:/usr/bin/second");
    EXPECT_NEAR(report.applications[0].watts, 2, 1e-9);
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
    EXPECT_NEAR(report.applications[0].watts, (4 * 1.0 + 5 * 4.0) / 9, 1e-9);
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/EnergyEstimator.h"

#include "Fakes/FakeWallClock.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voltari {
namespace {

using namespace std::chrono_literals;

// Checks the energy estimator at three levels: the watts read from two samples of one process, the
// scaling of charged estimates to measured system power, and the ranking of applications. The
// power cases call a static function on a pair of samples and need no estimator. The calibration
// and ranking cases build a fresh estimator for each row, charge it with watts per identity and
// read the ranked list back, so neither charges nor readings carry over between rows. The
// averaging case instead keeps one estimator and one advancing date throughout, because what it
// checks depends on the readings' ages.
constexpr auto kStart = testing::FakeWallClock::kStart;

ApplicationIdentityRef identity(const std::string& id)
{
    return std::make_shared<const ApplicationIdentity>(ApplicationIdentity{id, id, nullptr});
}

// Builds a sample dated `seconds` from kStart; a negative value gives an earlier date. The
// counters are cumulative, so a test expresses usage as the difference between two samples.
// `startTime` tells process instances apart and stays 1 unless a case needs a different one.
ResourceSample sampleAt(double seconds, std::uint64_t energy = 0, std::uint64_t read = 0, std::uint64_t written = 0,
                        std::uint64_t wakeups = 0, std::uint64_t startTime = 1)
{
    // The cast is required: a duration counted in double doesn't convert implicitly to the clock's
    // integral ticks.
    const auto date = kStart
        + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
    return {startTime, energy, read, written, wakeups, date};
}

TEST(EnergyEstimatorTests, EstimatesPowerFromCounterGrowth)
{
    // Counters start at 1'000 rather than 0 so that a row can step one back to 999 without
    // wrapping the unsigned type.
    const ResourceSample base = sampleAt(0, 1'000, 1'000, 1'000, 1'000);
    // In the first row 3e9 nJ over 2 s is 1.5 W. At 1.5 nJ per byte read and 3 nJ per byte
    // written, the disk adds 0.06 J, or 0.03 W; 200 wakeups per second add 0.1 W, giving 1.63 W.
    // Both limits are exclusive: exactly 0.2 s or exactly 250 W yields no estimate. One counter
    // going back voids the whole estimate, even when the others grew.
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
        const std::optional<double> watts = EnergyEstimator::estimatedPower(base, testCase.to);
        // Asserted before the values are compared, since both optionals are dereferenced below.
        ASSERT_EQ(watts.has_value(), testCase.expected.has_value());
        if (watts) {
            EXPECT_NEAR(*watts, *testCase.expected, 1e-9);
        }
    }
}

TEST(EnergyEstimatorTests, CalibratesTowardTheAveragedSystemPower)
{
    const std::optional<double> absent;
    // From the rows, the reserve is 35 % of the measurement, kept between 2 W and 4 W, and the
    // target is what remains. For 3 W against 8 W the reserve is 2.8 W, so the target is 5.2 W and
    // the factor 5.2 / 3. A total between target and measurement keeps factor 1; one above a
    // positive measurement is scaled down to it, by no more than a factor of ten.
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
        // Two refreshes 2 s apart, each with the measurement; two processes' estimates.
        EnergyEstimator estimator;
        estimator.recordSystemPower(testCase.systemWatts, kStart);
        estimator.recordSystemPower(testCase.systemWatts, kStart + 2s);
        // A 3:1 split fixes the ranking order and shows that one common factor applies to every
        // application, leaving their proportions intact.
        estimator.charge(identity("process:/usr/bin/large"), testCase.total * 0.75);
        estimator.charge(identity("process:/usr/bin/small"), testCase.total * 0.25);
        const std::vector<AppEnergy> applications = estimator.rankedApplications();

        ASSERT_EQ(applications.size(), 2u);
        EXPECT_EQ(applications[0].id, "process:/usr/bin/large");
        EXPECT_NEAR(applications[0].watts, testCase.total * 0.75 * testCase.factor, 1e-9);
        EXPECT_NEAR(applications[1].watts, testCase.total * 0.25 * testCase.factor, 1e-9);
        // What the measurement holds beyond the calibrated sum stays unplaced, never below 0.
        ASSERT_EQ(estimator.unplacedWatts().has_value(), testCase.systemWatts.has_value());
        if (testCase.systemWatts) {
            // With 200 W against 10 W the factor stops at 0.1, so the calibrated sum is 20 W and
            // the difference of -10 W must read as 0.
            EXPECT_NEAR(*estimator.unplacedWatts(), std::max(0.0, *testCase.systemWatts - testCase.total * testCase.factor),
                        1e-9);
        }
    }
}

TEST(EnergyEstimatorTests, SystemPowerAverageTakesOnlyPlausibleReadingsOfTheWindow)
{
    EnergyEstimator estimator;
    auto date = kStart;
    // One refresh `seconds` after the last, with `watts` measured.
    const auto recordAfter = [&](std::chrono::seconds seconds, std::optional<double> watts) {
        date += seconds;
        estimator.recordSystemPower(watts, date);
    };
    // Without a reading there is no average, as opposed to an average of 0.
    EXPECT_FALSE(estimator.averageSystemPower());
    // Only 10, 250 and 0 count: both ends of the range are accepted here, whereas a process
    // estimate of exactly 250 W is refused. A rejected reading must not enter the divisor either,
    // hence the division by 3.
    const std::optional<double> readings[] = {10,
                                              std::numeric_limits<double>::quiet_NaN(),
                                              std::numeric_limits<double>::infinity(),
                                              -0.5,
                                              250.01,
                                              std::nullopt,
                                              250,
                                              0};
    for (const auto& reading : readings) {
        recordAfter(1s, reading);
    }
    EXPECT_DOUBLE_EQ(*estimator.averageSystemPower(), (10.0 + 250 + 0) / 3);

    // 2 s cadence: the window holds the readings of the last 18 s.
    for (int refresh = 0; refresh < 15; ++refresh) {
        // The 100 W readings fall 10 to 18 s after kStart and the last 10 W reading at 38 s. The
        // newest 100 W reading is then 20 s old and outside the window, so any leftover would lift
        // the average above 10.
        recordAfter(2s, refresh < 5 ? 100.0 : 10.0);
    }
    EXPECT_DOUBLE_EQ(*estimator.averageSystemPower(), 10);
}

struct RankedApp {
    std::string name;
    double watts;
};

// Returns the names in ranked order, as they were charged.
std::vector<std::string> rankedNames(const std::vector<RankedApp>& apps)
{
    EnergyEstimator estimator;  // nothing measured: the estimates as they are
    int index = 0;
    for (const RankedApp& app : apps) {
        // The index keeps ids distinct, so each entry is charged as its own application whatever
        // its name.
        const std::string id = "process:/usr/bin/app" + std::to_string(index++);
        estimator.charge(std::make_shared<const ApplicationIdentity>(ApplicationIdentity{id, app.name, nullptr}),
                         app.watts);
    }
    std::vector<std::string> names;
    for (const AppEnergy& application : estimator.rankedApplications()) {
        names.push_back(application.name);
    }
    return names;
}

TEST(EnergyEstimatorTests, RanksTheTopFiveByWattsThenByComposedCodePoints)
{
    using Names = std::vector<std::string>;
    // Compared as raw bytes this would sort before "f", because it begins with a plain "e".
    // Composed, it follows both "f" and U+00E0, yet the expected list still holds the decomposed
    // spelling: composition affects the order, not the reported name.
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

} // namespace
} // namespace voltari

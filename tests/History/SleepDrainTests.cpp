// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/SleepDrain.h"

#include "History/HistoryTesting.h"

#include <gtest/gtest.h>

#include <cmath>

namespace voltari::history {
namespace {

using testing::kDecemberFirst;

constexpr UnixSeconds kStart = kDecemberFirst + 23 * 3600;  // asleep from 23:00
constexpr UnixSeconds kEnd = kStart + 8 * 3600;             // to 07:00

SeriesPoint point(UnixSeconds end, std::int64_t seconds, double level, std::optional<double> batteryWatts,
                  PowerState state = PowerState::onBattery, std::optional<double> systemWatts = 12)
{
    SeriesPoint p;
    p.end = end;
    p.seconds = seconds;
    p.level = level;
    p.batteryWatts = batteryWatts;
    p.systemWatts = systemWatts;
    p.state = state;
    return p;
}

void expectNear(const std::optional<double>& actual, const std::optional<double>& expected, double tolerance, const char* what)
{
    ASSERT_EQ(actual.has_value(), expected.has_value()) << what;
    if (expected) {
        EXPECT_NEAR(*actual, *expected, tolerance) << what;
    }
}

// The drain from the readings on both sides: the level at waking is the first reading after
// the sleep less what its awake seconds took, so a 5 min rollup reads as well as a 10 s sample.
TEST(SleepDrainTests, DrainFromTheReadingsAroundEachSleep)
{
    const std::optional<double> none;
    struct Case {
        const char* name;
        UnixSeconds start, end;
        std::vector<SeriesPoint> series;
        std::optional<double> capacity;
        bool charged;
        std::optional<double> before, after, percent, wattHours, perHour;
    };
    const Case cases[] = {
        // 12 W for 10 s is 0.067 points of 50 Wh.
        {"10 s samples", kStart, kEnd,
         {point(kStart - 20, 10, 81, -12), point(kStart - 2, 10, 80, -12), point(kEnd + 10, 10, 77, -12), point(kEnd + 20, 10, 77, -12)},
         50, false, 80, 77.067, 2.933, 1.467, 0.367},
        // 12 W for 5 min is 2 points: without taking it back the drain would read 5.
        {"5 min rollups", kStart, kEnd, {point(kStart - 5, 300, 80, -12), point(kEnd + 300, 300, 75, -12)}, 50, false, 80, 77, 3, 1.5, 0.375},
        {"no flow: the system's draw on battery", kStart, kEnd, {point(kStart - 5, 300, 80, none), point(kEnd + 300, 300, 75, none)},
         50, false, 80, 77, 3, 1.5, 0.375},
        {"no capacity in Wh: levels as read, no Wh", kStart, kEnd, {point(kStart - 5, 300, 80, -12), point(kEnd + 300, 300, 75, -12)},
         none, false, 80, 75, 5, none, 0.625},
        {"charger connected at waking", kStart, kEnd,
         {point(kStart - 5, 10, 80, -12), point(kEnd + 10, 10, 79, 30, PowerState::charging)}, 50, true, 80, 78.833, none, none, none},
        {"on the charger before", kStart, kEnd,
         {point(kStart - 5, 10, 100, 0, PowerState::onPowerNotCharging), point(kEnd + 10, 10, 99, -12)}, 50, true, 100, 99.07, none, none, none},
        {"charged and unplugged while asleep", kStart, kEnd, {point(kStart - 5, 10, 60, -12), point(kEnd + 10, 10, 90, -12)},
         50, true, 60, 90.07, none, none, none},
        {"a nap: no rate", kStart, kStart + 600, {point(kStart - 5, 10, 80, -12), point(kStart + 610, 10, 79, -12)},
         50, false, 80, 79.067, 0.933, 0.467, none},
        {"nothing recorded near the start", kStart, kEnd, {point(kStart - 3600, 10, 90, -12), point(kEnd + 10, 10, 77, -12)},
         50, false, none, 77.067, none, none, none},
        {"nothing recorded near the end", kStart, kEnd, {point(kStart - 5, 10, 80, -12), point(kEnd + 3600, 10, 60, -12)},
         50, false, 80, none, none, none, none},
        {"readings without a level are passed over", kStart, kEnd,
         {point(kStart - 5, 10, 80, -12), [] { SeriesPoint p = point(kEnd + 5, 5, 0, -12); p.level.reset(); return p; }(),
          point(kEnd + 10, 10, 77, -12)},
         50, false, 80, 77.067, 2.933, 1.467, 0.367},
        {"a capacity of zero is none", kStart, kEnd, {point(kStart - 5, 10, 80, -12), point(kEnd + 10, 10, 77, -12)},
         0.0, false, 80, 77, 3, none, 0.375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SleepDrain drain = sleepDrain({c.start, c.end, GapKind::sleep}, c.series, c.capacity);
        EXPECT_EQ(drain.start, c.start);
        EXPECT_EQ(drain.end, c.end);
        EXPECT_EQ(drain.charged, c.charged);
        expectNear(drain.levelBefore, c.before, 0.01, "level before");
        expectNear(drain.levelAfter, c.after, 0.01, "level after");
        expectNear(drain.percent, c.percent, 0.01, "percent");
        expectNear(drain.wattHours, c.wattHours, 0.01, "Wh");
        expectNear(drain.percentPerHour, c.perHour, 0.01, "% per hour");
    }
}

// A scripted night through the recorder and the store: the drain is what the script took from
// the battery while asleep, from the 10 s samples and again once they are rolled up.
TEST(SleepDrainTests, ScriptedNightsComeBackFromTheStore)
{
    testing::TemporaryDirectory directory;
    auto store = testing::openWriter(directory.file());
    testing::ScriptedMonitor monitor(kDecemberFirst + 22 * 3600);
    monitor.input_ = testing::onBattery(12);
    constexpr double kCapacity = 50;
    double level = 90;
    const auto awake = [&](int refreshes, HistoryRecorder& recorder) {
        for (int refresh = 0; refresh < refreshes; ++refresh) {
            level -= 12.0 * 2 / 3600 / kCapacity * 100;
            monitor.input_.level = std::lround(level);
            recorder.record(monitor.next());
        }
    };
    const UnixSeconds from = monitor.now();
    HistoryRecorder recorder(*store);
    recorder.start(from);
    recorder.recordHealth({kCapacity, 57, true, 100}, from);
    struct Night {
        double hours, drained;
    };
    const Night nights[] = {{8, 4}, {6.5, 1.5}, {9, 12}};
    for (const Night& night : nights) {
        awake(900, recorder);  // half an hour
        monitor.sleep(night.hours * 3600);
        level -= night.drained;
        awake(900, recorder);
    }
    recorder.stop(monitor.now());
    const UnixSeconds to = monitor.now();

    const auto check = [&](const char* rows) {
        SCOPED_TRACE(rows);
        const std::vector<SleepDrain> drains = querySleepDrains(*store, store->gaps(from, to));
        ASSERT_EQ(drains.size(), std::size(nights));
        for (std::size_t index = 0; index < drains.size(); ++index) {
            const Night& night = nights[index];
            SCOPED_TRACE(index);
            EXPECT_NEAR(static_cast<double>(drains[index].end - drains[index].start), night.hours * 3600, 5);
            EXPECT_FALSE(drains[index].charged);
            // Whole points at both ends: within one point, and its share of the rate.
            ASSERT_TRUE(drains[index].percent && drains[index].wattHours && drains[index].percentPerHour);
            EXPECT_NEAR(*drains[index].percent, night.drained, 1.0);
            EXPECT_NEAR(*drains[index].wattHours, night.drained / 100 * kCapacity, 0.5);
            EXPECT_NEAR(*drains[index].percentPerHour, night.drained / night.hours, 1.0 / night.hours);
        }
    };
    check("10 s samples");
    // Past the 48 h of raw rows: 5 min rollups, whose first after a sleep holds 5 min awake.
    store->maintain(to + HistoryStore::kRawRetention + 3600);
    check("5 min rollups");
    // The same through a whole range's report and its coarse series.
    RangeReport report = store->range(from, to, 24);
    EXPECT_EQ(sleepDrains(report).size(), std::size(nights));
}

} // namespace
} // namespace voltari::history

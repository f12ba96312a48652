// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Models/BatterySnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace voltari {
namespace {

TEST(BatterySnapshotTests, EmptyIsOneValueOnBattery)
{
    const BatterySnapshot& first = BatterySnapshot::empty();
    EXPECT_EQ(first, BatterySnapshot::empty());
    // Equal values could still be two objects; comparing addresses pins that repeated calls hand
    // out the same one.
    EXPECT_EQ(&first, &BatterySnapshot::empty());
    EXPECT_EQ(first.level, 0);
    // An optional converts to bool by presence, not by value, so a stored 0.0 would fail here just
    // as 12.5 would.
    EXPECT_FALSE(first.systemWatts || first.batteryPowerWatts || first.adapterWatts || first.adapterCapacityWatts
                 || first.temperatureCelsius || first.timeToFullMinutes);
    EXPECT_EQ(first.stateLabel(), "On battery");
}

TEST(BatterySnapshotTests, StateLabelPrefersCharging)
{
    struct Case {
        bool isCharging;
        bool isConnectedToPower;
        const char* expected;
    };
    // All four combinations of the two flags. The first row shows that charging alone decides the
    // label, even with no adapter connected; the connection counts only once charging is false.
    const std::vector<Case> cases = {
        {true, false, "Charging"},
        {true, true, "Charging"},
        {false, true, "Power adapter"},
        {false, false, "On battery"},
    };
    for (const Case& testCase : cases) {
        BatterySnapshot snapshot;
        snapshot.isCharging = testCase.isCharging;
        snapshot.isConnectedToPower = testCase.isConnectedToPower;
        EXPECT_EQ(snapshot.stateLabel(), testCase.expected)
            << "charging " << testCase.isCharging << ", connected " << testCase.isConnectedToPower;
    }
}

// A reading with every field present, so that each change below is a difference in one field.
BatterySnapshot fullReading()
{
    BatterySnapshot snapshot;
    snapshot.level = 64;
    snapshot.systemWatts = 12.5;
    snapshot.batteryPowerWatts = -12.5;
    // Present but zero, so that resetting it in the equality test goes from 0 to absent, a
    // difference that reading the value with a default of 0 would hide.
    snapshot.adapterWatts = 0.0;
    snapshot.adapterCapacityWatts = 96.0;
    snapshot.temperatureCelsius = 29.95;
    snapshot.timeToFullMinutes = 90;
    snapshot.isConnectedToPower = false;
    snapshot.isCharging = false;
    // A fixed time instead of the clock's, so that two separate calls compare equal.
    snapshot.updatedAt = WallClockTime{std::chrono::seconds{1'800'000'000}};
    return snapshot;
}

TEST(BatterySnapshotTests, EveryFieldTakesPartInEquality)
{
    struct Case {
        const char* change;
        std::function<void(BatterySnapshot&)> apply;
    };
    // Each entry makes one edit to a full reading. The sign entry turns -12.5 into 12.5, which a
    // comparison of magnitudes would miss, and the last moves the time by a single nanosecond, so
    // a comparison rounded to seconds would fail.
    const std::vector<Case> cases = {
        {"level", [](BatterySnapshot& s) { s.level = 65; }},
        {"systemWatts absent", [](BatterySnapshot& s) { s.systemWatts.reset(); }},
        {"systemWatts", [](BatterySnapshot& s) { s.systemWatts = 12.6; }},
        {"batteryPowerWatts sign", [](BatterySnapshot& s) { s.batteryPowerWatts = 12.5; }},
        {"adapterWatts 0 becomes absent", [](BatterySnapshot& s) { s.adapterWatts.reset(); }},
        {"adapterCapacityWatts", [](BatterySnapshot& s) { s.adapterCapacityWatts = 65.0; }},
        {"temperatureCelsius absent", [](BatterySnapshot& s) { s.temperatureCelsius.reset(); }},
        {"timeToFullMinutes 0", [](BatterySnapshot& s) { s.timeToFullMinutes = 0; }},
        {"timeToFullMinutes absent", [](BatterySnapshot& s) { s.timeToFullMinutes.reset(); }},
        {"isConnectedToPower", [](BatterySnapshot& s) { s.isConnectedToPower = true; }},
        {"isCharging", [](BatterySnapshot& s) { s.isCharging = true; }},
        {"updatedAt only", [](BatterySnapshot& s) { s.updatedAt += std::chrono::nanoseconds{1}; }},
    };
    const BatterySnapshot reading = fullReading();
    // The baseline for the loop: if two untouched readings differed, every inequality below would
    // pass without proving anything.
    EXPECT_EQ(reading, fullReading());
    for (const Case& testCase : cases) {
        // Built anew for each case, so that edits don't pile up and hide a field that equality
        // ignores.
        BatterySnapshot changed = fullReading();
        testCase.apply(changed);
        EXPECT_NE(changed, reading) << testCase.change;
        // The operands are swapped to check that the comparison is symmetric.
        EXPECT_NE(reading, changed) << testCase.change;
    }
}

TEST(BatterySnapshotTests, AbsentEqualsOnlyAbsent)
{
    BatterySnapshot absent;
    BatterySnapshot zero;
    zero.systemWatts = 0.0;
    EXPECT_NE(absent, zero);
    EXPECT_EQ(absent, BatterySnapshot{});
}

TEST(BatterySnapshotTests, NotANumberIsUnequalEvenToItsCopy)
{
    BatterySnapshot snapshot = fullReading();
    // All other fields stay equal, so this one alone decides the result: NaN compares unequal to
    // itself, also inside an optional.
    snapshot.temperatureCelsius = std::numeric_limits<double>::quiet_NaN();
    const BatterySnapshot copy = snapshot;
    EXPECT_NE(snapshot, copy);
    // Comparing the object with itself rules out a shortcut that returns true for matching
    // addresses.
    EXPECT_FALSE(snapshot == snapshot);
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/CpuTimeEnergyModel.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <utility>

namespace voltari {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(CpuTimeEnergyModelTest, ChargesEachTickOfCPUTimeAtTheBusyCPUsPower)
{
    struct Case {
        long ticksPerSecond;
        std::uint64_t userTicks;
        std::uint64_t systemTicks;
        std::uint64_t nanojoules;
    };
    const Case cases[] = {
        {100, 0, 0, 0},
        {100, 1, 0, 15'600'000},        // 1.56 W for 1/100 s
        {100, 70, 30, 1'560'000'000},   // one CPU-second: 1.56 J
        {0, 1, 0, 15'600'000},          // unknown USER_HZ: 100
        {1000, 1, 0, 1'560'000},
        {100, kMax, 1, kMax},           // saturates instead of wrapping
        {100, kMax / 2, kMax / 2, kMax},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.ticksPerSecond);
        EXPECT_EQ(CpuTimeEnergyModel(row.ticksPerSecond).energyNanojoules(row.userTicks, row.systemTicks), row.nanojoules);
    }
    EXPECT_DOUBLE_EQ(CpuTimeEnergyModel::kWattsPerBusyCPU, 1.56);
    // Run time in nanoseconds, as the scheduler counts it, at the same power.
    for (const auto& [nanoseconds, nanojoules] : {std::pair<std::uint64_t, std::uint64_t>{0, 0},
                                                  {10'000'000, 15'600'000},
                                                  {1'000'000'000, 1'560'000'000},
                                                  {kMax / 39 + 1, kMax}}) {
        EXPECT_EQ(CpuTimeEnergyModel::energyNanojoulesOfRunTime(nanoseconds), nanojoules) << nanoseconds;
    }
    EXPECT_EQ(CpuTimeEnergyModel(100).nanosecondsPerTick, 10'000'000u);
}

} // namespace
} // namespace voltari

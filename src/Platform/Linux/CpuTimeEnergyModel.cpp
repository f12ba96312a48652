// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/CpuTimeEnergyModel.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voltari {

CpuTimeEnergyModel::CpuTimeEnergyModel(long ticksPerSecond)
{
    if (ticksPerSecond <= 0) {
        ticksPerSecond = 100;
    }
    nanojoulesPerTick = static_cast<std::uint64_t>(
        std::max(1LL, std::llround(kWattsPerBusyCPU * 1e9 / static_cast<double>(ticksPerSecond))));
    nanosecondsPerTick = static_cast<std::uint64_t>(std::max(1L, 1'000'000'000L / ticksPerSecond));
}

std::uint64_t CpuTimeEnergyModel::energyNanojoulesOfRunTime(std::uint64_t nanoseconds)
{
    // 1.56 nJ per ns, in integers: 39/25.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    static_assert(kWattsPerBusyCPU == 1.56);
    return nanoseconds > kMax / 39 ? kMax : nanoseconds * 39 / 25;
}

std::uint64_t CpuTimeEnergyModel::energyNanojoules(std::uint64_t userTicks, std::uint64_t systemTicks) const
{
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t ticks = userTicks > kMax - systemTicks ? kMax : userTicks + systemTicks;
    return ticks > kMax / nanojoulesPerTick ? kMax : ticks * nanojoulesPerTick;
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>

namespace voltari {

// The energy a process has used, estimated from its CPU time. Unprivileged users get no
// per-process energy counter on Linux (RAPL's energy_uj is root-only), so energy is CPU time
// times the power of one CPU kept busy (docs/readings.md, "Process energy", gives the
// figure's origin and limits).
struct CpuTimeEnergyModel {
    // Watts per busy CPU: the default "cpu-consumption" coefficient of powertop's model
    // (1.56 W per CPU-second per second; fenrus75/powertop src/main.cpp, applied in
    // src/process/powerconsumer.cpp).
    static constexpr double kWattsPerBusyCPU = 1.56;

    // `ticksPerSecond` is the kernel's USER_HZ (sysconf(_SC_CLK_TCK)); 100 when unknown.
    explicit CpuTimeEnergyModel(long ticksPerSecond);

    // The energy of `ticks` of CPU time (user + system), nJ; saturates instead of wrapping.
    std::uint64_t energyNanojoules(std::uint64_t userTicks, std::uint64_t systemTicks) const;

    // The energy of `nanoseconds` on a CPU, nJ; saturates instead of wrapping.
    static std::uint64_t energyNanojoulesOfRunTime(std::uint64_t nanoseconds);

    std::uint64_t nanojoulesPerTick = 0;
    std::uint64_t nanosecondsPerTick = 0;
};

} // namespace voltari

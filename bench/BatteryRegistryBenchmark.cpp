// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// One refresh's worth of battery registry reads: batteryProperties() + providingPowerSourceType().
#include "Platform/Linux/SysfsBatteryRegistry.h"

#include <benchmark/benchmark.h>

#include <filesystem>

namespace {

const std::filesystem::path kFixtures =
    std::filesystem::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures" / "sysfs";

void refresh(benchmark::State& state, const std::filesystem::path& root)
{
    voltari::SysfsBatteryRegistry registry(root);
    if (!registry.batteryProperties() && root != "/sys") {
        state.SkipWithError("fixture tree has no battery");
        return;
    }
    for (auto _ : state) {
        auto properties = registry.batteryProperties();
        auto source = registry.providingPowerSourceType();
        benchmark::DoNotOptimize(properties);
        benchmark::DoNotOptimize(source);
    }
}

// A typical x86 laptop: ACPI battery, AC, an idle USB-C port, two unrelated hwmons.
void BM_AcpiLaptop(benchmark::State& state)
{
    refresh(state, kFixtures / "acpi-energy-discharging");
}
BENCHMARK(BM_AcpiLaptop);

// The widest tree: macsmc battery and AC plus the SMC hwmon's sensor files.
void BM_AppleSilicon(benchmark::State& state)
{
    refresh(state, kFixtures / "apple-silicon");
}
BENCHMARK(BM_AppleSilicon);

// This machine's own sysfs (no battery on a desktop or VM: the listing alone).
void BM_ThisMachine(benchmark::State& state)
{
    refresh(state, "/sys");
}
BENCHMARK(BM_ThisMachine);

} // namespace

BENCHMARK_MAIN();

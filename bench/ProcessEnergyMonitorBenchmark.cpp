// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The monitor's own cost per refresh, with the kernel served from memory so that only the
// sampling, estimation, charging and ranking are measured (ProcessSamplingBenchmark adds /proc).
//
//   build/<dir>/bench/ProcessEnergyMonitorBenchmark
//
// Arguments: processes, and how many of them used energy since the last refresh. Counters:
// µs and heap allocations per refresh in the steady state, heap bytes held per tracked process.

#include "RefreshCadenceClock.h"
#include "Services/ProcessEnergyMonitor.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <malloc.h>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

std::atomic<long long> g_allocations{0};

} // namespace

void* operator new(std::size_t size)
{
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(size == 0 ? 1 : size)) {
        return block;
    }
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

namespace {

using namespace voltari;

constexpr std::int32_t kFirstPID = 1000;

// Processes in a flat table: a browser with helpers, terminals with shells, and plain daemons.
class TableKernel final : public KernelProcessInfo {
public:
    struct Process {
        KernelResourceUsage usage;
        std::uint32_t parentPID = 1;
        std::string path;
    };

    explicit TableKernel(int count)
    {
        for (int index = 0; index < count; ++index) {
            Process process;
            process.usage.processStartTime = static_cast<std::uint64_t>(index) + 1;
            if (index % 3 == 0) {
                process.path = "/opt/Browser.app/helpers/helper" + std::to_string(index);
                process.parentPID = kFirstPID;
            } else if (index % 3 == 1) {
                process.path = "/usr/bin/bash";
                process.parentPID = static_cast<std::uint32_t>(kFirstPID + index - 1);
            } else {
                process.path = "/usr/libexec/daemon" + std::to_string(index);
            }
            processes.push_back(std::move(process));
        }
    }

    std::vector<Process> processes;

    std::uint32_t userID() override { return 1000; }
    int listUserPIDs(std::uint32_t, std::int32_t* buffer, int bufferSizeBytes) override
    {
        const int needed = static_cast<int>(processes.size() * 4);
        if (buffer == nullptr) {
            return needed;
        }
        const int filled = std::min(needed, bufferSizeBytes / 4 * 4);
        for (int index = 0; index < filled / 4; ++index) {
            buffer[index] = kFirstPID + index;
        }
        return filled;
    }
    int resourceUsage(std::int32_t pid, KernelResourceUsage& usage) override
    {
        usage = processes[static_cast<std::size_t>(pid - kFirstPID)].usage;
        return 0;
    }
    int bsdInfo(std::int32_t pid, KernelProcessBSDInfo& info) override
    {
        info.parentPID = processes[static_cast<std::size_t>(pid - kFirstPID)].parentPID;
        return kBSDInfoSize;
    }
    int path(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override
    {
        const std::string& path = processes[static_cast<std::size_t>(pid - kFirstPID)].path;
        const std::size_t copied = std::min<std::size_t>(path.size(), bufferSize - 1);
        std::memcpy(buffer, path.data(), copied);
        return static_cast<int>(copied);
    }
    int name(std::int32_t, char*, std::uint32_t) override { return 0; }
};

// Every process lies in the same bundle, so the ranking has one application to resolve.
class OneBundleCatalog final : public ApplicationCatalog {
public:
    std::optional<ApplicationBundle> openBundle(const std::string&) override
    {
        return ApplicationBundle{"org.example.browser", {}};
    }
    IconRef fileIcon(const std::string&) override { return nullptr; }
    IconRef runningApplicationIcon(std::int32_t) override { return nullptr; }
    std::optional<DesktopApplication> desktopApplication(std::int32_t, const std::optional<std::string>&) override
    {
        return std::nullopt;
    }
};

void BM_SteadyRefresh(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    const int busy = static_cast<int>(state.range(1));
    auto ownedKernel = std::make_unique<TableKernel>(count);
    TableKernel& kernel = *ownedKernel;
    const std::size_t heapBefore = ::mallinfo2().uordblks;
    ProcessEnergyMonitor monitor(std::move(ownedKernel), std::make_unique<OneBundleCatalog>(),
                                 std::make_unique<bench::RefreshCadenceClock>());

    const auto burn = [&] {
        for (int index = 0; index < busy; ++index) {
            kernel.processes[static_cast<std::size_t>(index * count / std::max(busy, 1))].usage.energyNanojoules +=
                10'000'000;
        }
    };
    // Past the first window: every process read, resolved and holding a full history.
    for (int refresh = 0; refresh < 12; ++refresh) {
        burn();
        monitor.sample(12.0);
    }
    const std::size_t heapHeld = ::mallinfo2().uordblks - heapBefore;

    long long allocations = 0;
    for (auto _ : state) {
        burn();
        const long long before = g_allocations.load(std::memory_order_relaxed);
        benchmark::DoNotOptimize(monitor.sample(12.0));
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocations/refresh"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["heap bytes/process"] = static_cast<double>(heapHeld) / count;
    state.counters["per process"] = benchmark::Counter(static_cast<double>(count),
                                                      benchmark::Counter::kIsIterationInvariantRate
                                                          | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SteadyRefresh)->Args({500, 50})->Args({3000, 300})->Args({3000, 3000})->Unit(benchmark::kMicrosecond);

// The first refresh after start: every process's metadata is read once.
void BM_FirstRefresh(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto monitor = std::make_unique<ProcessEnergyMonitor>(std::make_unique<TableKernel>(count),
                                                              std::make_unique<OneBundleCatalog>(),
                                                              std::make_unique<bench::RefreshCadenceClock>());
        state.ResumeTiming();
        benchmark::DoNotOptimize(monitor->sample(12.0));
        state.PauseTiming();
        monitor.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstRefresh)->Arg(3000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// Steady-state cost of one ProcessEnergyMonitor::sample over the real /proc, with N idle
// children of this process alive, beside the floor: re-reading only `stat` and `io` of the
// same processes through kept-open descriptors, in the same iterations.
//
//   build/<dir>/bench/ProcessSamplingBenchmark --benchmark_repetitions=5
//
// Counters: processes read per refresh (the children and every other process of the user),
// µs per process per refresh for the monitor and for the floor and their ratio, system
// calls per process per refresh, heap bytes the monitor holds per tracked process, kept
// descriptors per process and, when /proc/slabinfo is readable (as root), the kernel bytes
// per process that those descriptors pin (one 4 KB seq_file buffer each).

#include "RefreshCadenceClock.h"
#include "Platform/Linux/ProcKernelProcessInfo.h"
#include "Platform/Linux/ProcessLimits.h"
#include "Services/ProcessEnergyMonitor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <malloc.h>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace voltari;

// N children that sleep until killed; killed and reaped when this goes out of scope, and
// killed by the kernel should the benchmark itself die.
class IdleChildren {
public:
    explicit IdleChildren(int count)
    {
        m_pids.reserve(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::prctl(PR_SET_PDEATHSIG, SIGKILL);
                for (;;) {
                    ::pause();
                }
            }
            if (pid > 0) {
                m_pids.push_back(pid);
            }
        }
    }
    ~IdleChildren()
    {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
        }
        for (const pid_t pid : m_pids) {
            ::waitpid(pid, nullptr, 0);
        }
    }
    IdleChildren(const IdleChildren&) = delete;
    IdleChildren& operator=(const IdleChildren&) = delete;

private:
    std::vector<pid_t> m_pids;
};

class NoApplications final : public ApplicationCatalog {
public:
    std::optional<ApplicationBundle> openBundle(const std::string&) override { return std::nullopt; }
    IconRef fileIcon(const std::string&) override { return nullptr; }
    IconRef runningApplicationIcon(std::int32_t) override { return nullptr; }
    std::optional<DesktopApplication> desktopApplication(std::int32_t, const std::optional<std::string>&) override
    {
        return std::nullopt;
    }
};

// Objects in the kernel's 4 KB cgroup-charged slab, where seq_file buffers live; -1 when
// /proc/slabinfo is not readable.
long seqBufferSlabObjects()
{
    std::FILE* file = std::fopen("/proc/slabinfo", "r");
    if (file == nullptr) {
        return -1;
    }
    char line[512];
    long objects = -1;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        if (std::strncmp(line, "kmalloc-cg-4k ", 14) == 0) {
            std::sscanf(line + 14, "%ld", &objects);
        }
    }
    std::fclose(file);
    return objects;
}

std::size_t heapInUse()
{
    return mallinfo2().uordblks;
}

// The floor: every process of the user (as listed when it is built), `stat` and `io`
// re-read through kept-open descriptors, nothing else.
class StatAndIOFloor {
public:
    StatAndIOFloor()
    {
        raiseOpenFileLimit();
        const uid_t uid = ::getuid();
        DIR* proc = ::opendir("/proc");
        for (dirent* entry; proc != nullptr && (entry = ::readdir(proc)) != nullptr;) {
            const std::string name = entry->d_name;
            if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            struct stat status{};
            if (::fstatat(::dirfd(proc), name.c_str(), &status, 0) != 0 || status.st_uid != uid) {
                continue;
            }
            const int statFd = ::open(("/proc/" + name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
            const int ioFd = ::open(("/proc/" + name + "/io").c_str(), O_RDONLY | O_CLOEXEC);
            if (statFd >= 0 && ioFd >= 0) {
                m_descriptors.push_back(statFd);
                m_descriptors.push_back(ioFd);
            } else {
                ::close(statFd);
                ::close(ioFd);
            }
        }
        if (proc != nullptr) {
            ::closedir(proc);
        }
    }
    ~StatAndIOFloor()
    {
        for (const int fd : m_descriptors) {
            ::close(fd);
        }
    }
    StatAndIOFloor(const StatAndIOFloor&) = delete;
    StatAndIOFloor& operator=(const StatAndIOFloor&) = delete;

    void readAll()
    {
        for (const int fd : m_descriptors) {
            benchmark::DoNotOptimize(::pread(fd, m_buffer, sizeof m_buffer, 0));
        }
    }
    double processes() const { return static_cast<double>(m_descriptors.size() / 2); }

private:
    std::vector<int> m_descriptors;
    char m_buffer[1024];
};

double microsecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// One refresh of the monitor and one pass of the floor in every iteration, on the same
// children, so that a change in the machine's load touches both alike.
void BM_MonitorSample(benchmark::State& state)
{
    raiseOpenFileLimit();  // as the executables do at start
    IdleChildren children(static_cast<int>(state.range(0)));
    const long slabBefore = seqBufferSlabObjects();
    const std::size_t heapBefore = heapInUse();

    auto kernelOwned = std::make_unique<ProcKernelProcessInfo>(
        "/proc", ProcKernelProcessInfo::kMaximumKeptProcesses,
        ProcKernelProcessInfo::Owners::requested, ProcKernelProcessInfo::kCgroupRoot);
    ProcKernelProcessInfo* kernel = kernelOwned.get();
    ProcessEnergyMonitor monitor(std::move(kernelOwned), std::make_unique<NoApplications>(),
                                 std::make_unique<bench::RefreshCadenceClock>());
    for (int warmUp = 0; warmUp < 12; ++warmUp) {
        benchmark::DoNotOptimize(monitor.sample(10.0));
    }
    const std::size_t heapAfter = heapInUse();
    const long slabAfter = seqBufferSlabObjects();
    StatAndIOFloor floor;
    floor.readAll();

    double monitorMicroseconds = 0;
    double floorMicroseconds = 0;
    const std::uint64_t callsBefore = kernel->systemCallCount();
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(monitor.sample(10.0));
        monitorMicroseconds += microsecondsSince(started);
        started = std::chrono::steady_clock::now();
        floor.readAll();
        floorMicroseconds += microsecondsSince(started);
    }
    const double refreshes = static_cast<double>(state.iterations());
    const double processes = static_cast<double>(kernel->trackedProcessCount());
    const double usPerProcess = monitorMicroseconds / refreshes / processes;
    const double floorUsPerProcess = floorMicroseconds / refreshes / floor.processes();

    state.counters["processes"] = processes;
    state.counters["us_per_process"] = usPerProcess;
    state.counters["floor_us_per_process"] = floorUsPerProcess;
    state.counters["vs_floor"] = usPerProcess / floorUsPerProcess;
    state.counters["syscalls_per_process"] =
        static_cast<double>(kernel->systemCallCount() - callsBefore) / refreshes / processes;
    state.counters["heap_bytes_per_process"] = static_cast<double>(heapAfter - heapBefore) / processes;
    state.counters["descriptors_per_process"] = static_cast<double>(kernel->keptDescriptorCount()) / processes;
    if (slabBefore >= 0 && slabAfter >= 0) {
        state.counters["kernel_bytes_per_process"] = static_cast<double>(slabAfter - slabBefore) * 4096 / processes;
    }
}

// The adapter alone, driven as the monitor drives it (list, then one counter read per
// process), beside the same floor: what the kernel reads cost without the rules.
void BM_AdapterRefresh(benchmark::State& state)
{
    raiseOpenFileLimit();
    IdleChildren children(static_cast<int>(state.range(0)));
    ProcKernelProcessInfo kernel;
    std::vector<std::int32_t> pids;
    KernelResourceUsage usage;
    const auto refresh = [&] {
        const int needed = kernel.listUserPIDs(kernel.userID(), nullptr, 0);
        pids.resize(static_cast<std::size_t>(std::max(needed, 0)) / 4 + 32);
        const int filled = kernel.listUserPIDs(kernel.userID(), pids.data(), static_cast<int>(pids.size() * 4));
        for (int i = 0; i < filled / 4; ++i) {
            benchmark::DoNotOptimize(kernel.resourceUsage(pids[static_cast<std::size_t>(i)], usage));
        }
    };
    refresh();
    StatAndIOFloor floor;
    floor.readAll();
    double adapterMicroseconds = 0;
    double floorMicroseconds = 0;
    for (auto _ : state) {
        auto started = std::chrono::steady_clock::now();
        refresh();
        adapterMicroseconds += microsecondsSince(started);
        started = std::chrono::steady_clock::now();
        floor.readAll();
        floorMicroseconds += microsecondsSince(started);
    }
    const double refreshes = static_cast<double>(state.iterations());
    const double usPerProcess = adapterMicroseconds / refreshes / static_cast<double>(kernel.trackedProcessCount());
    const double floorUsPerProcess = floorMicroseconds / refreshes / floor.processes();
    state.counters["processes"] = static_cast<double>(kernel.trackedProcessCount());
    state.counters["us_per_process"] = usPerProcess;
    state.counters["floor_us_per_process"] = floorUsPerProcess;
    state.counters["vs_floor"] = usPerProcess / floorUsPerProcess;
}

// The first refresh of a new monitor (a new adapter: nothing known, nothing kept open) beside
// a steady refresh of one that runs on, in the same iterations on the same children. The
// kernel's dentries of the files read stay cached after the first iteration, as they are on a
// machine where anything has looked at /proc.
void BM_FirstSample(benchmark::State& state)
{
    raiseOpenFileLimit();
    IdleChildren children(static_cast<int>(state.range(0)));
    auto steadyKernelOwned = std::make_unique<ProcKernelProcessInfo>(
        "/proc", ProcKernelProcessInfo::kMaximumKeptProcesses,
        ProcKernelProcessInfo::Owners::requested, ProcKernelProcessInfo::kCgroupRoot);
    ProcKernelProcessInfo* steadyKernel = steadyKernelOwned.get();
    ProcessEnergyMonitor steady(std::move(steadyKernelOwned), std::make_unique<NoApplications>(),
                                std::make_unique<bench::RefreshCadenceClock>());
    for (int warmUp = 0; warmUp < 12; ++warmUp) {
        benchmark::DoNotOptimize(steady.sample(10.0));
    }
    double firstMicroseconds = 0;
    double steadyMicroseconds = 0;
    double firstCalls = 0;
    double processes = 0;
    for (auto _ : state) {
        auto kernelOwned = std::make_unique<ProcKernelProcessInfo>(
        "/proc", ProcKernelProcessInfo::kMaximumKeptProcesses,
        ProcKernelProcessInfo::Owners::requested, ProcKernelProcessInfo::kCgroupRoot);
        ProcKernelProcessInfo* kernel = kernelOwned.get();
        auto monitor = std::make_unique<ProcessEnergyMonitor>(
            std::move(kernelOwned), std::make_unique<NoApplications>(), std::make_unique<bench::RefreshCadenceClock>());
        const std::uint64_t callsBefore = kernel->systemCallCount();
        auto started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(monitor->sample(10.0));
        firstMicroseconds += microsecondsSince(started);
        firstCalls += static_cast<double>(kernel->systemCallCount() - callsBefore);
        processes += static_cast<double>(kernel->trackedProcessCount());
        started = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(steady.sample(10.0));
        steadyMicroseconds += microsecondsSince(started);
        state.PauseTiming();
        monitor.reset();
        state.ResumeTiming();
    }
    const double refreshes = static_cast<double>(state.iterations());
    state.counters["processes"] = processes / refreshes;
    state.counters["first_us_per_process"] = firstMicroseconds / processes;
    state.counters["steady_us_per_process"] =
        steadyMicroseconds / refreshes / static_cast<double>(steadyKernel->trackedProcessCount());
    state.counters["vs_steady"] = firstMicroseconds / steadyMicroseconds;
    state.counters["first_syscalls_per_process"] = firstCalls / processes;
}

BENCHMARK(BM_AdapterRefresh)->Arg(500)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AdapterRefresh)->Arg(2000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorSample)->Arg(500)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonitorSample)->Arg(2000)->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSample)->Arg(500)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstSample)->Arg(2000)->Iterations(10)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

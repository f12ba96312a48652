// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/KernelProcessInfo.h"
#include "Platform/Linux/CpuTimeEnergyModel.h"
#include "Platform/Linux/FileDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace voltari {

// The texts the adapter reads, parsed alone (its tests and fuzz/ call these). Each is false
// when the text does not hold what is read from it.
struct ProcStatFields {
    std::int32_t parentPID = 0;
    std::uint32_t flags = 0;
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    std::uint64_t startTicks = 0;
};
bool parseProcStat(std::string_view text, ProcStatFields& fields);
bool parseProcIO(std::string_view text, std::uint64_t& readBytes, std::uint64_t& writtenBytes, std::uint64_t& calls);
bool parseProcSchedstatRunCount(std::string_view text, std::uint64_t& runCount);

// The kernel's process information read from a /proc tree. A process is the user's when
// the user owns its /proc/PID directory (its effective user, dumpable or not). Kernel
// threads (PF_KTHREAD in `stat`'s flags) are never listed: only root sees them as its own,
// and they are no application.
//
// Hot path, one refresh: one directory walk of the root, then for every listed process one
// pread each of `stat` and `io`, and of `schedstat` when the process may have run, through
// descriptors kept open from refresh to refresh. A kept descriptor stays bound to the
// process instance it was opened for: once that process is reaped its reads fail with
// ESRCH, even when the pid has been reused. The README's "Cost" section has the measured
// figures behind these choices.
//
// What is kept open is bounded twice. Each kept descriptor pins kernel memory that cannot be
// reclaimed while it is open (its seq_file buffer and records; the README's "Cost" section
// has the figure), so only the most recently active
// kMaximumKeptProcesses processes keep theirs; the others open, read and close their files
// on each read. And a fixed reserve of the descriptor limit stays free for everything else
// in the process (sysfs, D-Bus, desktop entries, the UI); should an open anywhere still run
// out, this adapter gives kept descriptors back (a DescriptorCache) and keeps fewer.
//
// Not thread-safe; the refresh runs on one thread.
class ProcKernelProcessInfo final : public KernelProcessInfo, private DescriptorCache {
public:
    static constexpr std::size_t kMaximumKeptProcesses = 1024;
    // Descriptors below the soft limit that kept files never take.
    static constexpr std::size_t kReservedDescriptors = 64;

    // Keeps descriptors within the soft limit in force now (raising it is the executable's
    // decision: raiseOpenFileLimit in ProcessLimits.h).
    explicit ProcKernelProcessInfo(std::filesystem::path procRoot = "/proc",
                                   std::size_t maximumKeptProcesses = kMaximumKeptProcesses);
    ~ProcKernelProcessInfo() override;
    ProcKernelProcessInfo(const ProcKernelProcessInfo&) = delete;
    ProcKernelProcessInfo& operator=(const ProcKernelProcessInfo&) = delete;

    std::uint32_t userID() override;
    // The size query walks the root and keeps the list; the fill call that follows for the
    // same uid copies that list instead of walking again. A fill call without a size query
    // before it walks afresh.
    int listUserPIDs(std::uint32_t uid, std::int32_t* buffer, int bufferSizeBytes) override;
    int resourceUsage(std::int32_t pid, KernelResourceUsage& usage) override;
    int bsdInfo(std::int32_t pid, KernelProcessBSDInfo& info) override;
    int path(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override;
    int name(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override;

    // For benchmarks and tests: system calls made so far, descriptors held open now, and
    // processes tracked since the last listing.
    std::uint64_t systemCallCount() const { return m_systemCalls; }
    std::size_t keptDescriptorCount() const { return m_keptDescriptors; }
    std::size_t trackedProcessCount() const { return m_entries.size(); }
    // Heap bytes the adapter holds, not counting the kernel's side of the descriptors.
    std::size_t heapBytes() const;
    // Whether a listed process may keep its files open (it is among the most recently active).
    bool keepsDescriptors(std::int32_t pid) const;

private:
    // One tracked process: 96 bytes, plus the kernel's side of its descriptors.
    struct Entry {
        std::int32_t pid = 0;
        int statFd = -1;
        int ioFd = -1;
        int schedFd = -1;
        std::uint64_t startTime = 0;
        std::uint64_t runCount = 0;           // last read from schedstat
        std::uint64_t ticksAtRunCount = 0;    // CPU ticks when it was read
        std::uint64_t ioCallsAtRunCount = 0;  // syscr + syscw when it was read
        std::uint64_t activity = 0;           // CPU ticks + syscr + syscw when last read
        std::uint64_t lastActiveScan = 0;     // the listing in which `activity` last moved
        std::uint64_t readBytes = 0;          // `io` as last read
        std::uint64_t writtenBytes = 0;
        std::uint64_t ioCalls = 0;
        bool hasStartTime = false;
        bool hasRunCount = false;
        bool hasIO = false;
        bool ioUnreadable = false;     // disk bytes reported as 0 for this instance
        bool schedUnreadable = false;  // wakeups reported as 0 for this instance
        bool recheckOwner = false;
        bool keeps = true;  // may keep its descriptors open
    };
    struct StatFields;

    bool scan(std::uint32_t uid);
    bool isKernelThread(std::int32_t pid);
    void chooseKeptProcesses();
    bool releaseDescriptors() override;
    bool ownedBy(std::int32_t pid, std::uint32_t uid);
    Entry* findEntry(std::int32_t pid);
    int readUsage(Entry& entry, KernelResourceUsage& usage, bool keep);
    long readFile(int& fd, std::int32_t pid, const char* leaf, char* buffer, std::size_t size, bool keep);
    int openRelative(const char* relativePath);
    void closeDescriptor(int& fd);
    void closeDescriptors(Entry& entry);
    void closeEntry(Entry& entry);

    std::filesystem::path m_procRoot;
    int m_rootFd = -1;
    CpuTimeEnergyModel m_energyModel;
    std::size_t m_maximumKeptProcesses = 0;
    std::size_t m_keptDescriptorLimit = 0;
    std::size_t m_keptDescriptors = 0;
    std::uint64_t m_systemCalls = 0;
    std::uint64_t m_scanCount = 0;

    // Tracked processes of m_entriesUid, ascending by pid: the listing and its descriptors.
    std::vector<Entry> m_entries;
    std::vector<Entry> m_spareEntries;
    // Other users' pids in the last walk, ascending.
    std::vector<std::int32_t> m_otherPIDs;
    std::vector<std::int32_t> m_spareOtherPIDs;
    // Kernel threads in the last walk, ascending; never read again.
    std::vector<std::int32_t> m_kernelThreadPIDs;
    std::vector<std::int32_t> m_spareKernelThreadPIDs;
    std::vector<std::uint64_t> m_activityScratch;
    std::vector<std::int32_t> m_listedPIDs;
    std::unique_ptr<char[]> m_directoryBuffer;
    std::size_t m_cursor = 0;
    std::uint32_t m_entriesUid = 0;
    bool m_haveEntriesUid = false;
    bool m_snapshotPending = false;
};

} // namespace voltari

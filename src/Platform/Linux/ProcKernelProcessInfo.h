// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/KernelProcessInfo.h"
#include "Platform/Linux/CpuTimeEnergyModel.h"
#include "Platform/Linux/FileDescriptor.h"
#include "Platform/Linux/ReapedChildren.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace voltari {

// The kernel's process information read from a /proc tree. A process is the user's when
// the user owns its /proc/PID directory (its effective user, dumpable or not). Kernel
// threads, which only root sees as its own, are never listed: kthreadd's children, or
// PF_KTHREAD in `stat`'s flags.
//
// Hot path, one refresh: one getdents64 pass over the kept root descriptor, then for every
// listed process one pread of `schedstat` through a descriptor kept open from refresh to
// refresh. Its first field, the main task's run time in nanoseconds, is the CPU time of a
// single-threaded process; while it and the run count stand still the process did not run,
// so nothing else of it can have changed and nothing else is read. When it moved, `stat`
// (thread count, exec) and `io` are read once each; `io` is not read on first sight, and its
// disk bytes count from its first reading (readIO). A process with more threads is counted
// from `stat` instead (schedstat covers the main task alone), which it then keeps open, and
// so is every process where `schedstat` is missing (kernels without CONFIG_SCHED_INFO).
//
// First sight: the owner check of a new process looks at /proc/PID/task, whose link count also
// gives its threads, so a single-threaded one is first read by `schedstat` alone and its
// `stat` waits until it runs or its parent is asked for. The instance it is handed out as is
// then numbered by the listing, not by its start time, so that learning the start time later
// changes nothing. Where the link count says nothing (a fixture tree) `stat` is read at once.
//
// A kept descriptor stays bound to the process instance it was opened for: once that process
// is reaped its reads fail with ESRCH, even when the pid has been reused. An exec (a new
// program in the same process, seen as new code and stack addresses in `stat`) counts as a
// new instance: the start time handed out changes with it, so its metadata is read again,
// and its owner is checked again (a set-user-ID program). Owners are otherwise looked up once
// per process; other users' processes every few listings, since they are never read.
//
// What is kept open is bounded twice. Each kept descriptor pins kernel memory that cannot be
// reclaimed while it is open (its seq_file buffer and records), so only the most recently
// active processes keep theirs, as many as kKeptKernelMemoryBudget allows; the others open,
// read and close their one file on each read. And a fixed reserve of the descriptor limit
// stays free for everything else in the process (sysfs, D-Bus, desktop entries, the UI);
// should an open anywhere still run out, this adapter gives kept descriptors back (a
// DescriptorCache) and keeps fewer. docs/performance.md has the measured figures.
//
// Not thread-safe; the refresh runs on one thread.
class ProcKernelProcessInfo final : public KernelProcessInfo, private DescriptorCache {
public:
    // Kernel memory that kept descriptors may pin, and what one pins (the 4 KB seq_file
    // buffer, charged to our memory cgroup, plus the open file and seq_file records).
    static constexpr std::size_t kKeptKernelMemoryBudget = 13'600'000;
    static constexpr std::size_t kKernelBytesPerKeptFile = 4'430;
    // One kept file per process.
    static constexpr std::size_t kMaximumKeptProcesses = kKeptKernelMemoryBudget / kKernelBytesPerKeptFile;
    // Descriptors below the soft limit that kept files never take.
    static constexpr std::size_t kReservedDescriptors = 64;

    // Whose processes listUserPIDs lists: the uid asked for (the port's contract), or every
    // user's (voltari-cli --all-users, as root: a machine's metrics for a fleet).
    enum class Owners { requested, everyone };

    // Keeps descriptors within the soft limit in force now (raising it is the executable's
    // decision: raiseOpenFileLimit in ProcessLimits.h). `cgroupRoot` is where the cgroup v2
    // tree is mounted (the machine's is kCgroupRoot); on a hybrid machine its "unified"
    // directory, found here, stands in. Empty: application cgroups are not read.
    static constexpr const char* kCgroupRoot = "/sys/fs/cgroup";
    explicit ProcKernelProcessInfo(std::filesystem::path procRoot = "/proc",
                                   std::size_t maximumKeptProcesses = kMaximumKeptProcesses,
                                   Owners owners = Owners::requested,
                                   const std::filesystem::path& cgroupRoot = {});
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
    int script(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override;

    // For benchmarks and tests: system calls made so far, descriptors held open now, and
    // processes tracked since the last listing.
    std::uint64_t systemCallCount() const { return m_systemCalls; }
    std::size_t keptDescriptorCount() const { return m_keptDescriptors; }
    std::size_t trackedProcessCount() const { return m_entries.size(); }
    // Application cgroups (app-*.scope, app-*.service) with a member listed, each with its
    // cpu.stat kept open.
    std::size_t applicationCgroupCount() const;
    // Heap bytes the adapter holds, not counting the kernel's side of the descriptors.
    std::size_t heapBytes() const;
    // Whether a listed process may keep its files open (it is among the most recently active).
    bool keepsDescriptors(std::int32_t pid) const;

private:
    // One tracked process, plus the kernel's side of its kept descriptor.
    struct Entry {
        std::int32_t pid = 0;
        std::int32_t parentPID = 0;
        int fd = -1;                          // kept: `stat` when countsFromStat, else `schedstat`
        std::uint64_t startTime = 0;          // ticks since boot, from `stat`
        std::uint64_t identity = 0;           // the instance: its start time, or a listing's number
        std::uint64_t generation = 0;         // execs seen in this process
        std::uint64_t execMark = 0;           // code and stack addresses from `stat`
        std::uint64_t threads = 0;
        std::uint64_t cpuNanoseconds = 0;     // run time handed out; never goes back
        std::uint64_t statNanoseconds = 0;    // `stat`'s CPU time when last read
        std::uint64_t runNanoseconds = 0;     // `schedstat` when last read
        std::uint64_t runCount = 0;
        std::uint64_t readBytes = 0;          // `io` as last read, less its first reading
        std::uint64_t writtenBytes = 0;
        std::uint64_t ioBaseRead = 0;         // `io` as first read, when it was first seen to run
        std::uint64_t ioBaseWritten = 0;
        std::uint64_t lastActiveScan = 0;     // the listing in which it last ran
        ReapedChildrenLedger reaped;          // children it waited for, unseen alive
        std::uint64_t firstHandedOut = 0;     // its own CPU ns handed out first, and last
        std::uint64_t lastHandedOut = 0;
        std::uint64_t cgroupRemainder = 0;    // its application cgroup's unseen CPU ns, while it leads
        std::int32_t appCgroup = -1;          // in m_appCgroups, once its cgroup was read
        char kernelName[16] = {};  // comm, from stat
        bool hasStat = false;
        bool hasIdentity = false;
        bool kernelThread = false;  // found by its stat after it was listed
        bool statPending = false;  // read since the counters last were
        bool hasCounters = false;
        bool countsFromStat = false;
        bool ioSeen = false;           // `io` read for this instance
        bool ioUnreadable = false;     // disk bytes reported as 0 for this instance
        bool schedUnreadable = false;  // counted from stat; wakeups reported as 0
        bool schedstatAwaitsFirstRun = false;  // all zeros on first sight: asked again once
        bool recheckOwner = false;
        bool keeps = true;  // may keep its descriptor open
        bool handedOut = false;
        bool cgroupChecked = false;
    };

    // An application's own cgroup (a desktop's app-*.scope or app-*.service): its cpu.stat
    // counts every task that ever ran there. What its members were not seen to use (exited
    // ones, children never waited for) goes to one of them, the leader.
    struct AppCgroup {
        std::string path;               // below the cgroup root, no leading '/'
        int fd = -1;                    // cpu.stat, kept
        std::uint64_t baseUsage = 0;    // ns, when first read
        std::uint64_t usage = 0;        // ns, at the last listing
        std::uint64_t seen = 0;         // members' own CPU handed out since the base, ns
        std::uint64_t remainder = 0;    // unseen so far, ns; only grows
        std::uint64_t createdScan = 0;
        std::int32_t leader = 0;
        std::size_t members = 0;        // 0: a free slot
    };

    bool scan(std::uint32_t uid);
    void chooseKeptProcesses();
    bool releaseDescriptors() override;
    bool ownedBy(std::int32_t pid, std::uint32_t uid, std::uint64_t* threads = nullptr);
    bool isKernelThread(std::int32_t pid);
    Entry* findEntry(std::int32_t pid);
    int readUsage(Entry& entry, KernelResourceUsage& usage, bool keep);
    int readCounters(Entry& entry, bool keep);
    int readStat(Entry& entry, bool throughKept, bool keep);
    bool readIO(Entry& entry);
    void fillUsage(const Entry& entry, KernelResourceUsage& usage) const;
    // The instance's own CPU time handed out: its own, and its reaped children's unseen (its
    // application cgroup's remainder is not its own).
    static std::uint64_t handedOutNanoseconds(const Entry& entry);
    long readFile(int& fd, std::int32_t pid, const char* leaf, char* buffer, std::size_t size, bool keep);
    int openRelative(const char* relativePath);
    const char* exeLink(std::int32_t pid);
    void closeDescriptor(int& fd);
    void closeEntry(Entry& entry);
    void classifyCgroup(Entry& entry);
    void leaveAppCgroup(Entry& entry);
    void updateAppCgroups();
    // An instance that has gone: what was handed out for it goes to its parent's ledger.
    void retireEntry(Entry& entry);
    void applyCredits();

    std::filesystem::path m_procRoot;
    Owners m_owners = Owners::requested;
    int m_rootFd = -1;
    CpuTimeEnergyModel m_energyModel;
    std::size_t m_maximumKeptProcesses = 0;
    std::size_t m_keptDescriptorLimit = 0;
    std::size_t m_keptDescriptors = 0;
    std::uint64_t m_systemCalls = 0;
    std::uint64_t m_scanCount = 0;
    std::uint64_t m_listedInstances = 0;  // identities handed out without a start time
    std::uint64_t m_watchStartTicks = 0;  // clock ticks since boot at the first listing
    std::uint32_t m_statFlags = 0;  // of the last stat read

    // Tracked processes of m_entriesUid, ascending by pid: the listing and its descriptors.
    std::vector<Entry> m_entries;
    std::vector<Entry> m_spareEntries;
    // Other users' pids in the last walk, ascending.
    std::vector<std::int32_t> m_otherPIDs;
    std::vector<std::int32_t> m_spareOtherPIDs;
    // Kernel threads in the last walk, ascending; never read again.
    std::vector<std::int32_t> m_kernelThreadPIDs;
    std::vector<std::int32_t> m_spareKernelThreadPIDs;
    // kthreadd's children, read once in a listing that has new processes of root.
    std::vector<std::int32_t> m_kernelThreadChildren;
    std::uint64_t m_kernelThreadParentScan = 0;
    bool m_checkedKernelThreadParent = false;
    bool m_haveKernelThreadParent = false;
    std::vector<std::uint64_t> m_activityScratch;
    std::vector<AppCgroup> m_appCgroups;
    int m_cgroupRootFd = -1;
    // Children gone since the last credit: parent pid, CPU ns handed out for them alive.
    std::vector<std::pair<std::int32_t, std::uint64_t>> m_pendingCredits;
    std::vector<std::int32_t> m_listedPIDs;
    std::unique_ptr<char[]> m_directoryBuffer;
    // The last exe link read, raw: path() and name() of one process read it once.
    std::int32_t m_exeLinkPID = 0;
    long m_exeLinkLength = -1;
    char m_exeLink[4096];
    std::size_t m_cursor = 0;
    std::uint32_t m_entriesUid = 0;
    bool m_haveEntriesUid = false;
    bool m_snapshotPending = false;
};

} // namespace voltari

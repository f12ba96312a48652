// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ProcKernelProcessInfo.h"

#include "Platform/Linux/ProcCounterParsing.h"
#include "Platform/Linux/ProcessLimits.h"
#include "Platform/Linux/ProcessNaming.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {

namespace {

constexpr std::size_t kDirectoryBufferSize = 32 * 1024;
// Another user's process is checked again every this many listings (16 s at the 2 s
// refresh), so one that became the user's moves over then.
constexpr std::uint64_t kOwnerRecheckPeriod = 8;
// A process counted from stat whose ticks stand still has io and schedstat read again after at
// most this many listings (I/O or wakeups in under one tick of CPU time).
constexpr std::uint64_t kRunCountRefreshPeriod = 4;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
constexpr int kInstanceGone = 1;
constexpr int kKernelThread = 2;
// Identities handed out for instances first seen without their start time: above every start
// time (ticks fit 48 bits for 89,000 years at 100 Hz), below the exec count's bits.
constexpr std::uint64_t kListedIdentityBit = 1ull << 63;
constexpr std::string_view kDeletedSuffix = " (deleted)";

template <typename Integer>
bool parseWhole(std::string_view text, Integer& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > kMax - b ? kMax : a + b;
}

constexpr std::uint32_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD, include/linux/sched.h

// Where a program's code and stack are: new with every exec. 0 or 1 each when hidden from us
// (a process that is not dumpable) or gone (a zombie has no address space).
std::uint64_t execMarkOf(const ProcStatCounters& stat)
{
    if (stat.startCode <= 1 && stat.endCode <= 1 && stat.startStack <= 1) {
        return 0;
    }
    return (stat.startCode * 0x9E3779B97F4A7C15ull) ^ (stat.endCode * 0xC2B2AE3D27D4EB4Full) ^ stat.startStack;
}

} // namespace

ProcKernelProcessInfo::ProcKernelProcessInfo(std::filesystem::path procRoot, std::size_t maximumKeptProcesses,
                                             Owners owners)
    : m_procRoot(std::move(procRoot))
    , m_owners(owners)
    , m_energyModel(::sysconf(_SC_CLK_TCK))
    , m_maximumKeptProcesses(maximumKeptProcesses)
    , m_directoryBuffer(std::make_unique<char[]>(kDirectoryBufferSize))
{
    const std::uint64_t softLimit = openFileLimit();
    m_keptDescriptorLimit =
        softLimit > kReservedDescriptors ? static_cast<std::size_t>(softLimit - kReservedDescriptors) : 0;
    m_rootFd = openDirectory(AT_FDCWD, m_procRoot.c_str()).release();
    ++m_systemCalls;
    registerDescriptorCache(this);
}

ProcKernelProcessInfo::~ProcKernelProcessInfo()
{
    unregisterDescriptorCache(this);
    for (Entry& entry : m_entries) {
        closeEntry(entry);
    }
    if (m_rootFd >= 0) {
        ::close(m_rootFd);
    }
}

std::uint32_t ProcKernelProcessInfo::userID()
{
    return ::getuid();
}

int ProcKernelProcessInfo::listUserPIDs(std::uint32_t uid, std::int32_t* buffer, int bufferSizeBytes)
{
    if (buffer == nullptr) {
        m_snapshotPending = false;
        if (!scan(uid)) {
            return 0;
        }
        m_snapshotPending = true;
        const std::size_t bytes = m_entries.size() * sizeof(std::int32_t);
        return static_cast<int>(std::min<std::size_t>(bytes, INT_MAX & ~3));
    }
    // The list may change between the size query and this call whichever way it is read;
    // the caller's spare slots are for that race, so a second walk would buy nothing.
    const bool fresh = m_snapshotPending && m_entriesUid == uid;
    m_snapshotPending = false;
    if (bufferSizeBytes < static_cast<int>(sizeof(std::int32_t))) {
        return 0;
    }
    if (!fresh && !scan(uid)) {
        return 0;
    }
    const std::size_t count = std::min(m_entries.size(), static_cast<std::size_t>(bufferSizeBytes) / 4);
    for (std::size_t i = 0; i < count; ++i) {
        buffer[i] = m_entries[i].pid;
    }
    return static_cast<int>(count * sizeof(std::int32_t));
}

bool ProcKernelProcessInfo::scan(std::uint32_t uid)
{
    if (m_rootFd < 0) {
        m_rootFd = openDirectory(AT_FDCWD, m_procRoot.c_str()).release();
        ++m_systemCalls;
        if (m_rootFd < 0) {
            return false;
        }
    }
    ++m_systemCalls;
    if (::lseek(m_rootFd, 0, SEEK_SET) < 0) {
        return false;
    }
    ++m_scanCount;
    m_exeLinkPID = 0;  // an exe link read before this listing may predate an exec
    m_listedPIDs.clear();
    char* const records = m_directoryBuffer.get();
    for (;;) {
        ++m_systemCalls;
        const ssize_t filled = ::getdents64(m_rootFd, records, kDirectoryBufferSize);
        if (filled < 0) {
            return false;
        }
        if (filled == 0) {
            break;
        }
        for (std::size_t offset = 0; offset < static_cast<std::size_t>(filled);) {
            unsigned short recordLength = 0;
            unsigned char type = DT_UNKNOWN;
            std::memcpy(&recordLength, records + offset + offsetof(dirent64, d_reclen), sizeof recordLength);
            std::memcpy(&type, records + offset + offsetof(dirent64, d_type), sizeof type);
            const std::string_view fileName(records + offset + offsetof(dirent64, d_name));
            offset += recordLength;
            std::int32_t pid = 0;
            if ((type == DT_DIR || type == DT_UNKNOWN) && !fileName.empty() && fileName.front() != '0'
                && fileName.find_first_not_of("0123456789") == std::string_view::npos
                && parseWhole(fileName, pid)) {
                m_listedPIDs.push_back(pid);
            }
        }
    }
    // procfs lists in ascending pid order; other file systems (fixtures) need the sort.
    if (!std::is_sorted(m_listedPIDs.begin(), m_listedPIDs.end())) {
        std::sort(m_listedPIDs.begin(), m_listedPIDs.end());
    }

    // A pid seen in the last walk names the same process (reuse within one refresh would
    // take a wrap of the whole pid space). So a process of the user has its owner looked up
    // when it is new and again after an exec; other users' processes, never read, every
    // kOwnerRecheckPeriod walks, to see one that became the user's.
    const bool sameUser = m_haveEntriesUid && m_entriesUid == uid;
    m_spareEntries.clear();
    m_spareOtherPIDs.clear();
    m_spareKernelThreadPIDs.clear();
    std::size_t old = 0;
    std::size_t other = 0;
    std::size_t kernelThread = 0;
    for (const std::int32_t pid : m_listedPIDs) {
        while (old < m_entries.size() && m_entries[old].pid < pid) {
            closeEntry(m_entries[old++]);
        }
        while (other < m_otherPIDs.size() && m_otherPIDs[other] < pid) {
            ++other;
        }
        while (kernelThread < m_kernelThreadPIDs.size() && m_kernelThreadPIDs[kernelThread] < pid) {
            ++kernelThread;
        }
        if (kernelThread < m_kernelThreadPIDs.size() && m_kernelThreadPIDs[kernelThread] == pid) {
            m_spareKernelThreadPIDs.push_back(pid);
            continue;
        }
        Entry* tracked = old < m_entries.size() && m_entries[old].pid == pid ? &m_entries[old++] : nullptr;
        const bool knownOther = !tracked && other < m_otherPIDs.size() && m_otherPIDs[other] == pid;
        if (tracked && tracked->kernelThread) {
            closeEntry(*tracked);
            m_spareKernelThreadPIDs.push_back(pid);
            continue;
        }
        const bool due = (static_cast<std::uint64_t>(pid) + m_scanCount) % kOwnerRecheckPeriod == 0;
        const bool fresh = !tracked && !knownOther;
        bool ours = false;
        std::uint64_t threads = 0;
        if (sameUser && tracked && !tracked->recheckOwner) {
            ours = true;
        } else if (sameUser && !due && knownOther) {
            ours = false;
        } else {
            ours = ownedBy(pid, uid, fresh ? &threads : nullptr);
        }
        if (ours && !tracked) {
            Entry entry;
            entry.pid = pid;
            entry.lastActiveScan = m_scanCount;
            if (threads == 1 && (uid == 0 || m_owners == Owners::everyone) && isKernelThread(pid)) {
                m_spareKernelThreadPIDs.push_back(pid);
                continue;
            }
            if (threads > 0) {
                // A new process whose threads the owner check counted: its first counters
                // need nothing else. stat comes when it first runs (or when its parent is
                // asked for), which would also tell a kernel thread that isKernelThread
                // missed.
                entry.threads = threads;
                entry.countsFromStat = threads > 1;
                entry.identity = kListedIdentityBit | ++m_listedInstances;
                entry.hasIdentity = true;
            } else if (readStat(entry, false, false) == 0 && (m_statFlags & kKernelThreadFlag) != 0) {
                // Threads not countable here (a fixture without task directories): stat,
                // read once, tells a kernel thread and gives the first counters their base.
                m_spareKernelThreadPIDs.push_back(pid);
                continue;
            }
            m_spareEntries.push_back(entry);
        } else if (ours) {
            m_spareEntries.push_back(*tracked);
            m_spareEntries.back().recheckOwner = false;
            // The descriptor moved with it: the old list must not close it again.
            tracked->fd = -1;
        } else {
            if (tracked) {
                closeEntry(*tracked);
            }
            m_spareOtherPIDs.push_back(pid);
        }
    }
    while (old < m_entries.size()) {
        closeEntry(m_entries[old++]);
    }
    m_otherPIDs.swap(m_spareOtherPIDs);
    m_kernelThreadPIDs.swap(m_spareKernelThreadPIDs);
    m_entries.swap(m_spareEntries);
    m_spareEntries.clear();
    chooseKeptProcesses();
    m_entriesUid = uid;
    m_haveEntriesUid = true;
    m_cursor = 0;
    return true;
}

// Marks the most recently active m_maximumKeptProcesses entries as keeping their descriptors
// and closes those of the rest. Among equally recent ones, those already holding descriptors
// stay, so that a steady machine opens nothing anew.
void ProcKernelProcessInfo::chooseKeptProcesses()
{
    if (m_entries.size() <= m_maximumKeptProcesses) {
        for (Entry& entry : m_entries) {
            entry.keeps = true;
        }
        return;
    }
    if (m_maximumKeptProcesses == 0) {
        for (Entry& entry : m_entries) {
            entry.keeps = false;
            closeDescriptor(entry.fd);
        }
        return;
    }
    m_activityScratch.clear();
    for (const Entry& entry : m_entries) {
        m_activityScratch.push_back(entry.lastActiveScan);
    }
    const auto nth = m_activityScratch.begin() + static_cast<std::ptrdiff_t>(m_maximumKeptProcesses - 1);
    std::nth_element(m_activityScratch.begin(), nth, m_activityScratch.end(), std::greater<>());
    const std::uint64_t threshold = *nth;
    std::size_t slots = m_maximumKeptProcesses;
    for (Entry& entry : m_entries) {
        entry.keeps = entry.lastActiveScan > threshold;
        slots -= entry.keeps ? 1 : 0;
    }
    for (const bool holding : {true, false}) {
        for (Entry& entry : m_entries) {
            if (slots > 0 && !entry.keeps && entry.lastActiveScan == threshold && (entry.fd >= 0) == holding) {
                entry.keeps = true;
                --slots;
            }
        }
    }
    for (Entry& entry : m_entries) {
        if (!entry.keeps) {
            closeDescriptor(entry.fd);
        }
    }
}

bool ProcKernelProcessInfo::keepsDescriptors(std::int32_t pid) const
{
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), pid,
                                        [](const Entry& entry, std::int32_t value) { return entry.pid < value; });
    return found != m_entries.end() && found->pid == pid && found->keeps && found->fd >= 0;
}

// The owner of /proc/PID is the process's effective user, whether or not it is dumpable
// (the files inside belong to root when it is not). /proc/PID/task has the same owner, and
// its link count is 2 plus the process's threads (proc_task_getattr), so for a new process
// one lookup gives both; `threads` stays 0 where the count is not that (a fixture tree).
bool ProcKernelProcessInfo::ownedBy(std::int32_t pid, std::uint32_t uid, std::uint64_t* threads)
{
    char name[32];
    auto [end, ec] = std::to_chars(name, name + 12, pid);
    (void)ec;
    struct stat status{};
    if (threads != nullptr) {
        std::memcpy(end, "/task", sizeof "/task");
        ++m_systemCalls;
        if (::fstatat(m_rootFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)) {
            if (status.st_uid != uid && m_owners != Owners::everyone) {
                return false;
            }
            *threads = status.st_nlink > 2 ? static_cast<std::uint64_t>(status.st_nlink) - 2 : 0;
            return true;
        }
    }
    *end = '\0';
    ++m_systemCalls;
    return ::fstatat(m_rootFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)
        && (status.st_uid == uid || m_owners == Owners::everyone);
}

// Kernel threads are kthreadd's children, and kthreadd is pid 2 wherever kernel threads are
// visible at all (rest_init starts it second); inside a pid namespace pid 2 is an ordinary
// process, which its stat's flags tell. Only root sees kernel threads as its own, so only a
// listing for root asks, once per listing that has new processes, in one read of kthreadd's
// children in place of a stat read of each.
bool ProcKernelProcessInfo::isKernelThread(std::int32_t pid)
{
    if (m_kernelThreadParentScan != m_scanCount) {
        m_kernelThreadParentScan = m_scanCount;
        if (!m_checkedKernelThreadParent) {
            m_checkedKernelThreadParent = true;
            Entry parent;
            parent.pid = 2;
            m_haveKernelThreadParent = readStat(parent, false, false) == 0 && (m_statFlags & kKernelThreadFlag) != 0;
        }
        m_kernelThreadChildren.clear();
        if (m_haveKernelThreadParent) {
            const int fd = openRelative("2/task/2/children");
            if (fd >= 0) {
                std::string text;
                for (std::size_t read = 0;;) {
                    text.resize(read + 16384);
                    ++m_systemCalls;
                    const ssize_t got = ::pread(fd, text.data() + read, text.size() - read, static_cast<off_t>(read));
                    if (got <= 0) {
                        text.resize(got < 0 ? 0 : read);
                        break;
                    }
                    read += static_cast<std::size_t>(got);
                }
                ++m_systemCalls;
                ::close(fd);
                parseProcChildren(text, m_kernelThreadChildren);
            }
        }
    }
    return (m_haveKernelThreadParent && pid == 2)
        || std::binary_search(m_kernelThreadChildren.begin(), m_kernelThreadChildren.end(), pid);
}

ProcKernelProcessInfo::Entry* ProcKernelProcessInfo::findEntry(std::int32_t pid)
{
    // The caller walks the listing in order, so the next entry is almost always the one.
    for (std::size_t i = m_cursor; i < m_entries.size() && i < m_cursor + 2; ++i) {
        if (m_entries[i].pid == pid) {
            m_cursor = i;
            return &m_entries[i];
        }
    }
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), pid,
                                        [](const Entry& entry, std::int32_t value) { return entry.pid < value; });
    if (found == m_entries.end() || found->pid != pid) {
        return nullptr;
    }
    m_cursor = static_cast<std::size_t>(found - m_entries.begin());
    return &*found;
}

int ProcKernelProcessInfo::resourceUsage(std::int32_t pid, KernelResourceUsage& usage)
{
    usage = {};
    if (pid <= 0) {
        return -1;
    }
    if (Entry* entry = findEntry(pid)) {
        return readUsage(*entry, usage, entry->keeps);
    }
    Entry transient;
    transient.pid = pid;
    return readUsage(transient, usage, false);
}

int ProcKernelProcessInfo::readUsage(Entry& entry, KernelResourceUsage& usage, bool keep)
{
    int result = readCounters(entry, keep);
    if (result == kInstanceGone) {
        // The instance the kept descriptor or the counters were bound to has gone; the pid
        // may now name another, read from the start.
        closeEntry(entry);
        result = readCounters(entry, keep);
    }
    if (result != 0) {
        closeEntry(entry);
        entry.kernelThread = result == kKernelThread;  // not listed from the next walk on
        return -1;
    }
    fillUsage(entry, usage);
    return 0;
}

// 0 when read, -1 when unreadable, kInstanceGone when another instance holds the pid now,
// kKernelThread when its stat says so.
int ProcKernelProcessInfo::readCounters(Entry& entry, bool keep)
{
    if (!entry.hasStat && !entry.hasIdentity) {
        const int stat = readStat(entry, false, false);
        if (stat != 0) {
            return -1;
        }
    }
    const std::int32_t pid = entry.pid;
    char buffer[256];
    if (!entry.countsFromStat) {
        const bool hadFd = entry.fd >= 0;
        const long length = readFile(entry.fd, pid, "schedstat", buffer, sizeof buffer, keep);
        if (length < 0 && hadFd) {
            return kInstanceGone;
        }
        const std::optional<ProcSchedstatCounters> sched =
            length < 0 ? std::nullopt : parseProcSchedstat(std::string_view(buffer, static_cast<std::size_t>(length)));
        if (!sched || (!entry.hasCounters && sched->runNanoseconds == 0 && sched->runCount == 0)) {
            // No scheduler statistics (a kernel without CONFIG_SCHED_INFO has no such file;
            // older ones printed zeros): counted from stat's ticks, without wakeups. Zeros are
            // also what a child not yet scheduled since its fork shows (seen under load), so
            // zeros are asked again on the next listing before they count as such a kernel.
            closeDescriptor(entry.fd);
            entry.schedUnreadable = !sched;
            entry.schedstatAwaitsFirstRun = sched.has_value();
            entry.countsFromStat = true;
        } else {
            if (entry.hasCounters && sched->runNanoseconds == entry.runNanoseconds
                && sched->runCount == entry.runCount) {
                return 0;  // it has not run since: none of its counters can have moved
            }
            entry.lastActiveScan = m_scanCount;
            if (entry.hasCounters && !entry.statPending) {
                // It ran, so it may have started a thread or another program.
                const int stat = readStat(entry, false, false);
                if (stat != 0) {
                    return stat > 0 ? kInstanceGone : -1;
                }
                if ((m_statFlags & kKernelThreadFlag) != 0) {
                    return kKernelThread;
                }
            }
            entry.statPending = false;
            if (entry.hasCounters) {
                const std::uint64_t ran = sched->runNanoseconds >= entry.runNanoseconds
                    ? sched->runNanoseconds - entry.runNanoseconds
                    : 0;
                entry.cpuNanoseconds = saturatingAdd(entry.cpuNanoseconds, ran);
            } else {
                entry.cpuNanoseconds = std::max(entry.statNanoseconds, sched->runNanoseconds);
            }
            entry.runNanoseconds = sched->runNanoseconds;
            entry.runCount = sched->runCount;
            if (entry.threads > 1) {
                // schedstat covers the main task alone: from now on every thread's time
                // comes from stat, and what the new threads ran so far with it.
                closeDescriptor(entry.fd);
                entry.countsFromStat = true;
                entry.cpuNanoseconds = std::max(entry.cpuNanoseconds, entry.statNanoseconds);
            }
            // Not on first sight: disk bytes count from its first run (readIO).
            if (entry.hasCounters && !readIO(entry)) {
                return -1;
            }
            entry.hasCounters = true;
            return 0;
        }
    }

    // Counted from stat: the CPU time of all threads, exited ones included, in ticks.
    const bool hadFd = entry.fd >= 0;
    const std::uint64_t before = entry.statNanoseconds;
    if (!entry.statPending) {
        const int stat = readStat(entry, true, keep);
        if (stat != 0) {
            return stat > 0 || hadFd ? kInstanceGone : -1;
        }
        if ((m_statFlags & kKernelThreadFlag) != 0) {
            return kKernelThread;
        }
    }
    entry.statPending = false;
    const bool ran = !entry.hasCounters || entry.statNanoseconds != before;
    if (entry.hasCounters) {
        entry.cpuNanoseconds = saturatingAdd(
            entry.cpuNanoseconds, entry.statNanoseconds >= before ? entry.statNanoseconds - before : 0);
    } else {
        entry.cpuNanoseconds = std::max(entry.cpuNanoseconds, entry.statNanoseconds);
    }
    if (ran) {
        entry.lastActiveScan = m_scanCount;
    }
    // Under one tick of CPU time shows no change here, so io and the run count are also read
    // every kRunCountRefreshPeriod listings.
    const bool due = (static_cast<std::uint64_t>(pid) + m_scanCount) % kRunCountRefreshPeriod == 0;
    // On first sight only a process that was never read by schedstat needs its run count here
    // (one whose threads were counted before anything was read): the base of its wakeups.
    const bool firstRunCount = !entry.hasCounters && entry.runCount == 0 && entry.runNanoseconds == 0
        && !entry.schedstatAwaitsFirstRun;
    if ((entry.hasCounters && (ran || due || entry.schedstatAwaitsFirstRun)) || firstRunCount) {
        if (entry.hasCounters && !readIO(entry)) {
            return -1;
        }
        if (!entry.schedUnreadable) {
            // With one thread (as the stat just read says) schedstat is read through the
            // descriptor it will be counted from, kept in place of stat's.
            const bool oneThread = entry.threads <= 1;
            int transient = -1;
            if (oneThread) {
                closeDescriptor(entry.fd);
            }
            int& fd = oneThread ? entry.fd : transient;
            const long length = readFile(fd, pid, "schedstat", buffer, sizeof buffer, oneThread && keep);
            std::optional<ProcSchedstatCounters> sched = length < 0
                ? std::nullopt
                : parseProcSchedstat(std::string_view(buffer, static_cast<std::size_t>(length)));
            if (sched && entry.schedstatAwaitsFirstRun) {
                entry.schedstatAwaitsFirstRun = false;
                if (sched->runNanoseconds == 0 && sched->runCount == 0) {
                    sched.reset();  // zeros again: a kernel that prints zeros
                }
            } else if (sched && firstRunCount && sched->runNanoseconds == 0 && sched->runCount == 0) {
                closeDescriptor(entry.fd);  // still counted from stat
                entry.schedstatAwaitsFirstRun = true;  // not yet scheduled, or a kernel of zeros
                entry.hasCounters = true;
                return 0;
            }
            if (sched) {
                entry.runNanoseconds = sched->runNanoseconds;
                entry.runCount = sched->runCount;
                if (oneThread) {
                    entry.countsFromStat = false;  // one thread again: back to schedstat
                }
            } else {
                closeDescriptor(entry.fd);  // still counted from stat
                entry.schedUnreadable = true;
            }
        }
    }
    entry.hasCounters = true;
    return 0;
}

// 0 when read, -1 when unreadable, 1 when another instance holds the pid now.
int ProcKernelProcessInfo::readStat(Entry& entry, bool throughKept, bool keep)
{
    char buffer[1024];
    int transient = -1;
    int& fd = throughKept ? entry.fd : transient;
    const long length = readFile(fd, entry.pid, "stat", buffer, sizeof buffer, throughKept && keep);
    if (length < 0) {
        return -1;
    }
    const std::optional<ProcStatCounters> stat = parseProcStat(std::string_view(buffer, static_cast<std::size_t>(length)));
    if (!stat) {
        return -1;
    }
    m_statFlags = stat->flags;
    if (entry.hasStat && stat->startTicks != entry.startTime) {
        return 1;
    }
    const std::uint64_t mark = execMarkOf(*stat);
    if (entry.hasStat && entry.execMark != 0 && mark != 0 && mark != entry.execMark) {
        ++entry.generation;         // another program: its metadata and history start again
        entry.recheckOwner = true;  // and a set-user-ID one has another owner
    }
    if (mark != 0) {
        entry.execMark = mark;
    }
    entry.parentPID = stat->parentPID;
    const std::size_t nameLength = std::min(stat->name.size(), sizeof entry.kernelName - 1);
    std::memcpy(entry.kernelName, stat->name.data(), nameLength);
    entry.kernelName[nameLength] = '\0';
    entry.startTime = stat->startTicks;
    if (!entry.hasIdentity) {
        entry.identity = stat->startTicks;
        entry.hasIdentity = true;
    }
    entry.threads = stat->threads;
    const std::uint64_t ticks = saturatingAdd(stat->userTicks, stat->systemTicks);
    const std::uint64_t perTick = m_energyModel.nanosecondsPerTick;
    entry.statNanoseconds = ticks > kMax / perTick ? kMax : ticks * perTick;
    entry.hasStat = true;
    entry.statPending = true;
    return 0;
}

// Disk bytes count from the first read of `io`, which comes when the process is first seen to
// run: one that never runs is never asked, and the first refresh reads no `io` at all. What it
// reads and writes in the interval of that first run counts as nothing (the rules charge disk
// traffic at most 2 W, at 1.5-3 mW per MB/s), and from the next interval on in full.
//
// A file that cannot be read although the process lives: `io` is refused for processes that
// are not dumpable (PTRACE_MODE_READ), or absent without task I/O accounting. Its counters are
// then 0 for the whole instance, so the process still counts by its CPU time. One that was
// readable and is refused now means the process changed credentials (a set-user-ID exec): it
// is skipped this time, so that no counter seems to run backwards, and the next listing
// checks its owner.
bool ProcKernelProcessInfo::readIO(Entry& entry)
{
    if (entry.ioUnreadable) {
        return true;
    }
    char buffer[512];
    int transient = -1;
    const long length = readFile(transient, entry.pid, "io", buffer, sizeof buffer, false);
    if (length < 0) {
        entry.ioUnreadable = true;
        if (entry.ioSeen) {
            entry.recheckOwner = true;
            return false;
        }
        entry.readBytes = entry.writtenBytes = 0;
        return true;
    }
    const auto io = parseProcIO(std::string_view(buffer, static_cast<std::size_t>(length)));
    const std::uint64_t read = io ? io->readBytes : 0;
    const std::uint64_t written = io ? io->writtenBytes : 0;
    if (!entry.ioSeen) {
        entry.ioSeen = true;
        entry.ioBaseRead = read;
        entry.ioBaseWritten = written;
    }
    entry.readBytes = read >= entry.ioBaseRead ? read - entry.ioBaseRead : 0;
    entry.writtenBytes = written >= entry.ioBaseWritten ? written - entry.ioBaseWritten : 0;
    return true;
}

void ProcKernelProcessInfo::fillUsage(const Entry& entry, KernelResourceUsage& usage) const
{
    // Start ticks fit 48 bits for 89,000 years at 100 Hz; the exec count goes above them.
    usage.processStartTime = entry.identity + (entry.generation << 48);
    usage.energyNanojoules = CpuTimeEnergyModel::energyNanojoulesOfRunTime(entry.cpuNanoseconds);
    usage.diskBytesRead = entry.readBytes;
    usage.diskBytesWritten = entry.writtenBytes;
    usage.packageIdleWakeups = 0;
    usage.interruptWakeups = entry.schedUnreadable ? 0 : entry.runCount;
}

int ProcKernelProcessInfo::bsdInfo(std::int32_t pid, KernelProcessBSDInfo& info)
{
    if (pid <= 0) {
        return 0;
    }
    // The owner: that of /proc/PID, the process's effective user (see ownedBy).
    char name[16];
    *std::to_chars(name, name + 12, pid).ptr = '\0';
    struct stat status{};
    ++m_systemCalls;
    if (::fstatat(m_rootFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
        return 0;
    }
    info.uid = status.st_uid;
    if (Entry* entry = findEntry(pid)) {
        if (!entry->hasStat && entry->hasIdentity) {
            // Listed but never run: its stat is read once, here, and kept for the counters.
            const bool pending = entry->statPending;
            const int stat = readStat(*entry, false, false);
            entry->statPending = pending;
            if (stat != 0) {
                return 0;
            }
        }
        if (entry->hasStat) {
            info.parentPID = static_cast<std::uint32_t>(entry->parentPID);  // of the instance just read
            return kBSDInfoSize;
        }
    }
    Entry transient;
    transient.pid = pid;
    if (readStat(transient, false, false) != 0) {
        return 0;
    }
    info.parentPID = static_cast<std::uint32_t>(transient.parentPID);
    return kBSDInfoSize;
}

// The raw exe link, " (deleted)" and all; null when unreadable. path() and then name() of
// one process share one read.
const char* ProcKernelProcessInfo::exeLink(std::int32_t pid)
{
    if (m_exeLinkPID != pid) {
        const ProcessFilePath link(pid, "exe");
        ++m_systemCalls;
        const ssize_t length = ::readlinkat(m_rootFd, link.c_str(), m_exeLink, sizeof m_exeLink - 1);
        // Unreadable (kernel thread, not dumpable, gone), or possibly cut short.
        m_exeLinkLength = length <= 0 || static_cast<std::size_t>(length) >= sizeof m_exeLink - 1 ? -1 : length;
        m_exeLink[m_exeLinkLength < 0 ? 0 : m_exeLinkLength] = '\0';
        m_exeLinkPID = pid;
    }
    return m_exeLinkLength < 0 ? nullptr : m_exeLink;
}

int ProcKernelProcessInfo::path(std::int32_t pid, char* buffer, std::uint32_t bufferSize)
{
    if (buffer == nullptr || bufferSize < 2) {
        return 0;
    }
    buffer[0] = '\0';
    if (pid <= 0) {
        return 0;
    }
    const char* link = exeLink(pid);
    if (link == nullptr) {
        return 0;
    }
    std::string_view target(link, static_cast<std::size_t>(m_exeLinkLength));
    // The link of a replaced or removed binary ends in " (deleted)" (proc(5)).
    if (target.ends_with(kDeletedSuffix)) {
        target.remove_suffix(kDeletedSuffix.size());
    }
    if (target.empty() || target.front() != '/' || target.size() >= bufferSize) {
        return 0;
    }
    std::memcpy(buffer, target.data(), target.size());
    buffer[target.size()] = '\0';
    return static_cast<int>(target.size());
}

// The name a user knows the process by (processDisplayName): a script's name for an
// interpreter, the executable's file name in full where the kernel's 15-byte name is cut.
// The command line is read only for an interpreter or an executable in memory.
int ProcKernelProcessInfo::name(std::int32_t pid, char* buffer, std::uint32_t bufferSize)
{
    if (buffer == nullptr || bufferSize < 2) {
        return 0;
    }
    buffer[0] = '\0';
    if (pid <= 0) {
        return 0;
    }
    const char* linkText = exeLink(pid);
    m_exeLinkPID = 0;  // read afresh next time: an exec changes it
    const std::optional<std::string_view> link =
        linkText ? std::optional<std::string_view>(std::string_view(linkText, static_cast<std::size_t>(m_exeLinkLength)))
                 : std::nullopt;
    std::optional<std::string> commandLine;
    if (link && processNameNeedsCommandLine(*link)) {
        char arguments[4096];
        int fd = -1;
        if (const long length = readFile(fd, pid, "cmdline", arguments, sizeof arguments, false); length > 0) {
            commandLine.emplace(arguments, static_cast<std::size_t>(length));
        }
    }
    // The kernel's name came with the stat read for the counters; only a pid not listed
    // reads its own.
    std::optional<std::string> comm;
    if (const Entry* entry = findEntry(pid); entry && entry->hasStat) {
        comm.emplace(entry->kernelName);
    } else {
        char text[64];
        int fd = -1;
        long length = readFile(fd, pid, "comm", text, sizeof text, false);
        if (length >= 0) {
            if (length > 0 && text[length - 1] == '\n') {
                --length;
            }
            comm.emplace(text, static_cast<std::size_t>(length));
        }
    }
    const std::optional<std::string> shown = processDisplayName(link, comm, commandLine);
    if (!shown || shown->empty() || shown->size() >= bufferSize) {
        return 0;
    }
    std::memcpy(buffer, shown->data(), shown->size());
    buffer[shown->size()] = '\0';
    return static_cast<int>(shown->size());
}

std::size_t ProcKernelProcessInfo::heapBytes() const
{
    return (m_entries.capacity() + m_spareEntries.capacity()) * sizeof(Entry)
        + (m_listedPIDs.capacity() + m_otherPIDs.capacity() + m_spareOtherPIDs.capacity()
           + m_kernelThreadPIDs.capacity() + m_spareKernelThreadPIDs.capacity())
            * sizeof(std::int32_t)
        + m_activityScratch.capacity() * sizeof(std::uint64_t)
        + m_kernelThreadChildren.capacity() * sizeof(std::int32_t)
        + kDirectoryBufferSize;
}

long ProcKernelProcessInfo::readFile(int& fd, std::int32_t pid, const char* leaf, char* buffer, std::size_t size,
                                     bool keep)
{
    if (fd >= 0) {
        ++m_systemCalls;
        const ssize_t got = ::pread(fd, buffer, size, 0);
        if (got >= 0) {
            return static_cast<long>(got);
        }
        const int error = errno;
        closeDescriptor(fd);
        errno = error;
        return -1;
    }
    const int opened = openRelative(ProcessFilePath(pid, leaf).c_str());
    if (opened < 0) {
        return -1;
    }
    ++m_systemCalls;
    const ssize_t got = ::pread(opened, buffer, size, 0);
    const int error = errno;
    if (got >= 0 && keep && m_keptDescriptors < m_keptDescriptorLimit) {
        fd = opened;
        ++m_keptDescriptors;
    } else {
        ++m_systemCalls;
        ::close(opened);
    }
    errno = error;
    return got < 0 ? -1 : static_cast<long>(got);
}

// Files of /proc/PID are regular files, so no fstat checks it: O_NONBLOCK alone keeps a FIFO
// in a fixture tree from blocking the open or the read.
int ProcKernelProcessInfo::openRelative(const char* relativePath)
{
    ++m_systemCalls;
    return openWithRetry(m_rootFd, relativePath, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
}

// Out of descriptors somewhere in the process: keep an eighth fewer than now (at least 16)
// from now on, closing those of the processes listed last. During a walk the new listing is
// still being built in m_spareEntries, so both lists are trimmed.
bool ProcKernelProcessInfo::releaseDescriptors()
{
    const std::size_t before = m_keptDescriptors;
    const std::size_t release = std::min(before, std::max<std::size_t>(16, before / 8));
    m_keptDescriptorLimit = before - release;
    for (std::vector<Entry>* entries : {&m_spareEntries, &m_entries}) {
        for (auto entry = entries->rbegin(); entry != entries->rend() && m_keptDescriptors > m_keptDescriptorLimit;
             ++entry) {
            closeDescriptor(entry->fd);
        }
    }
    return m_keptDescriptors < before;
}

void ProcKernelProcessInfo::closeDescriptor(int& fd)
{
    if (fd >= 0) {
        ++m_systemCalls;
        ::close(fd);
        fd = -1;
        --m_keptDescriptors;
    }
}

void ProcKernelProcessInfo::closeEntry(Entry& entry)
{
    closeDescriptor(entry.fd);
    const std::int32_t pid = entry.pid;
    const std::uint64_t lastActiveScan = entry.lastActiveScan;
    const bool keeps = entry.keeps;
    const bool recheckOwner = entry.recheckOwner;  // a read refused for new credentials
    entry = Entry{};
    entry.pid = pid;
    entry.lastActiveScan = lastActiveScan;
    entry.keeps = keeps;
    entry.recheckOwner = recheckOwner;
}

} // namespace voltari

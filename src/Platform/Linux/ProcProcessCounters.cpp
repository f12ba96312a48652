// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The /proc adapter's counters: schedstat, stat and io of one process, an exec seen in
// stat, and the usage handed out.
#include "Platform/Linux/ProcKernelProcessInfo.h"

#include "Platform/Linux/ProcKernelProcessInfoDetail.h"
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

using namespace procdetail;

int ProcKernelProcessInfo::readUsage(Entry& entry, KernelResourceUsage& usage, bool keep)
{
    int result = readCounters(entry, keep);
    if (result == kInstanceGone) {
        // The instance the kept descriptor or the counters were bound to has gone; the pid
        // may now name another, read from the start.
        retireEntry(entry);
        applyCredits();
        result = readCounters(entry, keep);
    }
    if (result != 0) {
        if (result == kKernelThread) {
            closeEntry(entry);
        } else {
            retireEntry(entry);  // most often gone between the listing and this read
            applyCredits();
        }
        entry.kernelThread = result == kKernelThread;  // not listed from the next walk on
        return -1;
    }
    fillUsage(entry, usage);
    const std::uint64_t own = handedOutNanoseconds(entry);
    const std::uint64_t previous = entry.lastHandedOut;
    const bool before = entry.handedOut;
    entry.lastHandedOut = own;
    if (!before) {
        entry.handedOut = true;
        entry.firstHandedOut = own;
    }
    if (entry.appCgroup >= 0) {
        AppCgroup& cgroup = m_appCgroups[static_cast<std::size_t>(entry.appCgroup)];
        if (cgroup.createdScan != m_scanCount && own > previous) {
            cgroup.seen = saturatingAdd(cgroup.seen, own - previous);
        }
    }
    if (!entry.cgroupChecked && before && entry.lastActiveScan == m_scanCount) {
        classifyCgroup(entry);
    }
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
            // stat, just read, counts every thread, exited ones included: threads that came
            // and went since the last refresh are caught up with here, and the main thread's
            // finer run time counts from there.
            entry.cpuNanoseconds = std::max(entry.cpuNanoseconds, entry.statNanoseconds);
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
        entry.cgroupChecked = false;  // and systemd-run's is moved to its unit before it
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
    const std::uint64_t reapedTicks = saturatingAdd(stat->reapedChildrenUserTicks, stat->reapedChildrenSystemTicks);
    // A process started after the first listing was watched from its start: what its children
    // used before this first reading of its stat (read when it first ran) counts too.
    if (m_watchStartTicks != 0 && stat->startTicks >= m_watchStartTicks) {
        entry.reaped.startFromZero();
    }
    entry.reaped.observe(reapedTicks > kMax / perTick ? kMax : reapedTicks * perTick);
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
// readable and is refused now either made itself non-dumpable (its owner is still the user:
// its disk bytes stay as last read) or changed credentials (a set-user-ID exec: another owner):
// that one is skipped this time, so that no counter seems to run backwards, and the next
// listing checks its owner.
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
            // Still the user's: it made itself non-dumpable (prctl), which closes io, exe and
            // a few more to its own user. The same process: its disk bytes stay where they
            // were and its CPU time goes on counting.
            if (m_haveEntriesUid && ownedBy(entry.pid, m_entriesUid)) {
                return true;
            }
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

std::uint64_t ProcKernelProcessInfo::handedOutNanoseconds(const Entry& entry)
{
    return saturatingAdd(entry.cpuNanoseconds, entry.reaped.unseenNanoseconds());
}

void ProcKernelProcessInfo::fillUsage(const Entry& entry, KernelResourceUsage& usage) const
{
    // Start ticks fit 48 bits for 89,000 years at 100 Hz; the exec count goes above them.
    usage.processStartTime = entry.identity + (entry.generation << 48);
    usage.processLifetime = entry.identity;
    usage.energyNanojoules =
        CpuTimeEnergyModel::energyNanojoulesOfRunTime(saturatingAdd(handedOutNanoseconds(entry), entry.cgroupRemainder));
    usage.diskBytesRead = entry.readBytes;
    usage.diskBytesWritten = entry.writtenBytes;
    usage.packageIdleWakeups = 0;
    usage.interruptWakeups = entry.schedUnreadable ? 0 : entry.runCount;
}

} // namespace voltari

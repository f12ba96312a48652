// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The /proc adapter's listing: one walk of the root per refresh, the owner of each process,
// and the kernel threads left out.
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
#include <ctime>
#include <limits>
#include <string>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {

using namespace procdetail;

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
    if (m_watchStartTicks == 0) {
        // /proc/PID/stat's start time counts clock ticks of CLOCK_BOOTTIME.
        timespec now{};
        if (::clock_gettime(CLOCK_BOOTTIME, &now) == 0) {
            const std::uint64_t ticks =
                (static_cast<std::uint64_t>(now.tv_sec) * 1'000'000'000 + static_cast<std::uint64_t>(now.tv_nsec))
                / m_energyModel.nanosecondsPerTick;
            m_watchStartTicks = ticks == 0 ? 1 : ticks;
        }
    }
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
            retireEntry(m_entries[old++]);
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
        retireEntry(m_entries[old++]);
    }
    m_otherPIDs.swap(m_spareOtherPIDs);
    m_kernelThreadPIDs.swap(m_spareKernelThreadPIDs);
    m_entries.swap(m_spareEntries);
    m_spareEntries.clear();
    applyCredits();
    updateAppCgroups();
    chooseKeptProcesses();
    m_entriesUid = uid;
    m_haveEntriesUid = true;
    m_cursor = 0;
    return true;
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

} // namespace voltari

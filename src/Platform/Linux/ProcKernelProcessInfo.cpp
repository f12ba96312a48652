// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The /proc adapter's face: construction and the port's calls, each handed to the files
// that do the work (ProcProcessListing, ProcProcessCounters, ProcProcessNames, ProcKeptDescriptors).
#include "Platform/Linux/ProcKernelProcessInfo.h"

#include "Platform/Linux/ProcKernelProcessInfoDetail.h"
#include "Platform/Linux/ProcCounterParsing.h"
#include "Platform/Linux/ProcessLimits.h"
#include "Platform/Linux/ProcessNaming.h"

#include <algorithm>
#include <numeric>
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

ProcKernelProcessInfo::ProcKernelProcessInfo(std::filesystem::path procRoot, std::size_t maximumKeptProcesses,
                                             Owners owners, const std::filesystem::path& cgroupRoot)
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
    // cgroup v2 at the root, or beside v1 in "unified" (systemd's hybrid layout).
    for (const std::filesystem::path& candidate : {cgroupRoot, cgroupRoot / "unified"}) {
        struct stat status{};
        if (!cgroupRoot.empty() && ::stat((candidate / "cgroup.controllers").c_str(), &status) == 0) {
            m_cgroupRootFd = openDirectory(AT_FDCWD, candidate.c_str()).release();
            break;
        }
    }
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
    if (m_cgroupRootFd >= 0) {
        ::close(m_cgroupRootFd);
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

std::size_t ProcKernelProcessInfo::heapBytes() const
{
    return (m_entries.capacity() + m_spareEntries.capacity()) * sizeof(Entry)
        + (m_listedPIDs.capacity() + m_otherPIDs.capacity() + m_spareOtherPIDs.capacity()
           + m_kernelThreadPIDs.capacity() + m_spareKernelThreadPIDs.capacity())
            * sizeof(std::int32_t)
        + m_activityScratch.capacity() * sizeof(std::uint64_t)
        + m_kernelThreadChildren.capacity() * sizeof(std::int32_t)
        + m_pendingCredits.capacity() * sizeof(m_pendingCredits[0])
        + std::accumulate(m_appCgroups.begin(), m_appCgroups.end(), m_appCgroups.capacity() * sizeof(AppCgroup),
                          [](std::size_t bytes, const AppCgroup& cgroup) { return bytes + cgroup.path.capacity(); })
        + kDirectoryBufferSize;
}

} // namespace voltari

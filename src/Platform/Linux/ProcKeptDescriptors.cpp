// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The /proc adapter's kept descriptors: which processes keep theirs, reads through them,
// and giving them back when descriptors run short.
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
    leaveAppCgroup(entry);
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

void ProcKernelProcessInfo::retireEntry(Entry& entry)
{
    if (entry.handedOut && entry.parentPID > 0 && entry.lastHandedOut > entry.firstHandedOut) {
        m_pendingCredits.emplace_back(entry.parentPID, entry.lastHandedOut - entry.firstHandedOut);
    }
    closeEntry(entry);
}

// A parent not listed (another user's, or gone itself) has nothing to credit. One that is
// listed but has no ledger base yet is read for the first time after the child left, so its
// base already holds the child; the ledger drops the credit then, unless the parent started
// after the first listing (its base is 0).
void ProcKernelProcessInfo::applyCredits()
{
    for (const auto& [parentPID, nanoseconds] : m_pendingCredits) {
        const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), parentPID,
                                            [](const Entry& entry, std::int32_t value) { return entry.pid < value; });
        if (found != m_entries.end() && found->pid == parentPID) {
            found->reaped.credit(nanoseconds);
        }
    }
    m_pendingCredits.clear();
}

} // namespace voltari

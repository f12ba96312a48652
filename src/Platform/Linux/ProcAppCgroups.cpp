// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The /proc adapter's application cgroups: which processes run in an application's own cgroup,
// and that cgroup's CPU time that none of them was seen to use.
//
// GNOME, Plasma and systemd-run start applications in units of their own (app-*.scope,
// app-*.service); the unit's cgroup counts every task that ever ran in it, exited ones
// included (cpu.stat usage_usec, readable without privilege). Its members keep their own
// figures, as every process does; what the cgroup used beyond them (children too short-lived
// to be seen and reaped by no member, or never reaped at all) is handed out as the leader's:
// the member longest listed, lowest pid first, which every member's application shares. So the
// application's total is the cgroup's. The cgroup's usage is read at the listing and compared
// with what its members were handed out in that refresh, so the remainder comes one refresh
// late; it only grows, and what arrives out of step is taken from the next growth.
#include "Platform/Linux/ProcKernelProcessInfo.h"

#include "Platform/Linux/ProcKernelProcessInfoDetail.h"
#include "Platform/Linux/SystemdUnitName.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <fcntl.h>
#include <unistd.h>

namespace voltari {

using namespace procdetail;

namespace {

constexpr std::size_t kMaximumCgroupFileBytes = 64 << 10;

// An application's own unit, by the last component of the cgroup path.
bool isApplicationUnit(std::string_view cgroupPath)
{
    const std::size_t slash = cgroupPath.rfind('/');
    const std::string_view unit = slash == std::string_view::npos ? cgroupPath : cgroupPath.substr(slash + 1);
    return (unit.ends_with(".scope") || unit.ends_with(".service")) && !applicationIdsFromUnitName(unit).empty();
}

} // namespace

std::size_t ProcKernelProcessInfo::applicationCgroupCount() const
{
    return static_cast<std::size_t>(std::count_if(m_appCgroups.begin(), m_appCgroups.end(),
                                                  [](const AppCgroup& cgroup) { return cgroup.members > 0; }));
}

// Read once per instance, the first time it is seen to run (and again after an exec): a
// process that never runs costs nothing here.
void ProcKernelProcessInfo::classifyCgroup(Entry& entry)
{
    entry.cgroupChecked = true;
    if (m_cgroupRootFd < 0) {
        return;
    }
    const ProcessFilePath file(entry.pid, "cgroup");
    const std::optional<std::string> text = readWholeFile(m_rootFd, file.c_str(), kMaximumCgroupFileBytes);
    m_systemCalls += text ? 3 : 1;  // open, read, close
    std::optional<std::string_view> found = text ? unifiedCgroupPath(*text) : std::nullopt;
    if (found && !isApplicationUnit(*found)) {
        found.reset();
    }
    std::string_view path = found.value_or(std::string_view());
    while (!path.empty() && path.front() == '/') {
        path.remove_prefix(1);
    }
    // An exec within the scope stays in it, and its count goes on.
    if (found && entry.appCgroup >= 0 && m_appCgroups[static_cast<std::size_t>(entry.appCgroup)].path == path) {
        return;
    }
    leaveAppCgroup(entry);
    if (!found) {
        return;
    }
    auto cgroup = std::find_if(m_appCgroups.begin(), m_appCgroups.end(),
                               [path](const AppCgroup& known) { return known.members > 0 && known.path == path; });
    if (cgroup == m_appCgroups.end()) {
        if (m_keptDescriptors >= m_keptDescriptorLimit) {
            return;
        }
        char buffer[512];
        const std::string statPath = std::string(path) + "/cpu.stat";
        const int fd = openWithRetry(m_cgroupRootFd, statPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        m_systemCalls += 2;
        const ssize_t got = fd < 0 ? -1 : ::pread(fd, buffer, sizeof buffer, 0);
        const std::optional<std::uint64_t> micros = got <= 0
            ? std::nullopt
            : parseCgroupCpuUsageMicroseconds(std::string_view(buffer, static_cast<std::size_t>(got)));
        if (!micros) {
            if (fd >= 0) {
                ::close(fd);
            }
            return;
        }
        cgroup = std::find_if(m_appCgroups.begin(), m_appCgroups.end(),
                              [](const AppCgroup& slot) { return slot.members == 0; });
        if (cgroup == m_appCgroups.end()) {
            cgroup = m_appCgroups.insert(m_appCgroups.end(), AppCgroup{});
        }
        *cgroup = AppCgroup{};
        cgroup->path = path;
        cgroup->fd = fd;
        ++m_keptDescriptors;
        cgroup->baseUsage = cgroup->usage = *micros > kMax / 1000 ? kMax : *micros * 1000;
        cgroup->createdScan = m_scanCount;
    }
    entry.appCgroup = static_cast<std::int32_t>(cgroup - m_appCgroups.begin());
    ++cgroup->members;
    // What it was handed out since it was first seen counts as seen; in the refresh that
    // first read the cgroup that time came before the base, so it does not; nor does the time
    // of a program before the exec that brought it here (systemd-run moves itself, then execs).
    if (cgroup->createdScan != m_scanCount && entry.handedOut && entry.generation == 0) {
        cgroup->seen = saturatingAdd(cgroup->seen, handedOutNanoseconds(entry) - entry.firstHandedOut);
    }
}

void ProcKernelProcessInfo::leaveAppCgroup(Entry& entry)
{
    if (entry.appCgroup < 0) {
        return;
    }
    AppCgroup& cgroup = m_appCgroups[static_cast<std::size_t>(entry.appCgroup)];
    entry.appCgroup = -1;
    if (cgroup.leader == entry.pid) {
        cgroup.leader = 0;
    }
    if (--cgroup.members == 0 && cgroup.fd >= 0) {
        ++m_systemCalls;
        ::close(cgroup.fd);
        cgroup.fd = -1;
        --m_keptDescriptors;
    }
}

// At each listing: the remainder of the last refresh to the leader, then the usage read anew.
void ProcKernelProcessInfo::updateAppCgroups()
{
    bool needLeader = false;
    for (AppCgroup& cgroup : m_appCgroups) {
        needLeader = needLeader || (cgroup.members > 0 && cgroup.leader == 0);
    }
    if (needLeader) {
        for (const Entry& entry : m_entries) {
            if (entry.appCgroup >= 0 && m_appCgroups[static_cast<std::size_t>(entry.appCgroup)].leader == 0) {
                m_appCgroups[static_cast<std::size_t>(entry.appCgroup)].leader = entry.pid;
            }
        }
    }
    for (AppCgroup& cgroup : m_appCgroups) {
        if (cgroup.members == 0 || cgroup.fd < 0) {
            continue;
        }
        const std::uint64_t grown = cgroup.usage - cgroup.baseUsage;
        const std::uint64_t unseen = grown > cgroup.seen ? grown - cgroup.seen : 0;
        if (unseen > cgroup.remainder) {
            const auto leader = std::lower_bound(m_entries.begin(), m_entries.end(), cgroup.leader,
                                                 [](const Entry& entry, std::int32_t pid) { return entry.pid < pid; });
            if (leader != m_entries.end() && leader->pid == cgroup.leader) {
                leader->cgroupRemainder = saturatingAdd(leader->cgroupRemainder, unseen - cgroup.remainder);
            }
            cgroup.remainder = unseen;
        }
        char buffer[512];
        ++m_systemCalls;
        const ssize_t got = ::pread(cgroup.fd, buffer, sizeof buffer, 0);
        const std::optional<std::uint64_t> micros = got <= 0
            ? std::nullopt
            : parseCgroupCpuUsageMicroseconds(std::string_view(buffer, static_cast<std::size_t>(got)));
        if (micros) {
            cgroup.usage = std::max(cgroup.usage, *micros > kMax / 1000 ? kMax : *micros * 1000);
        }
    }
}

} // namespace voltari

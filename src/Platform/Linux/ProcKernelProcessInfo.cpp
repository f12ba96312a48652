// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ProcKernelProcessInfo.h"

#include "Platform/Linux/ProcessLimits.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string_view>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {

namespace {

constexpr std::size_t kDirectoryBufferSize = 32 * 1024;
// A known process is assumed to keep its owner; each is checked again every this many
// listings (16 s at the 2 s refresh), so a process that changed owner moves over then.
constexpr std::uint64_t kOwnerRecheckPeriod = 8;
// A run count that seems not to have moved is read again after at most this many listings.
constexpr std::uint64_t kRunCountRefreshPeriod = 4;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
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

// `io` lines are "key: value"; read_bytes is counted when I/O is submitted to the block
// layer, write_bytes when pages are dirtied; syscr and syscw count read and write calls.
bool parseIO(std::string_view text, std::uint64_t& readBytes, std::uint64_t& writtenBytes, std::uint64_t& calls)
{
    std::uint64_t readCalls = 0;
    std::uint64_t writeCalls = 0;
    bool haveRead = false;
    bool haveWritten = false;
    while (!text.empty()) {
        const std::size_t lineEnd = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(std::min(lineEnd + 1, text.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        if (key == "read_bytes") {
            haveRead = parseWhole(value, readBytes);
        } else if (key == "write_bytes") {
            haveWritten = parseWhole(value, writtenBytes);
        } else if (key == "syscr") {
            parseWhole(value, readCalls);
        } else if (key == "syscw") {
            parseWhole(value, writeCalls);
        }
    }
    calls = readCalls + writeCalls;  // wraps harmlessly: only compared for change
    return haveRead && haveWritten;
}

// `schedstat` is "runtime-ns run-delay-ns run-count" of the main task.
bool parseRunCount(std::string_view text, std::uint64_t& runCount)
{
    for (int field = 0; field < 2; ++field) {
        const std::size_t space = text.find(' ');
        if (space == std::string_view::npos) {
            return false;
        }
        text.remove_prefix(space + 1);
    }
    const std::size_t end = text.find_first_of(" \n");
    return parseWhole(text.substr(0, end), runCount);
}

} // namespace

struct ProcKernelProcessInfo::StatFields {
    std::int32_t parentPID = 0;
    std::uint32_t flags = 0;
    std::uint64_t userTicks = 0;
    std::uint64_t systemTicks = 0;
    std::uint64_t startTicks = 0;
};

namespace {

// Fields of `stat` counted from 1. Field 2, the name in parentheses, may itself hold spaces
// and parentheses, so fields are counted from after the last ")": 4 is the parent, 9 the
// task's PF_* flags, 14 and
// 15 user and system time of all threads in clock ticks, 22 the start in ticks since boot.
template <typename Fields>
bool parseStat(std::string_view text, Fields& out)
{
    const std::size_t close = text.rfind(')');
    if (close == std::string_view::npos) {
        return false;
    }
    text.remove_prefix(close + 1);
    for (int field = 3; field <= 22; ++field) {
        while (!text.empty() && text.front() == ' ') {
            text.remove_prefix(1);
        }
        const std::size_t end = text.find_first_of(" \n");
        if (text.empty() || end == std::string_view::npos) {
            return false;  // a field cut short by the end of what was read
        }
        const std::string_view token = text.substr(0, end);
        text.remove_prefix(end);
        bool ok = true;
        switch (field) {
        case 4: ok = parseWhole(token, out.parentPID); break;
        case 9: ok = parseWhole(token, out.flags); break;
        case 14: ok = parseWhole(token, out.userTicks); break;
        case 15: ok = parseWhole(token, out.systemTicks); break;
        case 22: ok = parseWhole(token, out.startTicks); break;
        default: break;
        }
        if (!ok) {
            return false;
        }
    }
    return true;
}

} // namespace

bool parseProcStat(std::string_view text, ProcStatFields& fields)
{
    return parseStat(text, fields);
}

bool parseProcIO(std::string_view text, std::uint64_t& readBytes, std::uint64_t& writtenBytes, std::uint64_t& calls)
{
    return parseIO(text, readBytes, writtenBytes, calls);
}

bool parseProcSchedstatRunCount(std::string_view text, std::uint64_t& runCount)
{
    return parseRunCount(text, runCount);
}

ProcKernelProcessInfo::ProcKernelProcessInfo(std::filesystem::path procRoot, std::size_t maximumKeptProcesses)
    : m_procRoot(std::move(procRoot))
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
    // take a wrap of the whole pid space), so only new pids, and each known one every
    // kOwnerRecheckPeriod walks, have their owner looked up.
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
        const bool due = (static_cast<std::uint64_t>(pid) + m_scanCount) % kOwnerRecheckPeriod == 0;
        bool ours = false;
        if (sameUser && !due && tracked && !tracked->recheckOwner) {
            ours = true;
        } else if (sameUser && !due && knownOther) {
            ours = false;
        } else {
            ours = ownedBy(pid, uid);
        }
        if (ours && !tracked) {
            // A new process: its stat says whether it is a kernel thread (read once,
            // through a descriptor that is not kept: a listed process keeps files only once
            // its counters are read).
            if (isKernelThread(pid)) {
                m_spareKernelThreadPIDs.push_back(pid);
                continue;
            }
            Entry entry;
            entry.pid = pid;
            entry.lastActiveScan = m_scanCount;
            m_spareEntries.push_back(entry);
        } else if (ours) {
            m_spareEntries.push_back(*tracked);
            m_spareEntries.back().recheckOwner = false;
            // The descriptors moved with it: the old list must not close them again.
            tracked->statFd = tracked->ioFd = tracked->schedFd = -1;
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
    ++m_scanCount;
    return true;
}

bool ProcKernelProcessInfo::isKernelThread(std::int32_t pid)
{
    constexpr std::uint32_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD, include/linux/sched.h
    char buffer[1024];
    int fd = -1;
    const long length = readFile(fd, pid, "stat", buffer, sizeof buffer, false);
    StatFields fields;
    return length >= 0 && parseStat(std::string_view(buffer, static_cast<std::size_t>(length)), fields)
        && (fields.flags & kKernelThreadFlag) != 0;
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
            closeDescriptors(entry);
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
            if (slots > 0 && !entry.keeps && entry.lastActiveScan == threshold && (entry.statFd >= 0) == holding) {
                entry.keeps = true;
                --slots;
            }
        }
    }
    for (Entry& entry : m_entries) {
        if (!entry.keeps) {
            closeDescriptors(entry);
        }
    }
}

bool ProcKernelProcessInfo::keepsDescriptors(std::int32_t pid) const
{
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), pid,
                                        [](const Entry& entry, std::int32_t value) { return entry.pid < value; });
    return found != m_entries.end() && found->pid == pid && found->keeps
        && (found->statFd >= 0 || found->ioFd >= 0 || found->schedFd >= 0);
}

// The owner of /proc/PID is the process's effective user, whether or not it is dumpable
// (the files inside belong to root when it is not).
bool ProcKernelProcessInfo::ownedBy(std::int32_t pid, std::uint32_t uid)
{
    char name[32];
    auto [end, ec] = std::to_chars(name, name + 12, pid);
    (void)ec;
    *end = '\0';
    struct stat status{};
    ++m_systemCalls;
    return ::fstatat(m_rootFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == uid;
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
    char buffer[1024];
    const std::int32_t pid = entry.pid;
    const auto text = [&buffer](long length) { return std::string_view(buffer, static_cast<std::size_t>(length)); };

    StatFields fields;
    const bool hadStat = entry.statFd >= 0;
    long length = readFile(entry.statFd, pid, "stat", buffer, sizeof buffer, keep);
    if (length < 0 && hadStat) {
        // The instance the descriptor was bound to has gone; the pid may now name another.
        closeEntry(entry);
        length = readFile(entry.statFd, pid, "stat", buffer, sizeof buffer, keep);
    }
    if (length < 0 || !parseStat(text(length), fields)) {
        closeEntry(entry);
        return -1;
    }
    if (entry.hasStartTime && entry.startTime != fields.startTicks) {
        // Another instance under the same pid: its io and schedstat must be opened afresh.
        closeDescriptor(entry.ioFd);
        closeDescriptor(entry.schedFd);
        entry.ioUnreadable = false;
        entry.schedUnreadable = false;
        entry.hasRunCount = false;
        entry.hasIO = false;
    }
    entry.startTime = fields.startTicks;
    entry.hasStartTime = true;

    // A file that cannot be read although the process lives: `io` is refused for processes
    // that are not dumpable (PTRACE_MODE_READ), or absent without task I/O accounting. Its
    // counters are reported as 0 for the whole instance, so the process still counts by its
    // CPU time. A kept descriptor that starts failing means the process changed credentials
    // (a set-user-ID exec): skip it this time, so that no counter seems to run backwards,
    // and have the next listing check its owner.
    const auto stillRunning = [&]() {
        return readFile(entry.statFd, pid, "stat", buffer, sizeof buffer, keep) >= 0;
    };

    std::uint64_t readBytes = 0;
    std::uint64_t writtenBytes = 0;
    std::uint64_t ioCalls = 0;
    const std::uint64_t ticks = saturatingAdd(fields.userTicks, fields.systemTicks);
    // A listed process beyond the kept ones has been idle longest, and reopening `io` costs
    // as much as the rest of its read: while its CPU time stands still, its counters are
    // the ones read before, read again at least every kRunCountRefreshPeriod listings (so
    // I/O done in under one tick of CPU time shows that much later).
    const bool ioDue = keep || !entry.hasIO || ticks + entry.ioCalls != entry.activity
        || (static_cast<std::uint64_t>(pid) + m_scanCount) % kRunCountRefreshPeriod == 0;
    if (!entry.ioUnreadable && !ioDue) {
        readBytes = entry.readBytes;
        writtenBytes = entry.writtenBytes;
        ioCalls = entry.ioCalls;
    } else if (!entry.ioUnreadable) {
        const bool hadIO = entry.ioFd >= 0;
        length = readFile(entry.ioFd, pid, "io", buffer, sizeof buffer, keep);
        if (length < 0) {
            if (!stillRunning()) {
                closeEntry(entry);
                return -1;
            }
            entry.ioUnreadable = true;
            if (hadIO) {
                entry.recheckOwner = true;
                return -1;
            }
        } else if (!parseIO(text(length), readBytes, writtenBytes, ioCalls)) {
            readBytes = 0;
            writtenBytes = 0;
        }
        entry.readBytes = readBytes;
        entry.writtenBytes = writtenBytes;
        entry.ioCalls = ioCalls;
        entry.hasIO = true;
    }

    if (const std::uint64_t activity = ticks + ioCalls; activity != entry.activity) {
        entry.activity = activity;  // wraps harmlessly: only compared for change
        entry.lastActiveScan = m_scanCount;
    }

    // Wakeups: the main task's run count from `schedstat`. Summing the voluntary switches of
    // every task/*/status, or reading the main task's `status` alone, costs several times as
    // much (the README's "Cost" section has the figures); schedstat kept open is still about
    // a quarter of the stat+io floor, so it is read only when the process may have run since
    // it was last read: its CPU ticks or its read/write call counts moved, or every few
    // listings regardless. A count that did not
    // move is the one read before; in the worst case (under one tick of CPU and no read or
    // write call for a while) it lags by kRunCountRefreshPeriod listings. Every wakeup is one
    // run, and so is a preemption, which only a process keeping a CPU busy sees in numbers;
    // its CPU time outweighs them.
    const bool runCountDue = !entry.hasRunCount || ticks != entry.ticksAtRunCount
        || ioCalls != entry.ioCallsAtRunCount
        || (static_cast<std::uint64_t>(pid) + m_scanCount) % kRunCountRefreshPeriod == 0;
    if (!entry.schedUnreadable && runCountDue) {
        const bool hadSched = entry.schedFd >= 0;
        length = readFile(entry.schedFd, pid, "schedstat", buffer, sizeof buffer, keep);
        std::uint64_t runCount = 0;
        if (length < 0) {
            if (!stillRunning()) {
                closeEntry(entry);
                return -1;
            }
            entry.schedUnreadable = true;
            if (hadSched) {
                return -1;
            }
        } else if (!parseRunCount(text(length), runCount)) {
            runCount = 0;
        }
        entry.runCount = runCount;
        entry.ticksAtRunCount = ticks;
        entry.ioCallsAtRunCount = ioCalls;
        entry.hasRunCount = true;
    } else if (entry.schedUnreadable) {
        entry.runCount = 0;
    }

    usage.processStartTime = fields.startTicks;
    usage.energyNanojoules = m_energyModel.energyNanojoules(fields.userTicks, fields.systemTicks);
    usage.diskBytesRead = readBytes;
    usage.diskBytesWritten = writtenBytes;
    usage.packageIdleWakeups = 0;
    usage.interruptWakeups = entry.runCount;
    return 0;
}

int ProcKernelProcessInfo::bsdInfo(std::int32_t pid, KernelProcessBSDInfo& info)
{
    if (pid <= 0) {
        return 0;
    }
    char buffer[1024];
    Entry* entry = findEntry(pid);
    int transientFd = -1;
    int& fd = entry ? entry->statFd : transientFd;
    const long length = readFile(fd, pid, "stat", buffer, sizeof buffer, entry && entry->hasStartTime && entry->keeps);
    StatFields fields;
    if (length < 0 || !parseStat(std::string_view(buffer, static_cast<std::size_t>(length)), fields)) {
        return 0;
    }
    if (entry && entry->hasStartTime && entry->startTime != fields.startTicks) {
        return 0;  // not the instance whose counters were just read
    }
    info.parentPID = static_cast<std::uint32_t>(fields.parentPID);
    return kBSDInfoSize;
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
    const ProcessFilePath link(pid, "exe");
    ++m_systemCalls;
    const ssize_t linkLength = ::readlinkat(m_rootFd, link.c_str(), buffer, bufferSize - 1);
    if (linkLength <= 0 || static_cast<std::uint32_t>(linkLength) >= bufferSize - 1) {
        buffer[0] = '\0';
        return 0;  // unreadable (kernel thread, not dumpable, gone) or possibly cut short
    }
    std::size_t length = static_cast<std::size_t>(linkLength);
    // The link of a replaced or removed binary ends in " (deleted)" (proc(5)).
    if (std::string_view(buffer, length).ends_with(kDeletedSuffix)) {
        length -= kDeletedSuffix.size();
    }
    if (length == 0 || buffer[0] != '/') {
        buffer[0] = '\0';
        return 0;
    }
    buffer[length] = '\0';
    return static_cast<int>(length);
}

int ProcKernelProcessInfo::name(std::int32_t pid, char* buffer, std::uint32_t bufferSize)
{
    if (buffer == nullptr || bufferSize < 2) {
        return 0;
    }
    buffer[0] = '\0';
    if (pid <= 0) {
        return 0;
    }
    int fd = -1;
    long length = readFile(fd, pid, "comm", buffer, bufferSize - 1, false);
    if (length < 0) {
        buffer[0] = '\0';
        return 0;
    }
    if (length > 0 && buffer[length - 1] == '\n') {
        --length;
    }
    buffer[length] = '\0';
    return static_cast<int>(length);
}

std::size_t ProcKernelProcessInfo::heapBytes() const
{
    return (m_entries.capacity() + m_spareEntries.capacity()) * sizeof(Entry)
        + (m_listedPIDs.capacity() + m_otherPIDs.capacity() + m_spareOtherPIDs.capacity()
           + m_kernelThreadPIDs.capacity() + m_spareKernelThreadPIDs.capacity())
            * sizeof(std::int32_t)
        + m_activityScratch.capacity() * sizeof(std::uint64_t)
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

int ProcKernelProcessInfo::openRelative(const char* relativePath)
{
    m_systemCalls += 2;  // the open and the check that it is a regular file
    return openRegularFile(m_rootFd, relativePath).release();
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
            closeDescriptors(*entry);
        }
    }
    return m_keptDescriptors < before;
}

void ProcKernelProcessInfo::closeDescriptors(Entry& entry)
{
    closeDescriptor(entry.statFd);
    closeDescriptor(entry.ioFd);
    closeDescriptor(entry.schedFd);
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
    closeDescriptors(entry);
    entry.hasStartTime = false;
    entry.ioUnreadable = false;
    entry.schedUnreadable = false;
    entry.hasRunCount = false;
    entry.hasIO = false;
}

} // namespace voltari

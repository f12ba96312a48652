// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The /proc adapter's names: the executable path and the name a process is shown by.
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

// The script an interpreter runs (scriptIdentity): its command line, and where it is relative,
// the process's working directory. Read once per instance, for processes the rules name.
int ProcKernelProcessInfo::script(std::int32_t pid, char* buffer, std::uint32_t bufferSize)
{
    if (buffer == nullptr || bufferSize < 2 || pid <= 0) {
        return 0;
    }
    buffer[0] = '\0';
    const char* linkText = exeLink(pid);
    if (linkText == nullptr) {
        return 0;
    }
    const std::string link(linkText, static_cast<std::size_t>(m_exeLinkLength));
    if (!processNameNeedsCommandLine(link)) {
        return 0;
    }
    char arguments[4096];
    int fd = -1;
    const long length = readFile(fd, pid, "cmdline", arguments, sizeof arguments, false);
    if (length <= 0) {
        return 0;
    }
    const std::string_view commandLine(arguments, static_cast<std::size_t>(length));
    char directory[4096];
    std::optional<std::string_view> workingDirectory;
    const ProcessFilePath cwd(pid, "cwd");
    ++m_systemCalls;
    if (const ssize_t got = ::readlinkat(m_rootFd, cwd.c_str(), directory, sizeof directory - 1);
        got > 0 && static_cast<std::size_t>(got) < sizeof directory - 1) {
        workingDirectory.emplace(directory, static_cast<std::size_t>(got));
    }
    std::string_view target(link);
    if (target.ends_with(kDeletedSuffix)) {
        target.remove_suffix(kDeletedSuffix.size());
    }
    const std::optional<std::string> identity = scriptIdentity(target, commandLine, workingDirectory);
    if (!identity || identity->size() >= bufferSize) {
        return 0;
    }
    std::memcpy(buffer, identity->data(), identity->size());
    buffer[identity->size()] = '\0';
    return static_cast<int>(identity->size());
}

} // namespace voltari

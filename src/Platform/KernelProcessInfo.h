// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>

namespace voltari {

// Cumulative counters of one process instance since it started.
struct KernelResourceUsage {
    std::uint64_t processStartTime = 0;   // kernel time units; compared only for equality
    // The process across the programs it runs: equal before and after an exec where
    // processStartTime tells the programs apart; 0 where the kernel does not say.
    std::uint64_t processLifetime = 0;
    std::uint64_t energyNanojoules = 0;
    std::uint64_t diskBytesRead = 0;
    std::uint64_t diskBytesWritten = 0;
    std::uint64_t packageIdleWakeups = 0;
    std::uint64_t interruptWakeups = 0;
};

// What the ranking needs of the kernel's per-process "BSD info" record.
struct KernelProcessBSDInfo {
    std::uint32_t parentPID = 0;
    std::uint32_t uid = 0;  // the owner (effective user)
};

// The kernel's per-process information, with the calling conventions and failure results
// of the process information calls: byte counts in, byte counts out.
class KernelProcessInfo {
public:
    static constexpr int kBSDInfoSize = 136;

    virtual ~KernelProcessInfo() = default;

    virtual std::uint32_t userID() = 0;

    // The processes of `uid`. With no buffer (null, 0): the bytes needed. With a buffer:
    // fills 4-byte identifiers and returns the bytes filled. 0 or less on failure.
    virtual int listUserPIDs(std::uint32_t uid, std::int32_t* buffer, int bufferSizeBytes) = 0;

    // 0 on success, `usage` filled.
    virtual int resourceUsage(std::int32_t pid, KernelResourceUsage& usage) = 0;

    // The bytes filled; exactly kBSDInfoSize on success.
    virtual int bsdInfo(std::int32_t pid, KernelProcessBSDInfo& info) = 0;

    // Greater than 0 on success, `buffer` holding a NUL-terminated absolute path.
    virtual int path(std::int32_t pid, char* buffer, std::uint32_t bufferSize) = 0;

    // Greater than 0 on success, `buffer` holding a NUL-terminated short name.
    virtual int name(std::int32_t pid, char* buffer, std::uint32_t bufferSize) = 0;

    // For a process that is an interpreter running a script: greater than 0, `buffer` holding
    // a NUL-terminated text that tells the script apart (its absolute path). 0 for any other
    // process, and where the platform does not say.
    virtual int script(std::int32_t pid, char* buffer, std::uint32_t bufferSize)
    {
        (void)pid;
        (void)buffer;
        (void)bufferSize;
        return 0;
    }
};

} // namespace voltari

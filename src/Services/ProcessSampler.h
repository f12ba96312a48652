// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/KernelProcessInfo.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace voltari {

// One reading of one process's cumulative counters, totals since the instance started.
struct ResourceSample {
    std::uint64_t processStartTime = 0;  // identity of the process instance; equality only
    std::uint64_t energyNanojoules = 0;
    std::uint64_t diskBytesRead = 0;
    std::uint64_t diskBytesWritten = 0;
    std::uint64_t wakeups = 0;           // saturates at all ones
    std::chrono::system_clock::time_point date{};  // the refresh that took it
    std::uint64_t processLifetime = 0;   // the same across an exec; 0 when unknown
};

// What the ranking needs to know of a process besides its counters.
struct ProcessMetadata {
    std::int32_t parentPID = 0;
    std::uint32_t uid = 0;
    std::optional<std::string> executablePath;
    std::string name;
    // For an interpreter running a script, what tells the script apart (its path); else absent.
    std::optional<std::string> script;
};

// One process in one refresh. The metadata lives in the sampler's cache; the record refers to
// it instead of copying its strings. It is read only when asked for (ProcessSampler::metadata),
// so null here means not read yet for this instance.
struct ProcessRecord {
    ResourceSample sample;
    const ProcessMetadata* metadata = nullptr;
    bool metadataUnreadable = false;  // asked for this refresh and not readable: left out
};
using ProcessRecordMap = std::pmr::unordered_map<std::int32_t, ProcessRecord>;

// Reads every process of the user once per refresh: the process list, each process's
// counters, and the history of samples within the rolling window. Metadata (path, name, parent)
// is read once per process instance, and only when the rules ask for it: a process that never
// used energy, and so is never ranked nor an ancestor of a ranked one, is never named. Per-process state is keyed by identifier and checked against the process
// start time, because identifiers are reused.
class ProcessSampler {
public:
    using Timestamp = std::chrono::system_clock::time_point;

    // The record map's nodes come from `refreshMemory`; a pool that outlives the sampler
    // keeps a steady refresh from allocating per process.
    explicit ProcessSampler(std::unique_ptr<KernelProcessInfo> kernel,
                            std::pmr::memory_resource* refreshMemory = std::pmr::get_default_resource());

    // The user's processes in the kernel's order, without 0 and negative entries; valid until
    // the next call.
    std::span<const std::int32_t> userProcessIDs();

    // Text of a kernel character buffer: the bytes before the first NUL, each ill-formed
    // UTF-8 sequence replaced by U+FFFD (one per maximal subpart). Never fails.
    static std::string string(std::span<const char> buffer);

    // Parent, executable path and name, read from the kernel; absent when its process record
    // cannot be read.
    std::optional<ProcessMetadata> processMetadata(std::int32_t pid);

    // Every process of the user whose counters could be read, dated `now`, without metadata
    // unless it was read for the same instance before; valid until the next call.
    const ProcessRecordMap& processRecords(Timestamp now);
    const ProcessRecordMap& records() const { return m_records; }

    // The metadata of a process of this refresh's records: the instance's cached one, else read
    // now and kept. Null when `pid` has no record or its metadata cannot be read; the process
    // is then left out of this refresh (not charged, and pruned as though it had no record).
    const ProcessMetadata* metadata(std::int32_t pid);

    // Appends `sample` to the process's history (starting it again for a new instance, but not
    // for the next program of the same process after an exec), drops what left the window,
    // keeping at least two samples, and returns the oldest one left.
    ResourceSample updateHistory(std::int32_t pid, const ResourceSample& sample, Timestamp now);

    // The program `sample` replaces by an exec (the same process lifetime, another program):
    // the start time of the program in the history's last sample. Absent for anything else.
    std::optional<std::uint64_t> replacedProgram(std::int32_t pid, const ResourceSample& sample) const;

    // Forgets the histories and metadata of processes not in `records`, or left out of them.
    void prune(const ProcessRecordMap& records);

    // What the refreshes so far left behind: empty, or null, for a process not tracked.
    std::span<const ResourceSample> history(std::int32_t pid) const;
    const ProcessMetadata* cachedMetadata(std::int32_t pid) const;

private:
    struct CachedProcessMetadata {
        std::uint64_t processStartTime = 0;
        ProcessMetadata metadata;
    };

    std::unique_ptr<KernelProcessInfo> m_kernel;
    std::unordered_map<std::int32_t, std::vector<ResourceSample>> m_sampleHistory;
    std::unordered_map<std::int32_t, CachedProcessMetadata> m_metadataCache;
    ProcessRecordMap m_records;  // rebuilt every refresh; its nodes go back to the pool
    std::vector<std::int32_t> m_pidBuffer;
    std::array<char, 4096> m_pathBuffer{};
    std::array<char, 1024> m_nameBuffer{};
};

} // namespace voltari

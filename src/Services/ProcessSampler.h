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
};

// What the ranking needs to know of a process besides its counters.
struct ProcessMetadata {
    std::int32_t parentPID = 0;
    std::optional<std::string> executablePath;
    std::string name;
};

// One process in one refresh. The metadata lives in the sampler's cache, which holds an entry
// for every record of the refresh; the record refers to it instead of copying its strings.
struct ProcessRecord {
    ResourceSample sample;
    const ProcessMetadata* metadata = nullptr;
};
using ProcessRecordMap = std::pmr::unordered_map<std::int32_t, ProcessRecord>;

// Reads every process of the user once per refresh: the process list, each process's
// counters, its metadata once per process instance, and the history of samples within the
// rolling window. Per-process state is keyed by identifier and checked against the process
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

    // Every readable process of the user, dated `now`; valid until the next call. A process
    // whose counters or metadata cannot be read is left out of this refresh.
    const ProcessRecordMap& processRecords(Timestamp now);

    // Appends `sample` to the process's history (starting it again for a new instance), drops
    // what left the window, keeping at least two samples, and returns the oldest one left.
    ResourceSample updateHistory(std::int32_t pid, const ResourceSample& sample, Timestamp now);

    // Forgets the histories and metadata of processes not in `records`.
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/ProcessSampler.h"

#include "Models/PlausibilityLimits.h"
#include "Services/PathComponents.h"
#include "Services/RollingWindow.h"

#include <unicode/stringpiece.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>

namespace voltari {

namespace {

// Turns the kernel's process list and counters into the records of one refresh, and keeps sample
// histories and metadata from one refresh to the next. `processRecords` rebuilds the record map
// and links whatever metadata is already cached; `metadata` fills a gap on demand, and `prune`
// drops state that the current records no longer back. Both caches are keyed by pid, so each use
// weighs the start time, and for histories also the lifetime, before trusting an entry. Within a
// refresh the order matters: `processRecords` first, then `replacedProgram` before `updateHistory`
// for a pid, and `prune` last.
constexpr std::uint64_t saturatingSum(std::uint64_t lhs, std::uint64_t rhs)
{
    const std::uint64_t sum = lhs + rhs;
    // Unsigned addition wraps, so a sum below one operand means overflow: the maximum plus 1 gives
    // 0, which is less than the maximum, and the maximum is returned.
    return sum < lhs ? std::numeric_limits<std::uint64_t>::max() : sum;
}

// Most kernel text is ASCII, nearly all the rest well-formed: both are taken as they are.
// Measuring the UTF-16 length alone validates and counts substitutions without a copy.
bool isWellFormedUTF8(icu::StringPiece bytes)
{
    if (std::all_of(bytes.data(), bytes.data() + bytes.length(),
                    [](char byte) { return static_cast<unsigned char>(byte) < 0x80; })) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    std::int32_t utf16Length = 0;
    std::int32_t substitutions = 0;
    // With no destination and capacity 0, ICU only counts, and reports any non-empty result as a
    // buffer overflow; that status is therefore accepted below. A U+FFFD really present in the
    // input is not a substitution.
    u_strFromUTF8WithSub(nullptr, 0, &utf16Length, bytes.data(), bytes.length(), 0xFFFD, &substitutions, &status);
    return (U_SUCCESS(status) || status == U_BUFFER_OVERFLOW_ERROR) && substitutions == 0;
}

} // namespace

ProcessSampler::ProcessSampler(std::unique_ptr<KernelProcessInfo> kernel, std::pmr::memory_resource* refreshMemory)
    : m_kernel(std::move(kernel)), m_records(refreshMemory)
{
}

// The span views `m_pidBuffer`, which the next call overwrites. A failed or empty listing gives an
// empty span.
std::span<const std::int32_t> ProcessSampler::userProcessIDs()
{
    const std::uint32_t uid = m_kernel->userID();
    const int neededBytes = m_kernel->listUserPIDs(uid, nullptr, 0);
    if (neededBytes <= 0) {
        return {};
    }
    // 32 spare slots for processes started between the two calls.
    const std::size_t slots = static_cast<std::size_t>(neededBytes / 4) + 32;
    // The same size as `slots`, in bytes: 400 needed bytes make 100 + 32 = 132 slots and 400 + 128
    // = 528 bytes. The wider type keeps the added 128 from overflowing an int.
    const long long bufferBytes = static_cast<long long>(neededBytes / 4) * 4 + 128;
    if (bufferBytes > INT_MAX) {
        return {};  // the byte count would not fit the call's int
    }
    m_pidBuffer.assign(slots, 0);
    const int filledBytes = m_kernel->listUserPIDs(uid, m_pidBuffer.data(), static_cast<int>(bufferBytes));
    if (filledBytes <= 0) {
        m_pidBuffer.clear();
        return {};
    }
    // Never trusts the reported count beyond the slots that exist.
    const std::size_t entries = std::min(slots, static_cast<std::size_t>(filledBytes / 4));
    std::size_t kept = 0;
    for (std::size_t index = 0; index < entries; ++index) {
        if (m_pidBuffer[index] > 0) {
            // Compacts in place and keeps the order; `kept` never passes `index`, so no unread
            // entry is overwritten.
            m_pidBuffer[kept++] = m_pidBuffer[index];
        }
    }
    m_pidBuffer.resize(kept);
    return m_pidBuffer;
}

std::string ProcessSampler::string(std::span<const char> buffer)
{
    // A buffer without a NUL is taken whole rather than read past its end.
    const void* nul = std::memchr(buffer.data(), '\0', buffer.size());
    const std::size_t size =
        nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - buffer.data()) : buffer.size();
    if (size == 0) {
        return {};
    }
    // Kernel buffers are at most a page; ICU counts in int32_t.
    const icu::StringPiece bytes(buffer.data(), static_cast<std::int32_t>(std::min<std::size_t>(size, INT32_MAX)));

    if (isWellFormedUTF8(bytes)) {
        return std::string(bytes.data(), static_cast<std::size_t>(bytes.length()));
    }
    // ICU substitutes one U+FFFD per maximal subpart of an ill-formed sequence.
    std::string text;
    icu::UnicodeString::fromUTF8(bytes).toUTF8String(text);
    return text;
}

std::optional<ProcessMetadata> ProcessSampler::processMetadata(std::int32_t pid)
{
    KernelProcessBSDInfo info;
    // Anything but the full structure size counts as a failure, so a partly filled record is never
    // used.
    if (m_kernel->bsdInfo(pid, info) != KernelProcessInfo::kBSDInfoSize) {
        return std::nullopt;
    }
    ProcessMetadata metadata;
    metadata.parentPID = static_cast<std::int32_t>(info.parentPID);
    metadata.uid = info.uid;

    // The buffer is reused across processes and again for the script below, so it is cleared
    // before each call and its text copied out before the next.
    m_pathBuffer.fill('\0');
    if (m_kernel->path(pid, m_pathBuffer.data(), static_cast<std::uint32_t>(m_pathBuffer.size())) > 0) {
        metadata.executablePath = string(m_pathBuffer);
    }
    m_nameBuffer.fill('\0');
    if (m_kernel->name(pid, m_nameBuffer.data(), static_cast<std::uint32_t>(m_nameBuffer.size())) > 0) {
        metadata.name = string(m_nameBuffer);
    } else if (metadata.executablePath) {
        metadata.name = lastPathComponent(*metadata.executablePath);
    } else {
        metadata.name = "PID " + std::to_string(pid);
    }
    m_pathBuffer.fill('\0');
    if (m_kernel->script(pid, m_pathBuffer.data(), static_cast<std::uint32_t>(m_pathBuffer.size())) > 0) {
        metadata.script = string(m_pathBuffer);
    }
    return metadata;
}

const ProcessRecordMap& ProcessSampler::processRecords(Timestamp now)
{
    m_records.clear();
    for (const std::int32_t pid : userProcessIDs()) {
        KernelResourceUsage usage;
        // A process without readable counters gets no record, so `prune` later forgets its history
        // too.
        if (m_kernel->resourceUsage(pid, usage) != 0) {
            continue;
        }
        const ResourceSample sample{
            .processStartTime = usage.processStartTime,
            .energyNanojoules = usage.energyNanojoules,
            .diskBytesRead = usage.diskBytesRead,
            .diskBytesWritten = usage.diskBytesWritten,
            .wakeups = saturatingSum(usage.packageIdleWakeups, usage.interruptWakeups),
            .date = now,
            .processLifetime = usage.processLifetime,
        };

        const ProcessMetadata* metadata = nullptr;
        if (const auto cached = m_metadataCache.find(pid); cached != m_metadataCache.end()) {
            // An exec also changes the start time, so the new program does not inherit the old
            // one's path and name.
            if (cached->second.processStartTime == sample.processStartTime) {
                metadata = &cached->second.metadata;
            } else {
                m_metadataCache.erase(cached);  // another instance's: never lent to this one
            }
        }
        m_records.insert_or_assign(pid, ProcessRecord{sample, metadata});
    }
    return m_records;
}

const ProcessMetadata* ProcessSampler::metadata(std::int32_t pid)
{
    const auto found = m_records.find(pid);
    if (found == m_records.end() || found->second.metadataUnreadable) {
        return nullptr;
    }
    ProcessRecord& record = found->second;
    if (record.metadata == nullptr) {
        std::optional<ProcessMetadata> fresh = processMetadata(pid);
        if (!fresh) {
            // Remembered in the record, so further calls in this refresh do not ask the kernel
            // again; the next refresh rebuilds the records and tries afresh.
            record.metadataUnreadable = true;
            return nullptr;
        }
        // Map nodes stay put on insertion, so the pointer holds until the entry is pruned.
        const auto stored = m_metadataCache.insert_or_assign(
            pid, CachedProcessMetadata{record.sample.processStartTime, std::move(*fresh)});
        record.metadata = &stored.first->second.metadata;
    }
    return record.metadata;
}

ResourceSample ProcessSampler::updateHistory(std::int32_t pid, const ResourceSample& sample, Timestamp now)
{
    std::vector<ResourceSample>& history = m_sampleHistory[pid];
    if (history.capacity() == 0) {
        history.reserve(12);  // 11 samples at the 2 s cadence before the trim
    }
    // A changed start time alone may be an exec. With a last sample of start 100 and lifetime 7, a
    // sample of start 140 and lifetime 7 keeps the history; lifetime 9, or 0 for unknown, clears
    // it.
    if (!history.empty() && history.back().processStartTime != sample.processStartTime
        && (sample.processLifetime == 0 || history.back().processLifetime != sample.processLifetime)) {
        history.clear();  // the identifier now names another process
    }
    history.push_back(sample);
    dropExpired(history, now - plausibility::kWindowDuration);
    // The push above guarantees an element; for a first reading it is `sample` itself. It is
    // returned by value, so later changes to the vector do not affect it.
    return history.front();
}

// Call this before `updateHistory` appends `sample`; afterwards the last entry would be `sample`
// itself and no exec would be seen.
std::optional<std::uint64_t> ProcessSampler::replacedProgram(std::int32_t pid, const ResourceSample& sample) const
{
    const auto found = m_sampleHistory.find(pid);
    if (found == m_sampleHistory.end() || found->second.empty()) {
        return std::nullopt;
    }
    const ResourceSample& last = found->second.back();
    if (last.processLifetime == 0 || last.processLifetime != sample.processLifetime
        || last.processStartTime == sample.processStartTime) {
        return std::nullopt;
    }
    return last.processStartTime;
}

void ProcessSampler::prune(const ProcessRecordMap& records)
{
    const auto inactive = [&records](const auto& entry) {
        const auto found = records.find(entry.first);
        // A process with unreadable metadata loses its history as well, so its next reading starts
        // a new one.
        return found == records.end() || found->second.metadataUnreadable;
    };
    std::erase_if(m_sampleHistory, inactive);
    std::erase_if(m_metadataCache, inactive);
}

// The view is into the stored vector, so a later `updateHistory` or `prune` may invalidate it.
std::span<const ResourceSample> ProcessSampler::history(std::int32_t pid) const
{
    const auto found = m_sampleHistory.find(pid);
    return found == m_sampleHistory.end() ? std::span<const ResourceSample>{} : found->second;
}

// Unlike `metadata`, this never asks the kernel, so null can also mean that nobody has needed the
// metadata yet.
const ProcessMetadata* ProcessSampler::cachedMetadata(std::int32_t pid) const
{
    const auto found = m_metadataCache.find(pid);
    return found == m_metadataCache.end() ? nullptr : &found->second.metadata;
}

} // namespace voltari

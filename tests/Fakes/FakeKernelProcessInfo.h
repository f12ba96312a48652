// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/KernelProcessInfo.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace voltari::testing {

// The kernel's process table as a test writes it, served with the byte-count conventions of
// the real calls: a null buffer asks for the bytes needed, a buffer is filled as far as it
// reaches, each call fails with the kernel's own failure result.
class FakeKernelProcessInfo final : public KernelProcessInfo {
public:
    struct Process {
        KernelResourceUsage usage;
        std::uint32_t parentPID = 1;
        std::uint32_t uid = 0;             // bsdInfo's owner; listed whatever it is
        std::optional<std::string> path;  // raw bytes; absent makes path() fail
        std::optional<std::string> name;  // raw bytes; absent makes name() fail
        std::optional<std::string> script;  // what script() answers; absent: 0
        bool resourceUsageFails = false;
        bool bsdInfoFails = false;
    };

    struct ListCall {
        std::uint32_t uid = 0;
        bool hadBuffer = false;
        int bufferSizeBytes = 0;
    };

    // Processes are listed in the order they were first added.
    Process& process(std::int32_t pid)
    {
        if (std::find(m_order.begin(), m_order.end(), pid) == m_order.end()) {
            m_order.push_back(pid);
        }
        return m_processes[pid];
    }

    // A process with an executable path, its file name as short name, and a parent.
    Process& addProcess(std::int32_t pid, const std::string& path, std::uint32_t parentPID = 1,
                        std::uint64_t startTime = 1)
    {
        Process& added = process(pid);
        added.path = path;
        added.name = path.substr(path.rfind('/') + 1);
        added.parentPID = parentPID;
        added.usage.processStartTime = startTime;
        return added;
    }

    void exit(std::int32_t pid)
    {
        m_processes.erase(pid);
        m_order.erase(std::remove(m_order.begin(), m_order.end(), pid), m_order.end());
    }

    // The next answers of listUserPIDs, whatever the table holds.
    std::optional<std::vector<std::int32_t>> listedPIDsOverride;  // entries listed instead of the table's
    std::optional<int> sizeAnswerOverride;                        // answer to the null-buffer call
    std::optional<int> fillAnswerOverride;                        // answer to the buffer call
    std::vector<std::int32_t> startedBetweenListCalls;            // appear after the size was asked

    std::uint32_t uid = 501;

    // What was asked.
    std::vector<ListCall> listCalls;
    std::map<std::int32_t, int> resourceUsageCalls;
    std::map<std::int32_t, int> bsdInfoCalls;
    std::map<std::int32_t, int> pathCalls;
    std::map<std::int32_t, int> nameCalls;

    int metadataReads() const
    {
        int total = 0;
        for (const auto& entry : bsdInfoCalls) {
            total += entry.second;
        }
        return total;
    }

    std::uint32_t userID() override { return uid; }

    int listUserPIDs(std::uint32_t askedUID, std::int32_t* buffer, int bufferSizeBytes) override
    {
        listCalls.push_back({askedUID, buffer != nullptr, bufferSizeBytes});
        if (askedUID != uid) {
            return 0;
        }
        std::vector<std::int32_t> listed = listedPIDsOverride ? *listedPIDsOverride : m_order;
        if (buffer == nullptr) {
            return sizeAnswerOverride ? *sizeAnswerOverride : static_cast<int>(listed.size() * 4);
        }
        listed.insert(listed.end(), startedBetweenListCalls.begin(), startedBetweenListCalls.end());
        const std::size_t fits = std::min(listed.size(), static_cast<std::size_t>(std::max(bufferSizeBytes, 0) / 4));
        std::copy_n(listed.begin(), fits, buffer);
        return fillAnswerOverride ? *fillAnswerOverride : static_cast<int>(fits * 4);
    }

    int resourceUsage(std::int32_t pid, KernelResourceUsage& usage) override
    {
        ++resourceUsageCalls[pid];
        const auto found = m_processes.find(pid);
        if (found == m_processes.end() || found->second.resourceUsageFails) {
            return -1;
        }
        usage = found->second.usage;
        return 0;
    }

    int bsdInfo(std::int32_t pid, KernelProcessBSDInfo& info) override
    {
        ++bsdInfoCalls[pid];
        const auto found = m_processes.find(pid);
        if (found == m_processes.end() || found->second.bsdInfoFails) {
            return 0;
        }
        info.parentPID = found->second.parentPID;
        info.uid = found->second.uid;
        return kBSDInfoSize;
    }

    int path(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override
    {
        ++pathCalls[pid];
        return copyText(pid, &Process::path, buffer, bufferSize);
    }

    int name(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override
    {
        ++nameCalls[pid];
        return copyText(pid, &Process::name, buffer, bufferSize);
    }

    int script(std::int32_t pid, char* buffer, std::uint32_t bufferSize) override
    {
        return copyText(pid, &Process::script, buffer, bufferSize);
    }

private:
    // Copies as much as fits, NUL-terminated when there is room; the length copied, 0 on failure.
    int copyText(std::int32_t pid, std::optional<std::string> Process::*field, char* buffer, std::uint32_t bufferSize)
    {
        const auto found = m_processes.find(pid);
        if (found == m_processes.end() || !(found->second.*field)) {
            return 0;
        }
        const std::string& text = *(found->second.*field);
        const std::size_t copied = std::min<std::size_t>(text.size(), bufferSize);
        std::memcpy(buffer, text.data(), copied);
        if (copied < bufferSize) {
            buffer[copied] = '\0';
        }
        return static_cast<int>(copied);
    }

    std::map<std::int32_t, Process> m_processes;
    std::vector<std::int32_t> m_order;
};

} // namespace voltari::testing

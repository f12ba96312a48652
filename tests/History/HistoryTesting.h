// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryClock.h"
#include "History/HistoryRecorder.h"
#include "History/HistoryStore.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voltari::history::testing {

// A fresh directory under the system's temporary directory (or `parent`), removed with the object.
class TemporaryDirectory {
public:
    explicit TemporaryDirectory(const std::filesystem::path& parent = std::filesystem::temp_directory_path())
    {
        std::string pattern = (parent / "voltari-history-XXXXXX").string();
        m_path = ::mkdtemp(pattern.data());
    }
    ~TemporaryDirectory()
    {
        std::error_code error;
        std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, error);
        std::filesystem::remove_all(m_path, error);
    }
    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path file() const { return m_path / "history.sqlite"; }

private:
    std::filesystem::path m_path;
};

// The monitor's refreshes, scripted: every `step` seconds awake, with a battery that reads
// what the test set last.
class ScriptedMonitor {
public:
    explicit ScriptedMonitor(UnixSeconds start) : m_wall(static_cast<double>(start)) {}

    RefreshInput next(double step = 2)
    {
        m_wall += step;
        m_boot += step;
        m_monotonic += step;
        return current();
    }
    // The machine sleeps for `seconds`: wall and boot time move, monotonic time does not.
    void sleep(double seconds)
    {
        m_wall += seconds;
        m_boot += seconds;
    }
    // The wall clock is set by `seconds` (either way); boot and monotonic time do not move.
    void stepWall(double seconds) { m_wall += seconds; }
    // Voltari is not running for `seconds`; its next run starts the clocks it sees afresh.
    void pause(double seconds) { m_wall += seconds; m_boot += seconds; m_monotonic += seconds; }

    RefreshInput current() const
    {
        RefreshInput input = input_;
        input.wallTime = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(m_wall)));
        input.bootSeconds = m_boot;
        input.monotonicSeconds = m_monotonic;
        return input;
    }
    UnixSeconds now() const { return static_cast<UnixSeconds>(m_wall); }

    RefreshInput input_;

private:
    double m_wall;
    double m_boot = 1000;
    double m_monotonic = 900;
};

inline RefreshInput onBattery(double systemWatts, std::vector<RefreshInput::Application> applications = {})
{
    RefreshInput input;
    input.level = 80;
    input.systemWatts = systemWatts;
    input.batteryWatts = -systemWatts;
    input.applications = std::move(applications);
    return input;
}

inline std::unique_ptr<HistoryStore> openWriter(const std::filesystem::path& file)
{
    HistoryStore::OpenResult result = HistoryStore::open(file, HistoryStore::Mode::writer);
    EXPECT_TRUE(result.store) << result.message;
    return std::move(result.store);
}

// The small tmpfs tests/History/full-disk.sh mounts for the test in a mount namespace of its
// own (VOLTARI_FULL_DISK_DIR); nullopt anywhere else. Only a tmpfs of at most 64 MiB is ever
// filled, whatever the variable says.
inline std::optional<std::filesystem::path> fullDiskRoot()
{
    const char* root = std::getenv("VOLTARI_FULL_DISK_DIR");
    if (!root) {
        return std::nullopt;
    }
    struct statfs status {};
    if (::statfs(root, &status) != 0 || status.f_type != TMPFS_MAGIC
        || static_cast<unsigned long long>(status.f_blocks) * static_cast<unsigned long long>(status.f_bsize) > 64ULL << 20) {
        ADD_FAILURE() << root << ": not a small tmpfs, not filled";
        return std::nullopt;
    }
    return std::filesystem::path(root);
}

// Writes `filler` until its file system has no block left.
inline void fillDisk(const std::filesystem::path& filler)
{
    const int fd = ::open(filler.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0) << filler;
    const std::vector<char> block(1 << 16, 'f');
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (::write(fd, block.data(), size) == static_cast<ssize_t>(size)) {
        }
    }
    ::close(fd);
    struct statfs status {};
    ASSERT_EQ(::statfs(filler.parent_path().c_str(), &status), 0);
    EXPECT_EQ(status.f_bavail, 0u) << "the disk is full";
}

// 2026-12-01 00:00:00 UTC, a Tuesday.
constexpr UnixSeconds kDecemberFirst = 1796083200;

// The recorder's clocks, moved by the test: `*seconds` after kDecemberFirst on the wall, the
// same count on the boot and monotonic clocks (so a retry's backoff passes at once).
class ScriptedClock final : public HistoryClock {
public:
    explicit ScriptedClock(double* seconds) : m_seconds(seconds) {}
    std::chrono::system_clock::time_point wallTime() override
    {
        return std::chrono::system_clock::time_point(std::chrono::seconds(kDecemberFirst))
            + std::chrono::milliseconds(static_cast<std::int64_t>(*m_seconds * 1000));
    }
    double bootSeconds() override { return *m_seconds; }
    double monotonicSeconds() override { return *m_seconds; }

private:
    double* m_seconds;
};

} // namespace voltari::history::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ProcKernelProcessInfo.h"

#include "Platform/InChildProcess.h"
#include "Platform/Linux/SysfsBatteryRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <tuple>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voltari {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kNanojoulesPerTick = 15'600'000;  // 1.56 W for 1/100 s

fs::path freshDirectory(const std::string& name)
{
    static int counter = 0;
    const fs::path path =
        fs::temp_directory_path() / ("voltari-" + name + "-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    fs::remove_all(path);
    fs::create_directories(path);
    return path;
}

void writeFile(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::int32_t> listAll(ProcKernelProcessInfo& kernel, std::uint32_t uid)
{
    const int needed = kernel.listUserPIDs(uid, nullptr, 0);
    if (needed <= 0) {
        return {};
    }
    std::vector<std::int32_t> pids(static_cast<std::size_t>(needed) / 4 + 32);
    const int filled = kernel.listUserPIDs(uid, pids.data(), static_cast<int>(pids.size() * 4));
    pids.resize(filled > 0 ? static_cast<std::size_t>(filled) / 4 : 0);
    return pids;
}

std::optional<std::string> pathOf(ProcKernelProcessInfo& kernel, std::int32_t pid)
{
    std::array<char, 4096> buffer{};
    if (kernel.path(pid, buffer.data(), buffer.size()) <= 0) {
        return std::nullopt;
    }
    return std::string(buffer.data());
}

std::optional<std::string> nameOf(ProcKernelProcessInfo& kernel, std::int32_t pid)
{
    std::array<char, 1024> buffer{};
    if (kernel.name(pid, buffer.data(), buffer.size()) <= 0) {
        return std::nullopt;
    }
    return std::string(buffer.data());
}

// A copy of tests/fixtures/proc in a temp directory, with what git cannot hold or a test
// changes: the exe links, a process that vanished after it was listed (a directory with
// nothing left in it), and, when the test runs as root, a process of another user.
class ProcFixtureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = freshDirectory("proc");
        fs::copy(fs::path(VOLTARI_FIXTURES_DIR) / "proc", root, fs::copy_options::recursive);
        fs::create_symlink("/usr/bin/bash", root / "1000" / "exe");
        fs::create_symlink("/opt/Tricky App/bin/tricky", root / "1001" / "exe");
        fs::create_symlink("/usr/lib/firefox/firefox (deleted)", root / "1002" / "exe");
        fs::create_symlink("/usr/bin/ssh-agent", root / "1003" / "exe");
        fs::create_directories(root / "1004");
        struct stat status{};
        ASSERT_EQ(::stat(root.c_str(), &status), 0);
        owner = status.st_uid;
        if (::geteuid() == 0) {
            for (const auto& item : fs::recursive_directory_iterator(root / "1005")) {
                ASSERT_EQ(::lchown(item.path().c_str(), 65534, 65534), 0);
            }
            ASSERT_EQ(::lchown((root / "1005").c_str(), 65534, 65534), 0);
            otherUserChowned = true;
        }
    }

    void TearDown() override { fs::remove_all(root); }

    fs::path root;
    std::uint32_t owner = 0;
    bool otherUserChowned = false;
};

TEST_F(ProcFixtureTest, ListsTheOwnersProcessDirectoriesInPidOrder)
{
    ProcKernelProcessInfo kernel(root);
    std::vector<std::int32_t> expected{2, 1000, 1001, 1002, 1003, 1004, 1006};
    if (!otherUserChowned) {
        expected.insert(expected.begin() + 6, 1005);
    }
    // Not listed: "meminfo", "sys", "0123" (no pid has a leading zero).
    EXPECT_EQ(kernel.listUserPIDs(owner, nullptr, 0), static_cast<int>(expected.size() * 4));
    std::vector<std::int32_t> buffer(expected.size() + 32, -7);
    EXPECT_EQ(kernel.listUserPIDs(owner, buffer.data(), static_cast<int>(buffer.size() * 4)),
              static_cast<int>(expected.size() * 4));
    buffer.resize(expected.size());
    EXPECT_EQ(buffer, expected);

    EXPECT_EQ(kernel.listUserPIDs(owner + 1, nullptr, 0), 0) << "nothing belongs to another user";
    if (otherUserChowned) {
        EXPECT_EQ(listAll(kernel, 65534), std::vector<std::int32_t>{1005});

        // A known process is taken to keep its owner, and looked at again within 8 listings.
        listAll(kernel, owner);
        ASSERT_EQ(::lchown((root / "1005").c_str(), owner, owner), 0);
        std::vector<std::int32_t> listed;
        for (int listing = 0; listing < 8; ++listing) {
            listed = listAll(kernel, owner);
        }
        EXPECT_EQ(std::count(listed.begin(), listed.end(), 1005), 1);
    }
}

// voltari-cli --all-users: every user's processes, whichever uid is asked for.
TEST_F(ProcFixtureTest, ListsEveryUsersProcessesWhenAskedTo)
{
    ProcKernelProcessInfo kernel(root, ProcKernelProcessInfo::kMaximumKeptProcesses,
                                 ProcKernelProcessInfo::Owners::everyone);
    const std::vector<std::int32_t> expected{2, 1000, 1001, 1002, 1003, 1004, 1005, 1006};
    EXPECT_EQ(listAll(kernel, 0), expected);
    EXPECT_EQ(listAll(kernel, owner + 1), expected);
    // Each with its owner, for the user label.
    KernelProcessBSDInfo info;
    ASSERT_EQ(kernel.bsdInfo(1000, info), KernelProcessInfo::kBSDInfoSize);
    EXPECT_EQ(info.uid, owner);
    ASSERT_EQ(kernel.bsdInfo(1005, info), KernelProcessInfo::kBSDInfoSize);
    EXPECT_EQ(info.uid, otherUserChowned ? 65534U : owner);
}

TEST_F(ProcFixtureTest, FillCallUsesTheSizeQuerysListAndStopsAtTheBuffer)
{
    ProcKernelProcessInfo kernel(root);
    const int needed = kernel.listUserPIDs(owner, nullptr, 0);
    ASSERT_GT(needed, 8);
    fs::create_directories(root / "1500");  // started between the two calls

    std::vector<std::int32_t> two(2, -7);
    EXPECT_EQ(kernel.listUserPIDs(owner, two.data(), 8), 8);
    EXPECT_EQ(two, (std::vector<std::int32_t>{2, 1000}));

    // Without a size query before it, the fill call walks the directory again.
    std::vector<std::int32_t> all(64, -7);
    const int filled = kernel.listUserPIDs(owner, all.data(), static_cast<int>(all.size() * 4));
    EXPECT_EQ(filled, needed + 4);
    all.resize(static_cast<std::size_t>(filled) / 4);
    EXPECT_NE(std::find(all.begin(), all.end(), 1500), all.end());

    EXPECT_EQ(kernel.listUserPIDs(owner, all.data(), 3), 0) << "no room for one pid";
    EXPECT_EQ(ProcKernelProcessInfo(root / "missing").listUserPIDs(owner, nullptr, 0), 0);
}

struct ExpectedProcess {
    std::int32_t pid;
    bool readable;  // counters and parent
    // Disk bytes once it ran, counted from its first reading of io: the fixture's io grown by
    // these figures between two runs. 0 before it ran (io is not read then).
    std::uint64_t startTime;
    std::uint64_t cpuTicks;
    std::uint64_t diskBytesRead;
    std::uint64_t diskBytesWritten;
    std::uint64_t wakeups;
    std::uint32_t parentPID;
    std::optional<std::string> path;
    std::optional<std::string> name;
};

TEST_F(ProcFixtureTest, ReadsCountersParentPathAndNameOfEachProcess)
{
    const std::vector<ExpectedProcess> cases{
        // a kernel thread: no executable
        {2, true, 1, 3, 0, 0, 95, 0, std::nullopt, "kthreadd"},
        {1000, true, 123456, 300, 4096, 8192, 777, 999, "/usr/bin/bash", "bash"},
        // spaces and parentheses in the name: the fields start after the last ")"
        {1001, true, 200000, 10, 0, 12288, 42, 1000, "/opt/Tricky App/bin/tricky", "tricky) (name"},
        // a binary replaced while it runs
        {1002, true, 300000, 1200, 1048576, 2097152, 123456, 1000, "/usr/lib/firefox/firefox", "firefox"},
        // no io (not dumpable, or no task I/O accounting): still counted by its CPU time
        {1003, true, 400000, 2, 0, 0, 9, 1, "/usr/bin/ssh-agent", "ssh-agent"},
        // listed, then gone before it was read
        {1004, false, 0, 0, 0, 0, 0, 0, std::nullopt, std::nullopt},
        // stat cut short before the start time
        {1006, false, 0, 0, 0, 0, 0, 0, std::nullopt, "cut"},
    };
    ProcKernelProcessInfo kernel(root);
    listAll(kernel, owner);
    for (int pass = 0; pass < 2; ++pass) {  // opening, then the kept descriptors
        for (const ExpectedProcess& expected : cases) {
            SCOPED_TRACE(::testing::Message() << "pid " << expected.pid << " pass " << pass);
            KernelResourceUsage usage;
            usage.diskBytesRead = 99;
            KernelProcessBSDInfo info;
            const int result = kernel.resourceUsage(expected.pid, usage);
            const int infoResult = kernel.bsdInfo(expected.pid, info);
            if (!expected.readable) {
                EXPECT_EQ(result, -1);
                EXPECT_EQ(infoResult, 0);
                EXPECT_EQ(usage.diskBytesRead, 0u) << "no stale values";
            } else {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(usage.processStartTime, expected.startTime);
                EXPECT_EQ(usage.energyNanojoules, expected.cpuTicks * kNanojoulesPerTick);
                EXPECT_EQ(usage.diskBytesRead + usage.diskBytesWritten, 0u) << "io read before it ran";
                EXPECT_EQ(usage.packageIdleWakeups + usage.interruptWakeups, expected.wakeups);
                EXPECT_EQ(infoResult, KernelProcessInfo::kBSDInfoSize);
                EXPECT_EQ(info.parentPID, expected.parentPID);
            }
            EXPECT_EQ(pathOf(kernel, expected.pid), expected.path);
            EXPECT_EQ(nameOf(kernel, expected.pid), expected.name);
        }
    }
    // One kept file each for kthreadd and 1000 to 1003 (schedstat); 1004 and 1006 none.
    EXPECT_EQ(kernel.keptDescriptorCount(), 5u);

    // Each runs twice, its io growing between the runs by the table's figures: the first run
    // reads io for the first time, the second counts what came after it.
    for (int run = 1; run <= 2; ++run) {
        for (const ExpectedProcess& expected : cases) {
            if (!expected.readable) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "pid " << expected.pid << " run " << run);
            const fs::path dir = root / std::to_string(expected.pid);
            writeFile(dir / "schedstat", std::to_string(expected.cpuTicks * 10'000'000) + " 0 "
                                             + std::to_string(expected.wakeups + static_cast<std::uint64_t>(run)) + "\n");
            if (fs::exists(dir / "io")) {
                const std::uint64_t scale = run == 2 ? 1 : 0;
                writeFile(dir / "io", "read_bytes: " + std::to_string(1000 + scale * expected.diskBytesRead)
                                          + "\nwrite_bytes: " + std::to_string(2000 + scale * expected.diskBytesWritten)
                                          + "\n");
            }
        }
        listAll(kernel, owner);
        for (const ExpectedProcess& expected : cases) {
            if (!expected.readable) {
                continue;
            }
            SCOPED_TRACE(::testing::Message() << "pid " << expected.pid << " run " << run);
            KernelResourceUsage usage;
            ASSERT_EQ(kernel.resourceUsage(expected.pid, usage), 0);
            EXPECT_EQ(usage.diskBytesRead, run == 2 ? expected.diskBytesRead : 0u);
            EXPECT_EQ(usage.diskBytesWritten, run == 2 ? expected.diskBytesWritten : 0u);
        }
    }
}

void replaceInFile(const fs::path& path, const std::string& from, const std::string& to)
{
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << path << ": " << from;
    text.replace(at, from.size(), to);
    writeFile(path, text);  // same file, so kept descriptors see it
}

TEST_F(ProcFixtureTest, ProcessReplacedUnderTheSamePidIsReadAfresh)
{
    ProcKernelProcessInfo kernel(root);
    listAll(kernel, owner);
    KernelResourceUsage usage;
    ASSERT_EQ(kernel.resourceUsage(1000, usage), 0);
    replaceInFile(root / "1000" / "schedstat", "123456789 2345678 777", "123456790 2345678 778");
    listAll(kernel, owner);
    ASSERT_EQ(kernel.resourceUsage(1000, usage), 0);  // ran: io read for the first time

    // A new instance: its schedstat (seen through the kept descriptor) and stat rewritten in
    // place, io replaced by a new file that only a fresh open finds.
    replaceInFile(root / "1000" / "schedstat", "123456790 2345678 778", "1 1 5");
    replaceInFile(root / "1000" / "stat", " 123456 ", " 654321 ");
    writeFile(root / "1000" / "io.new", "rchar: 1\nwchar: 1\nread_bytes: 1\nwrite_bytes: 2\n");
    fs::rename(root / "1000" / "io.new", root / "1000" / "io");

    ASSERT_EQ(kernel.resourceUsage(1000, usage), 0);
    EXPECT_EQ(usage.processStartTime, 654321u);
    EXPECT_EQ(usage.interruptWakeups, 5u);
    // Its disk bytes count from its own first reading of io, not the old instance's 4096.
    for (const auto& [schedstat, io, expectedRead] :
         {std::tuple{"2 1 6", "read_bytes: 1\nwrite_bytes: 2\n", 0u}, std::tuple{"3 1 7", "read_bytes: 11\nwrite_bytes: 2\n", 10u}}) {
        writeFile(root / "1000" / "schedstat", schedstat);
        writeFile(root / "1000" / "io", io);
        listAll(kernel, owner);
        ASSERT_EQ(kernel.resourceUsage(1000, usage), 0);
        EXPECT_EQ(usage.processStartTime, 654321u);
        EXPECT_EQ(usage.diskBytesRead, expectedRead);
        EXPECT_EQ(usage.diskBytesWritten, 0u);
    }
}

// While a single-threaded process has not run (its schedstat stands still) its one kept file
// is all that is read; when it ran, stat and io are read once each. A process with more
// threads, or without schedstat, is counted from stat's ticks, which it keeps open instead.
TEST_F(ProcFixtureTest, CountersComeFromSchedstatWhileSingleThreadedElseFromStat)
{
    const fs::path process = root / "1001";
    ProcKernelProcessInfo kernel(root);
    KernelResourceUsage usage;
    const auto refresh = [&] {
        listAll(kernel, owner);
        const std::uint64_t before = kernel.systemCallCount();
        EXPECT_EQ(kernel.resourceUsage(1001, usage), 0);
        return kernel.systemCallCount() - before;
    };
    // First sight: schedstat opened, read and kept (stat came with the listing); no io.
    EXPECT_EQ(refresh(), 2u);
    ASSERT_EQ(usage.energyNanojoules, 10 * kNanojoulesPerTick);  // stat's 10 ticks, above schedstat's 5 ms

    struct Step {
        const char* what;
        const char* file;  // changed in place
        const char* from;
        const char* to;
        std::uint64_t systemCalls;  // 0: not checked
        std::uint64_t nanojoules;
        std::uint64_t wakeups;
    };
    constexpr std::uint64_t kTick = kNanojoulesPerTick;
    const Step steps[] = {
        {"idle: one read", nullptr, nullptr, nullptr, 1, 10 * kTick, 42},
        // ran 10 ms: stat and io opened, read and closed
        {"ran", "schedstat", "5000000 100000 42", "15000000 100000 50", 7, 11 * kTick, 50},
        {"idle again", nullptr, nullptr, nullptr, 1, 11 * kTick, 50},
        // stat is not read while schedstat stands still (a thread is started by a running one)
        {"a second thread, not seen yet", "stat", " 7 3 0 0 20 0 1 ", " 17 3 0 0 20 0 2 ", 1, 11 * kTick, 50},
        // the main thread ran: stat shows the thread and its time; schedstat closed
        {"a second thread", "schedstat", "15000000 100000 50", "16000000 100000 51", 8, 20 * kTick, 51},
        // from stat now, kept open
        {"two threads: idle", nullptr, nullptr, nullptr, 0, 20 * kTick, 51},
        {"two threads: idle, kept stat", nullptr, nullptr, nullptr, 0, 20 * kTick, 51},
        {"two threads: ran", "stat", " 17 3 0 0 20 0 2 ", " 27 3 0 0 20 0 2 ", 0, 30 * kTick, 51},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.file != nullptr) {
            replaceInFile(process / step.file, step.from, step.to);
        }
        const std::uint64_t calls = refresh();
        if (step.systemCalls != 0) {
            EXPECT_EQ(calls, step.systemCalls);
        }
        EXPECT_EQ(usage.energyNanojoules, step.nanojoules);
        EXPECT_EQ(usage.interruptWakeups, step.wakeups);
    }
    EXPECT_EQ(kernel.keptDescriptorCount(), 1u);

    // No schedstat (a kernel without scheduler statistics): stat's ticks, no wakeups.
    fs::remove(root / "1000" / "schedstat");
    listAll(kernel, owner);
    ASSERT_EQ(kernel.resourceUsage(1000, usage), 0);
    EXPECT_EQ(usage.energyNanojoules, 300 * kTick);
    EXPECT_EQ(usage.interruptWakeups, 0u);
    EXPECT_EQ(usage.diskBytesRead, 0u);  // io is read once it ran
}

// On procfs the owner check of a new process also counts its threads (/proc/PID/task's link
// count is 2 plus the threads), so a single-threaded one is first read from schedstat alone:
// its stat waits until it runs, and the instance handed out stays the same when it does. One
// with more threads is counted from stat, which it keeps, with its wakeups' base from
// schedstat.
TEST_F(ProcFixtureTest, ANewProcessIsReadFromItsTaskDirectoryAndOneFile)
{
    fs::create_directories(root / "1000" / "task" / "1000");
    fs::create_directories(root / "1001" / "task" / "1001");
    fs::create_directories(root / "1001" / "task" / "1007");
    if (fs::status(root / "1000" / "task").type() != fs::file_type::directory
        || fs::hard_link_count(root / "1000" / "task") != 3) {
        GTEST_SKIP() << "this file system does not count subdirectories in a directory's links";
    }
    replaceInFile(root / "1001" / "stat", " 7 3 0 0 20 0 1 ", " 7 3 0 0 20 0 2 ");
    const std::string stat1000 = [&] {
        std::ifstream in(root / "1000" / "stat");
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    writeFile(root / "1000" / "stat", "not read on first sight");

    ProcKernelProcessInfo kernel(root);
    listAll(kernel, owner);
    KernelResourceUsage first;
    std::uint64_t before = kernel.systemCallCount();
    ASSERT_EQ(kernel.resourceUsage(1000, first), 0);
    EXPECT_EQ(kernel.systemCallCount() - before, 2u) << "schedstat opened, read and kept";
    EXPECT_EQ(first.energyNanojoules, CpuTimeEnergyModel::energyNanojoulesOfRunTime(123456789));
    EXPECT_EQ(first.interruptWakeups, 777u);
    KernelResourceUsage threaded;
    ASSERT_EQ(kernel.resourceUsage(1001, threaded), 0);
    EXPECT_EQ(threaded.energyNanojoules, 10 * kNanojoulesPerTick);  // stat's ticks, all threads
    EXPECT_EQ(threaded.interruptWakeups, 42u);

    // Its parent, asked for before it ever ran, reads stat once.
    writeFile(root / "1000" / "stat", stat1000);
    KernelProcessBSDInfo info;
    ASSERT_EQ(kernel.bsdInfo(1000, info), KernelProcessInfo::kBSDInfoSize);
    EXPECT_EQ(info.parentPID, 999u);

    replaceInFile(root / "1000" / "schedstat", "123456789 2345678 777", "133456789 2345678 780");
    replaceInFile(root / "1001" / "stat", " 7 3 0 0 20 0 2 ", " 17 3 0 0 20 0 2 ");
    replaceInFile(root / "1001" / "schedstat", "5000000 100000 42", "6000000 100000 50");
    listAll(kernel, owner);
    KernelResourceUsage ran;
    ASSERT_EQ(kernel.resourceUsage(1000, ran), 0);
    EXPECT_EQ(ran.processStartTime, first.processStartTime) << "same instance once its stat is read";
    // stat, read now that it ran, says 300 ticks for all its threads: the total catches up.
    EXPECT_EQ(ran.energyNanojoules, 300 * kNanojoulesPerTick);
    ASSERT_EQ(kernel.resourceUsage(1001, ran), 0);
    EXPECT_EQ(ran.processStartTime, threaded.processStartTime);
    EXPECT_EQ(ran.energyNanojoules, 20 * kNanojoulesPerTick);
    EXPECT_EQ(ran.interruptWakeups, 50u);
    EXPECT_EQ(kernel.keptDescriptorCount(), 2u);
}

// As root, kernel threads are root's own: kthreadd's children list tells them on first sight,
// and one it missed is left out once its stat, read when it first runs, says so.
TEST_F(ProcFixtureTest, RootsListingLeavesOutKernelThreadsWithoutReadingTheirStat)
{
    if (owner != 0) {
        GTEST_SKIP() << "kernel threads are listed for root only";
    }
    const auto kernelThread = [&](int pid, const std::string& name, int parent) {
        const fs::path dir = root / std::to_string(pid);
        fs::create_directories(dir / "task" / std::to_string(pid));
        writeFile(dir / "stat", std::to_string(pid) + " (" + name + ") I " + std::to_string(parent)
                                    + " 0 0 0 -1 69238880 0 0 0 0 0 12 0 0 20 0 1 0 35 0 0\n");
        writeFile(dir / "schedstat", "1000 0 1\n");
    };
    kernelThread(2, "kthreadd", 0);
    kernelThread(7003, "kworker/0:2-mm_percpu_wq", 2);
    kernelThread(7004, "kworker/u8:1", 2);  // started after the children list was read
    writeFile(root / "2" / "task" / "2" / "children", "7003 5 \n");
    if (fs::hard_link_count(root / "7003" / "task") != 3) {
        GTEST_SKIP() << "this file system does not count subdirectories in a directory's links";
    }
    fs::create_directories(root / "1000" / "task" / "1000");

    ProcKernelProcessInfo kernel(root);
    std::vector<std::int32_t> pids = listAll(kernel, 0);
    EXPECT_EQ(std::count(pids.begin(), pids.end(), 2), 0);
    EXPECT_EQ(std::count(pids.begin(), pids.end(), 7003), 0);
    ASSERT_EQ(std::count(pids.begin(), pids.end(), 7004), 1);
    EXPECT_EQ(std::count(pids.begin(), pids.end(), 1000), 1);
    KernelResourceUsage usage;
    EXPECT_EQ(kernel.resourceUsage(7004, usage), 0);  // not run yet: nothing tells it

    writeFile(root / "7004" / "schedstat", "2000 0 2\n");
    listAll(kernel, 0);
    EXPECT_NE(kernel.resourceUsage(7004, usage), 0);
    pids = listAll(kernel, 0);
    EXPECT_EQ(std::count(pids.begin(), pids.end(), 7004), 0);
    EXPECT_EQ(std::count(pids.begin(), pids.end(), 1000), 1);
}

// A child not yet scheduled since its fork shows schedstat's zeros, as a kernel printing zeros
// does: asked again on the next listing, it counts from schedstat with its wakeups once it ran;
// zeros twice are such a kernel, counted from stat without wakeups.
TEST_F(ProcFixtureTest, ZerosInSchedstatOnFirstSightAreAskedAgain)
{
    ProcKernelProcessInfo kernel(root);
    KernelResourceUsage usage;
    writeFile(root / "1001" / "schedstat", "0 0 0\n");
    writeFile(root / "1002" / "schedstat", "0 0 0\n");
    listAll(kernel, owner);
    ASSERT_EQ(kernel.resourceUsage(1001, usage), 0);
    ASSERT_EQ(kernel.resourceUsage(1002, usage), 0);
    EXPECT_EQ(usage.interruptWakeups, 0u);

    writeFile(root / "1001" / "schedstat", "5000000 100000 42\n");
    listAll(kernel, owner);
    ASSERT_EQ(kernel.resourceUsage(1001, usage), 0);
    EXPECT_EQ(usage.interruptWakeups, 42u);
    ASSERT_EQ(kernel.resourceUsage(1002, usage), 0);
    EXPECT_EQ(usage.interruptWakeups, 0u);

    // 1002 has been taken for a kernel printing zeros: a later run count is not read.
    writeFile(root / "1002" / "schedstat", "5000000 100000 42\n");
    listAll(kernel, owner);
    ASSERT_EQ(kernel.resourceUsage(1002, usage), 0);
    EXPECT_EQ(usage.interruptWakeups, 0u);
}

// An exec puts another program in the process: new code and stack addresses in stat. It
// counts as a new instance (the start time handed out changes, so metadata is read again),
// and the owner is looked up again.
TEST_F(ProcFixtureTest, AnExecIsANewInstance)
{
    const fs::path process = root / "1000";
    ProcKernelProcessInfo kernel(root);
    listAll(kernel, owner);
    KernelResourceUsage first;
    ASSERT_EQ(kernel.resourceUsage(1000, first), 0);

    replaceInFile(process / "schedstat", "123456789 2345678 777", "123456790 2345678 778");
    listAll(kernel, owner);
    KernelResourceUsage ran;
    ASSERT_EQ(kernel.resourceUsage(1000, ran), 0);
    EXPECT_EQ(ran.processStartTime, first.processStartTime) << "ran, same program";

    replaceInFile(process / "schedstat", "123456790 2345678 778", "123456800 2345678 779");
    replaceInFile(process / "stat", "94000000000000 94000000100000 140700000000000",
                  "94100000000000 94100000100000 140700000005000");
    listAll(kernel, owner);
    KernelResourceUsage exec;
    ASSERT_EQ(kernel.resourceUsage(1000, exec), 0);
    EXPECT_NE(exec.processStartTime, first.processStartTime);
    EXPECT_GE(exec.energyNanojoules, ran.energyNanojoules);

    // The next listing checks the owner: a set-user-ID program belongs to another user.
    if (::geteuid() == 0) {
        ASSERT_EQ(::lchown(process.c_str(), 65534, 65534), 0);
        const std::vector<std::int32_t> pids = listAll(kernel, owner);
        EXPECT_EQ(std::count(pids.begin(), pids.end(), 1000), 0);
    }
}

// io readable before and refused now. Still the user's: the process made itself non-dumpable,
// and stays the same instance with its disk bytes as last read. Another user's (a set-user-ID
// program): it is left out once, so that no counter seems to run backwards, and the next
// listing looks up its owner again.
TEST_F(ProcFixtureTest, AProcessThatRefusesItsIOIsTheSameProcessUnlessItsOwnerChanged)
{
    ProcKernelProcessInfo kernel(root);
    listAll(kernel, owner);
    KernelResourceUsage first;
    ASSERT_EQ(kernel.resourceUsage(1001, first), 0);
    replaceInFile(root / "1001" / "schedstat", "5000000 100000 42", "5400000 100000 43");
    listAll(kernel, owner);
    KernelResourceUsage ran;
    ASSERT_EQ(kernel.resourceUsage(1001, ran), 0);  // ran: io readable, its base
    replaceInFile(root / "1001" / "schedstat", "5400000 100000 43", "5500000 100000 43");
    replaceInFile(root / "1001" / "io", "read_bytes: 0", "read_bytes: 4096");
    listAll(kernel, owner);
    ASSERT_EQ(kernel.resourceUsage(1001, ran), 0);
    ASSERT_EQ(ran.diskBytesRead, 4096u);

    replaceInFile(root / "1001" / "schedstat", "5500000 100000 43", "6000000 100000 44");
    fs::remove(root / "1001" / "io");
    fs::create_directory(root / "1001" / "io");  // opens, but every read fails
    listAll(kernel, owner);
    KernelResourceUsage refused;
    ASSERT_EQ(kernel.resourceUsage(1001, refused), 0);
    EXPECT_EQ(refused.processStartTime, first.processStartTime);
    EXPECT_EQ(refused.diskBytesRead, ran.diskBytesRead);
    EXPECT_GT(refused.energyNanojoules, ran.energyNanojoules);

    if (::geteuid() == 0) {
        // Another instance behind the pid, whose io is read, then a set-user-ID exec.
        fs::remove(root / "1001" / "io");
        writeFile(root / "1001" / "io", "read_bytes: 5\nwrite_bytes: 6\n");
        replaceInFile(root / "1001" / "stat", " 200000 ", " 300000 ");
        for (const char* schedstat : {"1000 1 1", "2000 1 2", "3000 1 3"}) {  // seen, then its io read
            writeFile(root / "1001" / "schedstat", schedstat);
            listAll(kernel, owner);
            ASSERT_EQ(kernel.resourceUsage(1001, first), 0);
        }
        writeFile(root / "1001" / "schedstat", "4000 1 4");
        fs::remove(root / "1001" / "io");
        fs::create_directory(root / "1001" / "io");
        ASSERT_EQ(::lchown((root / "1001").c_str(), 65534, 65534), 0);
        EXPECT_EQ(kernel.resourceUsage(1001, first), -1);
        const std::vector<std::int32_t> pids = listAll(kernel, owner);
        EXPECT_EQ(std::count(pids.begin(), pids.end(), 1001), 0);
    }
}

TEST_F(ProcFixtureTest, ClosesTheDescriptorsOfProcessesNoLongerListed)
{
    ProcKernelProcessInfo kernel(root);
    listAll(kernel, owner);
    KernelResourceUsage usage;
    ASSERT_EQ(kernel.resourceUsage(1000, usage), 0);
    ASSERT_EQ(kernel.resourceUsage(1001, usage), 0);
    ASSERT_EQ(kernel.keptDescriptorCount(), 2u);

    fs::remove_all(root / "1000");
    listAll(kernel, owner);
    EXPECT_EQ(kernel.keptDescriptorCount(), 1u);
    EXPECT_EQ(kernel.resourceUsage(1000, usage), -1);
}

// A FIFO in place of a process's file is unreadable, never a read that waits for a writer.
TEST_F(ProcFixtureTest, AFifoInPlaceOfAProcessFileDoesNotHang)
{
    for (const char* file : {"1000/stat", "1001/io", "1001/schedstat", "1003/comm"}) {
        fs::remove(root / file);
        ASSERT_EQ(::mkfifo((root / file).c_str(), 0600), 0);
    }
    EXPECT_TRUE(testing::inChildProcess([&] {
        ProcKernelProcessInfo kernel(root);
        listAll(kernel, owner);
        KernelResourceUsage usage;
        char name[64];
        return kernel.resourceUsage(1000, usage) == -1 && kernel.resourceUsage(1001, usage) == 0
            && usage.diskBytesRead == 0 && usage.interruptWakeups == 0 && kernel.name(1003, name, sizeof name) > 0
            && kernel.resourceUsage(1002, usage) == 0;
    }));
}

// Processes 5000, 5001, ... with counters that tell them apart.
fs::path manyProcesses(int count)
{
    const fs::path root = freshDirectory("proc-many");
    for (int i = 0; i < count; ++i) {
        const fs::path dir = root / std::to_string(5000 + i);
        fs::create_directories(dir);
        writeFile(dir / "stat", std::to_string(5000 + i) + " (worker " + std::to_string(i) + ") S 1 1 1 0 -1 0 0 0 0 0 "
                                    + std::to_string(i) + " 1 0 0 20 0 1 0 " + std::to_string(70000 + i) + " 0 0\n");
        writeFile(dir / "io", "read_bytes: " + std::to_string(i * 10) + "\nwrite_bytes: 3\n");
        writeFile(dir / "schedstat", std::to_string(1000 + i) + " 0 " + std::to_string(i * 2) + "\n");
    }
    return root;
}

// Many processes and a descriptor limit far below three per process: every read still
// succeeds, through opening and closing the files once the limit is reached.
TEST(ProcKernelProcessInfoLimits, ReadsEveryProcessWhenDescriptorsRunOut)
{
    constexpr int kProcesses = 40;
    const fs::path root = manyProcesses(kProcesses);

    ProcKernelProcessInfo kernel(root);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    int highest = 0;
    for (const auto& item : fs::directory_iterator("/proc/self/fd")) {
        highest = std::max(highest, std::stoi(item.path().filename().string()));
    }
    rlimit tight = saved;
    tight.rlim_cur = static_cast<rlim_t>(highest + 1);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // Fill every free slot below the limit but six.
    std::vector<int> fillers;
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
        fillers.push_back(fd);
    }
    for (int i = 0; i < 6 && !fillers.empty(); ++i) {
        ::close(fillers.back());
        fillers.pop_back();
    }

    struct stat status{};
    ::stat(root.c_str(), &status);
    int failures = 0;
    for (int refresh = 0; refresh < 3; ++refresh) {
        for (const std::int32_t pid : listAll(kernel, status.st_uid)) {
            KernelResourceUsage usage;
            const int i = pid - 5000;
            if (kernel.resourceUsage(pid, usage) != 0 || usage.processStartTime != static_cast<std::uint64_t>(70000 + i)
                || usage.interruptWakeups != static_cast<std::uint64_t>(i * 2)) {
                ++failures;
            }
        }
    }
    const std::size_t kept = kernel.keptDescriptorCount();
    for (const int fd : fillers) {
        ::close(fd);
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    fs::remove_all(root);

    EXPECT_EQ(failures, 0);
    EXPECT_LT(kept, 3u * kProcesses);
}

// Run as root, the user's processes include the kernel's threads: they are never listed.
TEST_F(ProcFixtureTest, KernelThreadsAreNotListed)
{
    // PF_KTHREAD (0x00200000) in the flags, as kworkers and kthreadd itself have them.
    for (const auto& [pid, name, parent] : {std::tuple{7002, "kthreadd", 0}, std::tuple{7003, "kworker/0:2-mm_percpu_wq", 7002}}) {
        const fs::path dir = root / std::to_string(pid);
        fs::create_directories(dir);
        writeFile(dir / "stat", std::to_string(pid) + " (" + name + ") I " + std::to_string(parent)
                                    + " 0 0 0 -1 69238880 0 0 0 0 0 12 0 0 20 0 1 0 35 0 0\n");
        writeFile(dir / "io", "read_bytes: 0\nwrite_bytes: 0\n");
    }
    ProcKernelProcessInfo kernel(root);
    for (int pass = 0; pass < 2; ++pass) {
        const std::vector<std::int32_t> pids = listAll(kernel, owner);
        EXPECT_EQ(std::count(pids.begin(), pids.end(), 7002), 0);
        EXPECT_EQ(std::count(pids.begin(), pids.end(), 7003), 0);
        EXPECT_EQ(std::count(pids.begin(), pids.end(), 1000), 1);
    }
}

// Reads every listed process `refreshes` times; true when all reads succeeded.
bool readsEveryProcess(ProcKernelProcessInfo& kernel, std::uint32_t uid, int refreshes)
{
    bool allRead = true;
    for (int refresh = 0; refresh < refreshes; ++refresh) {
        for (const std::int32_t pid : listAll(kernel, uid)) {
            KernelResourceUsage usage;
            allRead = kernel.resourceUsage(pid, usage) == 0
                && usage.processStartTime == static_cast<std::uint64_t>(70000 + pid - 5000) && allRead;
        }
    }
    return allRead;
}

// Kept /proc descriptors never starve the other reads of the process: under a hard limit of
// 48 with 60 processes the reserve leaves the battery its descriptors; under 256, with the
// kept ones filling their share and something else then taking every descriptor left, the
// battery's opens get kept ones back.
TEST(ProcKernelProcessInfoLimits, KeptDescriptorsLeaveTheOtherReadsTheirs)
{
    const fs::path root = manyProcesses(60);
    const fs::path sysfs = freshDirectory("sysfs");
    fs::create_directories(sysfs / "class/power_supply/BAT0");
    writeFile(sysfs / "class/power_supply/BAT0/type", "Battery\n");
    writeFile(sysfs / "class/power_supply/BAT0/capacity", "40\n");
    struct stat status{};
    ::stat(root.c_str(), &status);
    const auto batteryReads = [&] {
        SysfsBatteryRegistry registry(sysfs);
        const auto properties = registry.batteryProperties();
        const PropertyValue* level = nullptr;
        if (properties) {
            const auto found = properties->find("CurrentCapacity");
            level = found != properties->end() ? &found->second : nullptr;
        }
        return level != nullptr && level->get<std::int64_t>() != nullptr && *level->get<std::int64_t>() == 40;
    };
    for (const rlim_t limit : {rlim_t{48}, rlim_t{256}}) {
        SCOPED_TRACE(limit);
        EXPECT_TRUE(testing::inChildProcess([&] {
            const rlimit lowered{limit, limit};
            if (::setrlimit(RLIMIT_NOFILE, &lowered) != 0) {
                return false;
            }
            // What the rest of an application holds (Qt, D-Bus, the tray).
            std::vector<int> others;
            for (int i = 0; i < 8; ++i) {
                others.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
            }
            ProcKernelProcessInfo kernel(root);
            if (!readsEveryProcess(kernel, status.st_uid, 2) || !batteryReads()) {
                return false;
            }
            if (limit < 64) {
                return true;
            }
            // Something else in the process takes every descriptor left.
            for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
                others.push_back(fd);
            }
            return batteryReads() && readsEveryProcess(kernel, status.st_uid, 1);
        }));
    }
    fs::remove_all(root);
    fs::remove_all(sysfs);
}

// Only the most recently active processes keep their files open; a process that becomes
// active takes a place from one that has been idle longest.
TEST(ProcKernelProcessInfoLimits, KeepsDescriptorsForTheMostRecentlyActiveProcessesOnly)
{
    const fs::path root = manyProcesses(10);
    struct stat status{};
    ::stat(root.c_str(), &status);
    ProcKernelProcessInfo kernel(root, 4);
    EXPECT_TRUE(readsEveryProcess(kernel, status.st_uid, 2));
    EXPECT_EQ(kernel.keptDescriptorCount(), 4u);
    int keeping = 0;
    for (int pid = 5000; pid < 5010; ++pid) {
        keeping += kernel.keepsDescriptors(pid) ? 1 : 0;
    }
    EXPECT_EQ(keeping, 4);

    // 5008 and 5009 run: their run time moves.
    for (const int pid : {5008, 5009}) {
        writeFile(root / std::to_string(pid) / "schedstat", "900000000 0 " + std::to_string((pid - 5000) * 2) + "\n");
    }
    EXPECT_TRUE(readsEveryProcess(kernel, status.st_uid, 2));
    EXPECT_TRUE(kernel.keepsDescriptors(5008));
    EXPECT_TRUE(kernel.keepsDescriptors(5009));
    EXPECT_EQ(kernel.keptDescriptorCount(), 4u);

    // A process without kept files that ran briefly and did I/O shows it at once (counted
    // from its first run, when its io was first read).
    std::int32_t idle = 5000;
    while (kernel.keepsDescriptors(idle)) {
        ++idle;
    }
    const std::uint64_t readBefore = static_cast<std::uint64_t>(idle - 5000) * 10;
    KernelResourceUsage usage;
    for (const auto& [schedstat, read, expected] :
         {std::tuple{"4000000 0 1\n", readBefore, 0ull}, std::tuple{"5000000 0 2\n", readBefore + 777, 777ull}}) {
        writeFile(root / std::to_string(idle) / "io", "read_bytes: " + std::to_string(read) + "\nwrite_bytes: 3\n");
        writeFile(root / std::to_string(idle) / "schedstat", schedstat);
        listAll(kernel, status.st_uid);
        ASSERT_EQ(kernel.resourceUsage(idle, usage), 0);
        EXPECT_EQ(usage.diskBytesRead, expected);
    }
    fs::remove_all(root);
}

// The real /proc with a child of this test.
// The machine may run more processes than keep their files by default, and which ones do is
// not what these tests are about: here every process keeps them.
constexpr std::size_t kEveryProcess = std::numeric_limits<std::size_t>::max();

// A small /proc of single-threaded processes whose every field a test sets: stat with its CPU
// time and its reaped children's (cutime, cstime), schedstat kept in step with the CPU time.
class MiniProc {
public:
    MiniProc() : root(freshDirectory("miniproc")) {}
    ~MiniProc() { fs::remove_all(root); }

    struct Process {
        std::int32_t parent = 1;
        std::uint64_t ticks = 0;           // utime; stime 0
        std::uint64_t reapedTicks = 0;     // cutime; cstime 0
        std::uint64_t start = 500;
        std::uint64_t runCount = 1;        // bump to show that it ran
        std::uint64_t mainThreadTicks = 0;  // schedstat, when not the whole of `ticks`
    };

    void write(std::int32_t pid, const Process& process)
    {
        const fs::path directory = root / std::to_string(pid);
        fs::create_directories(directory);
        writeFile(directory / "stat",
                  std::to_string(pid) + " (p" + std::to_string(pid) + ") S " + std::to_string(process.parent)
                      + " 1 1 0 -1 4194304 0 0 0 0 " + std::to_string(process.ticks) + " 0 "
                      + std::to_string(process.reapedTicks) + " 0 20 0 1 0 " + std::to_string(process.start)
                      + " 9056256 1329 18446744073709551615 94000000000000 94000000100000 140700000000000 0\n");
        const std::uint64_t mainTicks = process.mainThreadTicks != 0 ? process.mainThreadTicks : process.ticks;
        writeFile(directory / "schedstat",
                  std::to_string(mainTicks * 10'000'000) + " 0 " + std::to_string(process.runCount) + "\n");
        writeFile(directory / "io", "read_bytes: 0\nwrite_bytes: 0\n");
    }
    void remove(std::int32_t pid) { fs::remove_all(root / std::to_string(pid)); }

    fs::path root;
};

// The energy handed out, in ticks of CPU time, of every process asked for after a listing.
std::vector<std::optional<std::uint64_t>> refreshTicks(ProcKernelProcessInfo& kernel, std::uint32_t uid,
                                                      const std::vector<std::int32_t>& pids)
{
    listAll(kernel, uid);
    std::vector<std::optional<std::uint64_t>> ticks;
    for (const std::int32_t pid : pids) {
        KernelResourceUsage usage;
        ticks.push_back(kernel.resourceUsage(pid, usage) == 0
                            ? std::optional(usage.energyNanojoules / kNanojoulesPerTick)
                            : std::nullopt);
    }
    return ticks;
}

// A parent's reaped children (cutime + cstime) count for it, less what was handed out for
// them while they were seen alive: nothing twice, nothing from before the parent was first
// read, and nothing when another process takes the pid with smaller counters.
TEST(ProcReapedChildren, TheParentIsChargedWhatItsChildrenUsedUnseen)
{
    MiniProc proc;
    struct stat status{};
    ASSERT_EQ(::stat(proc.root.c_str(), &status), 0);
    const std::uint32_t uid = status.st_uid;
    MiniProc::Process parent{.parent = 1, .ticks = 100, .reapedTicks = 50};
    MiniProc::Process child{.parent = 3000, .ticks = 10, .reapedTicks = 0, .start = 600};
    proc.write(3000, parent);
    proc.write(3001, child);
    ProcKernelProcessInfo kernel(proc.root);

    using Ticks = std::optional<std::uint64_t>;
    struct Step {
        const char* what;
        std::function<void()> change;
        Ticks parent;  // energy in ticks handed out for pid 3000
    };
    const Step steps[] = {
        {"first sight: the 50 reaped before are the base", [] {}, 100},
        {"the child runs 20 ticks, seen alive",
         [&] {
             child.ticks = 30;
             ++child.runCount;
             proc.write(3001, child);
         },
         100},
        {"reaped, with 5 ticks more than was seen: only those 5 and the 10 of before its first reading",
         [&] {
             proc.remove(3001);
             parent.reapedTicks += 35;
             ++parent.runCount;
             proc.write(3000, parent);
         },
         115},
        {"a child never seen alive: all of it",
         [&] {
             parent.reapedTicks += 40;
             ++parent.runCount;
             proc.write(3000, parent);
         },
         155},
        {"a child seen alive 10 ticks, whose reap shows before it leaves the listing",
         [&] {
             child = {.parent = 3000, .ticks = 0, .start = 700};
             proc.write(3002, child);
         },
         155},
        {"", [&] {
             child.ticks = 10;
             ++child.runCount;
             proc.write(3002, child);
         },
         155},
        {"the reap counts at once", [&] {
             parent.reapedTicks += 12;
             ++parent.runCount;
             proc.write(3000, parent);
         },
         167},
        {"and its seen 10 ticks come off the next growth", [&] {
             proc.remove(3002);
             parent.reapedTicks += 10;
             ++parent.runCount;
             proc.write(3000, parent);
         },
         167},
        {"", [&] {
             parent.reapedTicks += 4;
             ++parent.runCount;
             proc.write(3000, parent);
         },
         171},
        {"another process behind the pid, with smaller counters: its own base",
         [&] {
             parent = {.parent = 1, .ticks = 20, .reapedTicks = 3, .start = 900};
             proc.write(3000, parent);
         },
         20},
        {"", [&] {
             parent.reapedTicks = 13;
             ++parent.runCount;
             proc.write(3000, parent);
         },
         30},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        EXPECT_EQ(refreshTicks(kernel, uid, {3000, 3001, 3002})[0], step.parent);
    }
}

// A parent first read after its child left: its base already holds the child, so the child's
// credit must not come off later growth; and a child of another parent credits that parent
// only.
TEST(ProcReapedChildren, ANewParentAndAnotherParentsChild)
{
    MiniProc proc;
    struct stat status{};
    ASSERT_EQ(::stat(proc.root.c_str(), &status), 0);
    const std::uint32_t uid = status.st_uid;
    MiniProc::Process other{.parent = 1, .ticks = 5, .reapedTicks = 0};
    MiniProc::Process child{.parent = 4000, .ticks = 1, .start = 600};
    proc.write(4000, other);
    proc.write(4001, child);
    ProcKernelProcessInfo kernel(proc.root);
    EXPECT_EQ(refreshTicks(kernel, uid, {4000, 4001}), (std::vector<std::optional<std::uint64_t>>{5, 1}));
    child.ticks = 21;
    ++child.runCount;
    proc.write(4001, child);
    EXPECT_EQ(refreshTicks(kernel, uid, {4000, 4001}), (std::vector<std::optional<std::uint64_t>>{5, 21}));
    // Gone, reaped by 4000 with 2 ticks unseen; a new parent 4100 appears with 500 reaped.
    proc.remove(4001);
    other.reapedTicks = 22;
    ++other.runCount;
    proc.write(4000, other);
    MiniProc::Process fresh{.parent = 1, .ticks = 7, .reapedTicks = 500, .start = 800};
    proc.write(4100, fresh);
    EXPECT_EQ(refreshTicks(kernel, uid, {4000, 4100}), (std::vector<std::optional<std::uint64_t>>{7, 7}));
    fresh.reapedTicks = 530;
    ++fresh.runCount;
    proc.write(4100, fresh);
    EXPECT_EQ(refreshTicks(kernel, uid, {4000, 4100}), (std::vector<std::optional<std::uint64_t>>{7, 37}));
}

// An application's own cgroup (a desktop's app-*.scope) counts every task that ever ran in it:
// what its members were not seen to use goes to one of them, the member listed longest, a
// refresh late; a process outside the scope keeps its own figure. One cpu.stat is kept open per
// scope, and read once a refresh.
TEST(ProcAppCgroups, TheScopesUnseenTimeGoesToItsLeader)
{
    MiniProc proc;
    const fs::path cgroups = proc.root / "cgroup";
    const fs::path scope = cgroups / "user.slice" / "app-org.example.Editor-42.scope";
    fs::create_directories(scope);
    writeFile(cgroups / "cgroup.controllers", "");
    struct stat status{};
    ASSERT_EQ(::stat(proc.root.c_str(), &status), 0);
    const std::uint32_t uid = status.st_uid;
    MiniProc::Process leader{.parent = 1, .ticks = 100};
    MiniProc::Process member{.parent = 6000, .ticks = 50, .start = 600};
    MiniProc::Process outside{.parent = 1, .ticks = 70, .start = 700};
    const auto usage = [&](std::uint64_t ticks) {
        writeFile(scope / "cpu.stat", "usage_usec " + std::to_string(ticks * 10'000) + "\nuser_usec 0\nsystem_usec 0\n");
    };
    proc.write(6000, leader);
    proc.write(6001, member);
    proc.write(6002, outside);
    writeFile(proc.root / "6000" / "cgroup", "0::/user.slice/app-org.example.Editor-42.scope\n");
    writeFile(proc.root / "6001" / "cgroup", "0::/user.slice/app-org.example.Editor-42.scope\n");
    writeFile(proc.root / "6002" / "cgroup", "0::/user.slice/session-2.scope\n");
    usage(180);
    ProcKernelProcessInfo kernel(proc.root, ProcKernelProcessInfo::kMaximumKeptProcesses,
                                 ProcKernelProcessInfo::Owners::requested, cgroups);

    using Ticks = std::vector<std::optional<std::uint64_t>>;
    struct Step {
        const char* what;
        std::uint64_t ran;        // ticks each of the three ran
        std::uint64_t cgroupTicks;  // cpu.stat now
        Ticks expected;           // 6000, 6001, 6002
    };
    const Step steps[] = {
        {"first sight", 0, 180, {100, 50, 70}},
        {"they ran: the scope found, its usage the base", 10, 250, {110, 60, 80}},
        {"they ran again, and a child nobody saw used 30", 10, 300, {120, 70, 90}},
        {"the 30 go to the leader, a refresh late", 0, 300, {150, 70, 90}},
        {"nothing unseen: nothing more", 5, 310, {155, 75, 95}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        for (auto [pid, process] : {std::pair{6000, &leader}, std::pair{6001, &member}, std::pair{6002, &outside}}) {
            if (step.ran != 0) {
                process->ticks += step.ran;
                ++process->runCount;
                proc.write(pid, *process);
            }
        }
        usage(step.cgroupTicks);
        EXPECT_EQ(refreshTicks(kernel, uid, {6000, 6001, 6002}), step.expected);
    }
    EXPECT_EQ(kernel.applicationCgroupCount(), 1u);
    EXPECT_EQ(kernel.keptDescriptorCount(), 4u) << "three schedstat, one cpu.stat";

    // The leader leaves: the member leads from then on; the scope is closed with its last member.
    proc.remove(6000);
    usage(340);
    EXPECT_EQ(refreshTicks(kernel, uid, {6001, 6002}), (Ticks{75, 95}));
    EXPECT_EQ(refreshTicks(kernel, uid, {6001, 6002}), (Ticks{105, 95})) << "the next 30 unseen, to the new leader";
    proc.remove(6001);
    refreshTicks(kernel, uid, {6002});
    EXPECT_EQ(kernel.applicationCgroupCount(), 0u);
    EXPECT_EQ(kernel.keptDescriptorCount(), 1u);
}

// While a process looks single-threaded its main thread's schedstat counts, finer than stat's
// ticks; threads that came and went between two refreshes show only in stat, which is read
// whenever the main thread ran, and the total catches up with it there.
TEST(ProcThreadCatchUp, ThreadsThatCameAndWentCountOnTheNextRefresh)
{
    MiniProc proc;
    struct stat status{};
    ASSERT_EQ(::stat(proc.root.c_str(), &status), 0);
    const std::uint32_t uid = status.st_uid;
    MiniProc::Process process{.parent = 1, .ticks = 100};
    proc.write(5000, process);
    ProcKernelProcessInfo kernel(proc.root);
    struct Step {
        const char* what;
        std::uint64_t ticks;            // stat: every thread, exited ones included
        std::uint64_t mainThreadTicks;  // schedstat
        bool ran;
        std::uint64_t expected;
    };
    const Step steps[] = {
        {"first sight", 100, 100, false, 100},
        {"the main thread ran 1 tick, a passing thread 30", 131, 101, true, 131},
        {"the main thread ran 1 tick more", 132, 102, true, 132},
        {"idle: nothing read but schedstat", 132, 102, false, 132},
        {"a thread ran while the main thread slept: seen when it next runs", 150, 102, false, 132},
        {"", 151, 103, true, 151},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        process.ticks = step.ticks;
        process.mainThreadTicks = step.mainThreadTicks;
        process.runCount += step.ran ? 1 : 0;
        proc.write(5000, process);
        EXPECT_EQ(refreshTicks(kernel, uid, {5000})[0], step.expected);
    }
}


class RealProcTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }

    // A child that reads one byte at a time from `toChild` and echoes it back; each byte sent
    // while it sleeps in its read is one wakeup.
    void startEchoChild()
    {
        ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(fromChild, O_CLOEXEC), 0);
        child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            char byte = 0;
            while (::read(toChild[0], &byte, 1) == 1) {
                if (::write(fromChild[1], &byte, 1) != 1) {
                    break;
                }
            }
            ::_exit(0);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
    }

    // Waits until the child sleeps in its read, off the CPU. A byte sent while it is still on
    // its way there (just after its echo) is read without sleeping, which is no wakeup.
    // /proc/PID/syscall names the call only once the kernel has seen the task unscheduled
    // (it says "running" otherwise), so the next byte must schedule it in again: one more run.
    // Where that file is unreadable, the state letter in `stat` stands in.
    bool childSleeps() const
    {
        const std::string proc = "/proc/" + std::to_string(child);
        std::string syscall;
        if (std::ifstream(proc + "/syscall") >> syscall) {
            return syscall != "running";
        }
        std::string stat;
        std::getline(std::ifstream(proc + "/stat"), stat);
        const std::size_t state = stat.rfind(") ");
        return state != std::string::npos && state + 2 < stat.size() && stat[state + 2] == 'S';
    }

    void waitUntilChildSleeps() const
    {
        // Microseconds normally; the bound only keeps a broken child from hanging the test.
        for (int attempt = 0; attempt < 50'000 && !childSleeps(); ++attempt) {
            ::usleep(100);
        }
    }

    void roundTrips(int count)
    {
        for (int i = 0; i < count; ++i) {
            waitUntilChildSleeps();
            char byte = 'x';
            ASSERT_EQ(::write(toChild[1], &byte, 1), 1);
            ASSERT_EQ(::read(fromChild[0], &byte, 1), 1);
        }
    }

    pid_t child = -1;
    int toChild[2] = {-1, -1};
    int fromChild[2] = {-1, -1};
};

TEST_F(RealProcTest, ReadsAChildUntilItExits)
{
    startEchoChild();
    ProcKernelProcessInfo kernel("/proc", kEveryProcess);
    const std::vector<std::int32_t> pids = listAll(kernel, kernel.userID());
    ASSERT_NE(std::find(pids.begin(), pids.end(), child), pids.end());
    EXPECT_NE(std::find(pids.begin(), pids.end(), ::getpid()), pids.end());

    KernelResourceUsage before;
    ASSERT_EQ(kernel.resourceUsage(child, before), 0);
    KernelProcessBSDInfo info;
    ASSERT_EQ(kernel.bsdInfo(child, info), KernelProcessInfo::kBSDInfoSize);
    EXPECT_EQ(info.parentPID, static_cast<std::uint32_t>(::getpid()));
    EXPECT_EQ(pathOf(kernel, child), fs::read_symlink("/proc/self/exe").string());
    // Its kernel name is cut at 15 bytes: the executable's file name in full.
    EXPECT_EQ(nameOf(kernel, child), fs::read_symlink("/proc/self/exe").filename().string());

    roundTrips(50);
    KernelResourceUsage after;
    ASSERT_EQ(kernel.resourceUsage(child, after), 0);
    EXPECT_EQ(after.processStartTime, before.processStartTime);
    EXPECT_GE(after.interruptWakeups, before.interruptWakeups + 50);
    EXPECT_GE(after.energyNanojoules, before.energyNanojoules);
    const std::size_t keptWithChild = kernel.keptDescriptorCount();
    EXPECT_GE(keptWithChild, 1u);

    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const pid_t gone = child;
    child = -1;
    EXPECT_EQ(kernel.resourceUsage(gone, after), -1);
    EXPECT_EQ(kernel.bsdInfo(gone, info), 0);
    const std::vector<std::int32_t> later = listAll(kernel, kernel.userID());
    EXPECT_EQ(std::find(later.begin(), later.end(), gone), later.end());
    EXPECT_EQ(kernel.resourceUsage(gone, after), -1);
}

TEST_F(RealProcTest, EnergyGrowsWithTheCPUTimeOfABusyChild)
{
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        volatile std::uint64_t spin = 0;
        for (;;) {
            spin = spin + 1;
        }
    }
    ProcKernelProcessInfo kernel("/proc", kEveryProcess);
    listAll(kernel, kernel.userID());
    KernelResourceUsage first;
    ASSERT_EQ(kernel.resourceUsage(child, first), 0);
    KernelResourceUsage later = first;
    // A generous deadline, not a timing check: 1 tick of CPU is enough.
    for (int attempt = 0; attempt < 200 && later.energyNanojoules <= first.energyNanojoules; ++attempt) {
        ::usleep(50'000);
        ASSERT_EQ(kernel.resourceUsage(child, later), 0);
    }
    EXPECT_GT(later.energyNanojoules, first.energyNanojoules);
}

// schedstat counts the main thread alone: a process whose main thread waits while another
// spins is counted from every thread's time.
TEST_F(RealProcTest, EnergyGrowsWhileOnlyAnotherThreadRuns)
{
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        std::thread([] {
            volatile std::uint64_t spin = 0;
            for (;;) {
                spin = spin + 1;
            }
        }).detach();
        for (;;) {
            ::pause();
        }
    }
    const fs::path tasks = "/proc/" + std::to_string(child) + "/task";
    ProcKernelProcessInfo kernel("/proc", kEveryProcess);
    // Once the second thread exists (a generous deadline, not a timing check).
    for (int attempt = 0; attempt < 500 && std::distance(fs::directory_iterator(tasks), fs::directory_iterator{}) < 2;
         ++attempt) {
        ::usleep(10'000);
    }
    KernelResourceUsage first;
    listAll(kernel, kernel.userID());
    ASSERT_EQ(kernel.resourceUsage(child, first), 0);
    KernelResourceUsage later = first;
    for (int attempt = 0; attempt < 200 && later.energyNanojoules <= first.energyNanojoules + 2 * kNanojoulesPerTick;
         ++attempt) {
        ::usleep(50'000);
        listAll(kernel, kernel.userID());
        ASSERT_EQ(kernel.resourceUsage(child, later), 0);
    }
    EXPECT_GT(later.energyNanojoules, first.energyNanojoules + 2 * kNanojoulesPerTick);
}


// A parent that runs short children one after another and waits for each: their CPU time, as
// the parent's getrusage(RUSAGE_CHILDREN) gives it, counts for the parent although no child
// lives to a second reading.
TEST_F(RealProcTest, ShortChildrenCountForTheParentThatWaitedForThem)
{
    int report[2];
    int go[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(go, O_CLOEXEC), 0);
    // Watching before the parent starts: its first stat read comes when it first runs, after
    // children it reaped; all of them count.
    ProcKernelProcessInfo kernel("/proc", kEveryProcess);
    listAll(kernel, kernel.userID());
    child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        char byte = 0;
        if (::read(go[0], &byte, 1) != 1) {
            ::_exit(1);
        }
        for (int job = 0; job < 25; ++job) {
            const pid_t shortJob = ::fork();
            if (shortJob == 0) {
                volatile std::uint64_t spin = 0;
                for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
                     std::chrono::steady_clock::now() < end;) {
                    spin = spin + 1;
                }
                ::_exit(0);
            }
            ::waitpid(shortJob, nullptr, 0);
        }
        rusage children{};
        ::getrusage(RUSAGE_CHILDREN, &children);
        const std::uint64_t microseconds =
            static_cast<std::uint64_t>(children.ru_utime.tv_sec + children.ru_stime.tv_sec) * 1'000'000
            + static_cast<std::uint64_t>(children.ru_utime.tv_usec + children.ru_stime.tv_usec);
        if (::write(report[1], &microseconds, sizeof microseconds) != sizeof microseconds) {
            ::_exit(1);
        }
        for (;;) {
            ::pause();
        }
    }
    KernelResourceUsage first;
    listAll(kernel, kernel.userID());
    ASSERT_EQ(kernel.resourceUsage(child, first), 0);
    ASSERT_EQ(::write(go[1], "x", 1), 1);
    std::uint64_t childrenMicroseconds = 0;
    ASSERT_EQ(::read(report[0], &childrenMicroseconds, sizeof childrenMicroseconds),
              static_cast<ssize_t>(sizeof childrenMicroseconds));
    KernelResourceUsage later;
    listAll(kernel, kernel.userID());
    ASSERT_EQ(kernel.resourceUsage(child, later), 0);
    const double chargedSeconds =
        static_cast<double>(later.energyNanojoules - first.energyNanojoules) / 1e9 / CpuTimeEnergyModel::kWattsPerBusyCPU;
    const double childrenSeconds = static_cast<double>(childrenMicroseconds) / 1e6;
    ASSERT_GT(childrenSeconds, 0.1);
    // At least the children's time (in the kernel's 10 ms ticks), and not twice it: the
    // parent's own forking and waiting is a few ms.
    EXPECT_GE(chargedSeconds, childrenSeconds - 0.02);
    EXPECT_LE(chargedSeconds, childrenSeconds + 0.1);
    ::close(report[0]);
    ::close(report[1]);
    ::close(go[0]);
    ::close(go[1]);
}

// A process that makes itself non-dumpable after it was first read (its exe, io and some other
// files then refuse an unprivileged reader) stays the one instance it was, and goes on being
// counted. Run as an ordinary user: root reads everything regardless.
TEST(ProcNonDumpable, AProcessThatTurnsNonDumpableStaysOneProcess)
{
    EXPECT_TRUE(testing::inChildProcess([] {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) {
            return false;
        }
        int ready[2];
        if (::pipe(ready) != 0) {
            return false;
        }
        const pid_t target = ::fork();
        if (target == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            ::prctl(PR_SET_DUMPABLE, 1);  // a change of user left it non-dumpable
            volatile std::uint64_t spin = 0;
            for (const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(30);
                 std::chrono::steady_clock::now() < end;) {
                spin = spin + 1;
            }
            char byte = 0;
            if (::read(ready[0], &byte, 1) == 1) {
                ::prctl(PR_SET_DUMPABLE, 0);
            }
            for (;;) {
                spin = spin + 1;
            }
        }
        ProcKernelProcessInfo kernel("/proc", kEveryProcess);
        const auto read = [&]() -> std::optional<KernelResourceUsage> {
            listAll(kernel, kernel.userID());
            KernelResourceUsage usage;
            return kernel.resourceUsage(target, usage) == 0 ? std::optional(usage) : std::nullopt;
        };
        const std::optional<KernelResourceUsage> first = read();
        ::usleep(100'000);
        const std::optional<KernelResourceUsage> ran = read();  // it ran: io read for the first time
        bool same = first && ran && ran->processStartTime == first->processStartTime;
        if (::write(ready[1], "x", 1) != 1) {
            same = false;
        }
        std::uint64_t energy = ran ? ran->energyNanojoules : 0;
        for (int refresh = 0; refresh < 6 && same; ++refresh) {
            ::usleep(50'000);
            const std::optional<KernelResourceUsage> later = read();
            same = later && later->processStartTime == first->processStartTime && later->energyNanojoules > energy;
            energy = later ? later->energyNanojoules : energy;
        }
        ::kill(target, SIGKILL);
        ::waitpid(target, nullptr, 0);
        return same;
    }));
}

} // namespace
} // namespace voltari

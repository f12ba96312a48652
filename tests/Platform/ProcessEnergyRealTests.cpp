// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The real /proc adapter under the real monitor, with children that this test starts.

#include "Fakes/FakeApplicationCatalog.h"
#include "Platform/Linux/ProcKernelProcessInfo.h"
#include "Platform/WallClock.h"
#include "Services/ProcessEnergyMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voltari {
namespace {

// Children running other programs, killed and reaped however the test ends (and killed by
// the kernel should the test process die first).
class Children {
public:
    ~Children()
    {
        for (const pid_t pid : m_pids) {
            ::kill(pid, SIGKILL);
        }
        for (const pid_t pid : m_pids) {
            ::waitpid(pid, nullptr, 0);
        }
    }

    // Returns once the child has replaced itself with `program`, so that its first reading
    // already shows the program's path and name; -1 when it could not be started.
    pid_t start(std::vector<std::string> arguments)
    {
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        int execed[2];
        if (::pipe2(execed, O_CLOEXEC) != 0) {
            return -1;
        }
        const pid_t parent = ::getpid();
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) {
                ::_exit(127);
            }
            ::execv(argv[0], argv.data());
            const char failed = 1;
            (void)!::write(execed[1], &failed, 1);
            ::_exit(127);
        }
        ::close(execed[1]);
        if (pid < 0) {
            ::close(execed[0]);
            return -1;
        }
        m_pids.push_back(pid);
        char failed = 0;
        ssize_t got;
        do {
            got = ::read(execed[0], &failed, 1);  // end of file: the exec closed the pipe
        } while (got < 0 && errno == EINTR);
        ::close(execed[0]);
        return got == 0 ? pid : -1;
    }

    const std::vector<pid_t>& pids() const { return m_pids; }

private:
    std::vector<pid_t> m_pids;
};

// The real adapter, its listing narrowed to this test and its children, so that whatever
// else the machine runs for the same user cannot outrank them.
class ThisTestOnly final : public KernelProcessInfo {
public:
    ThisTestOnly(std::unique_ptr<KernelProcessInfo> kernel, std::set<std::int32_t> pids)
        : m_kernel(std::move(kernel)), m_pids(std::move(pids))
    {
    }

    std::uint32_t userID() override { return m_kernel->userID(); }
    int listUserPIDs(std::uint32_t uid, std::int32_t* buffer, int bufferSizeBytes) override
    {
        const int bytes = m_kernel->listUserPIDs(uid, buffer, bufferSizeBytes);
        if (buffer == nullptr || bytes <= 0) {
            return bytes;
        }
        std::int32_t* const end = std::remove_if(buffer, buffer + bytes / 4,
                                                 [this](std::int32_t pid) { return m_pids.count(pid) == 0; });
        return static_cast<int>((end - buffer) * 4);
    }
    int resourceUsage(std::int32_t pid, KernelResourceUsage& usage) override
    {
        return m_kernel->resourceUsage(pid, usage);
    }
    int bsdInfo(std::int32_t pid, KernelProcessBSDInfo& info) override { return m_kernel->bsdInfo(pid, info); }
    int path(std::int32_t pid, char* buffer, std::uint32_t size) override { return m_kernel->path(pid, buffer, size); }
    int name(std::int32_t pid, char* buffer, std::uint32_t size) override { return m_kernel->name(pid, buffer, size); }

private:
    std::unique_ptr<KernelProcessInfo> m_kernel;
    std::set<std::int32_t> m_pids;
};

TEST(ProcessEnergyReal, BusyChildrenOfOneProgramRankAsOneEntryFarAboveAnIdleChild)
{
    Children children;
    const std::vector<std::string> spin{"/bin/sh", "-c", "while :; do :; done"};
    ASSERT_GT(children.start(spin), 0);
    ASSERT_GT(children.start(spin), 0);
    ASSERT_GT(children.start({"/bin/sleep", "600"}), 0);

    std::set<std::int32_t> ours(children.pids().begin(), children.pids().end());
    ours.insert(::getpid());
    ProcessEnergyMonitor monitor(
        std::make_unique<ThisTestOnly>(std::make_unique<ProcKernelProcessInfo>(), std::move(ours)),
        std::make_unique<testing::FakeApplicationCatalog>(), std::make_unique<SystemWallClock>());

    ProcessEnergyMonitor::Report report = monitor.sample(std::nullopt);
    for (int refresh = 0; refresh < 3; ++refresh) {
        ::usleep(500'000);
        report = monitor.sample(std::nullopt);
    }

    std::string listing;
    for (const AppEnergy& application : report.applications) {
        listing += application.name + " " + std::to_string(application.watts) + " W; ";
    }
    SCOPED_TRACE(listing);
    RecordProperty("applications", listing);
    ASSERT_FALSE(report.applications.empty());
    EXPECT_EQ(report.applications.front().name, "sh");
    EXPECT_EQ(std::count_if(report.applications.begin(), report.applications.end(),
                            [](const AppEnergy& application) { return application.name == "sh"; }),
              1);
    const auto idle = std::find_if(report.applications.begin(), report.applications.end(),
                                   [](const AppEnergy& application) { return application.name == "sleep"; });
    if (idle != report.applications.end()) {
        EXPECT_LT(idle->watts, report.applications.front().watts / 10);
    }
}

} // namespace
} // namespace voltari

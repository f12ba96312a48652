// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/PosixCommandRunner.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voltari {
namespace {

namespace fs = std::filesystem;

class PosixCommandRunnerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "voltari-runner-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }

    void TearDown() override { fs::remove_all(m_dir); }

    // A shell script the runner starts directly through its #! line.
    std::string script(const std::string& name, const std::string& body, fs::perms mode = fs::perms::owner_all)
    {
        const fs::path path = m_dir / name;
        {
            std::ofstream file(path);
            file << "#!/bin/sh\n" << body << "\n";
        }
        fs::permissions(path, mode);
        return path.string();
    }

    fs::path m_dir;
    PosixCommandRunner m_runner;
};

TEST_F(PosixCommandRunnerTest, ReportsExitStatusAndKeepsThePipesApart)
{
    const std::string path = script("status.sh", "printf 'out:%s' \"$1\"; printf 'err:%s' \"$1\" >&2; exit \"$1\"");
    for (int status : {0, 1, 2, 42, 255}) {
        SCOPED_TRACE(status);
        const auto result = m_runner.run(path, {std::to_string(status)});
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result->termination, CommandResult::Termination::exited);
        EXPECT_EQ(result->exitStatus, status);
        EXPECT_TRUE(result->exitedWith(status));
        EXPECT_EQ(result->standardOutput, "out:" + std::to_string(status));
        EXPECT_EQ(result->standardError, "err:" + std::to_string(status));
    }
}

TEST_F(PosixCommandRunnerTest, PassesArgumentsVerbatimWithoutAShell)
{
    const std::string path = script("args.sh", "printf '[%s]\\n' \"$0\" \"$@\"");
    const std::vector<std::string> arguments = {"-e", "do shell script \"a b\"", "$HOME", "; exit 3", "", "*"};
    const auto result = m_runner.run(path, arguments);
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->exitedWith(0));
    EXPECT_EQ(result->standardOutput,
              "[" + path + "]\n[-e]\n[do shell script \"a b\"]\n[$HOME]\n[; exit 3]\n[]\n[*]\n");
}

// 1 MiB on standard error before anything on standard output: a parent that read the pipes
// one after the other would wait on an empty stdout while the child blocks on a full stderr.
TEST_F(PosixCommandRunnerTest, DrainsLargeOutputOnBothPipes)
{
    const std::string path = script("chatty.sh",
                                    "head -c 1048576 /dev/zero | tr '\\0' e >&2\n"
                                    "head -c 1048576 /dev/zero | tr '\\0' o\n"
                                    "head -c 70000 /dev/zero | tr '\\0' E >&2\n"
                                    "exit 3");
    const auto result = m_runner.run(path, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->exitedWith(3));
    EXPECT_EQ(result->standardOutput, std::string(1048576, 'o'));
    EXPECT_EQ(result->standardError, std::string(1048576, 'e') + std::string(70000, 'E'));
}

TEST_F(PosixCommandRunnerTest, AFileThatCannotBeStartedIsAFailedStartNotAStatus)
{
    const std::string notExecutable = script("plain.sh", "exit 0", fs::perms::owner_read | fs::perms::owner_write);
    const std::string badInterpreter = (m_dir / "bad-interpreter.sh").string();
    {
        std::ofstream file(badInterpreter);
        file << "#!/nonexistent/interpreter\n";
    }
    fs::permissions(badInterpreter, fs::perms::owner_all);

    for (const std::string& path : {(m_dir / "missing").string(), notExecutable, badInterpreter,
                                    std::string("relative/tool"), std::string("sh"), std::string()}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(m_runner.run(path, {}).has_value());
    }
    EXPECT_FALSE(m_runner.run("/bin/true", {std::string("a\0b", 3)}).has_value());
}

TEST_F(PosixCommandRunnerTest, ReportsDeathBySignalApartFromExitStatus)
{
    const std::string path = script("killed.sh", "printf partial; printf oops >&2; kill -KILL $$; exit 0");
    const auto result = m_runner.run(path, {});
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->termination, CommandResult::Termination::signalled);
    EXPECT_EQ(result->terminatingSignal, SIGKILL);
    EXPECT_FALSE(result->exitedWith(0));
    EXPECT_EQ(result->standardOutput, "partial");
    EXPECT_EQ(result->standardError, "oops");
}

// Whether `signal` is set in the hexadecimal mask /proc/<pid>/status prints after `field`.
bool signalInMask(const std::string& status, const std::string& field, int signal)
{
    const auto at = status.find(field);
    if (at == std::string::npos) {
        ADD_FAILURE() << "no " << field;
        return true;
    }
    const unsigned long long mask = std::strtoull(status.c_str() + at + field.size(), nullptr, 16);
    return ((mask >> (signal - 1)) & 1ULL) != 0;
}

// The child gets an empty standard input, none of the parent's other descriptors, default
// signal dispositions and an empty signal mask, and is reaped before run returns.
TEST_F(PosixCommandRunnerTest, ChildInheritsNothingAndLeavesNoZombie)
{
    const fs::path marker = m_dir / "inherited-marker";
    std::ofstream(marker) << "x";
    const int leaked = ::open(marker.c_str(), O_RDONLY);  // deliberately without O_CLOEXEC
    ASSERT_GE(leaked, 0);

    const std::string path = script("inherit.sh",
                                    "cat\n"
                                    "for fd in /proc/$$/fd/*; do readlink \"$fd\"; done\n"
                                    "exit 0");
    sigset_t blocked;
    sigset_t previous;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    ::pthread_sigmask(SIG_BLOCK, &blocked, &previous);
    ::signal(SIGPIPE, SIG_IGN);
    const auto result = m_runner.run(path, {});
    // grep itself, not a shell: dash clears its signal mask when it starts.
    const auto signals = m_runner.run("/bin/grep", {"-E", "^Sig(Ign|Blk):", "/proc/self/status"});
    ::signal(SIGPIPE, SIG_DFL);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    ::close(leaked);

    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->exitedWith(0));
    const std::string& output = result->standardOutput;
    EXPECT_EQ(output.find(marker.string()), std::string::npos) << output;
    EXPECT_NE(output.find("/dev/null"), std::string::npos) << output;
    ASSERT_TRUE(signals.has_value());
    EXPECT_FALSE(signalInMask(signals->standardOutput, "SigIgn:", SIGPIPE)) << signals->standardOutput;
    EXPECT_FALSE(signalInMask(signals->standardOutput, "SigBlk:", SIGUSR1)) << signals->standardOutput;

    int status = 0;
    errno = 0;
    EXPECT_EQ(::waitpid(-1, &status, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

} // namespace
} // namespace voltari

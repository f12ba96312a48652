// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace voltari::testing {

// Runs `work` in a forked child: success when it returns true within `limit`. A child still
// running then is killed, so a read that blocks (a FIFO opened for reading) fails the test
// instead of hanging the suite, and a child may lower its own limits without touching ours.
inline ::testing::AssertionResult inChildProcess(const std::function<bool()>& work,
                                                 std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const pid_t child = ::fork();
    if (child < 0) {
        return ::testing::AssertionFailure() << "fork failed";
    }
    if (child == 0) {
        ::_exit(work() ? 0 : 1);
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return ::testing::AssertionFailure() << "still running after " << limit.count() << " ms";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return ::testing::AssertionFailure() << "the child's checks failed (status " << status << ")";
    }
    return ::testing::AssertionSuccess();
}

} // namespace voltari::testing

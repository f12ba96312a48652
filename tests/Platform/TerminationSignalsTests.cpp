// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/TerminationSignals.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace voltari {
namespace {

using namespace std::chrono_literals;

enum class MainThread { runsItsEventLoop, isBlocked };

// A forked child with its own application and TerminationSignals. With its event loop running
// it exits with the signal number of the one notification it got (or 99 when it got several,
// or one off the main thread); blocked, it never returns on its own.
class Child {
public:
    explicit Child(MainThread mainThread)
    {
        int ready[2];
        if (::pipe(ready) != 0) {
            return;
        }
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::_exit(run(mainThread, ready[1]));
        }
        ::close(ready[1]);
        char byte = 0;
        pollfd descriptor{ready[0], POLLIN, 0};
        m_ready = ::poll(&descriptor, 1, 5000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }

    ~Child()
    {
        if (m_pid > 0 && !m_status) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }

    bool ready() const { return m_ready; }
    void signal(int signalNumber) const { ::kill(m_pid, signalNumber); }

    // The wait status, if the child ended within `timeout`.
    std::optional<int> waitFor(std::chrono::milliseconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_status = status;
                return status;
            }
            std::this_thread::sleep_for(10ms);
        }
        return std::nullopt;
    }

private:
    static int run(MainThread mainThread, int readyDescriptor)
    {
        int argc = 1;
        char name[] = "termination-signals-child";
        char* argv[] = {name, nullptr};
        QCoreApplication application(argc, argv);
        TerminationSignals termination;
        int notifications = 0;
        int received = 0;
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &application, [&](int signalNumber) {
            notifications += QThread::currentThread() == application.thread() ? 1 : 2;
            received = signalNumber;
            // Lets the rest of a burst arrive before judging how many notifications it made.
            QTimer::singleShot(300ms, &application, [&] { application.exit(notifications == 1 ? received : 99); });
        });
        if (!termination.isInstalled() || ::write(readyDescriptor, "r", 1) != 1) {
            return 98;
        }
        if (mainThread == MainThread::isBlocked) {
            for (;;) {
                ::pause();
            }
        }
        return application.exec();
    }

    pid_t m_pid = -1;
    bool m_ready = false;
    std::optional<int> m_status;
};

TEST(TerminationSignalsTests, ABurstOfSignalsIsOneNotificationOnTheMainThread)
{
    Child child(MainThread::runsItsEventLoop);
    ASSERT_TRUE(child.ready());
    for (int i = 0; i < 1000; ++i) {
        child.signal(i % 2 == 0 ? SIGTERM : SIGINT);
    }
    const std::optional<int> status = child.waitFor(5s);
    ASSERT_TRUE(status) << "still running after a burst of signals";
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status) << " instead of in order";
    EXPECT_TRUE(WEXITSTATUS(*status) == SIGTERM || WEXITSTATUS(*status) == SIGINT) << WEXITSTATUS(*status);
}

TEST(TerminationSignalsTests, ABlockedMainThreadStillEndsByTheSignalWithinTheDeadline)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        Child child(MainThread::isBlocked);
        ASSERT_TRUE(child.ready());
        child.signal(signalNumber);
        // The deadline is under a second; the margin is for a loaded machine.
        const std::optional<int> status = child.waitFor(3s);
        ASSERT_TRUE(status) << "signal " << signalNumber << " did not end a blocked process";
        ASSERT_TRUE(WIFSIGNALED(*status)) << signalNumber;
        EXPECT_EQ(WTERMSIG(*status), signalNumber);
    }
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace voltari {

namespace {

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

// Process-wide, because signal handlers can reach nothing else. Lock-free atomics and plain
// descriptors only: everything the handlers touch must be async-signal-safe.
std::atomic<int> g_firstSignal{0};
std::atomic<bool> g_instanceExists{false};
int g_wakeRead = -1;
int g_wakeWrite = -1;
timer_t g_deadlineTimer{};

static_assert(std::atomic<int>::is_always_lock_free);

void onTermination(int signalNumber)
{
    int expected = 0;
    if (!g_firstSignal.compare_exchange_strong(expected, signalNumber)) {
        return;  // coalesced into the first
    }
    const int savedErrno = errno;
    itimerspec deadline{};
    const auto nanoseconds = std::chrono::nanoseconds(TerminationSignals::kDeadline).count();
    deadline.it_value.tv_sec = static_cast<time_t>(nanoseconds / 1'000'000'000);
    deadline.it_value.tv_nsec = static_cast<long>(nanoseconds % 1'000'000'000);
    ::timer_settime(g_deadlineTimer, 0, &deadline, nullptr);
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_wakeWrite, &byte, 1);  // non-blocking
    errno = savedErrno;
}

// The deadline passed: end the process by the signal that asked for it.
void onDeadline(int)
{
    const int signalNumber = g_firstSignal.load();
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    ::sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signalNumber, &defaultAction, nullptr);
    sigset_t unblock;
    ::sigemptyset(&unblock);
    ::sigaddset(&unblock, signalNumber);
    ::pthread_sigmask(SIG_UNBLOCK, &unblock, nullptr);  // the process has threads
    ::raise(signalNumber);
    ::_exit(128 + signalNumber);  // not reached unless the default action was overridden
}

bool installHandler(int signalNumber, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    ::sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    return ::sigaction(signalNumber, &action, nullptr) == 0;
}

void restoreDefault(int signalNumber)
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigemptyset(&action.sa_mask);
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (g_instanceExists.exchange(true)) {
        return;
    }
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_instanceExists = false;
        return;
    }
    sigevent event{};
    event.sigev_notify = SIGEV_SIGNAL;
    event.sigev_signo = SIGALRM;
    if (::timer_create(CLOCK_MONOTONIC, &event, &g_deadlineTimer) != 0) {
        ::close(wake[0]);
        ::close(wake[1]);
        g_instanceExists = false;
        return;
    }
    g_wakeRead = wake[0];
    g_wakeWrite = wake[1];
    g_firstSignal = 0;
    m_ownsHandlers = true;
    m_notifier = new QSocketNotifier(g_wakeRead, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::deliver);
    m_installed = installHandler(SIGALRM, onDeadline);
    for (const int signalNumber : kTerminationSignals) {
        m_installed = m_installed && installHandler(signalNumber, onTermination);
    }
}

TerminationSignals::~TerminationSignals()
{
    if (!m_ownsHandlers) {
        return;
    }
    if (g_firstSignal.load() != 0) {
        // Ending anyway: the handlers and the armed deadline stay, and so do the descriptors
        // they use.
        return;
    }
    for (const int signalNumber : kTerminationSignals) {
        restoreDefault(signalNumber);
    }
    if (g_firstSignal.load() != 0) {
        return;  // one arrived while the handlers were being removed
    }
    restoreDefault(SIGALRM);
    ::timer_delete(g_deadlineTimer);
    delete m_notifier;
    ::close(g_wakeRead);
    ::close(g_wakeWrite);
    g_wakeRead = -1;
    g_wakeWrite = -1;
    g_instanceExists = false;
}

void TerminationSignals::deliver()
{
    m_notifier->setEnabled(false);
    char byte = 0;
    [[maybe_unused]] const ssize_t drained = ::read(g_wakeRead, &byte, 1);
    emit terminationRequested(g_firstSignal.load());
}

} // namespace voltari

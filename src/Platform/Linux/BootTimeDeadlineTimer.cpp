// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/BootTimeDeadlineTimer.h"

#include <QSocketNotifier>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace voltari {

namespace {

itimerspec oneShot(std::chrono::nanoseconds delay)
{
    // A zero it_value disarms a timerfd, so a zero or negative delay becomes 1 ns: due at once.
    const auto due = std::max(delay, std::chrono::nanoseconds(1));
    itimerspec spec{};
    spec.it_value.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(due).count());
    spec.it_value.tv_nsec = static_cast<long>((due % std::chrono::seconds(1)).count());
    return spec;
}

} // namespace

BootTimeDeadlineTimer::BootTimeDeadlineTimer()
{
    m_fd = ::timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (m_fd < 0) {
        // Kernels before 3.15 have no CLOCK_BOOTTIME timerfd; a clock that pauses in suspend
        // only delays the first refresh after wake-up.
        m_fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    }
}

BootTimeDeadlineTimer::~BootTimeDeadlineTimer()
{
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void BootTimeDeadlineTimer::start(std::chrono::nanoseconds delay, std::function<void()> expired)
{
    m_expired = std::move(expired);
    if (m_fd >= 0) {
        if (!m_notifier) {
            m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
            QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { onReadable(); });
        }
        Q_ASSERT_X(m_notifier->thread() == QThread::currentThread(), "BootTimeDeadlineTimer",
                   "started from another thread than before");
        const itimerspec spec = oneShot(delay);
        if (::timerfd_settime(m_fd, 0, &spec, nullptr) == 0) {
            m_notifier->setEnabled(true);
            return;
        }
    }
    // No timerfd to be had (descriptors exhausted): a Qt timer still keeps the loop going.
    if (!m_fallbackTimer) {
        m_fallbackTimer = std::make_unique<QTimer>();
        m_fallbackTimer->setSingleShot(true);
        QObject::connect(m_fallbackTimer.get(), &QTimer::timeout, [this] { runExpired(); });
    }
    m_fallbackTimer->start(std::max(std::chrono::duration_cast<std::chrono::milliseconds>(delay),
                                    std::chrono::milliseconds(0)));
}

void BootTimeDeadlineTimer::cancel()
{
    m_expired = nullptr;
    if (m_fallbackTimer) {
        m_fallbackTimer->stop();
    }
    if (m_fd >= 0) {
        const itimerspec disarm{};
        ::timerfd_settime(m_fd, 0, &disarm, nullptr);
    }
    if (m_notifier) {
        m_notifier->setEnabled(false);
    }
}

void BootTimeDeadlineTimer::onReadable()
{
    std::uint64_t expirations = 0;
    if (::read(m_fd, &expirations, sizeof expirations) != static_cast<ssize_t>(sizeof expirations)) {
        return;  // EAGAIN: re-armed or cancelled since the notification
    }
    m_notifier->setEnabled(false);
    runExpired();
}

void BootTimeDeadlineTimer::runExpired()
{
    // The callback may start the next wait, so take it out first.
    std::function<void()> expired = std::move(m_expired);
    m_expired = nullptr;
    if (expired) {
        expired();
    }
}

} // namespace voltari

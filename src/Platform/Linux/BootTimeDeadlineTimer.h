// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/DeadlineTimer.h"

#include <QTimer>

#include <memory>

class QSocketNotifier;

namespace voltari {

// A one-shot timerfd on CLOCK_BOOTTIME, which keeps counting while the machine is
// suspended (Qt's timers use CLOCK_MONOTONIC, which stops). After a suspend longer than
// the delay the deadline has passed at wake-up and the callback runs at once. Driven by the
// Qt event loop of the thread that calls start(), where the callback runs.
class BootTimeDeadlineTimer final : public DeadlineTimer {
public:
    BootTimeDeadlineTimer();
    ~BootTimeDeadlineTimer() override;
    BootTimeDeadlineTimer(const BootTimeDeadlineTimer&) = delete;
    BootTimeDeadlineTimer& operator=(const BootTimeDeadlineTimer&) = delete;

    void start(std::chrono::nanoseconds delay, std::function<void()> expired) override;
    void cancel() override;

private:
    void onReadable();
    void runExpired();

    int m_fd = -1;
    // Made on the first start(), so the notifier belongs to the thread whose loop drives it.
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_fallbackTimer;  // only when no timerfd can be had
    std::function<void()> m_expired;
};

} // namespace voltari

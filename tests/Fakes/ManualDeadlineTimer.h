// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/DeadlineTimer.h"

#include <chrono>
#include <functional>
#include <optional>

namespace voltari::testing {

// A deadline timer driven by the test: nothing fires until fire() is called.
class ManualDeadlineTimer final : public DeadlineTimer {
public:
    void start(std::chrono::nanoseconds delay, std::function<void()> expired) override
    {
        m_pendingDelay = delay;
        m_expired = std::move(expired);
        ++m_startCount;
    }

    void cancel() override
    {
        m_pendingDelay.reset();
        m_expired = nullptr;
        ++m_cancelCount;
    }

    bool isPending() const { return static_cast<bool>(m_expired); }
    std::optional<std::chrono::nanoseconds> pendingDelay() const { return m_pendingDelay; }
    int startCount() const { return m_startCount; }
    int cancelCount() const { return m_cancelCount; }

    // The deadline has passed: runs the pending callback, which may start the next wait.
    void fire()
    {
        std::function<void()> expired = std::move(m_expired);
        m_expired = nullptr;
        m_pendingDelay.reset();
        if (expired) {
            expired();
        }
    }

private:
    std::optional<std::chrono::nanoseconds> m_pendingDelay;
    std::function<void()> m_expired;
    int m_startCount = 0;
    int m_cancelCount = 0;
};

} // namespace voltari::testing

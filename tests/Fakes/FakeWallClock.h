// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/WallClock.h"

#include <chrono>

namespace voltari::testing {

// A wall clock that stands still until the test moves or sets it.
class FakeWallClock final : public WallClock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    // A fixed, round date, so that intervals are exact in the clock's integer ticks.
    static constexpr TimePoint kStart = TimePoint(std::chrono::seconds(1'800'000'000));

    TimePoint now() override { return m_now; }

    void set(TimePoint date) { m_now = date; }
    void advance(std::chrono::system_clock::duration step) { m_now += step; }
    void advanceSeconds(double seconds)
    {
        m_now += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds));
    }

private:
    TimePoint m_now = kStart;
};

} // namespace voltari::testing

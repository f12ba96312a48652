// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/WallClock.h"

#include <chrono>

namespace voltari::bench {

// The monitor's cadence without the waiting: each reading is 2 s after the last, so a
// process history fills to its steady 10 samples in a few iterations.
class RefreshCadenceClock final : public WallClock {
public:
    std::chrono::system_clock::time_point now() override { return m_now += std::chrono::seconds(2); }

private:
    std::chrono::system_clock::time_point m_now{std::chrono::seconds(1'800'000'000)};
};

} // namespace voltari::bench

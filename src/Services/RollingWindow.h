// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <chrono>
#include <cstddef>
#include <vector>

namespace voltari {

// Drops the oldest entries (each with a `date`, oldest first) dated at or before `cutoff`,
// keeping at least the last two: across a gap longer than the window the previous and the
// current reading still span it.
template <typename Dated>
void dropExpired(std::vector<Dated>& entries, std::chrono::system_clock::time_point cutoff)
{
    std::size_t expired = 0;
    while (entries.size() - expired > 2 && entries[expired].date <= cutoff) {
        ++expired;
    }
    entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(expired));
}

} // namespace voltari

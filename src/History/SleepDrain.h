// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryTypes.h"

#include <optional>
#include <vector>

namespace voltari::history {

class HistoryStore;

// A reading this close to a sleep's edge still tells its level (a 5 min rollup ends at its last
// 10 s sample, so the one before a sleep ends within seconds of it).
inline constexpr UnixSeconds kSleepEdgeSeconds = 15 * 60;
// Shorter sleeps get no rate: the level moves in whole points, and one point over a quarter
// hour would read as 4 % per hour.
inline constexpr UnixSeconds kSleepRateMinimumSeconds = 30 * 60;

// One sleep's drain from the readings around it: the level of the last reading before it, and
// the level at waking, which is the first reading after it less what the battery gave (or took)
// in that reading's awake seconds. Wh from the full capacity where it is known in Wh.
SleepDrain sleepDrain(const Gap& sleep, const std::vector<SeriesPoint>& series, std::optional<double> fullCapacityWh);

// Each sleep among the report's gaps, from its series and its latest full capacity.
std::vector<SleepDrain> sleepDrains(const RangeReport& report);

// The same for each sleep of `gaps`, from the store's range query over the sleep and a margin
// on both sides at the finest rows it keeps (a range's own series may be far coarser).
std::vector<SleepDrain> querySleepDrains(HistoryStore& store, const std::vector<Gap>& gaps);

} // namespace voltari::history

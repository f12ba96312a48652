// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/SleepDrain.h"

#include "History/HistoryRecorder.h"
#include "History/HistoryStore.h"

#include <algorithm>
#include <cmath>

namespace voltari::history {

namespace {

// The battery's flow in W, positive while it takes in power; on battery without a flow
// reading, the system's draw is what leaves it.
std::optional<double> batteryFlow(const SeriesPoint& point)
{
    if (point.batteryWatts) {
        return point.batteryWatts;
    }
    if (point.state == PowerState::onBattery && point.systemWatts) {
        return -*point.systemWatts;
    }
    return std::nullopt;
}

std::optional<double> latestCapacity(const std::vector<HealthPoint>& health)
{
    for (auto point = health.rbegin(); point != health.rend(); ++point) {
        if (point->fullCapacityWh && *point->fullCapacityWh > 0) {
            return point->fullCapacityWh;
        }
    }
    return std::nullopt;
}

} // namespace

SleepDrain sleepDrain(const Gap& sleep, const std::vector<SeriesPoint>& series, std::optional<double> capacity)
{
    SleepDrain drain;
    drain.start = sleep.start;
    drain.end = sleep.end;
    // 0: not known in Wh.
    const double fullCapacityWh = capacity && *capacity > 0 && std::isfinite(*capacity) ? *capacity : 0.0;
    const SeriesPoint* before = nullptr;
    const SeriesPoint* after = nullptr;
    for (const SeriesPoint& point : series) {
        if (!point.level) {
            continue;
        }
        if (point.end <= sleep.start && point.end >= sleep.start - kSleepEdgeSeconds) {
            before = &point;  // the latest
        } else if (point.end >= sleep.end && point.end <= sleep.end + kSleepEdgeSeconds && after == nullptr) {
            after = &point;
        }
    }
    if (before != nullptr) {
        drain.levelBefore = before->level;
    }
    if (after != nullptr) {
        double level = *after->level;
        // Its level is at its end; take back what its awake seconds moved.
        const auto awake = static_cast<double>(std::clamp<std::int64_t>(after->end - sleep.end, 0, after->seconds));
        if (const std::optional<double> flow = batteryFlow(*after); flow && fullCapacityWh > 0 && awake > 0) {
            level -= *flow * awake / 3600.0 / fullCapacityWh * 100.0;
        }
        drain.levelAfter = std::clamp(level, 0.0, 100.0);
    }
    if (!drain.levelBefore || !drain.levelAfter) {
        return drain;
    }
    // Half a point of rise is the level's rounding; more is a charge.
    drain.charged = before->state != PowerState::onBattery || after->state != PowerState::onBattery
        || *drain.levelAfter > *drain.levelBefore + 0.5;
    if (drain.charged) {
        return drain;
    }
    const double percent = std::max(0.0, *drain.levelBefore - *drain.levelAfter);
    drain.percent = percent;
    if (fullCapacityWh > 0) {
        drain.wattHours = percent / 100.0 * fullCapacityWh;
    }
    const UnixSeconds seconds = sleep.end - sleep.start;
    if (seconds >= kSleepRateMinimumSeconds) {
        drain.percentPerHour = percent / (static_cast<double>(seconds) / 3600.0);
    }
    return drain;
}

std::vector<SleepDrain> sleepDrains(const RangeReport& report)
{
    std::vector<SleepDrain> drains;
    const std::optional<double> capacity = latestCapacity(report.health);
    for (const Gap& gap : report.gaps) {
        if (gap.kind == GapKind::sleep && gap.end > gap.start) {
            drains.push_back(sleepDrain(gap, report.series, capacity));
        }
    }
    return drains;
}

std::vector<SleepDrain> querySleepDrains(HistoryStore& store, const std::vector<Gap>& gaps)
{
    std::vector<SleepDrain> drains;
    for (const Gap& gap : gaps) {
        if (gap.kind != GapKind::sleep || gap.end <= gap.start) {
            continue;
        }
        const UnixSeconds from = gap.start - kSleepEdgeSeconds;
        const UnixSeconds to = gap.end + kSleepEdgeSeconds;
        // A point per stored sample: the store never groups finer rows than it asked for.
        const auto points = static_cast<std::size_t>((to - from) / HistoryRecorder::kSampleSeconds + 1);
        const RangeReport around = store.range(from, to, points);
        drains.push_back(sleepDrain(gap, around.series, latestCapacity(around.health)));
    }
    return drains;
}

} // namespace voltari::history

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/HistoryStore.h"
#include "History/HistoryStoreDetail.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voltari::history {

namespace {

// Seconds-weighted means of a group of sample rows; the last row's level and state.
constexpr std::string_view kGroupedSampleColumns =
    "max(t), sum(seconds), level, state,"
    " sum(system_mw * seconds) * 1.0 / nullif(sum(CASE WHEN system_mw IS NOT NULL THEN seconds END), 0),"
    " sum(battery_mw * seconds) * 1.0 / nullif(sum(CASE WHEN battery_mw IS NOT NULL THEN seconds END), 0),"
    " sum(charger_mw * seconds) * 1.0 / nullif(sum(CASE WHEN charger_mw IS NOT NULL THEN seconds END), 0),"
    " sum(battery_seconds), sum(drawn_uwh)";

std::optional<double> watts(const std::optional<double>& milliwatts)
{
    if (!milliwatts) {
        return std::nullopt;
    }
    return *milliwatts / 1000.0;
}

// Of a sample row (the `seconds` before `t`), the share inside [?1, ?2); a row without
// seconds counts whole when its end is inside.
constexpr std::string_view kCoveredShare =
    "CASE WHEN seconds > 0 THEN (min(t, ?2) - max(t - seconds, ?1)) * 1.0 / seconds"
    " ELSE (t >= ?1 AND t < ?2) * 1.0 END";

std::int64_t roundedSeconds(double seconds)
{
    // Crafted rows can hold anything; the sums are doubles and are cut to the int64 range.
    if (!(seconds > 0)) {
        return 0;
    }
    return seconds >= 9.2e18 ? std::numeric_limits<std::int64_t>::max() : std::llround(seconds);
}

// The first multiple of `step` at or after `time`; crafted rows near the int64 limit stay there.
UnixSeconds ceilingTo(UnixSeconds time, UnixSeconds step)
{
    UnixSeconds sum = 0;
    if (__builtin_add_overflow(time, step - 1, &sum)) {
        return std::numeric_limits<UnixSeconds>::max();
    }
    return sum >= 0 ? sum / step * step : -((-sum) / step * step);
}

} // namespace

// Rollups before the split, raw rows from it on. Raw rows are complete from the last
// retention cut (older ones, dated back by a clock set back, are in the rollups too), or
// from the oldest one while nothing has been cut.
UnixSeconds HistoryStore::sampleSplit(UnixSeconds from)
{
    Statement query(m_database,
        "SELECT coalesce((SELECT value FROM meta WHERE key = 'samples_raw_from'), (SELECT min(t) FROM samples)),"
        " (SELECT value FROM meta WHERE key = 'samples_rolled_until')");
    if (query.step() != SQLITE_ROW || query.isNull(0)) {
        return std::numeric_limits<UnixSeconds>::max();
    }
    const UnixSeconds rawStart = query.integer(0);
    const UnixSeconds rolledUntil = query.optionalInteger(1).value_or(std::numeric_limits<UnixSeconds>::min());
    // Raw rows from (about) the range's start: no rollups needed.
    if (rawStart <= from || static_cast<std::uint64_t>(rawStart) - static_cast<std::uint64_t>(from) <= kSampleRollup / 30) {
        return from;
    }
    // Rollups up to the first bucket boundary after the oldest raw row: that bucket's rollup
    // was made while all of its raw rows were still there.
    return std::min(rolledUntil, ceilingTo(rawStart, kSampleRollup));
}

UnixSeconds HistoryStore::applicationSplit(UnixSeconds from)
{
    Statement query(m_database,
        "SELECT coalesce((SELECT value FROM meta WHERE key = 'minutes_from'), (SELECT min(minute) FROM app_minutes)),"
        " (SELECT value FROM meta WHERE key = 'apps_rolled_until')");
    if (query.step() != SQLITE_ROW || query.isNull(0)) {
        return std::numeric_limits<UnixSeconds>::max();
    }
    const UnixSeconds minutesStart = query.integer(0);
    const UnixSeconds rolledUntil = query.optionalInteger(1).value_or(std::numeric_limits<UnixSeconds>::min());
    if (minutesStart <= from) {
        return from;
    }
    return std::min(rolledUntil, ceilingTo(minutesStart, kApplicationRollup));
}

std::vector<SeriesPoint> HistoryStore::series(UnixSeconds from, UnixSeconds to, std::size_t maximumPoints)
{
    std::vector<SeriesPoint> points;
    if (to <= from) {
        return points;
    }
    const UnixSeconds span = to - from;
    const UnixSeconds bucket = std::max<UnixSeconds>(10, (span + static_cast<UnixSeconds>(std::max<std::size_t>(maximumPoints, 1)) - 1)
                                                             / static_cast<UnixSeconds>(std::max<std::size_t>(maximumPoints, 1)));
    const UnixSeconds split = std::clamp(sampleSplit(from), from, to);
    const auto read = [&](std::string_view table, UnixSeconds lower, UnixSeconds upper) {
        if (upper <= lower) {
            return;
        }
        Statement query(m_database, "SELECT " + std::string(kGroupedSampleColumns) + " FROM " + std::string(table)
                                        + " WHERE t >= ?1 AND t < ?2 GROUP BY (t - ?3) / ?4 ORDER BY 1");
        query.bind(1, lower).bind(2, upper).bind(3, from).bind(4, bucket);
        while (query.step() == SQLITE_ROW) {
            SeriesPoint point;
            point.end = query.integer(0);
            point.seconds = query.integer(1);
            point.level = query.optionalReal(2);
            point.state = static_cast<PowerState>(query.integer(3));
            point.systemWatts = watts(query.optionalReal(4));
            point.batteryWatts = watts(query.optionalReal(5));
            point.chargerWatts = watts(query.optionalReal(6));
            points.push_back(point);
        }
    };
    read("samples_5min", from, split);
    read("samples", split, to);
    return points;
}

RangeSummary HistoryStore::summary(UnixSeconds from, UnixSeconds to)
{
    RangeSummary summary;
    if (to <= from) {
        return summary;
    }
    // Not cut at `to`: rows are dated by their end, and a rollup ending after `to` can still
    // cover part of the range.
    const UnixSeconds split = std::max(sampleSplit(from), from);
    double recordedSeconds = 0;
    double batterySeconds = 0;
    double drawnMicrowattHours = 0;
    double weightedMilliwatts = 0;
    double wattSeconds = 0;
    // Each row counts in the share of its `seconds` that lies inside [?1, ?2): a range may
    // start or end at any second and takes only that part of the rows it cuts.
    const auto read = [&](std::string_view table, std::string_view side, UnixSeconds lower, UnixSeconds upper) {
        if (upper <= lower) {
            return;
        }
        Statement query(m_database,
            "WITH r AS (SELECT seconds, battery_seconds, drawn_uwh, system_mw, " + std::string(kCoveredShare)
                + " AS share FROM " + std::string(table) + " WHERE t > ?1 AND t - seconds < ?2 AND " + std::string(side)
                + ") SELECT total(seconds * share), total(battery_seconds * share), total(drawn_uwh * share),"
                  " total(system_mw * seconds * share), total(CASE WHEN system_mw IS NOT NULL THEN seconds * share END)"
                  " FROM r");
        query.bind(1, lower).bind(2, upper).bind(3, split);
        if (query.step() == SQLITE_ROW) {
            recordedSeconds += query.real(0);
            batterySeconds += query.real(1);
            drawnMicrowattHours += query.real(2);
            weightedMilliwatts += query.real(3);
            wattSeconds += query.real(4);
        }
    };
    read("samples_5min", "t < ?3", from, to);
    read("samples", "t >= ?3", from, to);
    summary.recordedSeconds = roundedSeconds(recordedSeconds);
    summary.batterySeconds = roundedSeconds(batterySeconds);
    summary.drawnFromBatteryWh = drawnMicrowattHours / 1e6;
    if (wattSeconds > 0) {
        summary.averageSystemWatts = weightedMilliwatts / wattSeconds / 1000.0;
    }
    return summary;
}

std::vector<ApplicationTotal> HistoryStore::applicationTotals(UnixSeconds from, UnixSeconds to)
{
    std::vector<ApplicationTotal> totals;
    if (to <= from) {
        return totals;
    }
    // Hours before the split, minutes from it on: every second from one resolution. A row
    // the range cuts counts in proportion (an hour's energy taken as spread evenly over it).
    const UnixSeconds split = std::clamp(applicationSplit(from), from, to);
    Statement query(m_database,
        "SELECT a.identity, a.name, total(e.uwh) AS total, a.icon FROM ("
        "  SELECT app, uwh * (min(hour + 3600, ?2) - max(hour, ?1)) / 3600.0 AS uwh FROM app_hours"
        "   WHERE hour > ?1 - 3600 AND hour < ?2"
        "  UNION ALL SELECT app, uwh * (min(minute + 60, ?3) - max(minute, ?2)) / 60.0 FROM app_minutes"
        "   WHERE minute > ?2 - 60 AND minute >= ?4 AND minute < ?3"
        " ) AS e JOIN applications AS a ON a.id = e.app GROUP BY e.app HAVING total > 0 ORDER BY total DESC, a.name");
    // ?4: minutes before the split belong to an hour already counted.
    query.bind(1, from).bind(2, split).bind(3, to).bind(4, split == from ? std::numeric_limits<UnixSeconds>::min() : split);
    while (query.step() == SQLITE_ROW) {
        totals.push_back({query.text(0), query.text(1), query.real(2) / 1e6, query.text(3)});
    }
    return totals;
}

std::vector<Gap> HistoryStore::gaps(UnixSeconds from, UnixSeconds to)
{
    std::vector<Gap> gaps;
    Statement sleeps(m_database,
        "SELECT start, end FROM events WHERE kind = 1 AND end > ?1 AND start < ?2 ORDER BY start");
    sleeps.bind(1, from).bind(2, to);
    while (sleeps.step() == SQLITE_ROW) {
        gaps.push_back({sleeps.integer(0), sleeps.integer(1), GapKind::sleep});
    }
    // Not running: from the last sign of the previous run (its stop, or its last sample when
    // it ended without one) to the next start.
    Statement starts(m_database, "SELECT start FROM events WHERE kind = 2 AND start > ?1 AND start <= ?2 ORDER BY start");
    Statement before(m_database,
        "SELECT max(x) FROM (SELECT max(t) AS x FROM samples WHERE t < ?1"
        " UNION ALL SELECT max(t) FROM samples_5min WHERE t < ?1"
        " UNION ALL SELECT max(start) FROM events WHERE kind IN (2, 3) AND start < ?1"
        " UNION ALL SELECT max(end) FROM events WHERE kind = 1 AND end < ?1)");
    starts.bind(1, from).bind(2, to);
    while (starts.step() == SQLITE_ROW) {
        const UnixSeconds start = starts.integer(0);
        before.bind(1, start);
        const UnixSeconds previous = before.step() == SQLITE_ROW ? before.optionalInteger(0).value_or(from) : from;
        before.reset();
        if (start > previous) {
            gaps.push_back({std::max(previous, from), start, GapKind::notRunning});
        }
    }
    std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.start < b.start; });
    return gaps;
}

std::vector<HealthPoint> HistoryStore::health(UnixSeconds from, UnixSeconds to)
{
    std::vector<HealthPoint> points;
    Statement query(m_database, "SELECT day, full_milli, design_milli, cycles, is_energy FROM health WHERE day + 86400 > ?1 AND day <= ?2 ORDER BY day");
    if (!query.isValid()) {
        return points;
    }
    query.bind(1, from).bind(2, to);
    while (query.step() == SQLITE_ROW) {
        HealthPoint point;
        point.day = query.integer(0);
        const std::optional<std::int64_t> full = query.optionalInteger(1);
        const std::optional<std::int64_t> design = query.optionalInteger(2);
        if (full && query.integer(4) != 0) {
            point.fullCapacityWh = static_cast<double>(*full) / 1000.0;
        }
        if (design && query.integer(4) != 0) {
            point.designCapacityWh = static_cast<double>(*design) / 1000.0;
        }
        if (full && design && *design > 0) {
            point.healthPercent = 100.0 * static_cast<double>(*full) / static_cast<double>(*design);
        }
        point.cycleCount = query.optionalInteger(3);
        points.push_back(point);
    }
    return points;
}

RangeReport HistoryStore::range(UnixSeconds from, UnixSeconds to, std::size_t maximumPoints)
{
    // Any range a caller asks for is cut to times a clock can show (1970 to the year 36812), so
    // that the arithmetic on it and on the rows inside it cannot overflow.
    constexpr UnixSeconds kLatest = UnixSeconds{1} << 40;
    from = std::clamp<UnixSeconds>(from, 0, kLatest);
    to = std::clamp<UnixSeconds>(to, from, kLatest);
    // One read transaction: every part sees the same commits.
    execute(m_database, "BEGIN");
    RangeReport report;
    report.from = from;
    report.to = to;
    report.series = series(from, to, maximumPoints);
    report.gaps = gaps(from, to);
    report.applications = applicationTotals(from, to);
    report.summary = summary(from, to);
    report.health = health(to - 30 * 86400, to);
    execute(m_database, "COMMIT");
    return report;
}

} // namespace voltari::history

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/HistoryStore.h"
#include "History/HistoryStoreDetail.h"

#include <algorithm>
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

} // namespace

UnixSeconds HistoryStore::sampleSplit(UnixSeconds from)
{
    Statement query(m_database,
        "SELECT (SELECT min(t) FROM samples), (SELECT value FROM meta WHERE key = 'samples_rolled_until')");
    if (query.step() != SQLITE_ROW || query.isNull(0)) {
        return std::numeric_limits<UnixSeconds>::max();
    }
    const UnixSeconds rawStart = query.integer(0);
    const UnixSeconds rolledUntil = query.optionalInteger(1).value_or(0);
    if (rawStart <= from + HistoryStore::kSampleRollup / 30) {
        return from;
    }
    // Rollups up to the first bucket boundary after the oldest raw row: that bucket's rollup
    // was made while all of its raw rows were still there.
    return std::min(rolledUntil, (rawStart + kSampleRollup - 1) / kSampleRollup * kSampleRollup);
}

UnixSeconds HistoryStore::applicationSplit(UnixSeconds from)
{
    Statement query(m_database,
        "SELECT (SELECT min(minute) FROM app_minutes), (SELECT value FROM meta WHERE key = 'apps_rolled_until')");
    if (query.step() != SQLITE_ROW || query.isNull(0)) {
        return std::numeric_limits<UnixSeconds>::max();
    }
    const UnixSeconds minutesStart = query.integer(0);
    const UnixSeconds rolledUntil = query.optionalInteger(1).value_or(0);
    if (minutesStart <= from) {
        return from;
    }
    return std::min(rolledUntil, (minutesStart + kApplicationRollup - 1) / kApplicationRollup * kApplicationRollup);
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
    const UnixSeconds split = std::clamp(sampleSplit(from), from, to);
    double weightedMilliwatts = 0;
    std::int64_t wattSeconds = 0;
    const auto read = [&](std::string_view table, UnixSeconds lower, UnixSeconds upper) {
        if (upper <= lower) {
            return;
        }
        Statement query(m_database,
            "SELECT sum(seconds), sum(battery_seconds), sum(drawn_uwh), sum(system_mw * seconds * 1.0),"
            " sum(CASE WHEN system_mw IS NOT NULL THEN seconds ELSE 0 END) FROM " + std::string(table)
                + " WHERE t >= ?1 AND t < ?2");
        query.bind(1, lower).bind(2, upper);
        if (query.step() == SQLITE_ROW) {
            summary.recordedSeconds += query.integer(0);
            summary.batterySeconds += query.integer(1);
            summary.drawnFromBatteryWh += static_cast<double>(query.integer(2)) / 1e6;
            weightedMilliwatts += query.real(3);
            wattSeconds += query.integer(4);
        }
    };
    read("samples_5min", from, split);
    read("samples", split, to);
    if (wattSeconds > 0) {
        summary.averageSystemWatts = weightedMilliwatts / static_cast<double>(wattSeconds) / 1000.0;
    }
    return summary;
}

std::vector<ApplicationTotal> HistoryStore::applicationTotals(UnixSeconds from, UnixSeconds to)
{
    const UnixSeconds split = std::clamp(applicationSplit(from), from, to);
    Statement query(m_database,
        "SELECT a.identity, a.name, sum(e.uwh) AS total, a.icon FROM ("
        "  SELECT app, uwh FROM app_hours WHERE hour + 3600 > ?1 AND hour < ?2"
        "  UNION ALL SELECT app, uwh FROM app_minutes WHERE minute >= ?2 AND minute < ?3"
        " ) AS e JOIN applications AS a ON a.id = e.app GROUP BY e.app ORDER BY total DESC, a.name");
    query.bind(1, from).bind(2, split).bind(3, to);
    std::vector<ApplicationTotal> totals;
    while (query.step() == SQLITE_ROW) {
        totals.push_back({query.text(0), query.text(1), static_cast<double>(query.integer(2)) / 1e6, query.text(3)});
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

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

UnixSeconds saturatingAdd(UnixSeconds time, UnixSeconds seconds)
{
    UnixSeconds sum = 0;
    if (__builtin_add_overflow(time, seconds, &sum)) {
        return seconds > 0 ? std::numeric_limits<UnixSeconds>::max() : std::numeric_limits<UnixSeconds>::min();
    }
    return sum;
}

std::string truncatedUtf8(std::string_view text, std::size_t bytes)
{
    if (text.size() <= bytes) {
        return std::string(text);
    }
    std::size_t end = bytes;
    // Back over continuation bytes (10xxxxxx) to the start of the cut sequence.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return std::string(text.substr(0, end));
}

std::optional<std::int64_t> HistoryStore::applicationId(const std::string& identity, const std::string& name,
                                                        const std::string& icon)
{
    if (identity.empty()) {
        return 0;
    }
    // Name and icon together: a change of either is written once.
    std::string shown = name;
    shown.push_back('\0');
    shown += icon;
    const auto found = m_applicationIds.find(identity);
    if (found != m_applicationIds.end() && found->second.second == shown) {
        return found->second.first;
    }
    m_upsertApplication.bind(1, identity).bind(2, name).bind(3, icon);
    std::optional<std::int64_t> id;
    if (m_upsertApplication.step() == SQLITE_ROW) {
        id = m_upsertApplication.integer(0);
    }
    m_upsertApplication.run();
    if (id) {
        m_applicationIds[identity] = {*id, std::move(shown)};
    }
    return id;
}

void HistoryStore::noteFailure()
{
    m_lastFailure = m_file.string() + ": " + describeFailure(m_database);
}

bool HistoryStore::append(const Batch& batch)
{
    if (m_mode != Mode::writer || batch.empty()) {
        return m_mode == Mode::writer;
    }
    if (!execute(m_database, "BEGIN IMMEDIATE")) {
        noteFailure();
        return false;
    }
    // Rows dated before the rollups' end (the wall clock was set back) go into the rollups
    // as well: those intervals are never rolled up again.
    const UnixSeconds samplesRolled = metaValue("samples_rolled_until").value_or(std::numeric_limits<UnixSeconds>::min());
    const UnixSeconds hoursRolled = metaValue("apps_rolled_until").value_or(std::numeric_limits<UnixSeconds>::min());
    bool written = true;
    for (const SampleRow& row : batch.samples) {
        for (Statement* insert : {&m_insertSample, &m_insertSampleRollup}) {
            if (insert == &m_insertSampleRollup && row.end >= samplesRolled) {
                continue;
            }
            written = written
                && insert->bind(1, row.end).bind(2, row.seconds).bind(3, row.level)
                       .bind(4, static_cast<std::int64_t>(row.state)).bind(5, row.systemMilliwatts)
                       .bind(6, row.batteryMilliwatts).bind(7, row.chargerMilliwatts).bind(8, row.batterySeconds)
                       .bind(9, row.drawnMicrowattHours).run();
        }
    }
    for (const ApplicationMinuteRow& row : batch.applicationMinutes) {
        const std::optional<std::int64_t> id = applicationId(truncatedUtf8(row.identity, kMaximumTextBytes),
                                                             truncatedUtf8(row.name, kMaximumTextBytes),
                                                             row.icon.size() <= 1024 ? row.icon : std::string());
        written = written && id && m_insertMinute.bind(1, row.minuteStart).bind(2, *id).bind(3, row.microwattHours).run();
        if (written && row.minuteStart < hoursRolled) {
            written = m_insertHour.bind(1, row.minuteStart).bind(2, *id).bind(3, row.microwattHours).run();
        }
    }
    for (const EventRow& row : batch.events) {
        written = written
            && m_insertEvent.bind(1, row.start).bind(2, static_cast<std::int64_t>(row.kind)).bind(3, row.end).run();
    }
    for (const HealthRow& row : batch.health) {
        written = written
            && m_insertHealth.bind(1, row.day).bind(2, row.fullMilli).bind(3, row.designMilli)
                   .bind(4, std::int64_t{row.isEnergy}).bind(5, row.cycleCount).run();
    }
    if (!written || !execute(m_database, "COMMIT")) {
        noteFailure();
        execute(m_database, "ROLLBACK");
        // Ids handed out inside the rolled-back transaction are gone again.
        m_applicationIds.clear();
        return false;
    }
    return true;
}

std::optional<std::int64_t> HistoryStore::metaValue(std::string_view key)
{
    Statement query(m_database, "SELECT value FROM meta WHERE key = ?1");
    query.bind(1, key);
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return query.integer(0);
}

bool HistoryStore::setMetaValue(std::string_view key, std::int64_t value)
{
    Statement update(m_database, "INSERT OR REPLACE INTO meta(key, value) VALUES (?1, ?2)");
    return update.bind(1, key).bind(2, value).run();
}

bool HistoryStore::clear()
{
    if (m_mode != Mode::writer || !execute(m_database, "BEGIN IMMEDIATE")) {
        noteFailure();
        return false;
    }
    if (!execute(m_database,
                 "DELETE FROM samples; DELETE FROM samples_5min; DELETE FROM app_minutes; DELETE FROM app_hours;"
                 " DELETE FROM events; DELETE FROM health; DELETE FROM meta; DELETE FROM applications WHERE id != 0;")
        || !execute(m_database, "COMMIT")) {
        noteFailure();
        execute(m_database, "ROLLBACK");
        return false;
    }
    m_applicationIds.clear();
    // The freed pages leave the file, and the WAL's copies of the old rows with them.
    execute(m_database, "VACUUM");
    execute(m_database, "PRAGMA wal_checkpoint(TRUNCATE)");
    return true;
}

std::optional<UnixSeconds> HistoryStore::newestRow()
{
    Statement query(m_database,
        "SELECT max(x) FROM (SELECT max(t) AS x FROM samples UNION ALL SELECT max(minute) + 60 FROM app_minutes"
        " UNION ALL SELECT max(coalesce(end, start)) FROM events)");
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return query.optionalInteger(0);
}

bool HistoryStore::maintain(UnixSeconds requested)
{
    if (m_mode != Mode::writer || !execute(m_database, "BEGIN IMMEDIATE")) {
        noteFailure();
        return false;
    }
    bool done = true;
    // Retention never runs ahead of what was recorded: a clock days ahead at start (a bad RTC,
    // a resumed VM) would otherwise take the week with it.
    const std::optional<UnixSeconds> newest = newestRow();
    const UnixSeconds now = newest ? std::min(requested, saturatingAdd(*newest, kSampleRollup)) : requested;
    const auto floorTo = [](UnixSeconds time, UnixSeconds step) {
        return time >= 0 ? time / step * step : -((-(time + 1)) / step + 1) * step;
    };

    // Samples: every completed 5-minute bucket not yet rolled up. A row (dated by its last
    // refresh) belongs to the bucket that holds that date; the rollup keeps the date of its
    // last row, so a gap in the raw rows stays where it was.
    const UnixSeconds samplesDone = floorTo(now, kSampleRollup);
    const UnixSeconds samplesFrom = metaValue("samples_rolled_until").value_or(0);
    if (samplesDone > samplesFrom) {
        Statement rollup(m_database,
            "INSERT OR REPLACE INTO samples_5min SELECT max(t), sum(seconds), level, state,"
            " CAST(round(sum(system_mw * seconds) * 1.0 / nullif(sum(CASE WHEN system_mw IS NOT NULL THEN seconds END), 0)) AS INTEGER),"
            " CAST(round(sum(battery_mw * seconds) * 1.0 / nullif(sum(CASE WHEN battery_mw IS NOT NULL THEN seconds END), 0)) AS INTEGER),"
            " CAST(round(sum(charger_mw * seconds) * 1.0 / nullif(sum(CASE WHEN charger_mw IS NOT NULL THEN seconds END), 0)) AS INTEGER),"
            " sum(battery_seconds), sum(drawn_uwh)"
            " FROM samples WHERE t >= ?1 AND t < ?2 GROUP BY t / 300");
        done = done && rollup.bind(1, samplesFrom).bind(2, samplesDone).run() && setMetaValue("samples_rolled_until", samplesDone);
    }

    // Applications: every completed hour, the top of each hour kept apart, the rest as one.
    const UnixSeconds hoursDone = floorTo(now, kApplicationRollup);
    const UnixSeconds hoursFrom = metaValue("apps_rolled_until").value_or(0);
    if (hoursDone > hoursFrom) {
        Statement rollup(m_database,
            "WITH h AS (SELECT minute / 3600 * 3600 AS hour, app, sum(uwh) AS uwh FROM app_minutes"
            "  WHERE minute >= ?1 AND minute < ?2 GROUP BY 1, 2),"
            " r AS (SELECT hour, app, uwh, row_number() OVER (PARTITION BY hour ORDER BY app = 0, uwh DESC) AS rank FROM h)"
            " INSERT INTO app_hours(hour, app, uwh)"
            " SELECT hour, CASE WHEN app != 0 AND rank <= ?3 THEN app ELSE 0 END AS a, sum(uwh) FROM r WHERE true GROUP BY hour, a"
            " ON CONFLICT(hour, app) DO UPDATE SET uwh = uwh + excluded.uwh");
        done = done
            && rollup.bind(1, hoursFrom).bind(2, hoursDone).bind(3, static_cast<std::int64_t>(kApplicationsPerHour)).run()
            && setMetaValue("apps_rolled_until", hoursDone);
    }

    // Retention: raw rows only once rolled up, in whole buckets and hours, so that the rows
    // kept start on a boundary and a range reads each stretch from exactly one table.
    const UnixSeconds samplesRolled = metaValue("samples_rolled_until").value_or(0);
    const UnixSeconds hoursRolled = metaValue("apps_rolled_until").value_or(0);
    const UnixSeconds rawCut = std::min(floorTo(saturatingAdd(now, -kRawRetention), kSampleRollup), samplesRolled);
    const UnixSeconds minutesCut = std::min(floorTo(saturatingAdd(now, -kRawRetention), kApplicationRollup), hoursRolled);
    Statement dropSamples(m_database, "DELETE FROM samples WHERE t < ?1");
    Statement dropMinutes(m_database, "DELETE FROM app_minutes WHERE minute < ?1");
    Statement dropRollups(m_database, "DELETE FROM samples_5min WHERE t < ?1");
    Statement dropHours(m_database, "DELETE FROM app_hours WHERE hour < ?1");
    Statement dropEvents(m_database, "DELETE FROM events WHERE start < ?1");
    Statement dropHealth(m_database, "DELETE FROM health WHERE day < ?1");
    done = done && dropSamples.bind(1, rawCut).run() && dropMinutes.bind(1, minutesCut).run()
        && dropRollups.bind(1, saturatingAdd(now, -kRollupRetention)).run()
        && dropHours.bind(1, saturatingAdd(now, -kRollupRetention)).run()
        && dropEvents.bind(1, saturatingAdd(now, -kRollupRetention)).run()
        && dropHealth.bind(1, saturatingAdd(now, -kHealthRetention)).run();
    // Where the raw rows are complete from: rows dated earlier (the clock was set back) are
    // extra and already in the rollups.
    if (done && rawCut > metaValue("samples_raw_from").value_or(std::numeric_limits<UnixSeconds>::min())) {
        done = setMetaValue("samples_raw_from", rawCut);
    }
    if (done && minutesCut > metaValue("minutes_from").value_or(std::numeric_limits<UnixSeconds>::min())) {
        done = setMetaValue("minutes_from", minutesCut);
    }
    // Applications no row names any more go once a day: the anti-join reads every row.
    if (done && now / 86400 != m_lastApplicationCleanupDay) {
        m_lastApplicationCleanupDay = now / 86400;
        done = execute(m_database,
            "DELETE FROM applications WHERE id != 0 AND id NOT IN"
            " (SELECT app FROM app_minutes UNION SELECT app FROM app_hours)");
        m_applicationIds.clear();
    }
    done = done && trimToSize();
    if (!done || !execute(m_database, "COMMIT")) {
        noteFailure();
        execute(m_database, "ROLLBACK");
        m_applicationIds.clear();
        return false;
    }
    // Gives freed pages back; a few pages an hour in a steady state.
    execute(m_database, "PRAGMA incremental_vacuum");
    return true;
}

bool HistoryStore::trimToSize()
{
    // The oldest rollups go a day at a time until the bound holds again; the last two days
    // are never touched.
    for (int day = 0; day < 31 && usedBytes() > kSoftLimitBytes; ++day) {
        Statement oldest(m_database, "SELECT min(x) FROM (SELECT min(hour) AS x FROM app_hours UNION ALL SELECT min(t) FROM samples_5min)");
        if (oldest.step() != SQLITE_ROW || oldest.isNull(0)) {
            return true;
        }
        const UnixSeconds limit = oldest.integer(0) + 86400;
        Statement dropHours(m_database, "DELETE FROM app_hours WHERE hour < ?1");
        Statement dropRollups(m_database, "DELETE FROM samples_5min WHERE t < ?1");
        if (!dropHours.bind(1, limit).run() || !dropRollups.bind(1, limit).run()
            || !execute(m_database, "DELETE FROM applications WHERE id != 0 AND id NOT IN"
                                    " (SELECT app FROM app_minutes UNION SELECT app FROM app_hours)")) {
            return false;
        }
        m_applicationIds.clear();
    }
    return true;
}

std::int64_t HistoryStore::usedBytes()
{
    Statement query(m_database,
        "SELECT (p.page_count - f.freelist_count) * s.page_size FROM pragma_page_count() AS p,"
        " pragma_freelist_count() AS f, pragma_page_size() AS s");
    return query.step() == SQLITE_ROW ? query.integer(0) : 0;
}

} // namespace voltari::history

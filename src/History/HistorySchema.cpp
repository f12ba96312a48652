// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/HistoryStore.h"
#include "History/HistoryStoreDetail.h"

#include <algorithm>
#include <string>

namespace voltari::history {

namespace {

// Each step takes the schema from the version before it to its own, inside the transaction
// that also sets user_version. Never edit a step that has shipped: add one.
constexpr std::string_view kMigrations[] = {
    // 1: samples, applications' energy, events.
    R"sql(
    CREATE TABLE meta(key TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;
    CREATE TABLE samples(
        t INTEGER PRIMARY KEY, seconds INTEGER NOT NULL, level INTEGER, state INTEGER NOT NULL,
        system_mw INTEGER, battery_mw INTEGER, charger_mw INTEGER,
        battery_seconds INTEGER NOT NULL, drawn_uwh INTEGER NOT NULL);
    CREATE TABLE samples_5min(
        t INTEGER PRIMARY KEY, seconds INTEGER NOT NULL, level INTEGER, state INTEGER NOT NULL,
        system_mw INTEGER, battery_mw INTEGER, charger_mw INTEGER,
        battery_seconds INTEGER NOT NULL, drawn_uwh INTEGER NOT NULL);
    CREATE TABLE applications(id INTEGER PRIMARY KEY, identity TEXT NOT NULL UNIQUE, name TEXT NOT NULL);
    INSERT INTO applications(id, identity, name) VALUES (0, '', '');
    CREATE TABLE app_minutes(minute INTEGER NOT NULL, app INTEGER NOT NULL, uwh INTEGER NOT NULL,
        PRIMARY KEY(minute, app)) WITHOUT ROWID;
    CREATE TABLE app_hours(hour INTEGER NOT NULL, app INTEGER NOT NULL, uwh INTEGER NOT NULL,
        PRIMARY KEY(hour, app)) WITHOUT ROWID;
    CREATE TABLE events(start INTEGER NOT NULL, kind INTEGER NOT NULL, end INTEGER);
    CREATE INDEX events_by_start ON events(start);
    )sql",
    // 2: the battery's capacity and cycle count, once a day; the applications' icons.
    R"sql(
    ALTER TABLE applications ADD COLUMN icon TEXT NOT NULL DEFAULT '';
    CREATE TABLE health(day INTEGER PRIMARY KEY, full_milli INTEGER, design_milli INTEGER,
        is_energy INTEGER NOT NULL, cycles INTEGER);
    )sql",
};
static_assert(std::size(kMigrations) == HistoryStore::kSchemaVersion);

} // namespace

int userVersion(sqlite3* database)
{
    Statement version(database, "PRAGMA user_version");
    return version.step() == SQLITE_ROW ? static_cast<int>(version.integer(0)) : -1;
}

bool HistoryStore::prepareWriter()
{
    // auto_vacuum takes effect only before the first table: a new file gets it, so that the
    // pages retention frees go back to the file system.
    if (!execute(m_database, "PRAGMA auto_vacuum = INCREMENTAL")) {
        return false;
    }
    Statement journal(m_database, "PRAGMA journal_mode = WAL");
    if (journal.step() != SQLITE_ROW || journal.text(0) != "wal") {
        return false;
    }
    journal = {};
    // In WAL mode NORMAL loses no committed batch when the process dies (only on power loss);
    // a torn write fails the frame checksums and the WAL is replayed up to the last whole commit.
    if (!execute(m_database, "PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 1048576;")) {
        return false;
    }
    Statement pageSize(m_database, "PRAGMA page_size");
    const std::int64_t bytesPerPage = pageSize.step() == SQLITE_ROW ? pageSize.integer(0) : 4096;
    pageSize = {};
    if (!execute(m_database, "PRAGMA max_page_count = " + std::to_string(kHardLimitBytes / std::max<std::int64_t>(bytesPerPage, 512)))) {
        return false;
    }

    const int version = userVersion(m_database);
    if (version < 0 || version > kSchemaVersion) {
        // A newer Voltari's file: left as it is.
        return false;
    }
    if (version < kSchemaVersion) {
        if (!execute(m_database, "BEGIN IMMEDIATE")) {
            return false;
        }
        bool migrated = true;
        for (int step = version; step < kSchemaVersion && migrated; ++step) {
            migrated = execute(m_database, kMigrations[step]);
        }
        migrated = migrated && execute(m_database, "PRAGMA user_version = " + std::to_string(kSchemaVersion));
        if (!migrated || !execute(m_database, "COMMIT")) {
            execute(m_database, "ROLLBACK");
            return false;
        }
    }

    // A row dated like one already there (the wall clock was set back) adds to it: both
    // stretches were recorded, so neither is dropped.
    const auto mergingInsert = [](std::string_view table) {
        return "INSERT INTO " + std::string(table)
            + "(t, seconds, level, state, system_mw, battery_mw, charger_mw, battery_seconds, drawn_uwh)"
              " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) ON CONFLICT(t) DO UPDATE SET"
              " system_mw = CAST(round((coalesce(system_mw, 0) * seconds + coalesce(excluded.system_mw, 0) * excluded.seconds)"
              "   * 1.0 / nullif(seconds + excluded.seconds, 0)) AS INTEGER),"
              " battery_mw = CAST(round((coalesce(battery_mw, 0) * seconds + coalesce(excluded.battery_mw, 0) * excluded.seconds)"
              "   * 1.0 / nullif(seconds + excluded.seconds, 0)) AS INTEGER),"
              " charger_mw = coalesce(excluded.charger_mw, charger_mw),"
              " seconds = seconds + excluded.seconds, level = excluded.level, state = excluded.state,"
              " battery_seconds = battery_seconds + excluded.battery_seconds, drawn_uwh = drawn_uwh + excluded.drawn_uwh";
    };
    m_insertSample = Statement(m_database, mergingInsert("samples"));
    m_insertSampleRollup = Statement(m_database, mergingInsert("samples_5min"));
    m_insertMinute = Statement(m_database,
        "INSERT INTO app_minutes(minute, app, uwh) VALUES (?1, ?2, ?3)"
        " ON CONFLICT(minute, app) DO UPDATE SET uwh = uwh + excluded.uwh");
    m_insertHour = Statement(m_database,
        "INSERT INTO app_hours(hour, app, uwh) VALUES (?1 / 3600 * 3600, ?2, ?3)"
        " ON CONFLICT(hour, app) DO UPDATE SET uwh = uwh + excluded.uwh");
    m_insertEvent = Statement(m_database, "INSERT INTO events(start, kind, end) VALUES (?1, ?2, ?3)");
    m_insertHealth = Statement(m_database,
        "INSERT OR REPLACE INTO health(day, full_milli, design_milli, is_energy, cycles) VALUES (?1, ?2, ?3, ?4, ?5)");
    m_upsertApplication = Statement(m_database,
        "INSERT INTO applications(identity, name, icon) VALUES (?1, ?2, ?3)"
        " ON CONFLICT(identity) DO UPDATE SET name = excluded.name, icon = excluded.icon RETURNING id");
    return m_insertSample.isValid() && m_insertSampleRollup.isValid() && m_insertMinute.isValid()
        && m_insertHour.isValid() && m_insertEvent.isValid()
        && m_insertHealth.isValid() && m_upsertApplication.isValid();
}

int HistoryStore::schemaVersion()
{
    return userVersion(m_database);
}

} // namespace voltari::history

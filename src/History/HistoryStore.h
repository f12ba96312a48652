// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryTypes.h"
#include "History/Sqlite.h"

#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace voltari::history {

// The history file: one SQLite database in WAL mode, written by one process (the tray
// application) and read by any number (the command line). Synchronous and single-threaded:
// the owner runs it on a worker of its own.
class HistoryStore {
public:
    static constexpr int kSchemaVersion = 2;

    // Retention and rollup, in seconds.
    static constexpr UnixSeconds kRawRetention = 48 * 3600;    // 10 s samples, per-minute energy
    static constexpr UnixSeconds kRollupRetention = 30 * 86400;  // 5 min samples, per-hour energy
    static constexpr UnixSeconds kHealthRetention = 400 * 86400;
    static constexpr UnixSeconds kSampleRollup = 300;
    static constexpr UnixSeconds kApplicationRollup = 3600;
    // Applications kept apart per minute and per hour; the rest are summed as one row.
    static constexpr std::size_t kApplicationsPerMinute = 64;
    static constexpr std::size_t kApplicationsPerHour = 100;
    // Identities and names are cut to this many bytes (at a character boundary).
    static constexpr std::size_t kMaximumTextBytes = 256;
    // Past this the oldest rollups go, a day at a time; the hard limit stops writes.
    static constexpr std::int64_t kSoftLimitBytes = 40LL * 1024 * 1024;
    static constexpr std::int64_t kHardLimitBytes = 48LL * 1024 * 1024;

    enum class Mode {
        writer,  // creates the file, checks it, migrates it
        reader,  // opens an existing file and only reads it
        // A reader that reads once and closes (voltari-cli): where the -shm cannot be made (a
        // full disk), it reads with the file to itself while it lives rather than failing.
        briefReader,
    };

    struct OpenResult {
        std::unique_ptr<HistoryStore> store;  // null: not opened, `message` says why
        std::string message;                  // also set when a damaged file was moved aside
        bool absent = false;                  // reader: there is no file yet
        bool retry = false;                   // a passing condition (locked, full, read-only): try later
        bool otherWriter = false;             // writer: another process of this user records into it
    };

    static OpenResult open(const std::filesystem::path& file, Mode mode);
    // Another process holds the writer's lock on `file` now (a cheap test before opening).
    static bool isRecordedElsewhere(const std::filesystem::path& file);
    // Damaged means SQLite found it so; a file that cannot be read now is left where it is.

    ~HistoryStore();
    HistoryStore(const HistoryStore&) = delete;
    HistoryStore& operator=(const HistoryStore&) = delete;

    // One transaction: all of it or nothing. False when it could not be written.
    bool append(const Batch& batch);
    // Deletes every recorded row (the user asked to) and gives the space back.
    bool clear();
    // Rolls completed intervals up, drops what is past retention and keeps the size bound.
    // `now` is bounded by the newest row, so a wall clock far ahead drops nothing; raw rows
    // go only once rolled up.
    bool maintain(UnixSeconds now);

    std::vector<SeriesPoint> series(UnixSeconds from, UnixSeconds to, std::size_t maximumPoints);
    std::vector<Gap> gaps(UnixSeconds from, UnixSeconds to);
    std::vector<ApplicationTotal> applicationTotals(UnixSeconds from, UnixSeconds to);
    RangeSummary summary(UnixSeconds from, UnixSeconds to);
    std::vector<HealthPoint> health(UnixSeconds from, UnixSeconds to);
    RangeReport range(UnixSeconds from, UnixSeconds to, std::size_t maximumPoints);

    // Why the last append or maintain failed, in plain words.
    const std::string& lastFailure() const { return m_lastFailure; }

    // Pages in use times the page size (the file itself may be larger until vacuumed).
    std::int64_t usedBytes();
    int schemaVersion();
    const std::filesystem::path& file() const { return m_file; }

private:
    HistoryStore(sqlite3* database, std::filesystem::path file, Mode mode);

    bool prepareWriter();
    std::optional<std::int64_t> applicationId(const std::string& identity, const std::string& name, const std::string& icon);
    std::optional<std::int64_t> metaValue(std::string_view key);
    bool setMetaValue(std::string_view key, std::int64_t value);
    // Where the rollups end and the finer rows take over, for a range starting at `from`.
    UnixSeconds sampleSplit(UnixSeconds from);
    UnixSeconds applicationSplit(UnixSeconds from);
    bool trimToSize();
    // The newest time any row names; nullopt for an empty store.
    std::optional<UnixSeconds> newestRow();

    sqlite3* m_database = nullptr;
    int m_lockFile = -1;  // the writer's flock on <file>.lock, held while it lives
    std::filesystem::path m_file;
    Mode m_mode;
    Statement m_insertSample;
    Statement m_insertSampleRollup;  // rows dated before the rollups' end go there too
    Statement m_insertMinute;
    Statement m_insertHour;
    Statement m_insertEvent;
    Statement m_insertHealth;
    Statement m_upsertApplication;
    // identity: id, and name and icon as last written
    std::unordered_map<std::string, std::pair<std::int64_t, std::string>> m_applicationIds;
    void noteFailure();

    std::string m_lastFailure;
    UnixSeconds m_lastApplicationCleanupDay = -1;  // identity: id, name
};

// Cuts `text` to at most `bytes` bytes without splitting a UTF-8 sequence.
std::string truncatedUtf8(std::string_view text, std::size_t bytes);

} // namespace voltari::history

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/HistoryStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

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
// Step i takes a file from version i to i + 1, so the number of steps must equal the version they
// end at. The check also keeps prepareWriter's index into the array in bounds.
static_assert(std::size(kMigrations) == HistoryStore::kSchemaVersion);

// An absent file is not a failure: a writer goes on to create it, a reader reports that nothing
// has been recorded yet. A refused file stops both.
enum class FileCheck { absent, usable, refused };

// Opened without following a link and without blocking (a FIFO would block SQLite's first
// read forever); only a regular file of this user is used.
FileCheck checkFile(const std::filesystem::path& path, std::string& message)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // ENOENT also covers a missing parent directory. Other errors, such as no permission or a
        // symbolic link in the last place of the path, refuse the file instead of treating it as
        // absent, so that a writer does not try to create over something it could not look at.
        if (errno == ENOENT) {
            return FileCheck::absent;
        }
        message = path.string() + ": " + std::strerror(errno);
        return FileCheck::refused;
    }
    // Asks the open descriptor, not the path, so that type and owner belong to the very file that
    // was opened. The descriptor is closed before the results are judged, which leaves nothing
    // open on the return paths below.
    struct stat status {};
    const bool statted = ::fstat(fd, &status) == 0;
    ::close(fd);
    if (!statted || !S_ISREG(status.st_mode)) {
        message = path.string() + ": not a regular file";
        return FileCheck::refused;
    }
    if (status.st_uid != ::geteuid()) {
        message = path.string() + ": owned by another user";
        return FileCheck::refused;
    }
    return FileCheck::usable;
}

// Appends to the whole file name instead of replacing an extension, because that is how SQLite
// names its side files: "x.db" has "x.db-wal" and "x.db-shm".
std::filesystem::path sibling(const std::filesystem::path& file, std::string_view suffix)
{
    return std::filesystem::path(file.string() + std::string(suffix));
}

// The answer is about the main file; the side files can only turn it into a refusal. That they are
// absent is normal, since SQLite removes them when the last connection closes properly. They are
// checked because SQLite opens them by itself along with the main file.
FileCheck checkFiles(const std::filesystem::path& file, std::string& message)
{
    const FileCheck main = checkFile(file, message);
    if (main == FileCheck::refused) {
        return main;
    }
    for (const std::string_view suffix : {"-wal", "-shm"}) {
        if (checkFile(sibling(file, suffix), message) == FileCheck::refused) {
            return FileCheck::refused;
        }
    }
    return main;
}

// The result of creating the directory does not decide anything by itself: stat afterwards does,
// so an existing directory passes. The creation error is kept for the message. A bare file name
// has an empty parent path and fails here.
bool ensureDirectory(const std::filesystem::path& directory, std::string& message)
{
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        message = directory.string() + ": " + (error ? error.message() : std::string("not a directory"));
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        message = directory.string() + ": owned by another user";
        return false;
    }
    return true;
}

// The handle is null when SQLite could not even allocate it. Otherwise the text describes the
// latest failed call on the connection, so it has to be fetched before another call on it and
// before closing.
std::string lastError(sqlite3* database, const std::filesystem::path& file)
{
    return file.string() + ": " + (database ? sqlite3_errmsg(database) : "out of memory");
}

// "ok", or what SQLite found wrong (a file that is not a database fails here too).
std::string quickCheck(sqlite3* database)
{
    // The argument 1 ends the check at the first problem, which is enough to reject the file and
    // keeps the message to one line.
    Statement check(database, "PRAGMA quick_check(1)");
    if (!check.isValid()) {
        return sqlite3_errmsg(database);
    }
    const int code = check.step();
    if (code != SQLITE_ROW) {
        return sqlite3_errmsg(database);
    }
    return check.text(0);
}

// A database whose version was never set gives 0, and -1 means that it could not be read. Callers
// rely on the two being different.
int userVersion(sqlite3* database)
{
    Statement version(database, "PRAGMA user_version");
    return version.step() == SQLITE_ROW ? static_cast<int>(version.integer(0)) : -1;
}

// Seconds-weighted means of a group of sample rows; the last row's level and state.
constexpr std::string_view kGroupedSampleColumns =
    "max(t), sum(seconds), level, state,"
    " sum(system_mw * seconds) * 1.0 / nullif(sum(CASE WHEN system_mw IS NOT NULL THEN seconds END), 0),"
    " sum(battery_mw * seconds) * 1.0 / nullif(sum(CASE WHEN battery_mw IS NOT NULL THEN seconds END), 0),"
    " sum(charger_mw * seconds) * 1.0 / nullif(sum(CASE WHEN charger_mw IS NOT NULL THEN seconds END), 0),"
    " sum(battery_seconds), sum(drawn_uwh)";

// Null means that there was no reading and stays null, so it is not mistaken for 0 W. 12500 mW
// becomes 12.5 W.
std::optional<double> watts(const std::optional<double>& milliwatts)
{
    if (!milliwatts) {
        return std::nullopt;
    }
    return *milliwatts / 1000.0;
}

} // namespace

// The limit counts bytes, not characters, and the result may be a little shorter than it. For "aé"
// (61 C3 A9) and a limit of 2, byte 2 is a continuation byte, so the end moves back to 1 and "a"
// remains. Reading text[end] is in range because longer texts alone get this far.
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

// On success the store is set; otherwise the message says why not. Both can be set: when a damaged
// file was moved aside and a new one begun, the message is a notice to pass on and not a failure.
HistoryStore::OpenResult HistoryStore::open(const std::filesystem::path& file, Mode mode)
{
    OpenResult result;
    // A reader leaves the file system as it is, so the directory is made for a writer alone.
    if (mode == Mode::writer && !ensureDirectory(file.parent_path(), result.message)) {
        return result;
    }
    const FileCheck check = checkFiles(file, result.message);
    if (check == FileCheck::refused) {
        return result;
    }
    if (check == FileCheck::absent && mode == Mode::reader) {
        result.absent = true;
        result.message = file.string() + ": no history recorded yet";
        return result;
    }

    // The reader also opens for writing, because readers of a WAL database take part in its shared
    // memory file; query_only below keeps it from changing data. Without the create flag, a file
    // that vanishes after the check gives an error and no empty database. NOMUTEX leaves out
    // SQLite's own locking, so two threads must not use one store at the same time.
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX
        | (mode == Mode::writer ? SQLITE_OPEN_CREATE : 0);
    // The second round runs only after a damaged file has been moved out of the way, and works on
    // the newly created one.
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* database = nullptr;
        // SQLite may hand back a handle even when opening fails. It still holds the error text and
        // must be closed, in that order.
        if (sqlite3_open_v2(file.c_str(), &database, flags, nullptr) != SQLITE_OK) {
            result.message = lastError(database, file);
            sqlite3_close(database);
            return result;
        }
        sqlite3_extended_result_codes(database, 1);
        // The reader waits for the writer's short commits rather than failing.
        sqlite3_busy_timeout(database, 2000);
        // From here the store owns the connection, and each early return closes it. The error
        // texts below are therefore copied into the result while the store is still alive.
        std::unique_ptr<HistoryStore> store(new HistoryStore(database, file, mode));
        if (mode == Mode::reader) {
            execute(database, "PRAGMA query_only = 1");
            const int version = userVersion(database);
            // Version 0 is what a database has that no migration has touched. A reader accepts
            // later versions without an upper bound, and does not migrate older ones.
            if (version < 1) {
                result.message = file.string() + ": " + (version < 0 ? sqlite3_errmsg(database) : "not a history file");
                return result;
            }
            result.store = std::move(store);
            return result;
        }

        // Opening reads nothing from the file yet, so damage or a foreign format first shows up
        // here. It has to come before prepareWriter, which changes the file. Readers skip the
        // check and leave recovery to the writer.
        const std::string verdict = quickCheck(database);
        if (verdict == "ok") {
            if (!store->prepareWriter()) {
                result.message = lastError(database, file);
                return result;
            }
            result.store = std::move(store);
            return result;
        }
        // A new file that fails the check as well is not moved aside again: the cause is then not
        // the old contents.
        if (attempt > 0) {
            result.message = file.string() + ": " + verdict;
            return result;
        }
        // Damaged: kept for whoever wants to look, and a new history begins.
        store.reset();
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
        // The copy stays in the same directory, so moving it is a plain rename. The time in the
        // name keeps damaged files of different moments apart, since rename replaces an existing
        // target.
        const std::filesystem::path aside = sibling(file, ".corrupt-" + std::to_string(stamp));
        std::error_code error;
        std::filesystem::rename(file, aside, error);
        if (error) {
            result.message = file.string() + ": damaged (" + verdict + ") and cannot be moved aside: " + error.message();
            return result;
        }
        // The side files go along under the matching name: a WAL left behind would lie next to the
        // new database of the same name, and the damaged copy would lack the commits still in its
        // WAL. Errors are ignored because either file may not exist.
        for (const std::string_view suffix : {"-wal", "-shm"}) {
            std::filesystem::rename(sibling(file, suffix), sibling(aside, suffix), error);
        }
        result.message = file.string() + ": damaged (" + verdict + "), moved aside to " + aside.string()
            + "; a new history begins";
    }
    return result;
}

// Takes over the connection; the destructor closes it. A writer can append once prepareWriter has
// compiled its statements.
HistoryStore::HistoryStore(sqlite3* database, std::filesystem::path file, Mode mode)
    : m_database(database), m_file(std::move(file)), m_mode(mode)
{
}

HistoryStore::~HistoryStore()
{
    // Statements first: a database with live statements does not close.
    m_insertSample = {};
    m_insertMinute = {};
    m_insertEvent = {};
    m_insertHealth = {};
    m_upsertApplication = {};
    sqlite3_close(m_database);
}

// The order matters: auto_vacuum comes before the first table, the migrations after the journal
// settings, and the statements last because they compile only against the finished schema. After
// false the store is not handed out, and open drops it.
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
    // Finalizes the statement so that it does not stay active during the settings and transactions
    // that follow.
    journal = {};
    // In WAL mode NORMAL loses no committed batch when the process dies (only on power loss);
    // a torn write fails the frame checksums and the WAL is replayed up to the last whole commit.
    if (!execute(m_database, "PRAGMA synchronous = NORMAL; PRAGMA journal_size_limit = 1048576;")) {
        return false;
    }
    Statement pageSize(m_database, "PRAGMA page_size");
    const std::int64_t bytesPerPage = pageSize.step() == SQLITE_ROW ? pageSize.integer(0) : 4096;
    pageSize = {};
    // Makes SQLite refuse to grow the file past the hard limit: the write then fails as a full
    // disk would, and append rolls back. The limit belongs to the connection, not the file, so it
    // is set at every opening. With 4096-byte pages, each MiB of limit is 256 pages. The lower
    // bound of 512, SQLite's smallest page, also rules out a division by zero.
    if (!execute(m_database, "PRAGMA max_page_count = " + std::to_string(kHardLimitBytes / std::max<std::int64_t>(bytesPerPage, 512)))) {
        return false;
    }

    const int version = userVersion(m_database);
    if (version < 0 || version > kSchemaVersion) {
        // A newer Voltari's file: left as it is.
        return false;
    }
    if (version < kSchemaVersion) {
        // Takes the write lock at once instead of at the first change, so a competing writer shows
        // up here, before any step has run.
        if (!execute(m_database, "BEGIN IMMEDIATE")) {
            return false;
        }
        bool migrated = true;
        // A new file has version 0 and runs both steps; a file of version 1 starts at index 1 and
        // runs the second alone. The first failure ends the loop.
        for (int step = version; step < kSchemaVersion && migrated; ++step) {
            migrated = execute(m_database, kMigrations[step]);
        }
        // The version is stored in the database header and is part of the transaction, so a file
        // has either its old schema and number or the new ones, with nothing in between.
        migrated = migrated && execute(m_database, "PRAGMA user_version = " + std::to_string(kSchemaVersion));
        // A COMMIT that fails can leave the transaction open, which is why the rollback covers
        // that case too.
        if (!migrated || !execute(m_database, "COMMIT")) {
            execute(m_database, "ROLLBACK");
            return false;
        }
    }

    // The row's end time is the key: a second sample with the same end replaces the first.
    m_insertSample = Statement(m_database,
        "INSERT OR REPLACE INTO samples(t, seconds, level, state, system_mw, battery_mw, charger_mw,"
        " battery_seconds, drawn_uwh) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    // Adds to a row that is already there: 400 and then 250 µWh for the same application and
    // minute make 650. A minute may therefore arrive in several parts, but writing the same part
    // twice counts it twice.
    m_insertMinute = Statement(m_database,
        "INSERT INTO app_minutes(minute, app, uwh) VALUES (?1, ?2, ?3)"
        " ON CONFLICT(minute, app) DO UPDATE SET uwh = uwh + excluded.uwh");
    m_insertEvent = Statement(m_database, "INSERT INTO events(start, kind, end) VALUES (?1, ?2, ?3)");
    m_insertHealth = Statement(m_database,
        "INSERT OR REPLACE INTO health(day, full_milli, design_milli, is_energy, cycles) VALUES (?1, ?2, ?3, ?4, ?5)");
    // RETURNING gives the id for a new row and for an updated one. An update keeps the id, so
    // energy already recorded stays with the application when its name or icon changes.
    m_upsertApplication = Statement(m_database,
        "INSERT INTO applications(identity, name, icon) VALUES (?1, ?2, ?3)"
        " ON CONFLICT(identity) DO UPDATE SET name = excluded.name, icon = excluded.icon RETURNING id");
    // Statements that failed to compile are noticed here, before the store is handed out.
    return m_insertSample.isValid() && m_insertMinute.isValid() && m_insertEvent.isValid()
        && m_insertHealth.isValid() && m_upsertApplication.isValid();
}

// Meant to run inside append's transaction, because it may insert a row. The cache spares the
// write for an application whose name and icon are unchanged. Energy without an identity goes to
// id 0, the row inserted by the first migration. Null means that the write failed.
std::optional<std::int64_t> HistoryStore::applicationId(const std::string& identity, const std::string& name,
                                                        const std::string& icon)
{
    if (identity.empty()) {
        return 0;
    }
    // Name and icon together: a change of either is written once.
    std::string shown = name;
    // The separator keeps different pairs apart: without it, name "ab" with icon "c" would equal
    // name "a" with icon "bc".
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
    // Comes after the id has been read, as SQLite's column values are valid only while the
    // statement stands on its row.
    m_upsertApplication.run();
    if (id) {
        m_applicationIds[identity] = {*id, std::move(shown)};
    }
    return id;
}

// Writes the whole batch or none of it: after false, no row of it is in the file. An empty batch
// succeeds on a writer without opening a transaction; a reader gets false.
bool HistoryStore::append(const Batch& batch)
{
    if (m_mode != Mode::writer || batch.empty()) {
        return m_mode == Mode::writer;
    }
    if (!execute(m_database, "BEGIN IMMEDIATE")) {
        return false;
    }
    // Once this is false the remaining inserts are skipped by the short circuit, and the
    // transaction is rolled back at the end.
    bool written = true;
    for (const SampleRow& row : batch.samples) {
        written = written
            && m_insertSample.bind(1, row.end).bind(2, row.seconds).bind(3, row.level)
                   .bind(4, static_cast<std::int64_t>(row.state)).bind(5, row.systemMilliwatts)
                   .bind(6, row.batteryMilliwatts).bind(7, row.chargerMilliwatts).bind(8, row.batterySeconds)
                   .bind(9, row.drawnMicrowattHours).run();
    }
    for (const ApplicationMinuteRow& row : batch.applicationMinutes) {
        // Identities that agree in their first kMaximumTextBytes share one application, and their
        // energy adds up. An icon of more than 1024 bytes is dropped whole, not cut.
        const std::optional<std::int64_t> id = applicationId(truncatedUtf8(row.identity, kMaximumTextBytes),
                                                             truncatedUtf8(row.name, kMaximumTextBytes),
                                                             row.icon.size() <= 1024 ? row.icon : std::string());
        written = written && id && m_insertMinute.bind(1, row.minuteStart).bind(2, *id).bind(3, row.microwattHours).run();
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
        execute(m_database, "ROLLBACK");
        // Ids handed out inside the rolled-back transaction are gone again.
        m_applicationIds.clear();
        return false;
    }
    return true;
}

// A missing key and a failed query both give null. The callers in this class take that as 0,
// meaning that nothing has been rolled up yet.
std::optional<std::int64_t> HistoryStore::metaValue(std::string_view key)
{
    Statement query(m_database, "SELECT value FROM meta WHERE key = ?1");
    query.bind(1, key);
    if (query.step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return query.integer(0);
}

// Within maintain this runs in the same transaction as the rollup it marks, so the mark and the
// rows cannot drift apart.
bool HistoryStore::setMetaValue(std::string_view key, std::int64_t value)
{
    Statement update(m_database, "INSERT OR REPLACE INTO meta(key, value) VALUES (?1, ?2)");
    return update.bind(1, key).bind(2, value).run();
}

// Rolls up first and deletes second, so that old detail reaches the coarse tables before retention
// takes it, even after a long pause. Everything up to the commit is one transaction. The rollups
// start at the last mark and do not return to earlier rows, so the rows of completed buckets and
// hours should be appended before this is called.
bool HistoryStore::maintain(UnixSeconds now)
{
    if (m_mode != Mode::writer || !execute(m_database, "BEGIN IMMEDIATE")) {
        return false;
    }
    bool done = true;

    // Samples: every completed 5-minute bucket not yet rolled up. A row (dated by its last
    // refresh) belongs to the bucket that holds that date; the rollup keeps the date of its
    // last row, so a gap in the raw rows stays where it was.
    const UnixSeconds samplesDone = now / kSampleRollup * kSampleRollup;
    // With buckets of 300 s and now = 1000, samplesDone is 900: rows dated 900 to 999 wait for a
    // later call. If the clock was set back, samplesDone is not past the mark and nothing is
    // rolled up.
    const UnixSeconds samplesFrom = metaValue("samples_rolled_until").value_or(0);
    if (samplesDone > samplesFrom) {
        // Means are weighted by seconds: 10 s at 8000 mW and 5 s at 5000 mW give 105000 / 15 =
        // 7000. Rows without a reading drop out of both sums, and nullif yields null when no row
        // has one. The factor 1.0 avoids integer division before rounding. Level and state come
        // from the row with the largest t, a rule SQLite has for queries with a single max(). The
        // 300 in GROUP BY has to match kSampleRollup.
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
    const UnixSeconds hoursDone = now / kApplicationRollup * kApplicationRollup;
    const UnixSeconds hoursFrom = metaValue("apps_rolled_until").value_or(0);
    if (hoursDone > hoursFrom) {
        // Sorting by app = 0 puts the unnamed energy last, so it takes no place from a real
        // application. With a limit of 2 and 50, 30 and 20 for three applications plus 90 for id
        // 0, the hour keeps 50 and 30, and id 0 gets 20 + 90 = 110. The hour's total stays 190.
        Statement rollup(m_database,
            "WITH h AS (SELECT minute / 3600 * 3600 AS hour, app, sum(uwh) AS uwh FROM app_minutes"
            "  WHERE minute >= ?1 AND minute < ?2 GROUP BY 1, 2),"
            " r AS (SELECT hour, app, uwh, row_number() OVER (PARTITION BY hour ORDER BY app = 0, uwh DESC) AS rank FROM h)"
            " INSERT INTO app_hours(hour, app, uwh)"
            " SELECT hour, CASE WHEN app != 0 AND rank <= ?3 THEN app ELSE 0 END AS a, sum(uwh) FROM r WHERE true GROUP BY hour, a"
            " ON CONFLICT(hour, app) DO UPDATE SET uwh = uwh + excluded.uwh");
        // The insert adds to existing hours, so the mark is what keeps an hour from being counted
        // twice; both must be committed together.
        done = done
            && rollup.bind(1, hoursFrom).bind(2, hoursDone).bind(3, static_cast<std::int64_t>(kApplicationsPerHour)).run()
            && setMetaValue("apps_rolled_until", hoursDone);
    }

    // Retention.
    Statement dropSamples(m_database, "DELETE FROM samples WHERE t < ?1");
    Statement dropMinutes(m_database, "DELETE FROM app_minutes WHERE minute < ?1");
    Statement dropRollups(m_database, "DELETE FROM samples_5min WHERE t < ?1");
    Statement dropHours(m_database, "DELETE FROM app_hours WHERE hour < ?1");
    Statement dropEvents(m_database, "DELETE FROM events WHERE start < ?1");
    Statement dropHealth(m_database, "DELETE FROM health WHERE day < ?1");
    // Raw samples and minutes share one age limit; rollups and events share another, and health
    // rows have their own. A row exactly as old as its limit is kept.
    done = done && dropSamples.bind(1, now - kRawRetention).run() && dropMinutes.bind(1, now - kRawRetention).run()
        && dropRollups.bind(1, now - kRollupRetention).run() && dropHours.bind(1, now - kRollupRetention).run()
        && dropEvents.bind(1, now - kRollupRetention).run() && dropHealth.bind(1, now - kHealthRetention).run();
    // Applications no row names any more go once a day: the anti-join reads every row.
    if (done && now / 86400 != m_lastApplicationCleanupDay) {
        m_lastApplicationCleanupDay = now / 86400;
        // Id 0 stays even when unused: energy without an identity and the rest of each hour are
        // booked on it, and the totals join against its row.
        done = execute(m_database,
            "DELETE FROM applications WHERE id != 0 AND id NOT IN"
            " (SELECT app FROM app_minutes UNION SELECT app FROM app_hours)");
        // A cached id could belong to a deleted row. The schema has no foreign key to catch that,
        // and energy booked on such an id would drop out of the joined totals.
        m_applicationIds.clear();
    }
    // Comes after the retention deletes, so their freed pages already count and the size bound
    // takes no more than it has to.
    done = done && trimToSize();
    if (!done || !execute(m_database, "COMMIT")) {
        execute(m_database, "ROLLBACK");
        m_applicationIds.clear();
        return false;
    }
    // Gives freed pages back; a few pages an hour in a steady state.
    execute(m_database, "PRAGMA incremental_vacuum");
    // Success means that the commit went through; the result of the vacuum is not considered, as
    // it changes no rows.
    return true;
}

// Runs inside maintain's transaction and leaves the raw tables alone. One call removes at most 31
// days, so a file far over the bound may need several.
bool HistoryStore::trimToSize()
{
    // The oldest rollups go a day at a time until the bound holds again; the last two days
    // are never touched.
    for (int day = 0; day < 31 && usedBytes() > kSoftLimitBytes; ++day) {
        Statement oldest(m_database, "SELECT min(x) FROM (SELECT min(hour) AS x FROM app_hours UNION ALL SELECT min(t) FROM samples_5min)");
        // With both rollup tables empty the minimum is null: nothing is left to trim, which is not
        // an error.
        if (oldest.step() != SQLITE_ROW || oldest.isNull(0)) {
            return true;
        }
        // A day here is 86400 s from the oldest row left, not a calendar day. Each round thus
        // removes at least that row, and stretches without data cost no round.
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

// Counts pages in use, not the file's length: deleted rows put pages on the free list at once,
// while the file shrinks later. That lets trimToSize see its progress before the commit. 1000
// pages of 4096 bytes with 200 free give 3276800. A failed query gives 0, which reads as within
// the bound and ends the trimming.
std::int64_t HistoryStore::usedBytes()
{
    Statement query(m_database,
        "SELECT (p.page_count - f.freelist_count) * s.page_size FROM pragma_page_count() AS p,"
        " pragma_freelist_count() AS f, pragma_page_size() AS s");
    return query.step() == SQLITE_ROW ? query.integer(0) : 0;
}

int HistoryStore::schemaVersion()
{
    return userVersion(m_database);
}

// Finds the time before which the rollups are read and from which the raw rows are. Callers clamp
// it to their range, so no raw rows at all (the maximum) means rollups throughout, and a result at
// or before the start means raw rows throughout.
UnixSeconds HistoryStore::sampleSplit(UnixSeconds from)
{
    Statement query(m_database,
        "SELECT (SELECT min(t) FROM samples), (SELECT value FROM meta WHERE key = 'samples_rolled_until')");
    if (query.step() != SQLITE_ROW || query.isNull(0)) {
        return std::numeric_limits<UnixSeconds>::max();
    }
    const UnixSeconds rawStart = query.integer(0);
    // With an oldest raw row at 1000, buckets of 300 s and rollups until 1500, the boundary is
    // 1200; with rollups only until 900 it is 900. Before the first rollup it is 0, which the
    // callers clamp to raw rows alone.
    const UnixSeconds rolledUntil = query.optionalInteger(1).value_or(0);
    // A sample is dated by its end, so the first one of a range may lie a little after the start.
    // With 300 s buckets the tolerance is 10 s, the length of one sample.
    if (rawStart <= from + HistoryStore::kSampleRollup / 30) {
        return from;
    }
    // Rollups up to the first bucket boundary after the oldest raw row: that bucket's rollup
    // was made while all of its raw rows were still there.
    return std::min(rolledUntil, (rawStart + kSampleRollup - 1) / kSampleRollup * kSampleRollup);
}

// The same division for energy: hours before the split, minutes from it on. Minutes are dated by
// their start, so no tolerance is needed.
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
    // Rounds up to a full hour, because the minutes of the hour in which they begin may be
    // incomplete. An oldest minute at 4000 gives 7200, unless the rollups end earlier.
    return std::min(rolledUntil, (minutesStart + kApplicationRollup - 1) / kApplicationRollup * kApplicationRollup);
}

// Points come in order of time, each dated by its last row. Stretches without samples give no
// point, so the distance between points varies; gaps() tells why.
std::vector<SeriesPoint> HistoryStore::series(UnixSeconds from, UnixSeconds to, std::size_t maximumPoints)
{
    std::vector<SeriesPoint> points;
    if (to <= from) {
        return points;
    }
    const UnixSeconds span = to - from;
    // Rounds up so that the buckets fit the wanted number: 86400 s in 500 points gives 173 s each.
    // Buckets are not shorter than 10 s, and a request for 0 points counts as 1.
    const UnixSeconds bucket = std::max<UnixSeconds>(10, (span + static_cast<UnixSeconds>(std::max<std::size_t>(maximumPoints, 1)) - 1)
                                                             / static_cast<UnixSeconds>(std::max<std::size_t>(maximumPoints, 1)));
    const UnixSeconds split = std::clamp(sampleSplit(from), from, to);
    const auto read = [&](std::string_view table, UnixSeconds lower, UnixSeconds upper) {
        if (upper <= lower) {
            return;
        }
        // A table name cannot be bound as a parameter, so it is put into the text; the two callers
        // below pass literals. Buckets count from the start of the range, not from round clock
        // times.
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
    // The rollups are older than the split and the raw rows are not, so reading in this order
    // keeps the points sorted. A bucket that contains the split gives one point from each table,
    // which can make one more than asked for.
    read("samples_5min", from, split);
    read("samples", split, to);
    return points;
}

RangeSummary HistoryStore::summary(UnixSeconds from, UnixSeconds to)
{
    RangeSummary summary;
    // std::clamp requires that from is not after to, so callers must pass the range in order.
    const UnixSeconds split = std::clamp(sampleSplit(from), from, to);
    double weightedMilliwatts = 0;
    // Holds the seconds that had a system reading, while weightedMilliwatts holds
    // milliwatt-seconds. 20 s at 6000 mW and 10 s at 12000 mW give 240000 over 30, an average of 8
    // W. Keeping sums and dividing at the end weights the two tables correctly against each other.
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
        // Without GROUP BY there is one row even if no sample matches, with null sums.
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
    // With no system reading in the range the average keeps its initial value, and the division by
    // zero is avoided.
    if (wattSeconds > 0) {
        summary.averageSystemWatts = weightedMilliwatts / static_cast<double>(wattSeconds) / 1000.0;
    }
    return summary;
}

std::vector<ApplicationTotal> HistoryStore::applicationTotals(UnixSeconds from, UnixSeconds to)
{
    const UnixSeconds split = std::clamp(applicationSplit(from), from, to);
    // Energy booked on id 0 comes out as an entry of its own, since that id has a row to join.
    // Equal totals are ordered by name so that the list does not change between calls.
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
    // The kinds are the numbers append stores, so renumbering the event kinds would break these
    // queries and old files. Sleeps that overlap the range are given at full length, not cut to
    // it. One without an end fails the comparison and is left out.
    Statement sleeps(m_database,
        "SELECT start, end FROM events WHERE kind = 1 AND end > ?1 AND start < ?2 ORDER BY start");
    sleeps.bind(1, from).bind(2, to);
    while (sleeps.step() == SQLITE_ROW) {
        gaps.push_back({sleeps.integer(0), sleeps.integer(1), GapKind::sleep});
    }
    // Not running: from the last sign of the previous run (its stop, or its last sample when
    // it ended without one) to the next start.
    Statement starts(m_database, "SELECT start FROM events WHERE kind = 2 AND start > ?1 AND start <= ?2 ORDER BY start");
    // Raw samples may already have been deleted, so the rollups are asked too, and a sleep's end
    // also counts as a sign of life. With a last sample at 4990, a stop at 5000 and a start at
    // 8000, the latest sign is 5000 and the gap runs from 5000 to 8000.
    Statement before(m_database,
        "SELECT max(x) FROM (SELECT max(t) AS x FROM samples WHERE t < ?1"
        " UNION ALL SELECT max(t) FROM samples_5min WHERE t < ?1"
        " UNION ALL SELECT max(start) FROM events WHERE kind IN (2, 3) AND start < ?1"
        " UNION ALL SELECT max(end) FROM events WHERE kind = 1 AND end < ?1)");
    starts.bind(1, from).bind(2, to);
    while (starts.step() == SQLITE_ROW) {
        const UnixSeconds start = starts.integer(0);
        before.bind(1, start);
        // No earlier sign at all gives null; the gap then begins with the range.
        const UnixSeconds previous = before.step() == SQLITE_ROW ? before.optionalInteger(0).value_or(from) : from;
        // SQLite refuses new bindings on a statement that has been stepped and not reset, and this
        // one is used again for the next start.
        before.reset();
        if (start > previous) {
            gaps.push_back({std::max(previous, from), start, GapKind::notRunning});
        }
    }
    // The two kinds were collected one after the other, each in order; sorting merges them by
    // start.
    std::sort(gaps.begin(), gaps.end(), [](const Gap& a, const Gap& b) { return a.start < b.start; });
    return gaps;
}

// A day that began before the range but reaches into it is included.
std::vector<HealthPoint> HistoryStore::health(UnixSeconds from, UnixSeconds to)
{
    std::vector<HealthPoint> points;
    Statement query(m_database, "SELECT day, full_milli, design_milli, cycles, is_energy FROM health WHERE day + 86400 > ?1 AND day <= ?2 ORDER BY day");
    // A reader can open a file of version 1, which has no health table. The statement then does
    // not compile, and the list is empty.
    if (!query.isValid()) {
        return points;
    }
    query.bind(1, from).bind(2, to);
    while (query.step() == SQLITE_ROW) {
        HealthPoint point;
        point.day = query.integer(0);
        const std::optional<std::int64_t> full = query.optionalInteger(1);
        const std::optional<std::int64_t> design = query.optionalInteger(2);
        // The stored values are energy only when is_energy is set; otherwise no watt-hours are
        // given. The percentage below needs no such test, as both values share a unit: 42000 of
        // 50000 is 84 %.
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
    // A plain BEGIN takes no lock; the view of the data is fixed at the first query and holds for
    // the rest. SQLite does not nest transactions, so this must not be called inside another one.
    RangeReport report;
    report.from = from;
    report.to = to;
    report.series = series(from, to, maximumPoints);
    report.gaps = gaps(from, to);
    report.applications = applicationTotals(from, to);
    report.summary = summary(from, to);
    // Health covers the 30 days before the end of the range, however short the range is, since
    // there is one row a day.
    report.health = health(to - 30 * 86400, to);
    // Ends the read transaction promptly: while it is open, the WAL cannot be fully checkpointed
    // and reused.
    execute(m_database, "COMMIT");
    return report;
}

} // namespace voltari::history

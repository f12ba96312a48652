// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/HistoryStore.h"
#include "History/HistoryStoreDetail.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace voltari::history {

std::filesystem::path sibling(const std::filesystem::path& file, std::string_view suffix)
{
    return std::filesystem::path(file.string() + std::string(suffix));
}

std::string lastError(sqlite3* database, const std::filesystem::path& file)
{
    return file.string() + ": " + (database ? sqlite3_errmsg(database) : "out of memory");
}

bool isDiskFull(sqlite3* database)
{
    const int primary = sqlite3_errcode(database) & 0xff;
    // Growing the -shm on a full disk is an I/O error to SQLite (SQLITE_IOERR_SHMSIZE); the
    // system's errno says what it was.
    const int systemError = sqlite3_system_errno(database);
    return primary == SQLITE_FULL
        || ((primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN) && (systemError == ENOSPC || systemError == EDQUOT));
}

std::string describeFailure(sqlite3* database)
{
    const int primary = sqlite3_errcode(database) & 0xff;
    const std::string text = sqlite3_errmsg(database);
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) {
        return "in use by another program (" + text + ")";
    }
    if (isDiskFull(database)) {
        return "the disk is full";
    }
    if (primary == SQLITE_READONLY || primary == SQLITE_PERM || primary == SQLITE_CANTOPEN) {
        return "cannot be written here (" + text + ")";
    }
    return text;
}

namespace {

enum class FileCheck { absent, usable, refused };

// Opened without following a link and without blocking (a FIFO would block SQLite's first
// read forever); only a regular file of this user is used.
FileCheck checkFile(const std::filesystem::path& path, std::string& message)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ENOENT) {
            return FileCheck::absent;
        }
        message = path.string() + (errno == ELOOP ? std::string(": a symbolic link; the history must be the file itself")
                                                  : ": " + std::string(std::strerror(errno)));
        return FileCheck::refused;
    }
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

bool ensureDirectory(const std::filesystem::path& directory, std::string& message)
{
    std::error_code error;
    // The parents as the system makes them; our own directory 0700 (XDG asks for it).
    if (directory.has_parent_path()) {
        std::filesystem::create_directories(directory.parent_path(), error);
    }
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        message = directory.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        message = directory.string() + ": " + (error ? error.message() : std::string("not a directory"));
        return false;
    }
    if (status.st_uid != ::geteuid()) {
        message = directory.string() + ": owned by another user";
        return false;
    }
    if ((status.st_mode & 077) != 0 && directory.filename() == "voltari") {
        ::chmod(directory.c_str(), status.st_mode & 0700);
    }
    return true;
}

struct Verdict {
    enum Kind { sound, damaged, unavailable } kind = sound;
    std::string text;
};

// What quick_check says of the file, told apart from not being able to ask.
Verdict checkDatabase(sqlite3* database)
{
    Statement check(database, "PRAGMA quick_check(1)");
    const int code = check.isValid() ? check.step() : sqlite3_errcode(database);
    if (code == SQLITE_ROW) {
        const std::string answer = check.text(0);
        return answer == "ok" ? Verdict{} : Verdict{Verdict::damaged, answer};
    }
    const int primary = code & 0xff;
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) {
        return {Verdict::damaged, sqlite3_errmsg(database)};
    }
    return {Verdict::unavailable, describeFailure(database)};
}

// Ours, or a new file: a version this build knows with our tables. A foreign database is
// never migrated into.
bool looksLikeHistory(sqlite3* database, int version)
{
    Statement tables(database,
        "SELECT count(*), sum(name IN ('meta', 'samples', 'samples_5min', 'applications', 'app_minutes',"
        " 'app_hours', 'events')) FROM sqlite_schema WHERE type = 'table'");
    if (tables.step() != SQLITE_ROW) {
        return false;
    }
    const std::int64_t count = tables.integer(0);
    const std::int64_t ours = tables.optionalInteger(1).value_or(0);
    return version == 0 ? count == 0 : ours == 7;
}

// Created 0600 before SQLite sees it: the history is a record of what the user ran.
bool createPrivateFile(const std::filesystem::path& file, std::string& message)
{
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) {
        message = file.string() + ": " + std::strerror(errno);
        return false;
    }
    if (fd >= 0) {
        ::close(fd);
    }
    return true;
}

// Files written by an older version were 0644; the -wal and -shm take the file's mode.
void makePrivate(const std::filesystem::path& file)
{
    for (const std::string_view suffix : {"", "-wal", "-shm"}) {
        const std::filesystem::path path = sibling(file, suffix);
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            struct stat status {};
            if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && (status.st_mode & 077) != 0) {
                ::fchmod(fd, status.st_mode & 0700);
            }
            ::close(fd);
        }
    }
}

} // namespace

HistoryStore::OpenResult HistoryStore::open(const std::filesystem::path& requested, Mode mode)
{
    OpenResult result;
    if (requested.filename().empty()) {
        result.message = requested.string() + ": a directory, not a file";
        return result;
    }
    // Links on the way to the file are followed (a dotfile-managed ~/.local is one); the file
    // itself, its -wal and -shm must not be links.
    const std::filesystem::path directory = requested.parent_path().empty() ? std::filesystem::path(".") : requested.parent_path();
    if (mode == Mode::writer && !ensureDirectory(directory, result.message)) {
        return result;
    }
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(directory, error);
    const std::filesystem::path file = error ? requested : canonical / requested.filename();
    const FileCheck check = checkFiles(file, result.message);
    if (check == FileCheck::refused) {
        return result;
    }
    if (check == FileCheck::absent && mode != Mode::writer) {
        result.absent = true;
        result.message = file.string() + ": no history recorded yet";
        return result;
    }
    // One writer per user: two sessions (the single instance is per session bus) would each
    // record the same refreshes. The lock goes with the process, however it ends.
    int lockFile = -1;
    if (mode == Mode::writer) {
        lockFile = ::open(sibling(file, ".lock").c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0600);
        if (lockFile < 0) {
            const int lockError = errno;
            const std::string reason = sibling(file, ".lock").string() + ": " + std::strerror(lockError);
            // A read-only directory or file system: said as the database's own refusal is.
            result.message = lockError == EACCES || lockError == EPERM || lockError == EROFS
                ? file.string() + ": cannot be written here (" + reason + ")"
                : reason;
            result.retry = lockError != ELOOP;
            return result;
        }
        if (::flock(lockFile, LOCK_EX | LOCK_NB) != 0) {
            const int lockError = errno;
            ::close(lockFile);
            result.otherWriter = lockError == EWOULDBLOCK;
            result.retry = true;
            result.message = file.string() + ": "
                + (result.otherWriter ? std::string("recorded by another Voltari of this user") : std::strerror(lockError));
            return result;
        }
    }
    struct LockGuard {
        int& fd;
        ~LockGuard()
        {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    } lockGuard{lockFile};
    if (check == FileCheck::absent && !createPrivateFile(file, result.message)) {
        result.retry = true;
        return result;
    }
    if (mode == Mode::writer) {
        makePrivate(file);
    }

    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
    bool readAlone = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* database = nullptr;
        if (sqlite3_open_v2(file.c_str(), &database, flags, nullptr) != SQLITE_OK) {
            result.message = lastError(database, file);
            result.retry = true;
            sqlite3_close(database);
            return result;
        }
        sqlite3_extended_result_codes(database, 1);
        // The reader waits for the writer's short commits rather than failing.
        sqlite3_busy_timeout(database, 2000);
        std::unique_ptr<HistoryStore> store(new HistoryStore(database, file, mode));
        if (mode != Mode::writer) {
            execute(database, "PRAGMA query_only = 1");
        }
        if (readAlone) {
            // Before the first read: the WAL's index is kept in memory, no -shm is needed.
            execute(database, "PRAGMA locking_mode = EXCLUSIVE");
        }

        // Damage only when SQLite says so: a file that could be read and fails the check, or
        // CORRUPT/NOTADB. Locked, busy, full, read-only and I/O errors leave the file alone.
        const Verdict verdict = checkDatabase(database);
        if (verdict.kind == Verdict::unavailable) {
            // Reading a file no one has open needs a new -shm of 32 KiB, which a full disk
            // refuses (the file itself is sound). A one-off read takes the file to itself.
            if (mode == Mode::briefReader && !readAlone && isDiskFull(database)) {
                readAlone = true;
                --attempt;
                continue;
            }
            result.message = file.string() + ": " + verdict.text
                + (mode == Mode::writer ? " (the history is kept and will be tried again)" : "; the history is kept, try again later");
            result.retry = true;
            return result;
        }
        if (verdict.kind == Verdict::sound) {
            const int version = userVersion(database);
            if (version > kSchemaVersion) {
                result.message = file.string() + ": written by a newer version of Voltari (schema "
                    + std::to_string(version) + "); left as it is";
                return result;
            }
            if (!looksLikeHistory(database, version)) {
                result.message = file.string() + ": an SQLite file, but not a Voltari history; left as it is";
                return result;
            }
            if (mode != Mode::writer) {
                if (version == 0) {
                    result.absent = true;
                    result.message = file.string() + ": no history recorded yet";
                    return result;
                }
                result.store = std::move(store);
                return result;
            }
            if (!store->prepareWriter()) {
                result.message = file.string() + ": " + describeFailure(database);
                result.retry = true;
                return result;
            }
            store->m_lockFile = std::exchange(lockFile, -1);
            result.store = std::move(store);
            return result;
        }
        if (mode != Mode::writer || attempt > 0) {
            result.message = file.string() + ": damaged (" + verdict.text + ")";
            return result;
        }
        // Damaged: kept for whoever wants to look, and a new history begins. The WAL goes with
        // it (its frames belong to this file); the -shm is only an index of the WAL, and is
        // rebuilt when the copy is opened.
        store.reset();
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
        const std::filesystem::path aside = sibling(file, ".corrupt-" + std::to_string(stamp));
        std::filesystem::rename(file, aside, error);
        if (error) {
            result.message = file.string() + ": damaged (" + verdict.text + ") and cannot be moved aside: " + error.message();
            return result;
        }
        std::filesystem::rename(sibling(file, "-wal"), sibling(aside, "-wal"), error);
        std::filesystem::remove(sibling(file, "-shm"), error);
        result.message = file.string() + ": damaged (" + verdict.text + "), moved aside to " + aside.string()
            + "; a new history begins";
        if (!createPrivateFile(file, result.message)) {
            return result;
        }
    }
    return result;
}

bool HistoryStore::isRecordedElsewhere(const std::filesystem::path& file)
{
    const int fd = ::open(sibling(file, ".lock").c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

HistoryStore::HistoryStore(sqlite3* database, std::filesystem::path file, Mode mode)
    : m_database(database), m_file(std::move(file)), m_mode(mode)
{
}

HistoryStore::~HistoryStore()
{
    // Statements first: a database with live statements does not close.
    m_insertSample = {};
    m_insertSampleRollup = {};
    m_insertMinute = {};
    m_insertHour = {};
    m_insertEvent = {};
    m_insertHealth = {};
    m_upsertApplication = {};
    sqlite3_close(m_database);
    if (m_lockFile >= 0) {
        ::close(m_lockFile);
    }
}

} // namespace voltari::history

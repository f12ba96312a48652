// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/HistoryStore.h"
#include "History/HistoryStoreDetail.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace voltari::history {

std::filesystem::path sibling(const std::filesystem::path& file, std::string_view suffix)
{
    return std::filesystem::path(file.string() + std::string(suffix));
}

std::string lastError(sqlite3* database, const std::filesystem::path& file)
{
    return file.string() + ": " + (database ? sqlite3_errmsg(database) : "out of memory");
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
        message = path.string() + ": " + std::strerror(errno);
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


// "ok", or what SQLite found wrong (a file that is not a database fails here too).
std::string quickCheck(sqlite3* database)
{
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


} // namespace

HistoryStore::OpenResult HistoryStore::open(const std::filesystem::path& file, Mode mode)
{
    OpenResult result;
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

    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX
        | (mode == Mode::writer ? SQLITE_OPEN_CREATE : 0);
    for (int attempt = 0; attempt < 2; ++attempt) {
        sqlite3* database = nullptr;
        if (sqlite3_open_v2(file.c_str(), &database, flags, nullptr) != SQLITE_OK) {
            result.message = lastError(database, file);
            sqlite3_close(database);
            return result;
        }
        sqlite3_extended_result_codes(database, 1);
        // The reader waits for the writer's short commits rather than failing.
        sqlite3_busy_timeout(database, 2000);
        std::unique_ptr<HistoryStore> store(new HistoryStore(database, file, mode));
        if (mode == Mode::reader) {
            execute(database, "PRAGMA query_only = 1");
            const int version = userVersion(database);
            if (version < 1) {
                result.message = file.string() + ": " + (version < 0 ? sqlite3_errmsg(database) : "not a history file");
                return result;
            }
            result.store = std::move(store);
            return result;
        }

        const std::string verdict = quickCheck(database);
        if (verdict == "ok") {
            if (!store->prepareWriter()) {
                result.message = lastError(database, file);
                return result;
            }
            result.store = std::move(store);
            return result;
        }
        if (attempt > 0) {
            result.message = file.string() + ": " + verdict;
            return result;
        }
        // Damaged: kept for whoever wants to look, and a new history begins.
        store.reset();
        const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                               std::chrono::system_clock::now().time_since_epoch()).count();
        const std::filesystem::path aside = sibling(file, ".corrupt-" + std::to_string(stamp));
        std::error_code error;
        std::filesystem::rename(file, aside, error);
        if (error) {
            result.message = file.string() + ": damaged (" + verdict + ") and cannot be moved aside: " + error.message();
            return result;
        }
        for (const std::string_view suffix : {"-wal", "-shm"}) {
            std::filesystem::rename(sibling(file, suffix), sibling(aside, suffix), error);
        }
        result.message = file.string() + ": damaged (" + verdict + "), moved aside to " + aside.string()
            + "; a new history begins";
    }
    return result;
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
}

} // namespace voltari::history

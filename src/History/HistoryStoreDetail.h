// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

// Helpers the store's files share; not for use outside src/History.

#include "History/HistoryTypes.h"

#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <string_view>

namespace voltari::history {

// `file` with `suffix` appended to its name ("-wal", "-shm", ".lock").
std::filesystem::path sibling(const std::filesystem::path& file, std::string_view suffix);
// "<file>: <SQLite's message>".
std::string lastError(sqlite3* database, const std::filesystem::path& file);
// PRAGMA user_version; -1 when it cannot be read.
int userVersion(sqlite3* database);
// The connection's last error was a full disk (or quota), however SQLite reported it.
bool isDiskFull(sqlite3* database);
// The connection's last error in plain words: in use, disk full, cannot be written, or SQLite's own.
std::string describeFailure(sqlite3* database);
// time + seconds, held at the int64 limits (crafted rows can hold any value).
UnixSeconds saturatingAdd(UnixSeconds time, UnixSeconds seconds);

} // namespace voltari::history

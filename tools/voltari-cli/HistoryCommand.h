// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryTypes.h"

#include <QString>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace voltari::cli {

enum class HistoryFormat { text, json, csv };
// The CSV is one table per run, as spreadsheets and CSV tools read one table per file: the
// applications' energy, or (--series) the level and power over the range.
enum class CsvTable { applications, series };

struct HistoryOptions {
    std::string since = "24h";
    std::string until;  // empty: now; else as `since`, and after it
    HistoryFormat format = HistoryFormat::text;
    CsvTable csvTable = CsvTable::applications;
    std::filesystem::path file;  // empty: the user's history file
};

// The range's start for "90m", "24h", "7d" (back from `now`) or an ISO 8601 date or date and
// time ("2026-12-01", "2026-12-01T08:00", with "Z" or an offset; local time without).
std::optional<history::UnixSeconds> parseSince(std::string_view text, history::UnixSeconds now);

QString historyText(const history::RangeReport& report);
QString historyJson(const history::RangeReport& report);
QString historyCsv(const history::RangeReport& report, CsvTable table = CsvTable::applications);

// Reads the history file (never writes it) and prints the range; the exit status.
int runHistory(const HistoryOptions& options);

} // namespace voltari::cli

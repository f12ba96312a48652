// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "HistoryCommand.h"

#include <cstdint>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voltari::cli {

struct Options {
    bool json = false;
    std::optional<long long> count;           // refreshes before exiting; none: until interrupted
    std::chrono::milliseconds interval{2000};  // --interval SECONDS: between refreshes
    std::filesystem::path sysfsRoot = "/sys";
    std::optional<bool> lowPowerMode;         // a one-shot change instead of monitoring
    std::optional<std::int64_t> chargeLimit;  // --charge-limit: 1...99 percent, 100 for off
    bool help = false;
    bool version = false;
    std::optional<HistoryOptions> history;    // `voltari-cli history ...`: print the history, exit
    // The figure for panels that draw no label (PanelLoop.h): one line per refresh.
    bool statusLine = false;                  // --status-line, or --format given
    bool waybar = false;                      // --waybar
    std::optional<std::string> format;        // --format TEXT with {fields}
    // Prometheus (OpenMetrics.h): the exposition on standard output, or atomically into a file.
    bool openMetrics = false;                 // --openmetrics, or --textfile given
    std::optional<std::filesystem::path> textfile;  // --textfile FILE
    std::optional<std::size_t> top;           // --top N: applications with series of their own
    bool allUsers = false;                    // --all-users: every user's processes (root only)
};

struct ParseResult {
    std::optional<Options> options;  // none: invalid, `error` says why
    std::string error;               // UTF-8, in the user's language, as usage()
};

// Options are rows of one table (CliOptions.cpp): a name, its value, its line in --help and
// what it sets. "--name=value" is "--name value". An explicit --sysfs-root must be a directory.
ParseResult parseOptions(const std::vector<std::string>& arguments);
// The --help text, within 80 columns in every language.
std::string usage();
// A usage error as printed, on one line: "voltari-cli: unknown option: --bogus. Try
// 'voltari-cli --help'."; the history command points to its own help.
std::string usageErrorLine(const std::vector<std::string>& arguments, const std::string& error);
// `voltari-cli history --help`.
std::string historyUsage();
// "voltari-cli 0.1.0", with " (<build>)" when the build has a number; a newline ends it.
std::string versionText();

} // namespace voltari::cli

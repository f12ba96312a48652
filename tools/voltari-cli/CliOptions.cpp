// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOptions.h"

#include "VoltariVersion.h"

#include <charconv>

namespace voltari::cli {

std::string usage()
{
    return "Usage: voltari-cli [--json] [--count N] [--sysfs-root DIR]\n"
           "       voltari-cli --low-power-mode on|off\n"
           "       voltari-cli --status-line [--format TEXT] [--count N]\n"
           "       voltari-cli --waybar [--format TEXT] [--count N]\n"
           "       voltari-cli --version\n"
           "       voltari-cli history [--since 24h|7d|90m|DATE] [--json|--csv] [--history-file FILE]\n"
           "\n"
           "Shows the battery, the system's power draw and the applications drawing the most\n"
           "power, refreshed every 2 seconds.\n"
           "  --json             one JSON object per refresh\n"
           "  --count N          stop after N refreshes\n"
           "  --sysfs-root DIR   read DIR in place of /sys\n"
           "  --low-power-mode   switch the low power mode on or off, then exit\n"
           "  --version          print the version, then exit\n"
           "  --status-line      one line per refresh for a panel: the tray label's text\n"
           "  --format TEXT      that line made of fields: {label} {level} {watts}\n"
           "                     {battery_watts} {state} {time_to_full} {apps}\n"
           "  --waybar           one JSON object per refresh for waybar's custom module\n"
           "  history            the energy each application used, and the level and power,\n"
           "                     since a time back from now or an ISO 8601 date (default 24h)\n";
}

std::string versionText()
{
    std::string text = "voltari-cli ";
    text += kVersion;
    if (!kBuildNumber.empty()) {
        text.append(" (").append(kBuildNumber).append(")");
    }
    return text + "\n";
}

namespace {

ParseResult parseHistoryOptions(const std::vector<std::string>& arguments)
{
    Options options;
    HistoryOptions history;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--json" || argument == "--csv") {
            const HistoryFormat format = argument == "--json" ? HistoryFormat::json : HistoryFormat::csv;
            if (history.format != HistoryFormat::text && history.format != format) {
                return {std::nullopt, "history takes --json or --csv, not both"};
            }
            history.format = format;
        } else if (argument == "--since" && hasValue) {
            history.since = arguments[++i];
        } else if (argument == "--history-file" && hasValue) {
            history.file = arguments[++i];
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            return {std::nullopt, "unknown history option: " + argument};
        }
    }
    options.history = std::move(history);
    return {options, {}};
}

} // namespace

ParseResult parseOptions(const std::vector<std::string>& arguments)
{
    if (!arguments.empty() && arguments.front() == "history") {
        return parseHistoryOptions(arguments);
    }
    Options options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--json") {
            options.json = true;
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else if (argument == "--version") {
            options.version = true;
        } else if (argument == "--count") {
            if (!hasValue) {
                return {std::nullopt, "--count needs a number"};
            }
            const std::string& text = arguments[++i];
            long long value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size() || value < 1) {
                return {std::nullopt, "--count needs a whole number of at least 1"};
            }
            options.count = value;
        } else if (argument == "--sysfs-root") {
            if (!hasValue) {
                return {std::nullopt, "--sysfs-root needs a directory"};
            }
            options.sysfsRoot = arguments[++i];
        } else if (argument == "--low-power-mode") {
            const std::string value = hasValue ? arguments[++i] : std::string();
            if (value == "on") {
                options.lowPowerMode = true;
            } else if (value == "off") {
                options.lowPowerMode = false;
            } else {
                return {std::nullopt, "--low-power-mode needs on or off"};
            }
        } else if (argument == "--status-line") {
            options.statusLine = true;
        } else if (argument == "--waybar") {
            options.waybar = true;
        } else if (argument == "--format") {
            if (!hasValue) {
                return {std::nullopt, "--format needs a text with fields such as {level}"};
            }
            options.format = arguments[++i];
            options.statusLine = !options.waybar;
        } else {
            return {std::nullopt, "unknown option: " + argument};
        }
    }
    if (options.waybar) {
        options.statusLine = false;  // --waybar --format: the format makes the JSON's text
    }
    return {options, {}};
}

} // namespace voltari::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOptions.h"

#include "ViewModels/Localization.h"
#include "VoltariVersion.h"

#include <QString>

#include <charconv>

namespace voltari::cli {

namespace {

std::string errorText(const QString& text)
{
    return text.toStdString();
}

} // namespace

std::string usage()
{
    const auto option = [](const char* names, const QString& explanation) {
        return QStringLiteral("  %1 %2\n").arg(QLatin1String(names), -18).arg(explanation);
    };
    const QString text = localizedText("Usage:")
        + QStringLiteral(" voltari-cli [--json] [--count N] [--sysfs-root DIR]\n"
                         "       voltari-cli --low-power-mode on|off\n"
                         "       voltari-cli --status-line [--format TEXT] [--count N]\n"
                         "       voltari-cli --waybar [--format TEXT] [--count N]\n"
                         "       voltari-cli --openmetrics|--textfile FILE [--top N] [--all-users] [--count N]\n"
                         "       voltari-cli history [--since WHEN] [--until WHEN] [--json|--csv [--series]] [--history-file FILE]\n"
                         "       voltari-cli --version | --help\n\n")
        //: voltari-cli --help: what the program does.
        + localizedText("Shows the battery, the system's power draw and the applications drawing the most power, "
                        "refreshed every 2 seconds.")
        + QStringLiteral("\n")
        //: voltari-cli --help: what the option --json does.
        + option("--json", localizedText("one JSON object per refresh"))
        //: voltari-cli --help: what --count N does; keep the N, the option's value.
        + option("--count N", localizedText("stop after N refreshes"))
        //: voltari-cli --help: what --sysfs-root DIR does; keep the DIR, the option's value, and /sys.
        + option("--sysfs-root DIR", localizedText("read DIR in place of /sys"))
        //: voltari-cli --help: what --low-power-mode on|off does.
        + option("--low-power-mode", localizedText("switch the low power mode on or off, then exit"))
        //: voltari-cli --help: what --status-line does.
        + option("--status-line", localizedText("one line per refresh for a panel: the tray label's text"))
        //: voltari-cli --help: what --format TEXT does; keep TEXT and the fields in braces as they are.
        + option("--format TEXT", localizedText("that line made of fields: {label} {level} {watts} {battery_watts} "
                                                "{state} {time_to_full} {apps}"))
        //: voltari-cli --help: what --waybar does; waybar is a program's name.
        + option("--waybar", localizedText("one JSON object per refresh for waybar's custom module"))
        //: voltari-cli --help: what --openmetrics does; Prometheus is a program's name.
        + option("--openmetrics", localizedText("the readings for Prometheus, in its text format, once per refresh"))
        //: voltari-cli --help: what --textfile FILE does; keep FILE, and node_exporter, a program's name.
        + option("--textfile FILE", localizedText("write them into FILE on every refresh, for node_exporter"))
        //: voltari-cli --help: what --top N does; keep the N.
        + option("--top N", localizedText("series of their own for N applications, one for the rest (default 10)"))
        //: voltari-cli --help: what --all-users does; root is the system's administrator account.
        + option("--all-users", localizedText("every user's applications, not only yours (as root only)"))
        //: voltari-cli --help: the history command; keep "24h" and "ISO 8601".
        + option("history", localizedText("the energy each application used, and the level and power, since a time "
                                          "back from now or an ISO 8601 date (default 24h)"))
        + option("--version", localizedText("print the version, then exit"))
        + option("-h, --help", localizedText("print this help, then exit"));
    return text.toStdString();
}

std::string historyUsage()
{
    const auto option = [](const char* names, const QString& explanation) {
        return QStringLiteral("  %1 %2\n").arg(QLatin1String(names), -18).arg(explanation);
    };
    const QString text = localizedText("Usage:")
        + QStringLiteral(" voltari-cli history [--since WHEN] [--until WHEN] [--json|--csv [--series]] [--history-file FILE]\n\n")
        //: voltari-cli history --help: what the command does.
        + localizedText("Prints the energy each application used, the battery level and power, the gaps and the "
                        "battery's wear, from the history the tray application records. It only reads the file.")
        + QStringLiteral("\n")
        //: voltari-cli history --help: --since; keep 90m, 24h, 7d, 2w and ISO 8601.
        + option("--since WHEN", localizedText("from 90m, 24h, 7d or 2w back, or an ISO 8601 date (default 24h)"))
        //: voltari-cli history --help: --until; keep ISO 8601.
        + option("--until WHEN", localizedText("to that time in place of now, written as for --since"))
        //: voltari-cli history --help: --json.
        + option("--json", localizedText("one JSON object in place of the text"))
        //: voltari-cli history --help: --csv.
        + option("--csv", localizedText("the applications' energy as a CSV table"))
        //: voltari-cli history --help: --series with --csv.
        + option("--series", localizedText("with --csv: the level and power over the range in its place"))
        //: voltari-cli history --help: --history-file FILE; keep FILE.
        + option("--history-file FILE", localizedText("read FILE in place of the user's history"))
        //: voltari-cli history --help: the exit statuses.
        + QStringLiteral("\n") + localizedText("Exit status: 0 done; 1 no history yet, a file that cannot be read "
                                                "(damaged, foreign, newer, in use) or output that cannot be written; "
                                                "2 a bad option or value.")
        + QStringLiteral("\n");
    return text.toStdString();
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
                //: voltari-cli history: keep "--json" and "--csv", the options' names.
                return {std::nullopt, errorText(localizedText("history takes --json or --csv, not both"))};
            }
            history.format = format;
        } else if (argument == "--since" && hasValue) {
            history.since = arguments[++i];
        } else if (argument == "--until" && hasValue) {
            history.until = arguments[++i];
        } else if (argument == "--series") {
            history.csvTable = CsvTable::series;
        } else if (argument == "--history-file" && hasValue) {
            history.file = arguments[++i];
        } else if (argument == "--help" || argument == "-h") {
            options.help = true;
        } else {
            return {std::nullopt, errorText(substitutePlaceholders(
                                     //: voltari-cli history: %@ is the option as given on the command line.
                                     localizedText("unknown history option: %@"), {{u"%@", QString::fromStdString(argument)}}))};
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
                //: voltari-cli: --count was given without its value.
                return {std::nullopt, errorText(localizedText("--count needs a number"))};
            }
            const std::string& text = arguments[++i];
            long long value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size() || value < 1) {
                //: voltari-cli: the value of --count is not a whole number from 1 up.
                return {std::nullopt, errorText(localizedText("--count needs a whole number of at least 1"))};
            }
            options.count = value;
        } else if (argument == "--sysfs-root") {
            if (!hasValue) {
                //: voltari-cli: --sysfs-root was given without its value.
                return {std::nullopt, errorText(localizedText("--sysfs-root needs a directory"))};
            }
            options.sysfsRoot = arguments[++i];
        } else if (argument == "--low-power-mode") {
            const std::string value = hasValue ? arguments[++i] : std::string();
            if (value == "on") {
                options.lowPowerMode = true;
            } else if (value == "off") {
                options.lowPowerMode = false;
            } else {
                //: voltari-cli: keep "on" and "off", the values the option takes.
                return {std::nullopt, errorText(localizedText("--low-power-mode needs on or off"))};
            }
        } else if (argument == "--status-line") {
            options.statusLine = true;
        } else if (argument == "--waybar") {
            options.waybar = true;
        } else if (argument == "--openmetrics") {
            options.openMetrics = true;
        } else if (argument == "--textfile") {
            if (!hasValue || arguments[i + 1].empty()) {
                //: voltari-cli: --textfile was given without its value.
                return {std::nullopt, errorText(localizedText("--textfile needs a file"))};
            }
            options.textfile = arguments[++i];
            options.openMetrics = true;
        } else if (argument == "--all-users") {
            options.allUsers = true;
        } else if (argument == "--top") {
            const std::string text = hasValue ? arguments[++i] : std::string();
            std::size_t value = 0;
            const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
            if (text.empty() || error != std::errc() || end != text.data() + text.size() || value > 1000) {
                //: voltari-cli: the value of --top is not a whole number from 0 to 1000.
                return {std::nullopt, errorText(localizedText("--top needs a whole number from 0 to 1000"))};
            }
            options.top = value;
        } else if (argument == "--format") {
            if (!hasValue) {
                //: voltari-cli: keep "--format" and "{level}" as they are.
                return {std::nullopt, errorText(localizedText("--format needs a text with fields such as {level}"))};
            }
            options.format = arguments[++i];
            options.statusLine = !options.waybar;
        } else {
            return {std::nullopt, errorText(substitutePlaceholders(
                                     //: %@ is the option as given on the command line.
                                     localizedText("unknown option: %@"), {{u"%@", QString::fromStdString(argument)}}))};
        }
    }
    if (options.waybar) {
        options.statusLine = false;  // --waybar --format: the format makes the JSON's text
    }
    if (options.openMetrics && (options.json || options.statusLine || options.waybar || options.lowPowerMode)) {
        //: voltari-cli: keep the options' names as they are.
        return {std::nullopt, errorText(localizedText("--openmetrics and --textfile take no --json, --status-line, "
                                                      "--waybar, --format or --low-power-mode"))};
    }
    return {options, {}};
}

} // namespace voltari::cli

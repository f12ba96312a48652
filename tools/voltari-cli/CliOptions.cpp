// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOptions.h"

#include "CliOutput.h"
#include "Models/TextKey.h"
#include "ViewModels/Localization.h"
#include "VoltariVersion.h"

#include <QString>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstring>
#include <span>
#include <system_error>

namespace voltari::cli {

namespace {

std::string errorText(const QString& text)
{
    return text.toStdString();
}

using Error = std::optional<QString>;  // in the user's language; none: the option applied

// A whole number from `text`, all of it.
std::optional<long long> wholeNumber(std::string_view text)
{
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

// Seconds between refreshes: as watch(1) takes them, 0.1 s at the least; a day at most.
std::optional<std::chrono::milliseconds> intervalFrom(std::string_view text)
{
    double seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds, std::chars_format::fixed);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(seconds) || seconds < 0.1
        || seconds > 86'400) {
        return std::nullopt;
    }
    return std::chrono::milliseconds(std::llround(seconds * 1000));
}

// One option: its names, the name of its value (none for a flag), its line in --help (a key of
// the string table) and what it does. `value` is absent when the command line ended first.
struct OptionRow {
    const char* names;  // "--count", or "-h, --help"
    const char* value;  // "N"; null for a flag
    const char* help;
    Error (*apply)(Options& options, const std::optional<std::string>& value);
};

// In the order of --help. A new option is one row here.
const OptionRow kOptionRows[] = {
    //: voltari-cli --help: what the option --json does.
    {"--json", nullptr, VOLTARI_TEXT("one JSON object per refresh, in place of the text"),
     [](Options& options, const std::optional<std::string>&) -> Error {
         options.json = true;
         return {};
     }},
    //: voltari-cli --help: what --count N does; keep the N, the option's value.
    {"--count", "N", VOLTARI_TEXT("stop after N refreshes"),
     [](Options& options, const std::optional<std::string>& value) -> Error {
         const std::optional<long long> count = value ? wholeNumber(*value) : std::nullopt;
         if (!count || *count < 1) {
             //: voltari-cli: the value of --count is missing or not a whole number from 1 up.
             return localizedText("--count needs a whole number of at least 1");
         }
         options.count = count;
         return {};
     }},
    //: voltari-cli --help: what --interval SECONDS does; keep SECONDS, the option's value.
    {"--interval", "SECONDS", VOLTARI_TEXT("refresh every SECONDS, such as 0.5 or 10 (default 2)"),
     [](Options& options, const std::optional<std::string>& value) -> Error {
         const auto interval = value ? intervalFrom(*value) : std::nullopt;
         if (!interval) {
             //: voltari-cli: the value of --interval is missing or out of range; keep the numbers' form.
             return localizedText("--interval needs a number of seconds from 0.1 to 86400");
         }
         options.interval = *interval;
         return {};
     }},
    //: voltari-cli --help: what --sysfs-root DIR does; keep the DIR, the option's value, and /sys.
    {"--sysfs-root", "DIR", VOLTARI_TEXT("read DIR in place of /sys"),
     [](Options& options, const std::optional<std::string>& value) -> Error {
         if (!value) {
             //: voltari-cli: --sysfs-root was given without its value.
             return localizedText("--sysfs-root needs a directory");
         }
         // A mistyped root would read as a machine without a battery.
         std::error_code error;
         if (!std::filesystem::is_directory(*value, error)) {
             const int reason = error ? error.value() : (std::filesystem::exists(*value, error) ? ENOTDIR : ENOENT);
             return QStringLiteral("--sysfs-root: %1: %2")
                 .arg(QString::fromLocal8Bit(value->c_str()), QString::fromLocal8Bit(std::strerror(reason)));
         }
         options.sysfsRoot = *value;
         return {};
     }},
    //: voltari-cli --help: what --low-power-mode on|off does.
    {"--low-power-mode", "on|off", VOLTARI_TEXT("switch the low power mode on or off, then exit"),
     [](Options& options, const std::optional<std::string>& value) -> Error {
         if (value != "on" && value != "off") {
             //: voltari-cli: keep "on" and "off", the values the option takes.
             return localizedText("--low-power-mode needs on or off");
         }
         options.lowPowerMode = value == "on";
         return {};
     }},
    //: voltari-cli --help: what --charge-limit PERCENT|off does; keep "off".
    {"--charge-limit", "PERCENT|off",
     VOLTARI_TEXT("stop charging the battery at PERCENT, or off; asks for an administrator, then exits"),
     [](Options& options, const std::optional<std::string>& value) -> Error {
         const std::optional<long long> percent = value ? wholeNumber(*value) : std::nullopt;
         if (value == "off") {
             options.chargeLimit = 100;
         } else if (percent && *percent >= 1 && *percent <= 100) {
             options.chargeLimit = *percent;
         } else {
             //: voltari-cli: keep "--charge-limit" and "off" as they are.
             return localizedText("--charge-limit needs a percentage from 1 to 100, or off");
         }
         return {};
     }},
    //: voltari-cli --help: what --status-line does.
    {"--status-line", nullptr, VOLTARI_TEXT("one line per refresh for a panel: the tray label's text"),
     [](Options& options, const std::optional<std::string>&) -> Error {
         options.statusLine = true;
         return {};
     }},
    //: voltari-cli --help: what --format TEXT does; keep TEXT and the fields in braces as they are.
    {"--format", "TEXT", VOLTARI_TEXT("that line made of fields: {label} {level} {watts} {battery_watts} {state} "
                                      "{time_to_full} {time_to_empty} {apps}"),
     [](Options& options, const std::optional<std::string>& value) -> Error {
         if (!value) {
             //: voltari-cli: keep "--format" and "{level}" as they are.
             return localizedText("--format needs a text with fields such as {level}");
         }
         options.format = *value;
         options.statusLine = true;
         return {};
     }},
    //: voltari-cli --help: what --waybar does; waybar is a program's name.
    {"--waybar", nullptr, VOLTARI_TEXT("one JSON object per refresh for waybar's custom module"),
     [](Options& options, const std::optional<std::string>&) -> Error {
         options.waybar = true;
         return {};
     }},
    //: voltari-cli --help: what --openmetrics does; Prometheus is a program's name.
    {"--openmetrics", nullptr, VOLTARI_TEXT("the readings for Prometheus, in its text format, once per refresh"),
     [](Options& options, const std::optional<std::string>&) -> Error {
         options.openMetrics = true;
         return {};
     }},
    //: voltari-cli --help: what --textfile FILE does; keep FILE, and node_exporter, a program's name.
    {"--textfile", "FILE", VOLTARI_TEXT("write them into FILE on every refresh, for node_exporter"),
     [](Options& options, const std::optional<std::string>& value) -> Error {
         if (!value || value->empty()) {
             //: voltari-cli: --textfile was given without its value.
             return localizedText("--textfile needs a file");
         }
         options.textfile = *value;
         options.openMetrics = true;
         return {};
     }},
    //: voltari-cli --help: what --top N does; keep the N.
    {"--top", "N", VOLTARI_TEXT("series of their own for N applications, one for the rest (default 10)"),
     [](Options& options, const std::optional<std::string>& value) -> Error {
         const std::optional<long long> top = value ? wholeNumber(*value) : std::nullopt;
         if (!top || *top < 0 || *top > 1000) {
             //: voltari-cli: the value of --top is not a whole number from 0 to 1000.
             return localizedText("--top needs a whole number from 0 to 1000");
         }
         options.top = static_cast<std::size_t>(*top);
         return {};
     }},
    //: voltari-cli --help: what --all-users does; root is the system's administrator account.
    {"--all-users", nullptr, VOLTARI_TEXT("every user's applications, not only yours (as root only)"),
     [](Options& options, const std::optional<std::string>&) -> Error {
         options.allUsers = true;
         return {};
     }},
    //: voltari-cli --help: what --version does.
    {"--version", nullptr, VOLTARI_TEXT("print the version, then exit"),
     [](Options& options, const std::optional<std::string>&) -> Error {
         options.version = true;
         return {};
     }},
    //: voltari-cli --help: what --help does.
    {"-h, --help", nullptr, VOLTARI_TEXT("print this help, then exit"),
     [](Options& options, const std::optional<std::string>&) -> Error {
         options.help = true;
         return {};
     }},
};

const OptionRow* findRow(std::string_view name)
{
    for (const OptionRow& row : kOptionRows) {
        const QStringList names = QString::fromLatin1(row.names).split(QStringLiteral(", "));
        if (names.contains(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())))) {
            return &row;
        }
    }
    return nullptr;
}

constexpr int kHelpWidth = 79;    // columns, so that an 80-column terminal never wraps it
constexpr int kNamesColumn = 20;  // where the explanations start, two spaces in

// `text` broken at spaces into lines of at most `width` columns; a longer word stays whole.
QStringList wrapped(const QString& text, int width)
{
    QStringList lines;
    QString line;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (!line.isEmpty() && terminalWidth(line) + 1 + terminalWidth(word) > width) {
            lines << line;
            line.clear();
        }
        line += line.isEmpty() ? word : QLatin1Char(' ') + word;
    }
    if (!line.isEmpty()) {
        lines << line;
    }
    return lines;
}

// "  --count N          stop after N refreshes", its explanation wrapped under itself; names
// wider than their column put the explanation on the next line.
QString helpEntry(const QString& names, const QString& explanation)
{
    constexpr int kIndent = 2 + kNamesColumn;
    const QString indent(kIndent, QLatin1Char(' '));
    const QStringList lines = wrapped(explanation, kHelpWidth - kIndent);
    QString text = QStringLiteral("  ") + names;
    if (terminalWidth(names) < kNamesColumn) {
        text = padEnd(text, kIndent);
    } else {
        text += QLatin1Char('\n') + indent;
    }
    return text + lines.join(QLatin1Char('\n') + indent) + QLatin1Char('\n');
}

} // namespace

std::string usage()
{
    QString text = localizedText("Usage:")
        + QStringLiteral(" voltari-cli [--json] [--count N] [--interval SECONDS]\n"
                         "                   [--sysfs-root DIR]\n"
                         "       voltari-cli --low-power-mode on|off\n"
                         "       voltari-cli --charge-limit PERCENT|off\n"
                         "       voltari-cli --status-line|--waybar [--format TEXT] [--count N]\n"
                         "       voltari-cli --openmetrics|--textfile FILE [--top N] [--all-users]\n"
                         "                   [--count N]\n"
                         "       voltari-cli history [--since WHEN] [--until WHEN]\n"
                         "                           [--json|--csv [--series]] [--history-file FILE]\n"
                         "       voltari-cli --version | --help\n\n");
    //: voltari-cli --help: what the program does.
    text += wrapped(localizedText("Shows the battery, the system's power draw and the applications drawing the most power, "
                                  "refreshed every 2 seconds."),
                    kHelpWidth)
                .join(QLatin1Char('\n'))
        + QStringLiteral("\n\n");
    for (const OptionRow& row : kOptionRows) {
        const QString names = row.value ? QStringLiteral("%1 %2").arg(QLatin1String(row.names), QLatin1String(row.value))
                                        : QString::fromLatin1(row.names);
        text += helpEntry(names, localizedText(row.help));
    }
    //: voltari-cli --help: the history command; keep "24h" and "ISO 8601".
    text += helpEntry(QStringLiteral("history"), localizedText("the energy each application used, and the level and power, "
                                                               "since a time back from now or an ISO 8601 date (default 24h)"));
    return text.toStdString();
}

std::string usageErrorLine(const std::vector<std::string>& arguments, const std::string& error)
{
    const bool history = !arguments.empty() && arguments.front() == "history";
    const QString help = history ? QStringLiteral("voltari-cli history --help") : QStringLiteral("voltari-cli --help");
    //: voltari-cli: follows a usage error on its line; %@ is the command that shows the help.
    const QString hint = substitutePlaceholders(localizedText("Try '%@'."), {{u"%@", help}});
    return "voltari-cli: " + error + ". " + hint.toStdString() + "\n";
}

std::string historyUsage()
{
    QString text = localizedText("Usage:")
        + QStringLiteral(" voltari-cli history [--since WHEN] [--until WHEN]\n"
                         "                           [--json|--csv [--series]] [--history-file FILE]\n\n");
    //: voltari-cli history --help: what the command does.
    text += wrapped(localizedText("Prints the energy each application used, the battery level and power, the gaps and the "
                                  "battery's wear, from the history the tray application records. It only reads the file."),
                    kHelpWidth)
                .join(QLatin1Char('\n'))
        + QStringLiteral("\n\n");
    //: voltari-cli history --help: --since; keep 90m, 24h, 7d, 2w and ISO 8601.
    text += helpEntry(QStringLiteral("--since WHEN"), localizedText("from 90m, 24h, 7d or 2w back, or an ISO 8601 date (default 24h)"));
    //: voltari-cli history --help: --until; keep ISO 8601.
    text += helpEntry(QStringLiteral("--until WHEN"), localizedText("to that time in place of now, written as for --since"));
    //: voltari-cli history --help: --json.
    text += helpEntry(QStringLiteral("--json"), localizedText("one JSON object in place of the text"));
    //: voltari-cli history --help: --csv.
    text += helpEntry(QStringLiteral("--csv"), localizedText("the applications' energy as a CSV table"));
    //: voltari-cli history --help: --series with --csv.
    text += helpEntry(QStringLiteral("--series"), localizedText("with --csv: the level and power over the range in its place"));
    //: voltari-cli history --help: --history-file FILE; keep FILE.
    text += helpEntry(QStringLiteral("--history-file FILE"), localizedText("read FILE in place of the user's history"));
    //: voltari-cli history --help: the exit statuses.
    text += QStringLiteral("\n")
        + wrapped(localizedText("Exit status: 0 done; 1 no history yet, a file that cannot be read "
                                "(damaged, foreign, newer, in use) or output that cannot be written; "
                                "2 a bad option or value."),
                  kHelpWidth)
              .join(QLatin1Char('\n'))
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
        std::string name = arguments[i];
        std::optional<std::string> attached;  // --name=value
        if (const std::size_t equals = name.find('='); name.starts_with("--") && equals != std::string::npos) {
            attached = name.substr(equals + 1);
            name.resize(equals);
        }
        const OptionRow* row = findRow(name);
        if (row == nullptr) {
            return {std::nullopt, errorText(substitutePlaceholders(
                                     //: %@ is the option as given on the command line.
                                     localizedText("unknown option: %@"), {{u"%@", QString::fromStdString(arguments[i])}}))};
        }
        if (!row->value && attached) {
            return {std::nullopt, errorText(substitutePlaceholders(
                                     //: voltari-cli: a value was given to an option that takes none; %@ is the option.
                                     localizedText("%@ takes no value"), {{u"%@", QString::fromStdString(name)}}))};
        }
        std::optional<std::string> value = attached;
        if (row->value && !value && i + 1 < arguments.size()) {
            value = arguments[++i];
        }
        if (const Error error = row->apply(options, value)) {
            return {std::nullopt, errorText(*error)};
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

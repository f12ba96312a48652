// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "HistoryCommand.h"

#include "CliOutput.h"
#include "Desktop/Formatting.h"
#include "History/HistoryClock.h"
#include "History/HistoryRecorder.h"
#include "History/HistoryStore.h"
#include "History/SleepDrain.h"
#include "Models/DisplayText.h"
#include "ViewModels/Localization.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <array>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <numeric>

namespace voltari::cli {

namespace {

using history::UnixSeconds;

QString isoUtc(UnixSeconds seconds)
{
    // "Z", like the monitor's updatedAt.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

// Digits only: the same in every language.
QString localTime(UnixSeconds seconds, const QString& format)
{
    return QDateTime::fromSecsSinceEpoch(seconds).toString(format);
}

QJsonValue number(const std::optional<double>& value, int decimals)
{
    if (!value) {
        return QJsonValue(QJsonValue::Null);
    }
    const double scale = std::pow(10.0, decimals);
    return std::round(*value * scale) / scale;
}

const char* stateName(history::PowerState state)
{
    switch (state) {
    case history::PowerState::onBattery:
        return "onBattery";
    case history::PowerState::charging:
        return "charging";
    case history::PowerState::onPowerNotCharging:
        return "onPower";
    }
    return "onBattery";
}

double totalWattHours(const history::RangeReport& report)
{
    return std::accumulate(report.applications.begin(), report.applications.end(), 0.0,
                           [](double sum, const history::ApplicationTotal& total) { return sum + total.wattHours; });
}

// Applications beyond the per-minute and per-hour caps are stored together. The JSON's and the
// CSV's name, in English whatever the locale.
QString applicationName(const history::ApplicationTotal& total)
{
    return total.identity.empty() ? QStringLiteral("Other applications") : QString::fromStdString(total.name);
}

// One text cell: control characters escaped as the text output shows them, a leading
// = + - @ (or tab, CR) defused with ' so that a spreadsheet does not run the name as a formula,
// quoted per RFC 4180 where it holds a comma, a quote or a line break.
QString csvField(const QString& text)
{
    QString cell = QString::fromStdString(singleLineDisplayText(text.toStdString()));
    if (!cell.isEmpty() && QStringView(u"=+-@\t\r").contains(cell.front())) {
        cell.prepend(QLatin1Char('\''));
    }
    if (!cell.contains(QLatin1Char(',')) && !cell.contains(QLatin1Char('"')) && !cell.contains(QLatin1Char('\n'))
        && !cell.contains(QLatin1Char('\r'))) {
        return cell;
    }
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + cell + QLatin1Char('"');
}

// Written as the JSON writes it: rounded to `decimals`, then the shortest form ("100", "71.5").
QString csvNumber(const std::optional<double>& value, int decimals)
{
    if (!value) {
        return QString();
    }
    const double scale = std::pow(10.0, decimals);
    return QString::number(std::round(*value * scale) / scale, 'g', QLocale::FloatingPointShortest);
}

QString duration(std::int64_t seconds)
{
    // Rounded to the minute without adding first: a crafted file can hold any count.
    const std::int64_t minutes = seconds / 60 + (seconds % 60 >= 30 ? 1 : 0);
    if (minutes < 60) {
        return formatMinutes(minutes);
    }
    //: voltari-cli history: hours and minutes, "7 h 5 min".
    return substitutePlaceholders(localizedText("%1 h %2 min"), {{u"%1", formatDecimal(static_cast<double>(minutes / 60), 0)},
                                                                 {u"%2", formatDecimal(static_cast<double>(minutes % 60), 0)}});
}

QString wattHours(double value)
{
    return localizedText("%1 Wh").replace(QStringLiteral("%1"), formatDecimal(value, 1));
}

// The state column of the text, in the user's words; the JSON and CSV keep stateName's.
QString stateText(history::PowerState state)
{
    switch (state) {
    case history::PowerState::onBattery:
        //: voltari-cli history: the state column, the laptop ran on its battery.
        return localizedText("On battery");
    case history::PowerState::charging:
        //: voltari-cli history: the state column, the battery was charging.
        return localizedText("Charging");
    case history::PowerState::onPowerNotCharging:
        //: voltari-cli history: the state column, on the charger with the battery not charging.
        return localizedText("On charger, not charging");
    }
    return localizedText("On battery");
}

void printError(const QString& text)
{
    const QByteArray bytes = (QStringLiteral("voltari-cli: ") + text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

// Points for the text view: about one per hour over a day, one per 5 minutes over an hour.
constexpr std::size_t kTextPoints = 24;

// Each sleep's drain, one line each: when, how long, the points and Wh lost, points per hour.
QString sleepDrainText(const history::RangeReport& report)
{
    if (report.sleepDrains.empty()) {
        return {};
    }
    QString text = QLatin1Char('\n') + localizedText("Drain while asleep") + QLatin1Char('\n');
    const QString absent = QStringLiteral("\u2014");
    std::vector<std::array<QString, 5>> cells;
    std::array<int, 5> widths{};
    for (const history::SleepDrain& drain : report.sleepDrains) {
        const bool sameDay = QDateTime::fromSecsSinceEpoch(drain.start).date() == QDateTime::fromSecsSinceEpoch(drain.end).date();
        std::array<QString, 5> row{
            substitutePlaceholders(localizedText("%1 to %2"),
                                   {{u"%1", localTime(drain.start, QStringLiteral("yyyy-MM-dd HH:mm"))},
                                    {u"%2", localTime(drain.end, sameDay ? QStringLiteral("HH:mm") : QStringLiteral("yyyy-MM-dd HH:mm"))}}),
            duration(drain.end - drain.start)};
        if (drain.charged) {
            row[2] = localizedText("on the charger");
        } else {
            row[2] = drain.percent ? formatPercent(*drain.percent, 1) : absent;
            row[3] = drain.wattHours ? localizedText("%1 Wh").replace(QStringLiteral("%1"), formatDecimal(*drain.wattHours, 2)) : absent;
            row[4] = drain.percentPerHour ? localizedText("%1/h").replace(QStringLiteral("%1"), formatPercent(*drain.percentPerHour, 1))
                                          : absent;
        }
        // "on the charger" runs on past the figures' columns.
        for (std::size_t column = 0; column < (drain.charged ? 2 : widths.size()); ++column) {
            widths[column] = std::max(widths[column], terminalWidth(row[column]));
        }
        cells.push_back(std::move(row));
    }
    for (const auto& row : cells) {
        QString line = QStringLiteral("  %1  %2  %3").arg(padEnd(row[0], widths[0]), padStart(row[1], widths[1]),
                                                          row[3].isEmpty() ? row[2] : padStart(row[2], widths[2]));
        if (!row[3].isEmpty()) {
            line += QStringLiteral("  %1  %2").arg(padStart(row[3], widths[3]), padStart(row[4], widths[4]));
        }
        text += line + QLatin1Char('\n');
    }
    return text;
}

} // namespace

std::optional<UnixSeconds> parseSince(std::string_view text, UnixSeconds now)
{
    if (text.size() >= 2) {
        const char unit = text.back();
        const std::string_view digits = text.substr(0, text.size() - 1);
        long long count = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), count);
        if (error == std::errc() && end == digits.data() + digits.size() && count > 0 && count <= 400 * 24 * 60) {
            const long long seconds = unit == 'm' ? 60 : unit == 'h' ? 3600 : unit == 'd' ? 86400 : unit == 'w' ? 604800 : 0;
            if (seconds > 0 && count <= 400LL * 86400 / seconds) {
                return now - count * seconds;
            }
        }
    }
    const QDateTime date = QDateTime::fromString(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), Qt::ISODate);
    if (!date.isValid()) {
        return std::nullopt;
    }
    return date.toSecsSinceEpoch();
}

QString historyText(const history::RangeReport& report)
{
    const QString absent = QStringLiteral("\u2014");
    //: voltari-cli history: the first line; %1 and %2 are the range's local start and end times.
    QString text = substitutePlaceholders(localizedText("History from %1 to %2"),
                                          {{u"%1", localTime(report.from, QStringLiteral("yyyy-MM-dd HH:mm"))},
                                           {u"%2", localTime(report.to, QStringLiteral("yyyy-MM-dd HH:mm"))}})
        + QLatin1Char('\n');
    const history::RangeSummary& summary = report.summary;
    QList<std::pair<QString, QString>> rows;
    //: voltari-cli history row: the energy taken from the battery over the range.
    rows.append({localizedText("Drawn from the battery"), wattHours(summary.drawnFromBatteryWh)});
    //: voltari-cli history row: the system's mean power over the time recorded.
    rows.append({localizedText("Average draw"), summary.averageSystemWatts ? formatWatts(*summary.averageSystemWatts, 1) : absent});
    //: voltari-cli history: the time on battery (%1) against all the time recorded (%2), "7 h 5 min of 16 h 24 min recorded".
    const QString onBattery = localizedText("%1 of %2 recorded");
    //: voltari-cli history row: how long the laptop ran on its battery in the range.
    rows.append({localizedText("Time on battery"),
                 substitutePlaceholders(onBattery, {{u"%1", duration(summary.batterySeconds)}, {u"%2", duration(summary.recordedSeconds)}})});
    if (!report.health.empty()) {
        const history::HealthPoint& health = report.health.back();
        //: voltari-cli history: the battery's capacity now against its design capacity, "91.5 % of design".
        const QString ofDesign = localizedText("%1 of design");
        QString value = health.healthPercent ? substitutePlaceholders(ofDesign, {{u"%1", formatPercent(*health.healthPercent, 1)}})
                                             : absent;
        if (health.cycleCount) {
            //: The battery's charge cycles so far, "218 cycles".
            value += QStringLiteral(", ")
                + localizedText("%1 cycles").replace(QStringLiteral("%1"), formatDecimal(static_cast<double>(*health.cycleCount), 0));
        }
        //: The battery's wear: its capacity now against its design capacity.
        rows.append({localizedText("Battery health"), value});
    }
    int captionWidth = 0;
    for (const auto& row : rows) {
        captionWidth = std::max(captionWidth, terminalWidth(row.first));
    }
    for (const auto& row : rows) {
        text += QStringLiteral("  %1  %2\n").arg(padEnd(row.first, captionWidth), row.second);
    }

    // Columns: two spaces, the name, a space, the watt hours, a space, the share.
    constexpr int kNameWidth = 38;
    constexpr int kWattHoursWidth = 9;
    //: voltari-cli history: heads the column of each application's share of the energy.
    const QString shareHeading = localizedText("Share");
    const int shareWidth = std::max(8, terminalWidth(shareHeading));
    //: Heads the table of the energy each application used in the range.
    text += QLatin1Char('\n') + padEnd(localizedText("Energy by app"), 2 + kNameWidth + kWattHoursWidth)
        + QStringLiteral("Wh") + padStart(shareHeading, shareWidth) + QLatin1Char('\n');
    const double total = totalWattHours(report);
    if (report.applications.empty()) {
        //: voltari-cli history: in place of the applications when the range holds none.
        text += QStringLiteral("  %1\n").arg(localizedText("(nothing recorded)"));
    }
    for (const history::ApplicationTotal& application : report.applications) {
        // Names come from processes and desktop entries: never let them drive the terminal.
        const QString name = application.identity.empty()
            //: voltari-cli history: the applications beyond the stored number, kept together as one row.
            ? localizedText("Other applications")
            : QString::fromStdString(singleLineDisplayText(application.name));
        text += QStringLiteral("  %1 %2 %3\n")
                    .arg(padEnd(elide(name, kNameWidth), kNameWidth),
                         padStart(formatDecimal(application.wattHours, 2), kWattHoursWidth),
                         padStart(formatPercent(total > 0 ? 100.0 * application.wattHours / total : 0.0, 1), shareWidth));
    }

    //: voltari-cli history: heads the battery level and system power over the range.
    text += QLatin1Char('\n') + localizedText("Level and power") + QLatin1Char('\n');
    std::vector<history::SeriesPoint> points;
    // Fewer points for the terminal than the file holds: one line per span of the range.
    const UnixSeconds span = std::max<UnixSeconds>(1, (report.to - report.from + static_cast<UnixSeconds>(kTextPoints) - 1)
                                                          / static_cast<UnixSeconds>(kTextPoints));
    for (const history::SeriesPoint& point : report.series) {
        const UnixSeconds bucket = (point.end - report.from) / span;
        if (points.empty() || (points.back().end - report.from) / span != bucket) {
            points.push_back(point);
        } else {
            points.back() = point;  // the last of each span
        }
    }
    const bool multiDay = report.to - report.from > 86400;
    // The absent level and power keep their unit, as CliOutput writes them: "— %", "— W".
    const QString absentLevel = formatPercent(std::int64_t{0}).replace(formatDecimal(0, 0), absent);
    const QString absentWatts = formatWatts(0, 0).replace(formatDecimal(0, 0), absent);
    std::vector<std::array<QString, 4>> cells;
    std::array<int, 4> widths{};
    for (const history::SeriesPoint& point : points) {
        cells.push_back({QLocale().toString(QDateTime::fromSecsSinceEpoch(point.end),
                                            multiDay ? QStringLiteral("ddd HH:mm") : QStringLiteral("HH:mm")),
                         point.level ? formatPercent(static_cast<std::int64_t>(std::lround(*point.level))) : absentLevel,
                         point.systemWatts ? formatWatts(*point.systemWatts, 1) : absentWatts, stateText(point.state)});
        for (std::size_t column = 0; column < widths.size(); ++column) {
            widths[column] = std::max(widths[column], terminalWidth(cells.back()[column]));
        }
    }
    const std::array<QString, 4> headings{
        //: voltari-cli history: heads the time column of the level and power table.
        localizedText("Time"),
        //: voltari-cli history: heads the battery level column.
        localizedText("Level"),
        //: voltari-cli history: heads the system power column.
        localizedText("Power"),
        //: voltari-cli history: heads the power state column (on battery, charging, ...).
        localizedText("State"),
    };
    for (std::size_t column = 0; column < widths.size(); ++column) {
        widths[column] = std::max(widths[column], terminalWidth(headings[column]));
    }
    // At least the widths of "100 %" and "888.8 W", so that the columns stay put between ranges.
    widths[1] = std::max(widths[1], terminalWidth(formatPercent(std::int64_t{100})));
    widths[2] = std::max(widths[2], terminalWidth(formatWatts(888.8, 1)));
    if (!cells.empty()) {
        text += QStringLiteral("  %1  %2  %3  %4\n")
                    .arg(padEnd(headings[0], widths[0]), padStart(headings[1], widths[1]), padStart(headings[2], widths[2]),
                         headings[3]);
    }
    for (const auto& row : cells) {
        text += QStringLiteral("  %1  %2  %3  %4\n")
                    .arg(padEnd(row[0], widths[0]), padStart(row[1], widths[1]), padStart(row[2], widths[2]), row[3]);
    }
    //: voltari-cli history: a gap in the recording while the computer slept.
    const QString asleep = localizedText("asleep");
    //: voltari-cli history: a gap in the recording while the tray application was not running.
    const QString notRunning = localizedText("not running");
    const int kindWidth = std::max(terminalWidth(asleep), terminalWidth(notRunning));
    for (const history::Gap& gap : report.gaps) {
        text += QStringLiteral("  %1 %2\n")
                    .arg(padEnd(gap.kind == history::GapKind::sleep ? asleep : notRunning, kindWidth),
                         //: voltari-cli history: a gap's local start and end, "2026-12-17 23:30 to 2026-12-18 07:00".
                         substitutePlaceholders(localizedText("%1 to %2"),
                                                {{u"%1", localTime(gap.start, QStringLiteral("yyyy-MM-dd HH:mm"))},
                                                 {u"%2", localTime(gap.end, QStringLiteral("yyyy-MM-dd HH:mm"))}}));
    }
    text += sleepDrainText(report);
    return text;
}

QString historyJson(const history::RangeReport& report)
{
    const double total = totalWattHours(report);
    QJsonArray applications;
    for (const history::ApplicationTotal& application : report.applications) {
        applications.append(QJsonObject{
            {QStringLiteral("id"), application.identity.empty() ? QJsonValue(QJsonValue::Null)
                                                                : QJsonValue(QString::fromStdString(application.identity))},
            {QStringLiteral("name"), applicationName(application)},
            {QStringLiteral("wattHours"), number(application.wattHours, 4)},
            {QStringLiteral("share"), number(total > 0 ? application.wattHours / total : 0.0, 4)},
        });
    }
    QJsonArray series;
    for (const history::SeriesPoint& point : report.series) {
        series.append(QJsonObject{
            {QStringLiteral("end"), isoUtc(point.end)},
            {QStringLiteral("seconds"), static_cast<qint64>(point.seconds)},
            {QStringLiteral("level"), number(point.level, 1)},
            {QStringLiteral("state"), QString::fromLatin1(stateName(point.state))},
            {QStringLiteral("systemWatts"), number(point.systemWatts, 3)},
            {QStringLiteral("batteryWatts"), number(point.batteryWatts, 3)},
            {QStringLiteral("chargerWatts"), number(point.chargerWatts, 3)},
        });
    }
    QJsonArray gaps;
    for (const history::Gap& gap : report.gaps) {
        gaps.append(QJsonObject{
            {QStringLiteral("start"), isoUtc(gap.start)},
            {QStringLiteral("end"), isoUtc(gap.end)},
            {QStringLiteral("kind"), gap.kind == history::GapKind::sleep ? QStringLiteral("sleep") : QStringLiteral("notRunning")},
        });
    }
    QJsonArray health;
    for (const history::HealthPoint& point : report.health) {
        health.append(QJsonObject{
            {QStringLiteral("day"), QDateTime::fromSecsSinceEpoch(point.day, QTimeZone::utc()).date().toString(Qt::ISODate)},
            {QStringLiteral("healthPercent"), number(point.healthPercent, 1)},
            {QStringLiteral("fullCapacityWattHours"), number(point.fullCapacityWh, 2)},
            {QStringLiteral("designCapacityWattHours"), number(point.designCapacityWh, 2)},
            {QStringLiteral("cycleCount"), point.cycleCount ? QJsonValue(static_cast<qint64>(*point.cycleCount)) : QJsonValue(QJsonValue::Null)},
        });
    }
    QJsonArray sleepDrains;
    for (const history::SleepDrain& drain : report.sleepDrains) {
        sleepDrains.append(QJsonObject{
            {QStringLiteral("start"), isoUtc(drain.start)},
            {QStringLiteral("end"), isoUtc(drain.end)},
            {QStringLiteral("levelBefore"), number(drain.levelBefore, 1)},
            {QStringLiteral("levelAfter"), number(drain.levelAfter, 1)},
            {QStringLiteral("charged"), drain.charged},
            {QStringLiteral("drainedPercent"), number(drain.percent, 1)},
            {QStringLiteral("drainedWattHours"), number(drain.wattHours, 3)},
            {QStringLiteral("percentPerHour"), number(drain.percentPerHour, 2)},
        });
    }
    const history::RangeSummary& summary = report.summary;
    const QJsonObject object{
        {QStringLiteral("from"), isoUtc(report.from)},
        {QStringLiteral("to"), isoUtc(report.to)},
        {QStringLiteral("drawnFromBatteryWattHours"), number(summary.drawnFromBatteryWh, 3)},
        {QStringLiteral("averageSystemWatts"), number(summary.averageSystemWatts, 3)},
        {QStringLiteral("secondsOnBattery"), static_cast<qint64>(summary.batterySeconds)},
        {QStringLiteral("secondsRecorded"), static_cast<qint64>(summary.recordedSeconds)},
        {QStringLiteral("applications"), applications},
        {QStringLiteral("series"), series},
        {QStringLiteral("gaps"), gaps},
        {QStringLiteral("health"), health},
        {QStringLiteral("sleepDrains"), sleepDrains},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QString historyCsv(const history::RangeReport& report, CsvTable table)
{
    if (table == CsvTable::series) {
        QString text = QStringLiteral("end,seconds,level,state,systemWatts,batteryWatts,chargerWatts\r\n");
        for (const history::SeriesPoint& point : report.series) {
            text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7\r\n")
                        .arg(isoUtc(point.end))
                        .arg(point.seconds)
                        .arg(csvNumber(point.level, 1), QString::fromLatin1(stateName(point.state)),
                             csvNumber(point.systemWatts, 3), csvNumber(point.batteryWatts, 3), csvNumber(point.chargerWatts, 3));
        }
        return text;
    }
    const double total = totalWattHours(report);
    QString text = QStringLiteral("id,name,wattHours,share\r\n");
    for (const history::ApplicationTotal& application : report.applications) {
        text += QStringLiteral("%1,%2,%3,%4\r\n")
                    .arg(csvField(QString::fromStdString(application.identity)), csvField(applicationName(application)),
                         csvNumber(application.wattHours, 4), csvNumber(total > 0 ? application.wattHours / total : 0.0, 4));
    }
    return text;
}

int runHistory(const HistoryOptions& options)
{
    const history::UnixSeconds now = history::unixSeconds(std::chrono::system_clock::now());
    const std::optional<history::UnixSeconds> from = parseSince(options.since, now);
    if (!from || *from >= now) {
        //: voltari-cli history: a bad --since value (%@, in quotes); the option and the examples stay as written.
        printError(substitutePlaceholders(localizedText("--since needs 90m, 24h, 7d or an ISO 8601 date in the past, not %@"),
                                          {{u"%@", QLatin1Char('"') + QString::fromLocal8Bit(options.since.c_str()) + QLatin1Char('"')}}));
        return 2;
    }
    const std::optional<history::UnixSeconds> until = options.until.empty() ? std::optional(now) : parseSince(options.until, now);
    if (!until || *until <= *from) {
        //: voltari-cli history: a bad --until value (%@, in quotes); the options and the examples stay as written.
        printError(substitutePlaceholders(localizedText("--until needs 90m, 24h, 7d or an ISO 8601 date after --since, not %@"),
                                          {{u"%@", QLatin1Char('"') + QString::fromLocal8Bit(options.until.c_str()) + QLatin1Char('"')}}));
        return 2;
    }
    const std::filesystem::path file = options.file.empty() ? history::defaultHistoryFile() : options.file;
    history::HistoryStore::OpenResult opened = history::HistoryStore::open(file, history::HistoryStore::Mode::briefReader);
    if (!opened.store) {
        std::error_code error;
        // The usual case, in the user's language; the store's other reasons (a system error, a
        // damaged file) stay as it gives them.
        //: voltari-cli history: the history file (%@) does not exist yet.
        const QString missing = localizedText("%@: no history recorded yet");
        printError(!std::filesystem::exists(file, error) && !error
                       ? substitutePlaceholders(missing, {{u"%@", QString::fromStdString(file.string())}})
                       : QString::fromStdString(opened.message));
        return 1;
    }
    // Text: a handful of lines; files: as fine as the history keeps it.
    const std::size_t points = options.format == HistoryFormat::text
        ? 10 * kTextPoints
        : static_cast<std::size_t>(std::max<history::UnixSeconds>(1, (*until - *from) / history::HistoryRecorder::kSampleSeconds));
    history::RangeReport report = opened.store->range(*from, *until, points);
    report.sleepDrains = history::querySleepDrains(*opened.store, report.gaps);
    const QString text = options.format == HistoryFormat::json ? historyJson(report)
        : options.format == HistoryFormat::csv                 ? historyCsv(report, options.csvTable)
                                                               : historyText(report);
    const QByteArray bytes = text.toUtf8();
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) != static_cast<std::size_t>(bytes.size())
        || std::fflush(stdout) != 0) {
        // A closed pipe is the reader's choice, not an error to report.
        if (errno != EPIPE) {
            //: %@ is the system's reason, such as "No space left on device".
            printError(substitutePlaceholders(localizedText("cannot write the output: %@"),
                                              {{u"%@", QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO))}}));
        }
        return 1;
    }
    return 0;
}

} // namespace voltari::cli

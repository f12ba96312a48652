// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "HistoryCommand.h"

#include "History/HistoryClock.h"
#include "History/HistoryRecorder.h"
#include "History/HistoryStore.h"
#include "Models/DisplayText.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <charconv>
#include <cmath>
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

// Applications beyond the per-minute and per-hour caps are stored together.
QString applicationName(const history::ApplicationTotal& total)
{
    return total.identity.empty() ? QStringLiteral("Other applications") : QString::fromStdString(total.name);
}

QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvNumber(const std::optional<double>& value, int decimals)
{
    return value ? QString::number(*value, 'f', decimals) : QString();
}

QString duration(std::int64_t seconds)
{
    const std::int64_t minutes = (seconds + 30) / 60;
    if (minutes < 60) {
        return QStringLiteral("%1 min").arg(minutes);
    }
    return QStringLiteral("%1 h %2 min").arg(minutes / 60).arg(minutes % 60);
}

// Points for the text view: about one per hour over a day, one per 5 minutes over an hour.
constexpr std::size_t kTextPoints = 24;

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
    QString text = QStringLiteral("History from %1 to %2\n")
                       .arg(localTime(report.from, QStringLiteral("yyyy-MM-dd HH:mm")),
                            localTime(report.to, QStringLiteral("yyyy-MM-dd HH:mm")));
    const history::RangeSummary& summary = report.summary;
    text += QStringLiteral("  Drawn from the battery  %1 Wh\n").arg(summary.drawnFromBatteryWh, 0, 'f', 1);
    text += QStringLiteral("  Average draw            %1\n")
                .arg(summary.averageSystemWatts ? QStringLiteral("%1 W").arg(*summary.averageSystemWatts, 0, 'f', 1)
                                                : QStringLiteral("\u2014"));
    text += QStringLiteral("  Time on battery         %1 of %2 recorded\n")
                .arg(duration(summary.batterySeconds), duration(summary.recordedSeconds));
    if (!report.health.empty()) {
        const history::HealthPoint& health = report.health.back();
        text += QStringLiteral("  Battery health          %1%2\n")
                    .arg(health.healthPercent ? QStringLiteral("%1 % of design").arg(*health.healthPercent, 0, 'f', 1)
                                              : QStringLiteral("\u2014"),
                         health.cycleCount ? QStringLiteral(", %1 cycles").arg(*health.cycleCount) : QString());
    }

    text += QStringLiteral("\nEnergy by app%1Wh   Share\n").arg(QString(), 36);
    const double total = totalWattHours(report);
    if (report.applications.empty()) {
        text += QStringLiteral("  (nothing recorded)\n");
    }
    for (const history::ApplicationTotal& application : report.applications) {
        QString name = QString::fromStdString(singleLineDisplayText(applicationName(application).toStdString()));
        if (name.size() > 38) {
            name = name.left(37) + QStringLiteral("\u2026");
        }
        text += QStringLiteral("  %1 %2 %3 %\n")
                    .arg(name, -38)
                    .arg(application.wattHours, 9, 'f', 2)
                    .arg(total > 0 ? 100.0 * application.wattHours / total : 0.0, 6, 'f', 1);
    }

    text += QStringLiteral("\nLevel and power\n");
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
    for (const history::SeriesPoint& point : points) {
        text += QStringLiteral("  %1  %2  %3  %4\n")
                    .arg(localTime(point.end, multiDay ? QStringLiteral("ddd HH:mm") : QStringLiteral("HH:mm")))
                    .arg(point.level ? QStringLiteral("%1 %").arg(std::lround(*point.level), 3) : QStringLiteral("  \u2014 %"))
                    .arg(point.systemWatts ? QStringLiteral("%1 W").arg(*point.systemWatts, 5, 'f', 1) : QStringLiteral("    \u2014 W"))
                    .arg(QString::fromLatin1(stateName(point.state)));
    }
    for (const history::Gap& gap : report.gaps) {
        text += QStringLiteral("  %1 %2 to %3\n")
                    .arg(gap.kind == history::GapKind::sleep ? QStringLiteral("asleep     ") : QStringLiteral("not running"))
                    .arg(localTime(gap.start, QStringLiteral("yyyy-MM-dd HH:mm")), localTime(gap.end, QStringLiteral("HH:mm")));
    }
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
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

QString historyCsv(const history::RangeReport& report)
{
    const double total = totalWattHours(report);
    QString text = QStringLiteral("id,name,wattHours,share\r\n");
    for (const history::ApplicationTotal& application : report.applications) {
        text += QStringLiteral("%1,%2,%3,%4\r\n")
                    .arg(csvField(QString::fromStdString(application.identity)), csvField(applicationName(application)),
                         QString::number(application.wattHours, 'f', 4),
                         QString::number(total > 0 ? application.wattHours / total : 0.0, 'f', 4));
    }
    text += QStringLiteral("\r\nend,seconds,level,state,systemWatts,batteryWatts,chargerWatts\r\n");
    for (const history::SeriesPoint& point : report.series) {
        text += QStringLiteral("%1,%2,%3,%4,%5,%6,%7\r\n")
                    .arg(isoUtc(point.end))
                    .arg(point.seconds)
                    .arg(csvNumber(point.level, 1), QString::fromLatin1(stateName(point.state)),
                         csvNumber(point.systemWatts, 3), csvNumber(point.batteryWatts, 3), csvNumber(point.chargerWatts, 3));
    }
    return text;
}

int runHistory(const HistoryOptions& options)
{
    const history::UnixSeconds now = history::unixSeconds(std::chrono::system_clock::now());
    const std::optional<history::UnixSeconds> from = parseSince(options.since, now);
    if (!from || *from >= now) {
        std::fprintf(stderr, "voltari-cli: --since needs 90m, 24h, 7d or an ISO 8601 date in the past, not \"%s\"\n",
                     options.since.c_str());
        return 2;
    }
    const std::filesystem::path file = options.file.empty() ? history::defaultHistoryFile() : options.file;
    history::HistoryStore::OpenResult opened = history::HistoryStore::open(file, history::HistoryStore::Mode::reader);
    if (!opened.store) {
        std::fprintf(stderr, "voltari-cli: %s\n", opened.message.c_str());
        return 1;
    }
    // Text: a handful of lines; files: as fine as the history keeps it.
    const std::size_t points = options.format == HistoryFormat::text
        ? 10 * kTextPoints
        : static_cast<std::size_t>(std::max<history::UnixSeconds>(1, (now - *from) / history::HistoryRecorder::kSampleSeconds));
    const history::RangeReport report = opened.store->range(*from, now, points);
    const QString text = options.format == HistoryFormat::json ? historyJson(report)
        : options.format == HistoryFormat::csv                 ? historyCsv(report)
                                                               : historyText(report);
    const QByteArray bytes = text.toUtf8();
    if (std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout) != static_cast<std::size_t>(bytes.size())
        || std::fflush(stdout) != 0) {
        return 1;
    }
    return 0;
}

} // namespace voltari::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOutput.h"

#include "Models/DisplayText.h"
#include "ViewModels/Localization.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

namespace voltari::cli {

namespace {

const QString kAbsent = QStringLiteral("\u2014");  // em dash

QString isoDate(WallClockTime time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

QString watts(const std::optional<double>& value, bool signedValue = false)
{
    if (!value) {
        return kAbsent + QStringLiteral(" W");
    }
    const QString number = QString::number(*value, 'f', 2);
    return (signedValue && *value > 0 ? QStringLiteral("+") : QString()) + number + QStringLiteral(" W");
}

QJsonValue jsonNumber(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonMinutes(const std::optional<std::int64_t>& value)
{
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

QString minutes(const std::optional<std::int64_t>& value)
{
    return value ? QStringLiteral("%1 min").arg(*value) : kAbsent + QStringLiteral(" min");
}

QString row(const QString& caption, const QString& value)
{
    return QStringLiteral("  %1 %2\n").arg(caption, -16).arg(value);
}

QString lowPowerModeAndApplications(const BatteryMonitor& monitor)
{
    QString text = row(QStringLiteral("Low power mode"),
                       monitor.isLowPowerModeEnabled() ? QStringLiteral("on") : QStringLiteral("off"));
    text += QStringLiteral("  Top applications, %1\n").arg(monitor.appEnergyWindowLabel());
    int rank = 0;
    for (const AppEnergy& application : monitor.topApplications()) {
        // Names come from processes and desktop entries: never let them drive the terminal.
        text += QStringLiteral("    %1. %2 %3 W\n")
                    .arg(++rank)
                    .arg(QString::fromStdString(singleLineDisplayText(application.name)), -32)
                    .arg(QString::number(application.watts, 'f', 2), 6);
    }
    return text;
}

} // namespace

QString refreshText(const BatteryMonitor& monitor)
{
    const BatterySnapshot& snapshot = monitor.snapshot();
    // The refresh's own time: without a battery the snapshot keeps that of its first use.
    const QString time = QDateTime::fromMSecsSinceEpoch(
                             std::chrono::duration_cast<std::chrono::milliseconds>(monitor.refreshedAt().time_since_epoch())
                                 .count())
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!monitor.hasBattery()) {
        // The snapshot holds nothing then: one line says so in place of the battery's.
        QString text = QStringLiteral("%1  %2\n").arg(time, localizedText("No battery"));
        return text + lowPowerModeAndApplications(monitor);
    }
    QString text = QStringLiteral("%1  %2\n").arg(time, localizedText(snapshot.stateLabel()));
    text += row(QStringLiteral("Charge"), QStringLiteral("%1 %").arg(snapshot.level));
    text += row(QStringLiteral("Time to full"), minutes(snapshot.timeToFullMinutes));
    text += row(QStringLiteral("Time left"), minutes(snapshot.timeToEmptyMinutes));
    text += row(QStringLiteral("System"), watts(snapshot.systemWatts));
    text += row(QStringLiteral("Battery"), watts(snapshot.batteryPowerWatts, true));
    text += row(QStringLiteral("Charger"), watts(snapshot.adapterWatts));
    text += row(QStringLiteral("Charger rating"), watts(snapshot.adapterCapacityWatts));
    text += row(QStringLiteral("Temperature"), snapshot.temperatureCelsius
                                                   ? QString::number(*snapshot.temperatureCelsius, 'f', 1)
                                                         + QStringLiteral(" \u00B0C")
                                                   : kAbsent + QStringLiteral(" \u00B0C"));
    return text + lowPowerModeAndApplications(monitor);
}

QString refreshJson(const BatteryMonitor& monitor)
{
    const BatterySnapshot& snapshot = monitor.snapshot();
    QJsonArray applications;
    for (const AppEnergy& application : monitor.topApplications()) {
        applications.append(QJsonObject{
            {QStringLiteral("id"), QString::fromStdString(application.id)},
            {QStringLiteral("name"), QString::fromStdString(application.name)},
            {QStringLiteral("watts"), application.watts},
        });
    }
    // Without a battery the snapshot holds no reading: its fields are null, not 0 and false.
    const bool hasBattery = monitor.hasBattery();
    const auto battery = [hasBattery](QJsonValue value) { return hasBattery ? value : QJsonValue(QJsonValue::Null); };
    const QJsonObject object{
        {QStringLiteral("hasBattery"), hasBattery},
        {QStringLiteral("level"), battery(static_cast<qint64>(snapshot.level))},
        {QStringLiteral("systemWatts"), jsonNumber(snapshot.systemWatts)},
        {QStringLiteral("batteryPowerWatts"), jsonNumber(snapshot.batteryPowerWatts)},
        {QStringLiteral("adapterWatts"), jsonNumber(snapshot.adapterWatts)},
        {QStringLiteral("adapterCapacityWatts"), jsonNumber(snapshot.adapterCapacityWatts)},
        {QStringLiteral("temperatureCelsius"), jsonNumber(snapshot.temperatureCelsius)},
        {QStringLiteral("timeToFullMinutes"), jsonMinutes(snapshot.timeToFullMinutes)},
        {QStringLiteral("timeToEmptyMinutes"), jsonMinutes(snapshot.timeToEmptyMinutes)},
        {QStringLiteral("isConnectedToPower"), battery(snapshot.isConnectedToPower)},
        {QStringLiteral("isCharging"), battery(snapshot.isCharging)},
        {QStringLiteral("updatedAt"), isoDate(monitor.refreshedAt())},
        {QStringLiteral("topApplications"), applications},
        {QStringLiteral("appEnergyWindowDuration"), monitor.appEnergyWindowDuration()},
        {QStringLiteral("isLowPowerModeEnabled"), monitor.isLowPowerModeEnabled()},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace voltari::cli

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
#include <cmath>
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
    const QString time = QDateTime::fromMSecsSinceEpoch(
                             std::chrono::duration_cast<std::chrono::milliseconds>(snapshot.updatedAt.time_since_epoch())
                                 .count())
                             .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!monitor.hasBattery()) {
        // The snapshot holds nothing then: one line says so in place of the battery's.
        QString text = QStringLiteral("%1  %2\n").arg(time, localizedText("No battery"));
        return text + lowPowerModeAndApplications(monitor);
    }
    QString text = QStringLiteral("%1  %2\n").arg(time, localizedText(snapshot.stateLabel()));
    text += row(QStringLiteral("Charge"), QStringLiteral("%1 %").arg(snapshot.level));
    text += row(QStringLiteral("Time to full"), snapshot.timeToFullMinutes
                                                    ? QStringLiteral("%1 min").arg(*snapshot.timeToFullMinutes)
                                                    : kAbsent + QStringLiteral(" min"));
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
    QJsonObject object{
        {QStringLiteral("hasBattery"), monitor.hasBattery()},
        {QStringLiteral("level"), static_cast<qint64>(snapshot.level)},
        {QStringLiteral("systemWatts"), jsonNumber(snapshot.systemWatts)},
        {QStringLiteral("batteryPowerWatts"), jsonNumber(snapshot.batteryPowerWatts)},
        {QStringLiteral("adapterWatts"), jsonNumber(snapshot.adapterWatts)},
        {QStringLiteral("adapterCapacityWatts"), jsonNumber(snapshot.adapterCapacityWatts)},
        {QStringLiteral("temperatureCelsius"), jsonNumber(snapshot.temperatureCelsius)},
        {QStringLiteral("timeToFullMinutes"), snapshot.timeToFullMinutes
                                                  ? QJsonValue(static_cast<qint64>(*snapshot.timeToFullMinutes))
                                                  : QJsonValue(QJsonValue::Null)},
        {QStringLiteral("isConnectedToPower"), snapshot.isConnectedToPower},
        {QStringLiteral("isCharging"), snapshot.isCharging},
        {QStringLiteral("updatedAt"), isoDate(snapshot.updatedAt)},
        {QStringLiteral("topApplications"), applications},
        {QStringLiteral("appEnergyWindowDuration"), monitor.appEnergyWindowDuration()},
        {QStringLiteral("isLowPowerModeEnabled"), monitor.isLowPowerModeEnabled()},
    };
    // The battery's wear: capacity now against design, in percent to a tenth.
    const BatteryHealth& health = monitor.batteryHealth();
    const std::optional<double> healthPercent = health.healthPercent();
    const auto jsonText = [](const std::optional<std::string>& text) {
        return text ? QJsonValue(QString::fromStdString(*text)) : QJsonValue(QJsonValue::Null);
    };
    object.insert(QStringLiteral("healthPercent"),
                  jsonNumber(healthPercent ? std::optional(std::round(*healthPercent * 10) / 10) : std::nullopt));
    object.insert(QStringLiteral("cycleCount"), health.cycleCount ? QJsonValue(static_cast<qint64>(*health.cycleCount))
                                                                  : QJsonValue(QJsonValue::Null));
    object.insert(QStringLiteral("fullCapacityWattHours"), jsonNumber(health.fullWattHours()));
    object.insert(QStringLiteral("designCapacityWattHours"), jsonNumber(health.designWattHours()));
    object.insert(QStringLiteral("batteryTechnology"), jsonText(health.technology));
    object.insert(QStringLiteral("batteryManufacturer"), jsonText(health.manufacturer));
    object.insert(QStringLiteral("batteryModel"), jsonText(health.model));
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace voltari::cli

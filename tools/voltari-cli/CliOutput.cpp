// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOutput.h"

#include "Desktop/ChargeLimitText.h"
#include "Desktop/Formatting.h"
#include "Desktop/PanelText.h"
#include "Models/DisplayText.h"
#include "Models/TextKey.h"
#include "ViewModels/Localization.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <unicode/uchar.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace voltari::cli {

namespace {

int codePointWidth(char32_t codePoint)
{
    const auto category = static_cast<UCharCategory>(u_charType(static_cast<UChar32>(codePoint)));
    if (category == U_NON_SPACING_MARK || category == U_ENCLOSING_MARK || category == U_FORMAT_CHAR) {
        return 0;
    }
    const auto width = static_cast<UEastAsianWidth>(u_getIntPropertyValue(static_cast<UChar32>(codePoint), UCHAR_EAST_ASIAN_WIDTH));
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 2 : 1;
}

const QString kAbsent = QStringLiteral("\u2014");  // em dash

QString isoDate(WallClockTime time)
{
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// The locale's own form of a reading: "9.85 W", German "9,85 W"; an absent one is the dash
// alone, as a unit after it would claim a reading.
QString watts(const std::optional<double>& value, bool signedValue = false)
{
    return value ? formatWatts(*value, 2, signedValue) : kAbsent;
}

} // namespace

double hundredthsAsShown(double value)
{
    const QString decimal = QString::number(std::abs(value), 'f', QLocale::FloatingPointShortest);
    const qsizetype point = decimal.indexOf(QLatin1Char('.'));
    if (point < 0 || decimal.size() - point - 1 <= 2) {
        return value;
    }
    const QString rest = decimal.mid(point + 3);  // the digits after the hundredths
    long long hundredths = (decimal.left(point) + decimal.mid(point + 1, 2)).toLongLong();
    const bool half = rest.front() == QLatin1Char('5') && rest.mid(1).count(QLatin1Char('0')) == rest.size() - 1;
    if (rest.front() > QLatin1Char('5') || (rest.front() == QLatin1Char('5') && !half) || (half && hundredths % 2 != 0)) {
        ++hundredths;
    }
    // + 0.0: a small negative reading would otherwise be -0, which JSON prints as "-0".
    return std::copysign(static_cast<double>(hundredths) / 100.0, value) + 0.0;
}

namespace {

// Watts to a hundredth, the digits the text shows (an application's share is a binary fraction
// with 16 digits otherwise).
QJsonValue jsonWatts(const std::optional<double>& value)
{
    return value && std::isfinite(*value) ? QJsonValue(hundredthsAsShown(*value)) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonNumber(const std::optional<double>& value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonMinutes(const std::optional<std::int64_t>& value)
{
    return value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
}

// Hours and minutes, as panels and upower's users read a time: "3:52".
QString duration(const std::optional<std::int64_t>& minutes)
{
    return minutes ? panelDuration(*minutes) : kAbsent;
}

// The power state as the history's JSON names it; null without a battery.
QJsonValue jsonState(const BatterySnapshot& snapshot, bool hasBattery)
{
    if (!hasBattery) {
        return QJsonValue(QJsonValue::Null);
    }
    if (snapshot.isCharging) {
        return QStringLiteral("charging");
    }
    return snapshot.isConnectedToPower ? QStringLiteral("onPower") : QStringLiteral("onBattery");
}

// Captions padded to the longest one in the user's language, so the values line up.
QString row(const QString& caption, const QString& value)
{
    constexpr const char* kCaptions[] = {VOLTARI_TEXT("Charge"),         VOLTARI_TEXT("Time to full"),
                                         VOLTARI_TEXT("Time left"),
                                         VOLTARI_TEXT("System"),         VOLTARI_TEXT("Battery"),
                                         VOLTARI_TEXT("Charger"),        VOLTARI_TEXT("Charger rating"),
                                         VOLTARI_TEXT("Temperature"),    VOLTARI_TEXT("Low power mode"),
                                         VOLTARI_TEXT("Charge limit")};
    int width = 0;
    for (const char* key : kCaptions) {
        width = std::max(width, terminalWidth(localizedText(key)));
    }
    return QStringLiteral("  %1 %2\n").arg(padEnd(caption, width), value);
}

QString lowPowerModeAndApplications(const BatteryMonitor& monitor)
{
    //: voltari-cli: the low power mode's row, its value "on", "off" or "unavailable".
    const QString caption = localizedText("Low power mode");
    //: voltari-cli: the low power mode is switched on.
    const QString on = localizedText("on");
    //: voltari-cli: the low power mode is switched off.
    const QString off = localizedText("off");
    //: voltari-cli: the low power mode could not be read (no power-profiles-daemon, or no answer).
    const QString unavailable = localizedText("unavailable");
    QString text = row(caption, !monitor.isLowPowerModeKnown() ? unavailable : monitor.isLowPowerModeEnabled() ? on : off);
    //: voltari-cli: heads the list of applications; %@ says how long the figures were collected.
    text += QStringLiteral("  %1\n").arg(substitutePlaceholders(localizedText("Top applications, %@"),
                                                                 {{u"%@", monitor.appEnergyWindowLabel()}}));
    int rank = 0;
    for (const AppEnergy& application : monitor.topApplications()) {
        // Names come from processes and desktop entries: never let them drive the terminal.
        text += QStringLiteral("    %1. %2 %3\n")
                    .arg(++rank)
                    .arg(padEnd(QString::fromStdString(singleLineDisplayText(application.name)), 32))
                    .arg(formatWatts(application.watts, 2), 8);
    }
    return text;
}

} // namespace

int terminalWidth(const QString& text)
{
    int width = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        width += codePointWidth(codePoint);
    }
    return width;
}

QString padEnd(const QString& text, int width)
{
    return text + QString(std::max(0, width - terminalWidth(text)), QLatin1Char(' '));
}

QString padStart(const QString& text, int width)
{
    return QString(std::max(0, width - terminalWidth(text)), QLatin1Char(' ')) + text;
}

QString elide(const QString& text, int width)
{
    if (terminalWidth(text) <= width) {
        return text;
    }
    const QString ellipsis = QStringLiteral("\u2026");
    QString kept;
    int used = 0;
    for (const char32_t codePoint : text.toUcs4()) {
        const int next = codePointWidth(codePoint);
        if (used + next > width - 1) {
            break;
        }
        used += next;
        kept += QString::fromUcs4(&codePoint, 1);
    }
    return kept + ellipsis;
}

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
    QString text = QStringLiteral("%1  %2\n").arg(time, powerStateText(snapshot));
    // Only the lines that apply to the state, as upower prints them: the time to full while
    // charging, the time left on battery, the charger while one is connected.
    const bool onBattery = !snapshot.isConnectedToPower && !snapshot.isCharging;
    //: voltari-cli row: the battery's charge level.
    text += row(localizedText("Charge"), formatPercent(snapshot.level));
    if (const std::optional<QString> limit = chargeLimitText(snapshot)) {
        //: voltari-cli row: the charge limit, such as "Limited to 80 %".
        text += row(localizedText("Charge limit"), *limit);
    }
    if (snapshot.isCharging) {
        //: voltari-cli row: the time until the battery is full (or reaches its charge limit).
        text += row(localizedText("Time to full"), duration(snapshot.timeToFullMinutes));
    }
    if (onBattery) {
        //: voltari-cli row: how long the charge lasts at the present draw.
        text += row(localizedText("Time left"), duration(snapshot.timeToEmptyMinutes));
    }
    //: voltari-cli row: the power the whole system draws.
    text += row(localizedText("System"), watts(snapshot.systemWatts));
    //: voltari-cli row: the power into (+) or out of (-) the battery.
    text += row(localizedText("Battery"), watts(snapshot.batteryPowerWatts, true));
    if (snapshot.isConnectedToPower) {
        //: voltari-cli row: the power the charger delivers.
        text += row(localizedText("Charger"), watts(snapshot.adapterWatts));
        //: voltari-cli row: the charger's rated power.
        text += row(localizedText("Charger rating"), watts(snapshot.adapterCapacityWatts));
    }
    text += row(localizedText("Temperature"),
                snapshot.temperatureCelsius ? formatTemperature(*snapshot.temperatureCelsius, TemperatureUnitPreference::celsius)
                                            : kAbsent);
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
            {QStringLiteral("watts"), jsonWatts(application.watts)},
        });
    }
    // Without a battery the snapshot holds no reading: its fields are null, not 0 and false.
    const bool hasBattery = monitor.hasBattery();
    const auto battery = [hasBattery](QJsonValue value) { return hasBattery ? value : QJsonValue(QJsonValue::Null); };
    QJsonObject object{
        {QStringLiteral("hasBattery"), hasBattery},
        {QStringLiteral("state"), jsonState(snapshot, hasBattery)},
        {QStringLiteral("level"), battery(static_cast<qint64>(snapshot.level))},
        {QStringLiteral("systemWatts"), jsonWatts(snapshot.systemWatts)},
        {QStringLiteral("batteryPowerWatts"), jsonWatts(snapshot.batteryPowerWatts)},
        {QStringLiteral("adapterWatts"), jsonWatts(snapshot.adapterWatts)},
        {QStringLiteral("adapterCapacityWatts"), jsonWatts(snapshot.adapterCapacityWatts)},
        // To a hundredth: 3040 dK less 273.15 is 30.850000000000023 in binary, not a reading.
        {QStringLiteral("temperatureCelsius"),
         jsonNumber(snapshot.temperatureCelsius ? std::optional(std::round(*snapshot.temperatureCelsius * 100) / 100)
                                                : std::nullopt)},
        {QStringLiteral("timeToFullMinutes"), jsonMinutes(snapshot.timeToFullMinutes)},
        {QStringLiteral("timeToEmptyMinutes"), jsonMinutes(snapshot.timeToEmptyMinutes)},
        {QStringLiteral("isConnectedToPower"), battery(snapshot.isConnectedToPower)},
        {QStringLiteral("isCharging"), battery(snapshot.isCharging)},
        // The firmware's end threshold, 100 where none is set; null where there is no such control.
        {QStringLiteral("chargeLimitPercent"), jsonMinutes(snapshot.chargeLimitPercent)},
        {QStringLiteral("updatedAt"), isoDate(monitor.refreshedAt())},
        {QStringLiteral("topApplications"), applications},
        {QStringLiteral("unattributedWatts"), jsonWatts(monitor.unattributedWatts())},
        {QStringLiteral("appEnergyWindowDuration"), monitor.appEnergyWindowDuration()},
        // null where it could not be read: false would claim the mode is off.
        {QStringLiteral("isLowPowerModeEnabled"),
         monitor.isLowPowerModeKnown() ? QJsonValue(monitor.isLowPowerModeEnabled()) : QJsonValue(QJsonValue::Null)},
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

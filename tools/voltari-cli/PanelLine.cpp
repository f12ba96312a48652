// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "PanelLine.h"

#include "ViewModels/Localization.h"
#include "Desktop/PanelText.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <array>
#include <cmath>

namespace voltari::cli {

namespace {

constexpr std::array<const char*, 8> kFields = {"label",        "level",         "watts", "battery_watts", "state",
                                                "time_to_full", "time_to_empty", "apps"};

// The match is exact and case-sensitive, with no trimming: "{Level}", "{ level }" and "{}" are all
// unknown.
bool isKnownField(const QString& name)
{
    for (const char* field : kFields) {
        if (name == QLatin1String(field)) {
            return true;
        }
    }
    return false;
}

QString fieldValue(const QString& name, const PanelReading& reading, const MenuBarPreferences& preferences)
{
    const BatterySnapshot& snapshot = reading.snapshot;
    if (name == QLatin1String("label")) {
        return statusLine(reading, preferences);
    }
    if (name == QLatin1String("state")) {
        return reading.hasBattery ? localizedText(snapshot.stateLabel()) : localizedText("No battery");
    }
    if (!reading.hasBattery) {
        return {};
    }
    if (name == QLatin1String("level")) {
        return QString::number(snapshot.level);
    }
    if (name == QLatin1String("watts")) {
        return snapshot.systemWatts && std::isfinite(*snapshot.systemWatts)
                   ? QString::number(std::llround(*snapshot.systemWatts))
                   : QString();
    }
    if (name == QLatin1String("battery_watts")) {
        return snapshot.batteryPowerWatts && std::isfinite(*snapshot.batteryPowerWatts)
                   ? QString::number(*snapshot.batteryPowerWatts, 'f', 1)
                   : QString();
    }
    if (name == QLatin1String("time_to_full")) {
        return snapshot.isCharging && snapshot.timeToFullMinutes ? panelDuration(*snapshot.timeToFullMinutes) : QString();
    }
    if (name == QLatin1String("time_to_empty")) {
        const bool onBattery = !snapshot.isConnectedToPower && !snapshot.isCharging;
        return onBattery && snapshot.timeToEmptyMinutes ? panelDuration(*snapshot.timeToEmptyMinutes) : QString();
    }
    if (name == QLatin1String("apps")) {
        QStringList parts;
        for (const AppEnergy& application : reading.topApplications) {
            parts.append(QStringLiteral("%1 %2 %3")
                             .arg(QString::fromStdString(application.name).simplified(),
                                  QString::number(application.watts, 'f', 1), localizedText("W")));
        }
        return parts.join(QStringLiteral(", "));
    }
    return {};
}

} // namespace

// runPanelOutput asks this to choose between the full monitor and the battery reader alone. The
// word "apps" as plain text does not count, hence the isField test.
bool PanelFormat::needsApplications() const
{
    for (const Piece& piece : pieces) {
        if (piece.isField && piece.literal == QLatin1String("apps")) {
            return true;
        }
    }
    return false;
}

PanelFormatParse parsePanelFormat(const std::string& text)
{
    const QString format = QString::fromStdString(text);
    PanelFormat parsed;
    QString literal;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if ((c == QLatin1Char('{') || c == QLatin1Char('}')) && i + 1 < format.size() && format[i + 1] == c) {
            literal += c;
            ++i;
            continue;
        }
        if (c == QLatin1Char('}')) {
            //: voltari-cli: a --format text holds a '}' that closes nothing; keep the braces as they are.
            return {std::nullopt, localizedText("--format: a lone '}' (write '}}' for a brace)").toStdString()};
        }
        if (c != QLatin1Char('{')) {
            literal += c;
            continue;
        }
        const qsizetype end = format.indexOf(QLatin1Char('}'), i + 1);
        if (end < 0) {
            //: voltari-cli: a --format text opens a field with '{' and never closes it; keep the braces.
            return {std::nullopt, localizedText("--format: a '{' without its '}' (write '{{' for a brace)").toStdString()};
        }
        const QString name = format.mid(i + 1, end - i - 1);
        if (!isKnownField(name)) {
            QStringList known;
            for (const char* field : kFields) {
                known.append(QStringLiteral("{%1}").arg(QLatin1String(field)));
            }
            return {std::nullopt,
                    substitutePlaceholders(
                        //: voltari-cli: a --format field it does not know; %1 is that field, %2 the list of fields.
                        localizedText("--format: unknown field %1; the fields are %2"),
                        {{u"%1", QLatin1Char('{') + name + QLatin1Char('}')}, {u"%2", known.join(QLatin1Char(' '))}})
                        .toStdString()};
        }
        if (!literal.isEmpty()) {
            parsed.pieces.push_back({literal, false});
            literal.clear();
        }
        parsed.pieces.push_back({name, true});
        i = end;
    }
    if (!literal.isEmpty()) {
        parsed.pieces.push_back({literal, false});
    }
    return {parsed, {}};
}

QString statusLine(const PanelReading& reading, const MenuBarPreferences& preferences)
{
    return panelTexts(reading.snapshot, reading.hasBattery, preferences).statusText.value_or(QString());
}

QString formattedLine(const PanelFormat& format, const PanelReading& reading, const MenuBarPreferences& preferences)
{
    QString line;
    for (const PanelFormat::Piece& piece : format.pieces) {
        line += piece.isField ? fieldValue(piece.literal, reading, preferences) : piece.literal;
    }
    // One line per refresh, whatever the fields hold.
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line;
}

QString waybarClass(const PanelReading& reading, const MenuBarPreferences& preferences)
{
    const BatterySnapshot& snapshot = reading.snapshot;
    if (!reading.hasBattery) {
        return QStringLiteral("no-battery");
    }
    // Tested before charging and discharging, so the highlight wins over both.
    if (isPanelDrainHighlighted(snapshot, preferences)) {
        return QStringLiteral("draining");
    }
    if (snapshot.isCharging) {
        return QStringLiteral("charging");
    }
    if (!snapshot.isConnectedToPower) {
        return QStringLiteral("discharging");
    }
    // Only a battery on the adapter and not charging gets here: level 100 is "full", 80 is
    // "plugged".
    return snapshot.level >= 100 ? QStringLiteral("full") : QStringLiteral("plugged");
}

QString waybarLine(const PanelReading& reading, const MenuBarPreferences& preferences,
                   const std::optional<PanelFormat>& format)
{
    const BatterySnapshot& snapshot = reading.snapshot;
    const PanelTexts texts = panelTexts(snapshot, reading.hasBattery, preferences);
    // The tray's tooltip: the label over the state and the time left.
    const QString toolTip = panelToolTip(texts.statusText, texts.accessibilityText, texts.stateText, texts.timeText).plainText();
    // waybar sizes the module by its text: the tray label's at one width, so that the modules
    // beside it stay put while the figures change. A format is the user's own.
    const QString text = format                 ? formattedLine(*format, reading, preferences)
                       : reading.hasBattery     ? panelFixedWidthStatusText(snapshot, preferences).value_or(QString())
                                                : statusLine(reading, preferences);
    // The estimates that apply, in minutes as in --json; waybar reads only the keys it knows.
    const bool onBattery = reading.hasBattery && !snapshot.isConnectedToPower && !snapshot.isCharging;
    const bool charging = reading.hasBattery && snapshot.isCharging;
    const auto minutes = [](bool applies, const std::optional<std::int64_t>& value) {
        return applies && value ? QJsonValue(static_cast<qint64>(*value)) : QJsonValue(QJsonValue::Null);
    };
    const QJsonObject object{
        {QStringLiteral("text"), text},
        {QStringLiteral("tooltip"), toolTip},
        {QStringLiteral("class"), waybarClass(reading, preferences)},
        {QStringLiteral("percentage"), reading.hasBattery ? qint64(snapshot.level) : qint64(0)},
        {QStringLiteral("timeToEmptyMinutes"), minutes(onBattery, snapshot.timeToEmptyMinutes)},
        {QStringLiteral("timeToFullMinutes"), minutes(charging, snapshot.timeToFullMinutes)},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

} // namespace voltari::cli

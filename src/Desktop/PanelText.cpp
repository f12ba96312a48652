// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/PanelText.h"

#include "Desktop/ChargeLimitText.h"
#include "Desktop/Formatting.h"
#include "ViewModels/Localization.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace voltari {

std::optional<QString> panelStatusText(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences)
{
    QStringList parts;
    if (preferences.showsPercentage) {
        parts << formatPercent(snapshot.level);
    }
    if (preferences.showsPowerUsage && snapshot.systemWatts && std::isfinite(*snapshot.systemWatts)) {
        // std::llround rounds halves away from zero: 12.5 gives 13, -2.5 gives -3.
        parts << formatWatts(static_cast<double>(std::llround(*snapshot.systemWatts)), 0);
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<QString> panelFixedWidthStatusText(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences)
{
    constexpr QChar kFigureSpace(0x2007);
    constexpr QChar kFigureDash(0x2012);  // as wide as a digit, where a figure space is blank
    // `text` with its number `digits` right-aligned in three digits' room.
    const auto padded = [kFigureSpace](QString text, const QString& digits, const QString& shown) {
        return text.replace(digits, QString(std::max<qsizetype>(0, 3 - shown.size()), kFigureSpace) + shown);
    };
    QStringList parts;
    if (preferences.showsPercentage) {
        const QString digits = formatDecimal(static_cast<double>(snapshot.level), 0);
        parts << padded(formatPercent(snapshot.level), digits, digits);
    }
    if (preferences.showsPowerUsage) {
        if (snapshot.systemWatts && std::isfinite(*snapshot.systemWatts)) {
            const auto watts = static_cast<double>(std::llround(*snapshot.systemWatts));
            const QString digits = formatDecimal(watts, 0);
            parts << padded(formatWatts(watts, 0), digits, digits);
        } else {
            // Unknown: a dash in the number's place keeps the width and says so.
            parts << padded(formatWatts(0, 0), formatDecimal(0, 0), QString(kFigureDash));
        }
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString panelDuration(std::int64_t minutes)
{
    return QStringLiteral("%1:%2").arg(minutes / 60).arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

QString panelTimeText(const BatterySnapshot& snapshot)
{
    if (!snapshot.isConnectedToPower && !snapshot.isCharging && snapshot.timeToEmptyMinutes) {
        //: Panel tooltip: how long the battery lasts at the present draw; %@ is hours and minutes, "3:52".
        return substitutePlaceholders(localizedText("%@ left"), {{u"%@", panelDuration(*snapshot.timeToEmptyMinutes)}});
    }
    if (snapshot.isCharging && snapshot.level < 100 && snapshot.timeToFullMinutes) {
        //: Panel tooltip: the time until the battery is full; %@ is hours and minutes, "1:05".
        return substitutePlaceholders(localizedText("%@ until full"), {{u"%@", panelDuration(*snapshot.timeToFullMinutes)}});
    }
    return {};
}

QString panelReservedText(const MenuBarPreferences& preferences)
{
    // The widest texts in the locale's own form; the label's digits are all one width.
    QStringList parts;
    if (preferences.showsPercentage) {
        parts << formatPercent(100);
    }
    if (preferences.showsPowerUsage) {
        const QString zero = formatDecimal(0, 0);
        parts << formatWatts(0, 0).replace(zero, zero.repeated(3));
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

bool isPanelDrainHighlighted(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences)
{
    return preferences.highlightsBatteryDrain && snapshot.isConnectedToPower && snapshot.batteryPowerWatts
        && *snapshot.batteryPowerWatts < -0.1;
}

QString panelAccessibilityText(const BatterySnapshot& snapshot)
{
    //: Read by screen readers for the panel item: %d is the charge level, %@ the battery's state.
    return substitutePlaceholders(localizedText("Battery %d percent, %@"),
                                  {{u"%d", formatDecimal(static_cast<double>(snapshot.level), 0)},
                                   {u"%@", localizedText(snapshot.stateLabel())}});
}

PanelTexts panelTexts(const BatterySnapshot& snapshot, bool hasBattery, const MenuBarPreferences& preferences)
{
    if (!hasBattery) {
        const QString noBattery = localizedText("No battery");
        const bool showsText = preferences.showsPercentage || preferences.showsPowerUsage;
        return {showsText ? std::optional<QString>(noBattery) : std::nullopt, showsText ? noBattery : QString(),
                noBattery, QString(), QString()};
    }
    return {panelStatusText(snapshot, preferences), panelReservedText(preferences), panelAccessibilityText(snapshot),
            powerStateText(snapshot), panelTimeText(snapshot)};
}

PanelToolTip panelToolTip(const std::optional<QString>& statusText, const QString& accessibilityText,
                          const QString& stateText, const QString& timeText)
{
    if (!statusText || stateText.isEmpty()) {
        return {statusText.value_or(accessibilityText), timeText};
    }
    return {*statusText, timeText.isEmpty() ? stateText : stateText + QStringLiteral(" \u00B7 ") + timeText};
}

} // namespace voltari

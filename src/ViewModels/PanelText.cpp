// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/PanelText.h"

#include "ViewModels/Localization.h"

#include <QStringList>

#include <cmath>

namespace voltari {

namespace {

QString wattUnit()
{
    return localizedText("W");
}

} // namespace

std::optional<QString> panelStatusText(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences)
{
    QStringList parts;
    if (preferences.showsPercentage) {
        parts << QString::number(snapshot.level) + QLatin1Char('%');
    }
    if (preferences.showsPowerUsage && snapshot.systemWatts && std::isfinite(*snapshot.systemWatts)) {
        // std::llround rounds halves away from zero: 12.5 gives 13, -2.5 gives -3.
        parts << QString::number(std::llround(*snapshot.systemWatts)) + QLatin1Char(' ') + wattUnit();
    }
    if (parts.isEmpty()) {
        return std::nullopt;
    }
    return parts.join(QStringLiteral(" \u00B7 "));
}

QString panelReservedText(const MenuBarPreferences& preferences)
{
    if (preferences.showsPercentage && preferences.showsPowerUsage) {
        return QStringLiteral("100% \u00B7 000 ") + wattUnit();
    }
    if (preferences.showsPercentage) {
        return QStringLiteral("100%");
    }
    if (preferences.showsPowerUsage) {
        return QStringLiteral("000 ") + wattUnit();
    }
    return {};
}

bool isPanelDrainHighlighted(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences)
{
    return preferences.highlightsBatteryDrain && snapshot.isConnectedToPower && snapshot.batteryPowerWatts
        && *snapshot.batteryPowerWatts < -0.1;
}

QString panelAccessibilityText(const BatterySnapshot& snapshot)
{
    return substitutePlaceholders(localizedText("Battery %d percent, %@"),
                                  {{u"%d", QString::number(snapshot.level)},
                                   {u"%@", localizedText(snapshot.stateLabel())}});
}

PanelTexts panelTexts(const BatterySnapshot& snapshot, bool hasBattery, const MenuBarPreferences& preferences)
{
    if (!hasBattery) {
        const QString noBattery = localizedText("No battery");
        const bool showsText = preferences.showsPercentage || preferences.showsPowerUsage;
        return {showsText ? std::optional<QString>(noBattery) : std::nullopt, showsText ? noBattery : QString(),
                noBattery, QString()};
    }
    return {panelStatusText(snapshot, preferences), panelReservedText(preferences), panelAccessibilityText(snapshot),
            localizedText(snapshot.stateLabel())};
}

} // namespace voltari

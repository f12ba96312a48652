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
                noBattery, QString()};
    }
    return {panelStatusText(snapshot, preferences), panelReservedText(preferences), panelAccessibilityText(snapshot),
            powerStateText(snapshot)};
}

} // namespace voltari

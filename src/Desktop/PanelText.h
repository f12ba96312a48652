// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/BatterySnapshot.h"
#include "Models/Preferences.h"

#include <QString>

#include <optional>

namespace voltari {

// The texts of the panel item, from a reading and the three menu bar switches: what the tray
// label, its tooltip and its accessibility text say, and what `voltari-cli --status-line`
// prints for panels that draw no label. One algorithm for both, so they never disagree.

// "87% · 13 W", "87%", "13 W" (German "87 % · 13 W"), numbers in the locale's form; absent when
// nothing is to be shown. Watts rounded half away from zero, left out while unknown.
std::optional<QString> panelStatusText(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences);
// The same text at a constant width, for panels that size an item by its text (waybar): each
// number right-aligned in three digits' room with figure spaces (U+2007, as wide as a digit in
// panel fonts), unknown watts as a figure dash (U+2012, as wide too), so the item keeps its
// width while the figures change: " 73% ·  10 W", " 73% ·   ‒ W".
std::optional<QString> panelFixedWidthStatusText(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences);
// A time as panels show it, hours and two-digit minutes: "3:52", "0:09", "24:00".
QString panelDuration(std::int64_t minutes);
// What the time estimate says for the state: on battery "3:52 left", charging "1:05 until
// full"; empty where none applies or the battery gives none yet.
QString panelTimeText(const BatterySnapshot& snapshot);
// The widest status text for the current switches ("100% · 000 W", "100%", "000 W", or empty
// when both are off): reserves the label's width.
QString panelReservedText(const MenuBarPreferences& preferences);
// Connected, highlighting on, and the battery still drains by more than 0.1 W.
bool isPanelDrainHighlighted(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences);
// "Battery 87 percent, Charging".
QString panelAccessibilityText(const BatterySnapshot& snapshot);

struct PanelTexts {
    std::optional<QString> statusText;  // the label; absent when nothing is to be shown
    QString reservedStatusText;         // its widest form; empty when both switches are off
    QString accessibilityText;          // "Battery 87 percent, Charging"
    QString stateText;                  // "Charging"; empty without a battery
    QString timeText;                   // "3:52 left"; empty where none applies (panelTimeText)
};

// The item's tooltip: the label over the state and the time ("87% · 13 W" over "On battery ·
// 3:52 left"); where no label is shown, the spoken text over the time.
struct PanelToolTip {
    QString title;
    QString description;  // plain text; may be empty

    // Both on two lines, as hosts that take one text show it.
    QString plainText() const { return description.isEmpty() ? title : title + QLatin1Char('\n') + description; }
};
PanelToolTip panelToolTip(const std::optional<QString>& statusText, const QString& accessibilityText,
                          const QString& stateText, const QString& timeText);

// The label's texts for a reading. Without a battery every one of them says "No battery"
// (the label only while a switch asks for text), never "0%".
PanelTexts panelTexts(const BatterySnapshot& snapshot, bool hasBattery, const MenuBarPreferences& preferences);

} // namespace voltari

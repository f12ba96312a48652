// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"
#include "Models/BatterySnapshot.h"
#include "Models/Preferences.h"

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace voltari::cli {

// One reading as a panel shows it: `--status-line` (the tray label's text, or a --format of
// named fields) and `--waybar` (one JSON object per line for waybar's custom module).
struct PanelReading {
    BatterySnapshot snapshot;
    bool hasBattery = true;
    std::vector<AppEnergy> topApplications;  // only where the format asks for {apps}
};

// A --format: literal text with named fields in braces; "{{" and "}}" are braces.
//   {label}          the tray label's text ("87% · 13 W"), decided by the two panel switches
//   {level}          charge in percent ("87"); empty without a battery
//   {watts}          system power, whole watts ("13"); empty while unknown
//   {battery_watts}  battery power, signed, one decimal ("-5.2": discharging)
//   {state}          "Charging", "Power adapter", "On battery" or "No battery"
//   {time_to_full}   "1:05" while charging with an estimate, else empty
//   {time_to_empty}  "3:52" on battery with an estimate, else empty
//   {apps}           the top applications ("Firefox 3.1 W, Terminal 0.4 W"); sampling processes
//                    for it costs as much as the full monitor
struct PanelFormat {
    struct Piece {
        QString literal;  // text, or the field's name when isField
        bool isField = false;
    };
    std::vector<Piece> pieces;

    bool needsApplications() const;
};

struct PanelFormatParse {
    std::optional<PanelFormat> format;  // absent: invalid, `error` says why
    std::string error;
};
PanelFormatParse parsePanelFormat(const std::string& text);

// The tray label's text for the reading and switches: "87% · 13 W", "No battery"; empty when
// both switches are off.
QString statusLine(const PanelReading& reading, const MenuBarPreferences& preferences);
QString formattedLine(const PanelFormat& format, const PanelReading& reading, const MenuBarPreferences& preferences);

// charging, discharging, draining (on the adapter, yet the battery drains: the label's yellow
// rule), full, plugged (on the adapter, neither charging nor full), no-battery.
QString waybarClass(const PanelReading& reading, const MenuBarPreferences& preferences);
// {"text": …, "tooltip": …, "class": …, "percentage": …, "timeToEmptyMinutes": …,
// "timeToFullMinutes": …} on one line; `text` is the status line at a constant width
// (panelFixedWidthStatusText), or the format's text when one is given; the tooltip carries the
// time left or to full as H:MM, the two keys the minutes (null where they do not apply).

QString waybarLine(const PanelReading& reading, const MenuBarPreferences& preferences,
                   const std::optional<PanelFormat>& format);

} // namespace voltari::cli

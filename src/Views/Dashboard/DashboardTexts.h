// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/BatterySnapshot.h"
#include "Models/MachineKind.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>

namespace voltari::DashboardTexts {

// Every text the dashboard derives from a reading, as pure functions of the snapshot, the
// stored temperature unit and the process's locale (numbers through ICU, fixed texts through
// the string table). Recomputed on every draw; nothing is cached.

// "Battery — 87%": the looked-up "Battery", then an em dash and the level in ASCII digits.
QString headline(const BatterySnapshot& snapshot);
// The power state ("Charging", "Power adapter", "On battery", "Held at 80 % to protect the
// battery") in the user's language.
QString stateText(const BatterySnapshot& snapshot);

// On battery (neither connected nor charging) "Time remaining", a line break and the duration
// the charge lasts, or "Calculating time…" without an estimate yet, at every level; else
// "Battery is fully charged" at 100% or more; while charging on power "Calculating time…"
// without an estimate, else "Until fully charged" (under a charge limit "Until charged to
// 80 %"), a line break and the duration; otherwise
// (connected, not charging) "Not charging".
QString chargeTimeText(const BatterySnapshot& snapshot);
// Hours and minutes spelled out, at most two units: "1 hour, 5 minutes"; should the duration
// formatter give nothing, the minutes as a spelled-out measurement ("45 minutes").
QString formattedChargeDuration(std::int64_t minutes);

// The battery-flow card. Power counts as leaving the battery only below -0.1 W, so a reading
// hovering around zero while the charger tops up does not flip the title back and forth.
struct BatteryFlow {
    const char* titleKey;           // "From battery" or "To battery"
    std::string_view symbol;        // "arrow.up.to.line.compact" or "arrow.down.to.line.compact"
    std::optional<double> watts;    // the reading's magnitude; absent when the reading is
};
BatteryFlow batteryFlow(const BatterySnapshot& snapshot);

// The system power card's title: "Mac power usage" on a Mac, "System power usage" elsewhere.
const char* systemPowerTitleKey(MachineKind machineKind);

// Whether the system power card has a figure to show: always on battery (the battery's own
// discharge), on the charger only with a system power sensor.
bool showsSystemPower(const BatterySnapshot& snapshot, const MeasuredSources& sources);
// What the system power card says in place of a figure on a machine that can measure none:
// no battery whose discharge tells it and no system sensor ("Not measured").
std::optional<QString> unmeasuredSystemPowerText(bool hasBattery, const MeasuredSources& sources);
// What the charger card says in place of a figure the machine cannot measure at all ("Not
// measured"); absent where a missing figure is only a gap (the dash).
std::optional<QString> unmeasuredChargerText(const BatterySnapshot& snapshot, const MeasuredSources& sources);

// The line under the low power mode switch: the last change's failure, else, where nothing on
// the system provides the mode, what is missing; absent otherwise.
std::optional<QString> lowPowerModeCaption(const std::optional<QString>& error, bool available);

// "Charger rated at 96 W" (the rating rounded half away from zero); absent without a rating.
std::optional<QString> adapterCaption(const BatterySnapshot& snapshot);

// The temperature in °F when the stored unit is exactly "fahrenheit", else in °C, one fraction
// digit ("31.2°C", "88.2°F"); "— °C" / "— °F" without a reading.
QString temperatureText(const BatterySnapshot& snapshot, const QString& storedTemperatureUnit);

// An application's power: "less than 0.01 W" above 0 and below 0.01, else two fraction digits.
QString wattsText(double watts);

// The looked-up watt unit, "W".
QString wattUnit();

} // namespace voltari::DashboardTexts

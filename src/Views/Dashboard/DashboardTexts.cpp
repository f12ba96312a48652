// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/DashboardTexts.h"

#include "Desktop/ChargeLimitText.h"
#include "Desktop/Formatting.h"
#include "Models/LowPowerModeError.h"
#include "Models/Preferences.h"
#include "Models/TextKey.h"
#include "ViewModels/Localization.h"

#include <cmath>

namespace voltari::DashboardTexts {
namespace {

constexpr double kDischargeThresholdWatts = -0.1;

} // namespace

QString headline(const BatterySnapshot& snapshot)
{
    return localizedText("Battery") + QStringLiteral(" \u2014 ") + formatPercent(snapshot.level);
}

QString stateText(const BatterySnapshot& snapshot)
{
    return powerStateText(snapshot);
}

QString chargeTimeText(const BatterySnapshot& snapshot)
{
    // Before the level: a full battery just unplugged is already running down.
    if (!snapshot.isConnectedToPower && !snapshot.isCharging) {
        if (!snapshot.timeToEmptyMinutes) {
            return localizedText("Calculating time\u2026");
        }
        //: Over the time the battery lasts at the present draw, such as "2 hours, 5 minutes".
        return localizedText("Time remaining") + u'\n' + formattedChargeDuration(*snapshot.timeToEmptyMinutes);
    }
    if (snapshot.level >= 100) {
        return localizedText("Battery is fully charged");
    }
    if (snapshot.isConnectedToPower && snapshot.isCharging) {
        if (!snapshot.timeToFullMinutes) {
            return localizedText("Calculating time\u2026");
        }
        if (snapshot.chargeLimitPercent && *snapshot.chargeLimitPercent < 100 && !snapshot.isChargeLimitIgnored) {
            //: Followed on the next line by the time left; %@ is the charge limit, such as "80 %".
            return substitutePlaceholders(localizedText("Until charged to %@"),
                                          {{u"%@", formatPercent(*snapshot.chargeLimitPercent)}})
                + u'\n' + formattedChargeDuration(*snapshot.timeToFullMinutes);
        }
        //: Followed on the next line by the time left, such as "1 hour, 5 minutes".
        return localizedText("Until fully charged") + u'\n' + formattedChargeDuration(*snapshot.timeToFullMinutes);
    }
    return localizedText("Not charging");
}

QString formattedChargeDuration(std::int64_t minutes)
{
    return formatDuration(minutes);  // falls back to spelled-out minutes by itself
}

BatteryFlow batteryFlow(const BatterySnapshot& snapshot)
{
    const std::optional<double>& power = snapshot.batteryPowerWatts;
    std::optional<double> magnitude;
    if (power) {
        magnitude = std::fabs(*power);
    }
    if (power && *power < kDischargeThresholdWatts) {
        //: Card title: the power flowing out of the battery.
        return {VOLTARI_TEXT("From battery"), "arrow.up.to.line.compact", magnitude};
    }
    //: Card title: the power flowing into the battery.
    return {VOLTARI_TEXT("To battery"), "arrow.down.to.line.compact", magnitude};
}

const char* systemPowerTitleKey(MachineKind machineKind)
{
    if (machineKind == MachineKind::Mac) {
        //: Card title: the whole computer's power draw, on a Mac.
        return VOLTARI_TEXT("Mac power usage");
    }
    //: Card title: the whole computer's power draw.
    return VOLTARI_TEXT("System power usage");
}

bool showsSystemPower(const BatterySnapshot& snapshot, const MeasuredSources& sources)
{
    return !snapshot.isConnectedToPower || sources.systemPower;
}

std::optional<QString> unmeasuredSystemPowerText(bool hasBattery, const MeasuredSources& sources)
{
    if (hasBattery || sources.systemPower) {
        return std::nullopt;
    }
    return localizedText("Not measured");
}

std::optional<QString> unmeasuredChargerText(const BatterySnapshot& snapshot, const MeasuredSources& sources)
{
    if (snapshot.adapterWatts || sources.systemPower) {
        return std::nullopt;
    }
    //: The charger card's value on a laptop that has no sensor for the charger's output.
    return localizedText("Not measured");
}

std::optional<QString> lowPowerModeCaption(const std::optional<QString>& error, bool available)
{
    if (error) {
        return error;
    }
    if (!available) {
        return localizedText(LowPowerModeError::serviceMissing().message());
    }
    return std::nullopt;
}

std::optional<QString> adapterCaption(const BatterySnapshot& snapshot)
{
    if (!snapshot.adapterCapacityWatts) {
        return std::nullopt;
    }
    // At most 250 W when present, so the conversion cannot overflow; lround rounds halves
    // away from zero (29.5 W is a 30 W charger).
    const long rated = std::lround(*snapshot.adapterCapacityWatts);
    //: %@ is the charger's rated power with its unit, such as "65 W".
    return substitutePlaceholders(localizedText("Charger rated at %@"), {{u"%@", formatWatts(static_cast<double>(rated), 0)}});
}

QString temperatureText(const BatterySnapshot& snapshot, const QString& storedTemperatureUnit)
{
    const TemperatureUnitPreference unit =
        parseTemperatureUnitPreference(storedTemperatureUnit.toStdString()).value_or(TemperatureUnitPreference::celsius);
    if (!snapshot.temperatureCelsius) {
        return QStringLiteral("\u2014 ") + temperatureUnitSymbol(unit);
    }
    const double celsius = *snapshot.temperatureCelsius;
    const double value = unit == TemperatureUnitPreference::fahrenheit ? celsius * 9.0 / 5.0 + 32.0 : celsius;
    return formatTemperature(value, unit);
}

QString wattsText(double watts)
{
    if (watts > 0 && watts < 0.01) {
        //: An application's power when it is above zero but rounds to 0.00 W.
        return localizedText("less than 0.01 W");
    }
    return formatWatts(watts, 2);
}

QString wattUnit()
{
    //: The symbol of the watt, the unit of power, shown after a number.
    return localizedText("W");
}

} // namespace voltari::DashboardTexts

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/Preferences.h"

#include <QDate>
#include <QString>

#include <cstdint>

namespace voltari {

// Locale-aware numbers, measurements and durations through ICU, in the locale of QLocale()
// (the process default, which UserLocale sets). Every number shown with a unit or as a
// percentage goes through here; a rank and the JSON output do not.

// `value` with exactly `fractionDigits` fraction digits, the locale's separators and grouping.
QString formatDecimal(double value, int fractionDigits);

// A temperature already in `unit`, with one fraction digit and the abbreviated unit kept as
// given: "31.2°C", "88.2°F"; German "31,2 °C".
QString formatTemperature(double value, TemperatureUnitPreference unit);
// The unit's symbol alone: "°C" or "°F".
QString temperatureUnitSymbol(TemperatureUnitPreference unit);

// A whole percentage: "87%"; German "87 %" (a no-break space, as the locale writes it).
QString formatPercent(std::int64_t percent);
// A percentage with exactly `fractionDigits` fraction digits: "7.3%"; German "7,3 %".
QString formatPercent(double percent, int fractionDigits);
// Watts with exactly `fractionDigits` fraction digits and the short unit: "13 W", "9.85 W";
// German "9,85 W". `showsPlus` writes "+" before a positive value.
QString formatWatts(double watts, int fractionDigits, bool showsPlus = false);
// Minutes with the short unit: "45 min"; German "45 Min.".
QString formatMinutes(std::int64_t minutes);

// Hours and minutes with spelled-out units, zero units dropped, at most two units:
// "1 hour, 5 minutes", "2 hours", "45 minutes", "25 hours"; 0 gives "0 minutes".
QString formatDuration(std::int64_t minutes);

// A day of the month and its month, without the year, in the locale's order: "Jan 4", "4. Jan.".
QString formatMonthDay(const QDate& date);

} // namespace voltari

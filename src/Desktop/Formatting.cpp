// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/Formatting.h"

#include "Desktop/IcuLocale.h"

#include <QLocale>

#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/measure.h>
#include <unicode/numberformatter.h>

#include <memory>
#include <vector>

namespace voltari {

namespace {

icu::Locale currentIcuLocale()
{
    return icuLocale(QLocale());
}

QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatted(const icu::number::LocalizedNumberFormatter& formatter, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber number = formatter.formatDouble(value, status);
    const icu::UnicodeString text = number.toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString();
}

} // namespace

QString formatDecimal(double value, int fractionDigits)
{
    const auto formatter = icu::number::NumberFormatter::withLocale(currentIcuLocale())
                               .precision(icu::number::Precision::fixedFraction(fractionDigits));
    return formatted(formatter, value);
}

QString formatPercent(std::int64_t percent)
{
    const auto formatter = icu::number::NumberFormatter::withLocale(currentIcuLocale())
                               .unit(icu::MeasureUnit::getPercent())
                               .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                               .precision(icu::number::Precision::integer());
    return formatted(formatter, static_cast<double>(percent));
}

QString formatWatts(double watts, int fractionDigits, bool showsPlus)
{
    const auto formatter = icu::number::NumberFormatter::withLocale(currentIcuLocale())
                               .unit(icu::MeasureUnit::getWatt())
                               .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                               .sign(showsPlus ? UNUM_SIGN_EXCEPT_ZERO : UNUM_SIGN_AUTO)
                               .precision(icu::number::Precision::fixedFraction(fractionDigits));
    return formatted(formatter, watts);
}

QString formatMinutes(std::int64_t minutes)
{
    const auto formatter = icu::number::NumberFormatter::withLocale(currentIcuLocale())
                               .unit(icu::MeasureUnit::getMinute())
                               .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                               .precision(icu::number::Precision::integer());
    return formatted(formatter, static_cast<double>(minutes));
}

QString formatTemperature(double value, TemperatureUnitPreference unit)
{
    // No usage() is set, so the unit stays as given instead of the locale's preferred one.
    const auto formatter =
        icu::number::NumberFormatter::withLocale(currentIcuLocale())
            .unit(unit == TemperatureUnitPreference::fahrenheit ? icu::MeasureUnit::getFahrenheit()
                                                                : icu::MeasureUnit::getCelsius())
            .unitWidth(UNUM_UNIT_WIDTH_SHORT)
            .precision(icu::number::Precision::fixedFraction(1));
    return formatted(formatter, value);
}

QString temperatureUnitSymbol(TemperatureUnitPreference unit)
{
    return unit == TemperatureUnitPreference::fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
}

QString formatDuration(std::int64_t minutes)
{
    const icu::Locale locale = currentIcuLocale();
    const std::int64_t hours = minutes / 60;
    const std::int64_t remainder = minutes % 60;

    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    if (hours != 0) {
        measures.emplace_back(icu::Formattable(hours), icu::MeasureUnit::createHour(status), status);
    }
    if (remainder != 0 || hours == 0) {
        measures.emplace_back(icu::Formattable(remainder), icu::MeasureUnit::createMinute(status), status);
    }
    icu::MeasureFormat format(locale, UMEASFMT_WIDTH_WIDE, status);
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    if (U_SUCCESS(status)) {
        format.formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    }
    if (U_SUCCESS(status) && !text.isEmpty()) {
        return toQString(text);
    }
    // Without the list formatter's data: the whole duration in spelled-out minutes.
    const auto fallback = icu::number::NumberFormatter::withLocale(locale)
                              .unit(icu::MeasureUnit::getMinute())
                              .unitWidth(UNUM_UNIT_WIDTH_FULL_NAME)
                              .precision(icu::number::Precision::integer());
    return formatted(fallback, static_cast<double>(minutes));
}

} // namespace voltari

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
#include <unicode/dtptngen.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace voltari {

namespace {

// Building an ICU formatter (locale data, skeleton, rounding) costs far more than formatting
// one number with it, and the dashboard formats a dozen values a refresh. So each thread keeps
// the formatters of the locale in use, built the first time they are asked for and dropped when
// the default QLocale changes.
struct FormatterCache {
    std::optional<QLocale> locale;
    icu::Locale icu;
    std::map<std::pair<int, int>, icu::number::LocalizedNumberFormatter> numbers;
    std::unique_ptr<icu::MeasureFormat> durations;
    bool durationsBuilt = false;
    std::unique_ptr<icu::SimpleDateFormat> monthDay;  // a date without its year, in UTC
    bool monthDayBuilt = false;
};

FormatterCache& formatterCache()
{
    thread_local FormatterCache cache;
    const QLocale current;
    if (!cache.locale || *cache.locale != current) {
        cache.locale = current;
        cache.icu = icuLocale(current);
        cache.numbers.clear();
        cache.durations.reset();
        cache.durationsBuilt = false;
        cache.monthDay.reset();
        cache.monthDayBuilt = false;
    }
    return cache;
}

// Half of the cache key. Any setting that makes two formatters differ, other than the digits,
// needs its own kind; sharing one would return whichever was built first. That is why signed and
// unsigned watts are separate.
enum class NumberKind { decimal, celsius, fahrenheit, percent, watts, signedWatts, minutes };

// Returns the formatter for this kind and digit count, calling `make` with the ICU locale only on
// a miss. The reference points into the thread's cache and holds until a later call there sees a
// new default locale, so callers format with it at once and do not store it.
template <typename Make>
const icu::number::LocalizedNumberFormatter& cachedFormatter(NumberKind kind, int digits, Make make)
{
    FormatterCache& cache = formatterCache();
    const std::pair key{static_cast<int>(kind), digits};
    auto found = cache.numbers.find(key);
    if (found == cache.numbers.end()) {
        found = cache.numbers.emplace(key, make(cache.icu)).first;
    }
    return found->second;
}

// Both sides hold UTF-16, so the units are copied without conversion. The length is passed because
// ICU's buffer need not end in a null.
QString toQString(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// ICU calls do nothing when handed a status that already failed, so one check at the end covers
// both steps. A failure gives an empty string.
QString formatted(const icu::number::LocalizedNumberFormatter& formatter, double value)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::number::FormattedNumber number = formatter.formatDouble(value, status);
    const icu::UnicodeString text = number.toString(status);
    return U_SUCCESS(status) ? toQString(text) : QString();
}

} // namespace

// Fixed precision both pads and rounds: with two digits 3 becomes "3.00" in English. ICU rounds
// halves to even by default, so 0.125 becomes "0.12".
QString formatDecimal(double value, int fractionDigits)
{
    const auto& formatter = cachedFormatter(NumberKind::decimal, fractionDigits, [fractionDigits](const icu::Locale& locale) {
        return icu::number::NumberFormatter::withLocale(locale).precision(
            icu::number::Precision::fixedFraction(fractionDigits));
    });
    return formatted(formatter, value);
}

// Shares the cached formatter of the overload below at zero digits.
QString formatPercent(std::int64_t percent)
{
    return formatPercent(static_cast<double>(percent), 0);
}

QString formatPercent(double percent, int fractionDigits)
{
    const auto& formatter = cachedFormatter(NumberKind::percent, fractionDigits, [fractionDigits](const icu::Locale& locale) {
        return icu::number::NumberFormatter::withLocale(locale)
            .unit(icu::MeasureUnit::getPercent())
            .unitWidth(UNUM_UNIT_WIDTH_SHORT)
            .precision(icu::number::Precision::fixedFraction(fractionDigits));
    });
    return formatted(formatter, percent);
}

// With `showsPlus` a positive value gets "+", a negative one keeps its minus and zero has no sign;
// otherwise only negatives are marked.
QString formatWatts(double watts, int fractionDigits, bool showsPlus)
{
    const auto& formatter = cachedFormatter(
        showsPlus ? NumberKind::signedWatts : NumberKind::watts, fractionDigits,
        [fractionDigits, showsPlus](const icu::Locale& locale) {
            return icu::number::NumberFormatter::withLocale(locale)
                .unit(icu::MeasureUnit::getWatt())
                .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                .sign(showsPlus ? UNUM_SIGN_EXCEPT_ZERO : UNUM_SIGN_AUTO)
                .precision(icu::number::Precision::fixedFraction(fractionDigits));
        });
    return formatted(formatter, watts);
}

// Never splits into hours: 90 stays "90 min", unlike formatDuration.
QString formatMinutes(std::int64_t minutes)
{
    const auto& formatter = cachedFormatter(NumberKind::minutes, 0, [](const icu::Locale& locale) {
        return icu::number::NumberFormatter::withLocale(locale)
            .unit(icu::MeasureUnit::getMinute())
            .unitWidth(UNUM_UNIT_WIDTH_SHORT)
            .precision(icu::number::Precision::integer());
    });
    return formatted(formatter, static_cast<double>(minutes));
}

QString formatTemperature(double value, TemperatureUnitPreference unit)
{
    // No usage() is set, so the unit stays as given instead of the locale's preferred one.
    const bool fahrenheit = unit == TemperatureUnitPreference::fahrenheit;
    // The digit count is fixed at 1 here and in the key; the unit is carried by the kind, so
    // switching the preference picks another formatter.
    const auto& formatter = cachedFormatter(
        fahrenheit ? NumberKind::fahrenheit : NumberKind::celsius, 1, [fahrenheit](const icu::Locale& locale) {
            return icu::number::NumberFormatter::withLocale(locale)
                .unit(fahrenheit ? icu::MeasureUnit::getFahrenheit() : icu::MeasureUnit::getCelsius())
                .unitWidth(UNUM_UNIT_WIDTH_SHORT)
                .precision(icu::number::Precision::fixedFraction(1));
        });
    return formatted(formatter, value);
}

QString temperatureUnitSymbol(TemperatureUnitPreference unit)
{
    return unit == TemperatureUnitPreference::fahrenheit ? QStringLiteral("°F") : QStringLiteral("°C");
}

// Splits the minutes into at most two measures and lets ICU join them in the locale's way: 65
// gives 1 hour and 5 minutes, 120 only 2 hours. If ICU cannot do that, the total is written in
// minutes alone.
QString formatDuration(std::int64_t minutes)
{
    // Fetched before anything else, as this call may drop a duration formatter that belongs to the
    // previous locale.
    FormatterCache& cache = formatterCache();
    const icu::Locale& locale = cache.icu;
    const std::int64_t hours = minutes / 60;
    const std::int64_t remainder = minutes % 60;

    UErrorCode status = U_ZERO_ERROR;
    std::vector<icu::Measure> measures;
    if (hours != 0) {
        // The Measure takes ownership of the unit that createHour allocates.
        measures.emplace_back(icu::Formattable(hours), icu::MeasureUnit::createHour(status), status);
    }
    // The second condition keeps the list from being empty: 0 minutes still yields one measure, "0
    // minutes".
    if (remainder != 0 || hours == 0) {
        measures.emplace_back(icu::Formattable(remainder), icu::MeasureUnit::createMinute(status), status);
    }
    if (!cache.durationsBuilt) {
        // Has its own status, so that a failed build is remembered through the null pointer and
        // not mixed up with errors from the measures.
        UErrorCode built = U_ZERO_ERROR;
        auto format = std::make_unique<icu::MeasureFormat>(locale, UMEASFMT_WIDTH_WIDE, built);
        cache.durations = U_SUCCESS(built) ? std::move(format) : nullptr;
        cache.durationsBuilt = true;
    }
    icu::UnicodeString text;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    if (U_SUCCESS(status) && cache.durations) {
        cache.durations->formatMeasures(measures.data(), static_cast<int32_t>(measures.size()), text, position, status);
    } else {
        // Any error will do here; it only steers the check below to the fallback.
        status = U_MISSING_RESOURCE_ERROR;
    }
    if (U_SUCCESS(status) && !text.isEmpty()) {
        return toQString(text);
    }
    // Without the list formatter's data: the whole duration in spelled-out minutes.
    const auto fallback = icu::number::NumberFormatter::withLocale(locale)
                              .unit(icu::MeasureUnit::getMinute())
                              .unitWidth(UNUM_UNIT_WIDTH_FULL_NAME)
                              .precision(icu::number::Precision::integer());
    // Here 65 comes out as "65 minutes". This formatter is built anew on each call and not cached.
    return formatted(fallback, static_cast<double>(minutes));
}

QString formatMonthDay(const QDate& date)
{
    FormatterCache& cache = formatterCache();
    if (!cache.monthDayBuilt) {
        cache.monthDayBuilt = true;
        UErrorCode status = U_ZERO_ERROR;
        // The locale's own order and punctuation for "MMMd": "Jan 4", "4. Jan.".
        const std::unique_ptr<icu::DateTimePatternGenerator> generator(
            icu::DateTimePatternGenerator::createInstance(cache.icu, status));
        if (U_SUCCESS(status)) {
            const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"MMMd"), status);
            auto format = std::make_unique<icu::SimpleDateFormat>(pattern, cache.icu, status);
            if (U_SUCCESS(status)) {
                format->adoptTimeZone(icu::TimeZone::createTimeZone(icu::UnicodeString(u"UTC")));
                cache.monthDay = std::move(format);
            }
        }
    }
    if (!cache.monthDay || !date.isValid()) {
        return QLocale().toString(date, QLocale::ShortFormat);
    }
    // Noon UTC of the date, formatted in UTC: the same day whatever the zone.
    const double milliseconds = (static_cast<double>(date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400.0 + 43200.0) * 1000.0;
    icu::UnicodeString text;
    cache.monthDay->format(milliseconds, text);
    return toQString(text);
}

} // namespace voltari

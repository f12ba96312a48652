// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/TextStyles.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <cmath>

namespace voltari {

namespace {

// Typical desktop proportions: body 13, subheadline 11, caption 10 (points).
constexpr double kSubheadlineScale = 11.0 / 13.0;
constexpr double kCaptionScale = 10.0 / 13.0;

QFont scaled(QFont font, double scale)
{
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(std::max(6.0, font.pointSizeF() * scale));
    } else if (font.pixelSize() > 0) {
        font.setPixelSize(std::max(8, static_cast<int>(std::lround(font.pixelSize() * scale))));
    }
    return font;
}

// Relative luminance (sRGB), 0 for black to 1 for white.
double luminance(const QColor& color)
{
    const auto channel = [](double value) {
        return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

} // namespace

QFont textStyleFont(TextStyle style)
{
    return textStyleFont(style, QGuiApplication::font());
}

QFont textStyleFont(TextStyle style, const QFont& base)
{
    switch (style) {
    case TextStyle::body:
        return base;
    case TextStyle::headline: {
        QFont font = base;
        font.setWeight(QFont::Bold);
        return font;
    }
    case TextStyle::subheadline:
        return scaled(base, kSubheadlineScale);
    case TextStyle::caption:
        return scaled(base, kCaptionScale);
    }
    return base;
}

bool hasTabularDigits(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal zero = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit) {
        if (std::abs(metrics.horizontalAdvance(QLatin1Char(digit)) - zero) > 0.01) {
            return false;
        }
    }
    return true;
}

QFont monospacedDigitFont(const QFont& font)
{
    if (hasTabularDigits(font)) {
        return font;
    }
    QFont substitute = font;
    substitute.setFamilies({QStringLiteral("DejaVu Sans")});
    return substitute;
}

int inkBelowDescent(const QFont& font)
{
    const QFontMetrics metrics(font);
    // The glyphs that reach lowest in Latin, Greek and Cyrillic; one pixel more for the
    // antialiased edge under the outline.
    const QRect ink = metrics.tightBoundingRect(QStringLiteral("_gjpqyçßцщ,;"));
    return std::max(0, ink.bottom() + 2 - metrics.descent());
}

int uncutLineHeight(const QFont& font)
{
    return QFontMetrics(font).height() + inkBelowDescent(font);
}

QColor primaryTextColor(const QPalette& palette)
{
    return palette.color(QPalette::WindowText);
}

double contrastRatio(const QColor& first, const QColor& second)
{
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor secondaryTextColor(const QPalette& palette)
{
    // A mix of text and background, not the palette's placeholder colour: Qt's KDE theme hands
    // out a placeholder darker than a Breeze Dark window (#16191B on #2A2E32, 1.3:1), others
    // none at all. Two fifths of the way to the background dims it as desktops dim their
    // secondary text; where the drawn text would fall below 4.5:1 (the body text level) it moves
    // back towards the text until the colour itself has 6:1, because antialiased caption stems never reach
    // their full colour (drawn at 5.5:1, Breeze Light section titles measured 4.6:1 in pixels).
    // Opaque, so that it reads the same over any fill it sits on.
    const QColor text = palette.color(QPalette::WindowText);
    const QColor background = palette.color(QPalette::Window);
    const auto mix = [&](double towardsBackground) {
        const auto channel = [&](double t, double b) { return t + (b - t) * towardsBackground; };
        return QColor::fromRgbF(float(channel(text.redF(), background.redF())),
                                float(channel(text.greenF(), background.greenF())),
                                float(channel(text.blueF(), background.blueF())));
    };
    constexpr double kDimming = 0.40;
    constexpr double kLeastContrast = 6.0;  // of the colour, for 4.5:1 in drawn pixels
    for (int step = 0; step <= 40; ++step) {
        const QColor dimmed = mix(kDimming * (40 - step) / 40.0);
        if (contrastRatio(dimmed, background) >= kLeastContrast) {
            return dimmed;
        }
    }
    return text;
}

QColor yellowTextColor(const QPalette& palette)
{
    // #FFD60A has a contrast of 15:1 on black and 9:1 on a #303030 panel, but 1.4:1 on white,
    // where it all but vanishes; light backgrounds get the amber #9A6A00 (4.7:1 on white, 4.1:1
    // on #EFEFEF).
    const bool isDark = luminance(palette.color(QPalette::Window)) < 0.25;
    return isDark ? QColor(0xFF, 0xD6, 0x0A) : QColor(0x9A, 0x6A, 0x00);
}

namespace {

// `from` moved towards `to` in steps of a fortieth until it has `minimum` on `background`.
std::optional<QColor> movedUntil(const QColor& from, const QColor& to, const QColor& background, double minimum)
{
    for (int step = 0; step <= 40; ++step) {
        const double t = step / 40.0;
        const QColor mixed = QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                                              float(from.greenF() + (to.greenF() - from.greenF()) * t),
                                              float(from.blueF() + (to.blueF() - from.blueF()) * t));
        if (contrastRatio(mixed, background) >= minimum) {
            return mixed;
        }
    }
    return std::nullopt;
}

// Still a red to the eye, not a near-black or a pale pink.
bool readsAsRed(const QColor& color)
{
    return color.red() - std::max(color.green(), color.blue()) >= 72;
}

} // namespace

QColor lowBatteryColor(const QPalette& palette)
{
    const QColor background = palette.color(QPalette::Window);
    // Dark where white stands out more than black would.
    const bool isDark = contrastRatio(Qt::white, background) >= contrastRatio(Qt::black, background);
    const QColor red = isDark ? QColor(0xFF, 0x6B, 0x60) : QColor(0xC0, 0x1C, 0x28);
    const QColor end = isDark ? QColor(Qt::white) : QColor(Qt::black);
    const std::optional<QColor> text = movedUntil(red, end, background, 4.5);
    if (text && readsAsRed(*text)) {
        return *text;
    }
    // On a mid-tone background (waybar's stock tray, #2980B9; a mid grey) only a near-black
    // has 4.5:1: a graphic's 3:1 then, while the colour still reads as red.
    if (const std::optional<QColor> graphic = movedUntil(red, end, background, 3.0); graphic && readsAsRed(*graphic)) {
        return *graphic;
    }
    return text.value_or(end);
}

} // namespace voltari

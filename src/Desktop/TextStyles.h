// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QColor>
#include <QFont>

class QPalette;

namespace voltari {

// The named text styles of the windows, each derived from the application font (the desktop's
// default) so that they follow the user's font size.
enum class TextStyle {
    body,         // the application font
    headline,     // body size, bold
    subheadline,  // about 85% of body
    caption,      // about 77% of body
};

QFont textStyleFont(TextStyle style);
QFont textStyleFont(TextStyle style, const QFont& base);

// `font` with digits of equal width, for numbers that change in place. Qt 6.4 has no OpenType
// feature switch (tnum), so a family whose figures are proportional is replaced by DejaVu Sans
// (fonts-dejavu-core), whose figures are tabular; size and weight are kept.
QFont monospacedDigitFont(const QFont& font);
// True when the ten ASCII digits all advance by the same width in `font`.
bool hasTabularDigits(const QFont& font);

// Pixels that a line in `font` draws below the descent Qt reports, which sets a line's height
// (ascent + descent): DejaVu Sans at 9 pt puts its underscore and the tail of its "g" there.
// Labels add them below the line so that nothing is cut.
int inkBelowDescent(const QFont& font);
// A line's height in `font` with that ink included.
int uncutLineHeight(const QFont& font);

// Text colours of where `palette` applies.
QColor primaryTextColor(const QPalette& palette);
// Dimmed text: between the window text and the window colour, at least 4.5:1 against the window
// wherever the palette's own text reaches that.
QColor secondaryTextColor(const QPalette& palette);
// The contrast of two opaque colours by relative luminance (sRGB), from 1:1 to 21:1.
double contrastRatio(const QColor& first, const QColor& second);
// A yellow that reads on the palette's background: bright on dark panels, deep amber on light.
QColor yellowTextColor(const QPalette& palette);
// The red of a low battery on a background of `palette`'s window colour: #FF6B60 on dark ones,
// #C01C28 on light ones, moved towards white or black until it has 4.5:1 on that colour, or
// 3:1 (WCAG's minimum for graphics) where only a colour no longer red reaches 4.5:1.
QColor lowBatteryColor(const QPalette& palette);

} // namespace voltari

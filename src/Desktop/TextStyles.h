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

// Text colours of where `palette` applies.
QColor primaryTextColor(const QPalette& palette);
QColor secondaryTextColor(const QPalette& palette);  // dimmed
// A yellow that reads on the palette's background: bright on dark panels, deep amber on light.
QColor yellowTextColor(const QPalette& palette);

} // namespace voltari

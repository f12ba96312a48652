// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

// contrastRatio, (lighter + 0.05) / (darker + 0.05), comes from the text styles.
#include "Desktop/TextStyles.h"

#include <QColor>

class QAbstractButton;
class QKeyEvent;
class QPalette;

namespace voltari {

// Colours of the windows' own controls, each chosen for its contrast with what it is drawn
// on: 4.5:1 for text, 3:1 for a control's edge and its focus ring (the figures screen-reader
// and low-vision guidance asks for). Opaque colours only: contrast is measured on them.

// Relative luminance, 0 (black) to 1 (white), of the sRGB colour.
double relativeLuminance(const QColor& color);
// `front` over `back` at `weight` (0 to 1), as an opaque colour.
QColor blend(const QColor& front, const QColor& back, double weight);
// `color` moved towards black or white, whichever contrasts more with `against`, just far
// enough to stand `minimum`:1 against it (unchanged when it already does). It aims a tenth
// above `minimum`, so that 8-bit channels and antialiased edges never round it below.
QColor withContrast(const QColor& color, const QColor& against, double minimum);

inline constexpr double kTextContrast = 4.5;
inline constexpr double kControlContrast = 3.0;

// The edge of a control (a button's border, a switch's track while off), 3:1 on the window.
QColor controlEdgeColor(const QPalette& palette);
// The selection colour as a focus ring or an "on" track, 3:1 against `background`.
QColor focusRingColor(const QPalette& palette, const QColor& background);
// The fill of a selected segment: the selection colour, deep enough for its text at 4.5:1.
QColor selectedFillColor(const QPalette& palette);
// Whether focus that arrived for `reason` shows its ring: from the keyboard, yes; from the
// mouse or a window that was opened or activated, no (the ring would read as a default button).
inline bool showsKeyboardFocus(Qt::FocusReason reason)
{
    return reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason || reason == Qt::ShortcutFocusReason;
}
// A key pressed on `button`: its ring shows from now on (`showsFocus`, repainted when it
// changes), and Return or Enter clicks it as Space does. True when the key was taken.
bool takeControlKey(QAbstractButton& button, bool& showsFocus, const QKeyEvent& event);

} // namespace voltari

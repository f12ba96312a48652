// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Desktop/TextStyles.h"

#include <QColor>
#include <QFont>
#include <QLabel>
#include <QPalette>

namespace voltari {

// A label in a named text style and the primary or the secondary (dimmed) text colour.
class StyledLabel : public QLabel {
    Q_OBJECT

public:
    enum class Tone { primary, secondary };

    StyledLabel(TextStyle style, Tone tone, bool monospacedDigits = false, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTone();

    Tone m_tone;
    bool m_isApplyingTone = false;
};

// A section title: the caption style, dimmed, 8 points above and 4 below.
StyledLabel* makeSectionTitle(QWidget* parent);

// The palette a widget's own colours derive from: its parent's, so that a colour set here
// is never dimmed twice.
QPalette inheritedPalette(const QWidget& widget);

// The text colour of `tone` in `palette`.
QColor toneColor(StyledLabel::Tone tone, const QPalette& palette);

// The font of `style`, with digits of equal width when `monospacedDigits` is set.
QFont styledFont(TextStyle style, bool monospacedDigits);

} // namespace voltari

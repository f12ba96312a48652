// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/StyledLabel.h"

#include <QEvent>
#include <QGuiApplication>

namespace voltari {

QPalette inheritedPalette(const QWidget& widget)
{
    return widget.parentWidget() != nullptr ? widget.parentWidget()->palette() : QGuiApplication::palette();
}

QColor toneColor(StyledLabel::Tone tone, const QPalette& palette)
{
    return tone == StyledLabel::Tone::secondary ? secondaryTextColor(palette) : primaryTextColor(palette);
}

QFont styledFont(TextStyle style, bool monospacedDigits)
{
    const QFont font = textStyleFont(style);
    return monospacedDigits ? monospacedDigitFont(font) : font;
}

StyledLabel::StyledLabel(TextStyle style, Tone tone, bool monospacedDigits, QWidget* parent)
    : QLabel(parent), m_tone(tone)
{
    setFont(styledFont(style, monospacedDigits));
    setTextFormat(Qt::PlainText);
    applyTone();
}

void StyledLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        applyTone();
    }
}

void StyledLabel::applyTone()
{
    if (m_isApplyingTone) {
        return;
    }
    m_isApplyingTone = true;
    QPalette own = palette();
    const QColor color = toneColor(m_tone, inheritedPalette(*this));
    if (own.color(QPalette::WindowText) != color) {
        own.setColor(QPalette::WindowText, color);
        setPalette(own);
    }
    m_isApplyingTone = false;
}

StyledLabel* makeSectionTitle(QWidget* parent)
{
    auto* title = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, parent);
    title->setContentsMargins(0, 8, 0, 4);
    return title;
}

} // namespace voltari

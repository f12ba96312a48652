// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/NumericTextLabel.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

namespace voltari {

namespace {

bool hasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar character) { return character.isDigit(); });
}

} // namespace

NumericTextLabel::NumericTextLabel(TextStyle style, StyledLabel::Tone tone, QWidget* parent)
    : QWidget(parent), m_tone(tone)
{
    setFont(styledFont(style, true));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_roll.setStartValue(0.0);
    m_roll.setEndValue(1.0);
    m_roll.setDuration(280);
    m_roll.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_roll, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void NumericTextLabel::setText(const QString& text, bool rolls)
{
    if (text == m_text) {
        return;
    }
    const bool widthChanged = fontMetrics().horizontalAdvance(text) != fontMetrics().horizontalAdvance(m_text);
    m_previous = std::exchange(m_text, text);
    setAccessibleName(m_text);
    if (rolls && isVisible() && hasDigit(m_previous) && hasDigit(m_text)) {
        m_roll.stop();
        m_roll.start();
    } else {
        m_roll.stop();
    }
    if (widthChanged) {
        updateGeometry();
    }
    update();
}

void NumericTextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize NumericTextLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))), static_cast<int>(std::ceil(metrics.height()))};
}

QColor NumericTextLabel::textColor() const
{
    return toneColor(m_tone, palette());
}

void NumericTextLabel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_roll.stop();
}

void NumericTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(textColor());
    const QRectF area = rect();
    if (!isRolling()) {
        painter.drawText(area, static_cast<int>(m_alignment), m_text);
        return;
    }

    const QFontMetricsF metrics(font());
    const auto originX = [&](const QString& text) {
        const qreal free = area.width() - metrics.horizontalAdvance(text);
        const Qt::Alignment horizontal =
            QStyle::visualAlignment(layoutDirection(), m_alignment) & Qt::AlignHorizontal_Mask;
        return horizontal & Qt::AlignRight ? free : (horizontal & Qt::AlignHCenter ? free / 2 : 0.0);
    };
    const qreal baseline = (area.height() - metrics.height()) / 2 + metrics.ascent();
    const qreal progress = m_roll.currentValue().toReal();
    const qreal travel = area.height();
    const qreal newX = originX(m_text);
    const qreal oldX = originX(m_previous);

    // One changed run: the old characters rise out, the new ones rise in from below.
    const auto roll = [&](qsizetype oldStart, qsizetype oldLength, qsizetype newStart, qsizetype newLength) {
        painter.setOpacity(1.0 - progress);
        painter.drawText(QPointF(oldX + metrics.horizontalAdvance(m_previous.left(oldStart)),
                                 baseline - progress * travel),
                         m_previous.mid(oldStart, oldLength));
        painter.setOpacity(progress);
        painter.drawText(QPointF(newX + metrics.horizontalAdvance(m_text.left(newStart)),
                                 baseline + (1.0 - progress) * travel),
                         m_text.mid(newStart, newLength));
        painter.setOpacity(1.0);
    };
    const auto stay = [&](qsizetype start, qsizetype length) {
        painter.drawText(QPointF(newX + metrics.horizontalAdvance(m_text.left(start)), baseline),
                         m_text.mid(start, length));
    };

    if (m_previous.size() == m_text.size()) {
        // Digits are of equal width, so each changed character rolls in its own place
        // (19.9 to 20.0 rolls three digits, the separator stays).
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            if (m_previous[i] == m_text[i]) {
                stay(i, 1);
            } else {
                roll(i, 1, i, 1);
            }
        }
        return;
    }
    // Lengths differ: what both share at the start and at the end stays, the rest rolls.
    const qsizetype shortest = std::min(m_previous.size(), m_text.size());
    qsizetype prefix = 0;
    while (prefix < shortest && m_previous[prefix] == m_text[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shortest - prefix
           && m_previous[m_previous.size() - 1 - suffix] == m_text[m_text.size() - 1 - suffix]) {
        ++suffix;
    }
    stay(0, prefix);
    stay(m_text.size() - suffix, suffix);
    roll(prefix, m_previous.size() - prefix - suffix, prefix, m_text.size() - prefix - suffix);
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/ToggleSwitch.h"

#include "Views/Dashboard/ControlColors.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

namespace voltari {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

QRectF ToggleSwitch::trackRect() const
{
    QRectF track{QPointF(), QSizeF(kTrackSize)};
    track.moveCenter(QRectF(rect()).center());
    return track;
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QPalette& colors = palette();
    const QColor window = colors.color(QPalette::Window);
    const QRectF track = trackRect();
    const qreal radius = track.height() / 2;

    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? focusRingColor(colors, window) : controlEdgeColor(colors));
    painter.drawRoundedRect(track, radius, radius);

    const qreal knobDiameter = track.height() - 4;
    const bool knobAtEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const qreal knobX = knobAtEnd ? track.right() - 2 - knobDiameter : track.left() + 2;
    const QRectF knob(knobX, track.top() + 2, knobDiameter, knobDiameter);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(knob);

    if (hasFocus() && m_showsFocus) {
        // One point of window between track and ring, so the ring reads on an "on" track too.
        painter.setPen(QPen(focusRingColor(colors, window), 1.5));
        painter.setBrush(Qt::NoBrush);
        const QRectF ring = track.adjusted(-1.75, -1.75, 1.75, 1.75);
        painter.drawRoundedRect(ring, ring.height() / 2, ring.height() / 2);
    }
}

void ToggleSwitch::keyPressEvent(QKeyEvent* event)
{
    if (!takeControlKey(*this, m_showsFocus, *event)) {
        QAbstractButton::keyPressEvent(event);
    }
}

void ToggleSwitch::focusInEvent(QFocusEvent* event)
{
    m_showsFocus = showsKeyboardFocus(event->reason());
    QAbstractButton::focusInEvent(event);
}

} // namespace voltari

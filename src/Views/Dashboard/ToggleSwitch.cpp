// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/ToggleSwitch.h"

#include "Desktop/TextStyles.h"

#include <QPainter>

namespace voltari {

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QPalette& colors = palette();
    QRectF track{QPointF(), QSizeF(sizeHint())};
    track.moveCenter(QRectF(rect()).center());
    track.adjust(1, 1, -1, -1);
    const qreal radius = track.height() / 2;

    QColor trackColor = colors.color(QPalette::Highlight);
    if (!isChecked()) {
        trackColor = primaryTextColor(colors);
        trackColor.setAlphaF(0.22f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knobDiameter = track.height() - 4;
    const bool knobAtEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const qreal knobX = knobAtEnd ? track.right() - 2 - knobDiameter : track.left() + 2;
    const QRectF knob(knobX, track.top() + 2, knobDiameter, knobDiameter);
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(knob);

    if (hasFocus()) {
        QPen focus(colors.color(QPalette::Highlight), 1.5);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, radius + 0.5);
    }
}

} // namespace voltari

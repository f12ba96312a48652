// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/BusyIndicator.h"

#include "Desktop/TextStyles.h"

#include <QPainter>

#include <algorithm>

namespace voltari {

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(900);
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height()) - 3.0;
    QRectF arc(0, 0, side, side);
    arc.moveCenter(QRectF(rect()).center());
    QPen pen(secondaryTextColor(palette()), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const int start = -static_cast<int>(m_spin.currentValue().toReal() * 16.0);  // clockwise
    painter.drawArc(arc, start, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_spin.start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spin.stop();
}

} // namespace voltari

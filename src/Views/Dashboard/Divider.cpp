// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/Divider.h"

#include "Desktop/TextStyles.h"

#include <QPainter>
#include <QStyle>

#include <algorithm>

namespace voltari {

Divider::Divider(int leadingInset, int verticalPadding, QWidget* parent)
    : QWidget(parent), m_leadingInset(leadingInset), m_verticalPadding(verticalPadding)
{
    setFixedHeight(1 + 2 * verticalPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect Divider::lineRect() const
{
    const QRect line(m_leadingInset, m_verticalPadding, std::max(0, width() - m_leadingInset), 1);
    return QStyle::visualRect(layoutDirection(), rect(), line);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = primaryTextColor(palette());
    color.setAlphaF(0.14f);
    painter.fillRect(lineRect(), color);
}

} // namespace voltari

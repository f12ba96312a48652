// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/PopupPlacement.h"

#include <QStringList>

#include <algorithm>

namespace voltari {

namespace {

// Between the panel and the popup, in points.
constexpr int kGap = 4;
// A click point this close to a screen edge lies in a panel there.
constexpr int kPanelReach = 48;

// The first coordinate at which `length` fits inside [low, low + span), preferring `wanted`;
// a popup larger than the span starts at `low`.
int clampedStart(int wanted, int length, int low, int span)
{
    return std::max(low, std::min(wanted, low + span - length));
}

// XDG_CURRENT_DESKTOP is a colon-separated list of names.
bool namesDesktop(const QString& currentDesktop, const char* name)
{
    return currentDesktop.split(QLatin1Char(':'), Qt::SkipEmptyParts).contains(QLatin1String(name), Qt::CaseInsensitive);
}

} // namespace

QPoint popupPosition(QSize size, QRect anchor, QRect available)
{
    const QRect item = anchor.isEmpty() ? QRect(anchor.topLeft(), QSize(1, 1)) : anchor;
    const bool isPoint = item.width() == 1 && item.height() == 1;
    const QPoint centre = item.center();
    int x = centre.x() - size.width() / 2;
    int y = 0;
    if (item.left() > available.right()) {         // panel on the right edge
        x = item.left() - kGap - size.width();
        y = centre.y() - size.height() / 2;
    } else if (item.right() < available.left()) {  // panel on the left edge
        x = item.right() + 1 + kGap;
        y = centre.y() - size.height() / 2;
    } else if (centre.y() >= available.center().y()) {
        y = item.top() - kGap - size.height();
        // A click point inside the usable area: the panel reserves no space (no window manager
        // tells it). The item sits centred across its panel, so the panel reaches about twice
        // as far from the edge as the point.
        if (isPoint && available.bottom() - item.bottom() < kPanelReach) {
            y = available.bottom() - 2 * (available.bottom() - item.bottom()) - kGap - size.height();
        }
    } else {
        y = item.bottom() + 1 + kGap;
        if (isPoint && item.top() - available.top() < kPanelReach) {
            y = available.top() + 2 * (item.top() - available.top()) + 1 + kGap;
        }
    }
    return {clampedStart(x, size.width(), available.left(), available.width()),
            clampedStart(y, size.height(), available.top(), available.height())};
}

QRect hostClickAnchor(QPoint point, const QList<ScreenLayout>& screens, std::optional<QPoint> pointer)
{
    if (point.isNull()) {
        return {};
    }
    std::optional<QPoint> native;
    std::optional<QPoint> scaled;
    for (const ScreenLayout& screen : screens) {
        const QRect& geometry = screen.geometry;
        const double ratio = screen.devicePixelRatio > 0 ? screen.devicePixelRatio : 1.0;
        const QRect nativeGeometry(geometry.topLeft(), (QSizeF(geometry.size()) * ratio).toSize());
        if (!native && nativeGeometry.contains(point)) {
            native = geometry.topLeft() + (QPointF(point - geometry.topLeft()) / ratio).toPoint();
        }
        if (!scaled && geometry.contains(point)) {
            scaled = point;
        }
    }
    std::optional<QPoint> chosen = native ? native : scaled;
    if (native && scaled && pointer
        && (*scaled - *pointer).manhattanLength() < (*native - *pointer).manhattanLength()) {
        chosen = scaled;
    }
    return chosen ? QRect(*chosen, QSize(1, 1)) : QRect();
}

QRect statusAreaAnchor(QRect screen, QRect available, bool rightToLeft)
{
    constexpr int kTopBarHeight = 32;
    const int reserved = available.top() - screen.top();
    const int bar = reserved > 0 ? reserved : kTopBarHeight;
    const int x = rightToLeft ? screen.left() : screen.right();
    return {QPoint(x, screen.top()), QSize(1, bar)};
}

std::optional<QRect> barEndAnchor(QRect screen, QRect available, bool rightToLeft)
{
    const int top = available.top() - screen.top();
    const int bottom = screen.bottom() - available.bottom();
    const int left = available.left() - screen.left();
    const int right = screen.right() - available.right();
    const int end = rightToLeft ? screen.left() : screen.right();
    if (top > 0) {
        return QRect(end, screen.top(), 1, top);
    }
    if (bottom > 0) {
        return QRect(end, available.bottom() + 1, 1, bottom);
    }
    if (left > 0) {
        return QRect(screen.left(), screen.bottom(), left, 1);
    }
    if (right > 0) {
        return QRect(available.right() + 1, screen.bottom(), right, 1);
    }
    return std::nullopt;
}

bool isGnomeSession(const QString& currentDesktop)
{
    return namesDesktop(currentDesktop, "GNOME");
}

PopupKind popupKind(const QString& platformName, const QString& currentDesktop, const QString& waylandDisplay)
{
    if (platformName != QLatin1String("xcb")) {
        return PopupKind::tool;
    }
    const bool shellKeepsInput = isGnomeSession(currentDesktop) || namesDesktop(currentDesktop, "KDE");
    return shellKeepsInput && !waylandDisplay.isEmpty() ? PopupKind::focused : PopupKind::grabbing;
}

} // namespace voltari

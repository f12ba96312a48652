// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QList>
#include <QString>

#include <optional>

namespace voltari {

// Where a popup of `size` goes for a tray item at `anchor` (the click point as a 1 × 1 rectangle,
// or the item's geometry), on a screen whose usable area is `available`, all in device-independent
// global coordinates. The popup opens away from the panel: below an anchor in the upper half,
// above one in the lower half, beside one that lies left or right of the usable area (a vertical
// panel), centred on the anchor along the panel, and always inside `available`. A click point
// near an edge of a usable area that leaves no room for the panel is taken to lie in a panel
// there twice as deep as the point.
QPoint popupPosition(QSize size, QRect anchor, QRect available);

// A screen as Qt lays it out: its device-independent geometry (the top-left is the native one)
// and its device pixel ratio (QT_SCALE_FACTOR and the like).
struct ScreenLayout {
    QRect geometry;
    double devicePixelRatio = 1.0;
};

// A host's click point as an anchor in device-independent coordinates, or null when it lies on
// no screen ((0, 0) is what hosts without a position send). Hosts send it in their own units:
// X11 root pixels (xfce4-panel and Plasma unscaled), or their toolkit's scaled pixels
// (xfce4-panel under GDK_SCALE=2, a Qt host under QT_SCALE_FACTOR), which are ours only when we
// are scaled alike. Read both ways, the reading nearer the pointer is the click; without a
// pointer, the native one.
QRect hostClickAnchor(QPoint point, const QList<ScreenLayout>& screens, std::optional<QPoint> pointer);

// Where GNOME Shell shows the item: in the status area at the end of its top bar (the right end,
// the left in right-to-left layouts), whose click points are no use (stage coordinates, and a
// menu entry sends none). The bar is the strip above the usable area; where the session
// reserves none, 32 points, the bar's height at scale 1. The result is an anchor for
// popupPosition: the popup then opens under the bar, flush with that end.
QRect statusAreaAnchor(QRect screen, QRect available, bool rightToLeft);

// Where a bar that reserves a strip along one edge of `screen` (the part outside the usable
// area `available`) keeps its tray: at the bar's end, the right end of a horizontal bar (the
// left in right-to-left layouts), the bottom end of a vertical one, spanning the bar's depth.
// Trays sit there by default (waybar's modules-right), and on sway the click point is no use:
// waybar sends it within the item, not on the screen. An anchor for popupPosition; absent when
// nothing is reserved. With strips on several edges the first of top, bottom, left, right.
std::optional<QRect> barEndAnchor(QRect screen, QRect available, bool rightToLeft);

// What kind of window the popup is, by Qt platform (platformName()), XDG_CURRENT_DESKTOP and
// WAYLAND_DISPLAY:
// - grabbing: an X11 popup, unmanaged and holding the pointer, so any click outside closes it
//   (X11 desktops, and XWayland on other Wayland desktops);
// - focused: GNOME Shell or Plasma through XWayland, which pass an X11 client none of the
//   shell's clicks (desktop, top bar, panel), and whose window managers give an unmanaged window
//   no keys (mutter 43, kwin_wayland 5.27, measured): a managed utility window, which mutter and
//   kwin put where it asks, listed in no taskbar or pager, focused, so Escape and a click into
//   another window close it; clicks on the desktop, a bar or a panel land on a transparent
//   unmanaged window around it, which XWayland stacks above them;
// - tool: native Wayland, where a popup needs a parent surface a tray item has not: a frameless
//   tool window that closes when it loses the focus.
enum class PopupKind { grabbing, focused, tool };
PopupKind popupKind(const QString& platformName, const QString& currentDesktop, const QString& waylandDisplay);

// True when XDG_CURRENT_DESKTOP names GNOME (or a desktop built on its shell, "ubuntu:GNOME").
bool isGnomeSession(const QString& currentDesktop);

} // namespace voltari

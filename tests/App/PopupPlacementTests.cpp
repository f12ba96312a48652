// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/PopupPlacement.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

// A 1920 × 1080 screen; the usable area leaves out a 30-point panel on the named edge.
struct PlacementCase {
    const char* name;
    QRect anchor;
    QRect available;
    QPoint expected;
};

TEST(PopupPlacement, OpensAwayFromThePanelCentredOnTheItemAndInsideTheScreen)
{
    const QSize popup(380, 550);
    const QRect belowTopPanel(0, 30, 1920, 1050);
    const QRect aboveBottomPanel(0, 0, 1920, 1050);
    const QRect besideLeftPanel(30, 0, 1890, 1080);
    const QRect besideRightPanel(0, 0, 1890, 1080);
    const PlacementCase cases[] = {
        {"click in a top panel", QRect(1000, 15, 1, 1), belowTopPanel, QPoint(810, 30)},
        {"item geometry in a top panel", QRect(990, 4, 22, 22), belowTopPanel, QPoint(810, 30)},
        {"click in a bottom panel", QRect(1000, 1065, 1, 1), aboveBottomPanel, QPoint(810, 500)},
        {"top-right corner: kept on screen", QRect(1910, 15, 1, 1), belowTopPanel, QPoint(1540, 30)},
        {"bottom-left corner: kept on screen", QRect(3, 1070, 1, 1), aboveBottomPanel, QPoint(0, 500)},
        {"left vertical panel: beside it", QRect(15, 600, 1, 1), besideLeftPanel, QPoint(30, 325)},
        {"right vertical panel: beside it", QRect(1905, 1000, 1, 1), besideRightPanel, QPoint(1510, 530)},
        {"no point from the host (null rect at the cursor)", QRect(QPoint(700, 10), QSize()), belowTopPanel,
         QPoint(510, 30)},
        // No window manager: the usable area is the whole screen, the panel's extent unknown.
        {"click in a top panel that reserves nothing", QRect(1000, 12, 1, 1), QRect(0, 0, 1920, 1080),
         QPoint(810, 29)},
        {"click in a bottom panel that reserves nothing", QRect(1000, 1068, 1, 1), QRect(0, 0, 1920, 1080),
         QPoint(810, 503)},
        {"the cursor far from any edge", QRect(QPoint(1000, 300), QSize()), QRect(0, 0, 1920, 1080), QPoint(810, 305)},
        {"screen smaller than the popup", QRect(100, 10, 1, 1), QRect(0, 30, 300, 400), QPoint(0, 30)},
    };
    for (const PlacementCase& c : cases) {
        EXPECT_EQ(popupPosition(popup, c.anchor, c.available), c.expected) << c.name;
    }
}

TEST(PopupPlacement, AHostsClickPointIsReadInTheUnitsThatMatchThePointer)
{
    // 2560 × 1600 pixels at QT_SCALE_FACTOR=2: 1280 × 800 device-independent; the pointer on an
    // item at the bottom right, at (1230, 790) for us.
    const QList<ScreenLayout> scaled{{QRect(0, 0, 1280, 800), 2.0}};
    const QPoint pointer(1230, 790);
    struct Case {
        QPoint sent;
        QList<ScreenLayout> screens;
        std::optional<QPoint> pointer;
        QRect anchor;
    };
    const Case cases[] = {
        // Root pixels (Plasma, xfce4-panel unscaled): halved.
        {{2460, 1580}, scaled, pointer, {1230, 790, 1, 1}},
        // xfce4-panel under GDK_SCALE=2 sends scaled pixels, ours already: halving them put the
        // popup 665 px from the item.
        {{1230, 790}, scaled, pointer, {1230, 790, 1, 1}},
        // No pointer to compare with: root pixels.
        {{1230, 790}, scaled, std::nullopt, {615, 395, 1, 1}},
        // Unscaled, one reading; a second screen right of the first.
        {{1230, 790}, {{QRect(0, 0, 1280, 800), 1.0}}, pointer, {1230, 790, 1, 1}},
        {{1500, 100}, {{QRect(0, 0, 1280, 800), 1.0}, {QRect(1280, 0, 1920, 1080), 1.0}}, QPoint(1500, 100),
         {1500, 100, 1, 1}},
        // No position, or none on any screen.
        {{0, 0}, scaled, pointer, QRect()},
        {{9000, 9000}, scaled, pointer, QRect()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hostClickAnchor(c.sent, c.screens, c.pointer), c.anchor) << c.sent.x() << "," << c.sent.y();
    }
}

TEST(PopupPlacement, OnGnomeItOpensUnderTheTopBarAtTheStatusAreasEnd)
{
    const QSize popup(380, 550);
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        const char* name;
        QRect available;
        bool rightToLeft;
        QPoint expected;
    };
    const Case cases[] = {
        {"the bar reserves its 32 points", QRect(0, 32, 1280, 768), false, QPoint(900, 36)},
        {"a taller bar at a larger text size", QRect(0, 40, 1280, 760), false, QPoint(900, 44)},
        {"nothing reserved: the bar's own height", screen, false, QPoint(900, 36)},
        {"right to left: the left end", QRect(0, 32, 1280, 768), true, QPoint(0, 36)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(popupPosition(popup, statusAreaAnchor(screen, c.available, c.rightToLeft), c.available), c.expected)
            << c.name;
    }
    // A second screen to the right of the first: its own bar's end.
    EXPECT_EQ(popupPosition(popup, statusAreaAnchor(QRect(1280, 0, 1920, 1080), QRect(1280, 32, 1920, 1048), false),
                            QRect(1280, 32, 1920, 1048)),
              QPoint(2820, 36));
    EXPECT_TRUE(isGnomeSession(QStringLiteral("ubuntu:GNOME")));
    EXPECT_FALSE(isGnomeSession(QStringLiteral("KDE")));
}

TEST(PopupPlacement, OnABarThatReservesAStripItOpensAtTheBarsEnd)
{
    const QSize popup(380, 550);
    const QRect screen(0, 0, 1280, 800);
    struct Case {
        const char* name;
        QRect available;
        bool rightToLeft;
        QPoint expected;
    };
    const Case cases[] = {
        {"top bar: under it, flush right", QRect(0, 26, 1280, 774), false, QPoint(900, 30)},
        {"top bar, right to left: flush left", QRect(0, 26, 1280, 774), true, QPoint(0, 30)},
        {"bottom bar: above it", QRect(0, 0, 1280, 770), false, QPoint(900, 216)},
        {"left bar: beside it, at the bottom", QRect(40, 0, 1240, 800), false, QPoint(44, 250)},
        {"right bar: beside it, at the bottom", QRect(0, 0, 1240, 800), false, QPoint(856, 250)},
    };
    for (const Case& c : cases) {
        const std::optional<QRect> anchor = barEndAnchor(screen, c.available, c.rightToLeft);
        ASSERT_TRUE(anchor) << c.name;
        EXPECT_EQ(popupPosition(popup, *anchor, c.available), c.expected) << c.name;
    }
    // sway at scale 2 on a 2560 × 1600 output: 1280 × 800 logical, a second output beside it.
    const QRect second(1280, 0, 1280, 800);
    EXPECT_EQ(popupPosition(popup, *barEndAnchor(second, QRect(1280, 26, 1280, 774), false), QRect(1280, 26, 1280, 774)),
              QPoint(2180, 30));
    EXPECT_FALSE(barEndAnchor(screen, screen, false)) << "nothing reserved";
}

TEST(PopupPlacement, ThePopupsKindFollowsThePlatformAndTheSession)
{
    struct Case {
        const char* platform;
        const char* desktop;
        const char* waylandDisplay;
        PopupKind expected;
    };
    const Case cases[] = {
        {"xcb", "XFCE", "", PopupKind::grabbing},
        {"xcb", "KDE", "", PopupKind::grabbing},
        {"xcb", "GNOME", "", PopupKind::grabbing},  // GNOME on Xorg: a real pointer grab
        {"xcb", "ubuntu:GNOME", "wayland-0", PopupKind::focused},
        {"xcb", "KDE", "wayland-0", PopupKind::focused},  // kwin gives an unmanaged window no keys
        {"xcb", "sway", "wayland-1", PopupKind::grabbing},
        {"wayland", "GNOME", "wayland-0", PopupKind::tool},
        {"wayland", "sway", "wayland-1", PopupKind::tool},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(popupKind(QString::fromLatin1(c.platform), QString::fromLatin1(c.desktop),
                            QString::fromLatin1(c.waylandDisplay)),
                  c.expected)
            << c.platform << " " << c.desktop << " " << c.waylandDisplay;
    }
}

} // namespace
} // namespace voltari

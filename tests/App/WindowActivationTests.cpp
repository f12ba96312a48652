// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/WindowActivation.h"
#include "Fakes/GuiApplication.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace voltari {
namespace {

TEST(WindowActivation, WaylandSessionsRunThroughXWaylandButSwayUnlessThePlatformIsNamed)
{
    const struct {
        const char* qpa;
        const char* wayland;
        const char* x11;
        const char* sway;
        std::optional<QByteArray> platform;
    } cases[] = {
        {"", "wayland-0", ":0", "", QByteArray("xcb;wayland")},
        {"wayland", "wayland-0", ":0", "", std::nullopt},  // the user's choice
        {"", "wayland-0", "", "", std::nullopt},           // no XWayland: Wayland it is
        {"", "", ":0", "", std::nullopt},                  // an X11 session
        {"", "", "", "", std::nullopt},
        // sway: natively, placed over its IPC, drawn at the output's scale.
        {"", "wayland-1", ":0", "/run/user/1000/sway-ipc.sock", QByteArray("wayland;xcb")},
        {"", "wayland-1", "", "/run/user/1000/sway-ipc.sock", std::nullopt},
        {"xcb", "wayland-1", ":0", "/run/user/1000/sway-ipc.sock", std::nullopt},
        {"", "", ":0", "/run/user/1000/sway-ipc.sock", std::nullopt},  // i3 has no SWAYSOCK; an X11 session
    };
    for (const auto& c : cases) {
        EXPECT_EQ(preferredPlatform(c.qpa, c.wayland, c.x11, c.sway), c.platform)
            << c.qpa << "|" << c.wayland << "|" << c.x11 << "|" << c.sway;
    }
}

TEST(WindowActivation, TheStartupIdIsQuotedAsTheProtocolAsks)
{
    EXPECT_EQ(startupRemoveMessage(QStringLiteral("gnome-shell/voltari/2-0_TIME9")),
              QByteArray("remove: ID=gnome-shell/voltari/2-0_TIME9") + '\0');
    EXPECT_EQ(startupRemoveMessage(QStringLiteral("a b\"c\\d")), QByteArray("remove: ID=a\\ b\\\"c\\\\d") + '\0');
}

TEST(WindowActivation, OffX11TheTokenIsLeftForQtsWaylandActivation)
{
    testing::ensureGuiApplication();
    qunsetenv("XDG_ACTIVATION_TOKEN");
    QWidget window;
    showActivated(window, std::nullopt);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(qEnvironmentVariableIsSet("XDG_ACTIVATION_TOKEN"));
    showActivated(window, QStringLiteral("kwin-42"));
    EXPECT_EQ(qgetenv("XDG_ACTIVATION_TOKEN"), QByteArray("kwin-42"));
    qunsetenv("XDG_ACTIVATION_TOKEN");
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QWidget;

namespace voltari {

// The Qt platform Voltari asks for, given the session's environment (QT_QPA_PLATFORM,
// WAYLAND_DISPLAY, DISPLAY, SWAYSOCK); absent to leave Qt's own choice. A Wayland client cannot
// place its windows, and GNOME and Plasma run XWayland, so on a Wayland session with an X
// display Voltari runs through it: the popup then opens by the item, and GNOME decorates the
// settings window as its own. sway 1.7 draws X11 windows at scale 1 and scales them up (blocky
// text at scale 2), but places a native window where its IPC says (see SwayIpc), so there it
// runs natively. A platform the user names wins; a missing one, Qt follows with the next.
std::optional<QByteArray> preferredPlatform(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
                                            const QByteArray& x11Display, const QByteArray& swaySocket = {});

// Prepares `window`, about to be shown in answer to the click that brought `token` (the
// activation token the tray host handed over): on X11 the token is the startup notification id,
// set on the window and announced as complete; on Wayland Qt's own activation reads it from
// XDG_ACTIVATION_TOKEN. The desktop then ends its busy cursor and lets the window take focus.
void applyActivationToken(QWidget& window, const std::optional<QString>& token);
// The same, then shows the window raised and activated.
void showActivated(QWidget& window, const std::optional<QString>& token);

// On X11, asks the window manager to list `window` in no taskbar or pager: kwin lists a managed
// utility window in both (mutter does not). Before the window is first shown; Qt keeps the
// states it does not set itself.
void skipTaskbarAndPager(QWidget& window);

// The "remove" startup notification message for `id`, quoted as the startup notification
// protocol asks (backslash before space, quote and backslash), with its terminating NUL.
QByteArray startupRemoveMessage(const QString& id);

} // namespace voltari

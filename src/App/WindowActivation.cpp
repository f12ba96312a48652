// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/WindowActivation.h"

#include <QGuiApplication>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstring>

namespace voltari {

namespace {

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The startup notification protocol: the message in 20-byte pieces, the first as
// _NET_STARTUP_INFO_BEGIN, the rest as _NET_STARTUP_INFO, to the root window from a window of
// our own.
void broadcastStartupMessage(xcb_connection_t* connection, xcb_window_t sender, const QByteArray& message)
{
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    if (!screen) {
        return;
    }
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");
    for (qsizetype offset = 0; offset < message.size(); offset += 20) {
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 8;
        event.window = sender;
        event.type = offset == 0 ? begin : more;
        std::memcpy(event.data.data8, message.constData() + offset, std::size_t(std::min<qsizetype>(20, message.size() - offset)));
        xcb_send_event(connection, 0, screen->root, XCB_EVENT_MASK_PROPERTY_CHANGE, reinterpret_cast<const char*>(&event));
    }
    xcb_flush(connection);
}

} // namespace

std::optional<QByteArray> preferredPlatform(const QByteArray& qpaPlatform, const QByteArray& waylandDisplay,
                                            const QByteArray& x11Display, const QByteArray& swaySocket)
{
    if (!qpaPlatform.isEmpty() || waylandDisplay.isEmpty()) {
        return std::nullopt;
    }
    if (!swaySocket.isEmpty()) {
        // XWayland after it: without Qt's Wayland plugin (qt6-wayland) that is what remains.
        return x11Display.isEmpty() ? std::nullopt : std::optional<QByteArray>("wayland;xcb");
    }
    if (x11Display.isEmpty()) {
        return std::nullopt;
    }
    // Wayland after it: where the X display refuses us (no authority), Qt tries the next.
    return QByteArray("xcb;wayland");
}

QByteArray startupRemoveMessage(const QString& id)
{
    QByteArray quoted;
    for (const char character : id.toUtf8()) {
        if (character == ' ' || character == '"' || character == '\\') {
            quoted += '\\';
        }
        quoted += character;
    }
    return QByteArray("remove: ID=") + quoted + '\0';
}

void applyActivationToken(QWidget& window, const std::optional<QString>& token)
{
    if (!token || token->isEmpty()) {
        return;
    }
    // Only the xcb platform's: the offscreen one answers the same interface without windows.
    auto* x11 = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (!x11 || !x11->connection()) {
        // Read, and cleared, by the Wayland platform's next activation request.
        qputenv("XDG_ACTIVATION_TOKEN", token->toUtf8());
        return;
    }
    const QByteArray id = token->toUtf8();
    xcb_connection_t* connection = x11->connection();
    const auto windowId = xcb_window_t(window.winId());
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, windowId, internAtom(connection, "_NET_STARTUP_ID"),
                        internAtom(connection, "UTF8_STRING"), 8, uint32_t(id.size()), id.constData());
    broadcastStartupMessage(connection, windowId, startupRemoveMessage(*token));
}

void skipTaskbarAndPager(QWidget& window)
{
    auto* x11 = qGuiApp && QGuiApplication::platformName() == QLatin1String("xcb")
                    ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                    : nullptr;
    if (!x11 || !x11->connection()) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    const xcb_atom_t states[] = {internAtom(connection, "_NET_WM_STATE_SKIP_TASKBAR"),
                                 internAtom(connection, "_NET_WM_STATE_SKIP_PAGER")};
    xcb_change_property(connection, XCB_PROP_MODE_APPEND, xcb_window_t(window.winId()),
                        internAtom(connection, "_NET_WM_STATE"), XCB_ATOM_ATOM, 32, 2, states);
    xcb_flush(connection);
}

void showActivated(QWidget& window, const std::optional<QString>& token)
{
    applyActivationToken(window, token);
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/LoginItemService.h"

#include <filesystem>
#include <optional>
#include <string>

namespace voltari {

// The login item as an XDG autostart entry, <configHome>/autostart/<desktopId>.desktop, which
// the session starts at login. Enabled means the session will start it: a readable entry with
// a [Desktop Entry] group and an Exec, neither Hidden nor switched off with
// X-GNOME-Autostart-enabled=false (what GNOME's own tools write). Registering writes the whole
// entry anew, so it also switches such an entry back on. There is no approval step, so
// requiresApproval is never reported.
class XdgAutostartLoginItem final : public LoginItemService {
public:
    // `configHome`: the user's XDG config directory (xdgConfigHomeFromEnvironment()); a relative
    // or empty one makes every change fail. `desktopId`: the entry's file name without
    // ".desktop". `executablePath`: the absolute path of the program the session starts.
    XdgAutostartLoginItem(std::filesystem::path configHome, std::string desktopId,
                          std::filesystem::path executablePath);

    LoginItemStatus status() override;
    // Creates the autostart directory when missing and replaces the entry, whole, atomically.
    std::optional<LoginItemError> registerItem() override;
    // Deletes the entry; a missing entry is no failure.
    std::optional<LoginItemError> unregisterItem() override;

    const std::filesystem::path& entryPath() const { return m_entryPath; }

private:
    std::filesystem::path m_configHome;
    std::filesystem::path m_autostartDirectory;
    std::filesystem::path m_entryPath;
    std::filesystem::path m_executablePath;
};

// The Exec value that starts `executablePath` with no arguments, as written in the file: quoted
// when it holds a character the command line reserves, `%` doubled, then string-escaped.
std::string desktopEntryExecValue(const std::string& executablePath);

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config; empty when neither variable
// gives an absolute path. Null means unset.
std::filesystem::path xdgConfigHome(const char* xdgConfigHomeVariable, const char* homeVariable);

// xdgConfigHome() with this process's environment.
std::filesystem::path xdgConfigHomeFromEnvironment();

} // namespace voltari

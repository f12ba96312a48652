// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace voltari {

// A program and its fixed arguments, started without a shell.
struct LaunchCommand {
    QString program;  // absolute path
    QStringList arguments;

    friend bool operator==(const LaunchCommand&, const LaunchCommand&) = default;
};

// The desktop's own power settings for the desktops named in XDG_CURRENT_DESKTOP (a
// colon-separated list, most specific first): the first desktop that has a power settings
// page whose program is installed. `findExecutable` maps a program name to its absolute path,
// empty when it is not installed. None for a desktop without one.
std::optional<LaunchCommand> powerSettingsCommand(const QString& currentDesktops,
                                                  const std::function<QString(const QString&)>& findExecutable);

// Opens the desktop's power settings; the dashboard's "Battery Settings" button, shown only
// where there is a page to open.
class PowerSettingsOpener {
public:
    virtual ~PowerSettingsOpener() = default;
    // Whether this desktop has a power settings page that is installed.
    virtual bool isAvailable() const { return true; }
    // Silently does nothing where the desktop has no such page or it cannot be started.
    virtual void openPowerSettings() = 0;
};

// Starts the command for this session's desktop, detached, so it outlives a closed popup and
// is never waited for.
class DesktopPowerSettingsOpener final : public PowerSettingsOpener {
public:
    bool isAvailable() const override;
    void openPowerSettings() override;
};

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/PowerSettingsOpener.h"

#include <QProcess>
#include <QStandardPaths>

#include <array>

namespace voltari {
namespace {

struct Candidate {
    const char* desktop;  // as XDG_CURRENT_DESKTOP names it, compared without case
    const char* program;
    std::array<const char*, 1> arguments;  // a null entry ends the list
};

// Each desktop's power page, newest form first: Plasma 6 renamed both the program and the
// module (systemsettings kcm_powerdevilprofilesconfig; Plasma 5: systemsettings5
// powerdevilprofilesconfig).
constexpr Candidate kCandidates[] = {
    {"GNOME", "gnome-control-center", {"power"}},
    {"KDE", "systemsettings", {"kcm_powerdevilprofilesconfig"}},
    {"KDE", "systemsettings5", {"powerdevilprofilesconfig"}},
    {"XFCE", "xfce4-power-manager-settings", {nullptr}},
    {"X-Cinnamon", "cinnamon-settings", {"power"}},
    {"MATE", "mate-power-preferences", {nullptr}},
    {"LXQt", "lxqt-config-powermanagement", {nullptr}},
};

} // namespace

std::optional<LaunchCommand> powerSettingsCommand(const QString& currentDesktops,
                                                  const std::function<QString(const QString&)>& findExecutable)
{
    for (const QString& desktop : currentDesktops.split(u':', Qt::SkipEmptyParts)) {
        for (const Candidate& candidate : kCandidates) {
            if (desktop.compare(QLatin1String(candidate.desktop), Qt::CaseInsensitive) != 0) {
                continue;
            }
            const QString program = findExecutable(QString::fromLatin1(candidate.program));
            if (program.isEmpty()) {
                continue;
            }
            LaunchCommand command{program, {}};
            for (const char* argument : candidate.arguments) {
                if (argument != nullptr) {
                    command.arguments.append(QString::fromLatin1(argument));
                }
            }
            return command;
        }
    }
    return std::nullopt;
}

namespace {

// A look along PATH: a few stat calls, cheap enough for each time the dashboard is shown.
std::optional<LaunchCommand> sessionCommand()
{
    return powerSettingsCommand(qEnvironmentVariable("XDG_CURRENT_DESKTOP"),
                                [](const QString& name) { return QStandardPaths::findExecutable(name); });
}

} // namespace

bool DesktopPowerSettingsOpener::isAvailable() const
{
    return sessionCommand().has_value();
}

void DesktopPowerSettingsOpener::openPowerSettings()
{
    const std::optional<LaunchCommand> command = sessionCommand();
    if (command) {
        QProcess::startDetached(command->program, command->arguments);
    }
}

} // namespace voltari

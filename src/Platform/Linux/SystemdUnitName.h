// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltari {

// The cgroup path of the unified hierarchy: what follows "0::" in the text of
// /proc/PID/cgroup. None when the file has no such line (a pure cgroup v1 machine).
std::optional<std::string_view> unifiedCgroupPath(std::string_view cgroupFile);

// Desktop file ids (without ".desktop") that a unit named by a desktop launcher may stand
// for, most likely first; empty for any other unit. Forms read:
//   app-[<launcher>-]<id>-<random>.scope       GNOME, KDE, Flatpak (launcher "flatpak")
//   app-[<launcher>-]<id>[@<random>].service   KDE, systemd-run
//   app-<id>@autostart.service, app-<id>-autostart.service   XDG autostart
//   app-[<launcher>-]<id>.slice                a slice that groups one application's units
//   snap.<snap>.<app>-<uuid>.scope             Snap, whose desktop files are <snap>_<app>
// Launchers escape every byte but [A-Za-z0-9:_.] as \xNN, so a raw '-' separates parts. The
// launcher segment is optional and looks like any other word, so an id with a raw '-' from a
// launcher that does not escape comes out both without and with its first segment.
std::vector<std::string> applicationIdsFromUnitName(std::string_view unitName);

// The ids of a whole cgroup path: those of its last component (the process's own unit), then
// those of each enclosing app-*.slice from the innermost out. A terminal that runs its shells
// in scopes of their own (vte-spawn-<uuid>.scope) inside app-<terminal id>.slice is named by
// the slice.
std::vector<std::string> applicationIdsFromCgroupPath(std::string_view cgroupPath);

// Decodes the \xNN escapes of a unit name; anything else stays as it is.
std::string unescapeUnitName(std::string_view escaped);

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/Linux/DesktopEntry.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltari {

// Which desktop entries' programs claim the processes that run them, as plain rules.

// Whether an Exec program runs something else rather than being the application: shells,
// interpreters and launchers. Such a program's processes are never claimed by the entry.
// Version digits are ignored ("python3.11" is "python").
bool isWrapperProgram(std::string_view fileName);

// How strongly an entry's Exec and TryExec programs claim their processes, lower first:
// entries shown in menus before NoDisplay ones (+2), then an Exec with no arguments but
// field codes before one with (+1), so "browser %u" wins over a web-app launcher
// "browser --app=...". None when its programs claim nothing: a Hidden entry is deleted, and
// a Terminal entry's program runs inside a terminal window, which is the application the
// user sees (as for any command started there); a process may still belong to either
// through its unit.
std::optional<int> programClaimRank(const DesktopEntry& entry,
                                    const std::optional<std::vector<std::string>>& execArguments);

} // namespace voltari

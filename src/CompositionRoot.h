// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/MachineKind.h"
#include "Platform/LoginItemService.h"
#include "ViewModels/BatteryMonitor.h"

#include <filesystem>
#include <memory>

namespace voltari {

// Where the Linux adapters read this machine; the CLI and tests point them at fixture trees.
struct MachineRoots {
    std::filesystem::path sysfs = "/sys";
    std::filesystem::path procfs = "/proc";
    // Every user's processes, not only the caller's (voltari-cli --all-users, root only).
    bool allUsers = false;
};

// The real services for this machine, one set per monitor.
BatteryMonitor::Services makeMachineServices(const MachineRoots& roots);

// The battery reader alone, for outputs that need no process sampling (voltari-cli's panel lines).
std::unique_ptr<BatteryReader> makeMachineBatteryReader(const MachineRoots& roots);

// Whether this machine is a Mac; read once at start and handed to the dashboard.
MachineKind readThisMachineKind(const MachineRoots& roots);

// The login item of the running executable, for the settings window's launch-at-login switch.
std::unique_ptr<LoginItemService> makeLoginItemService();

} // namespace voltari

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
};

// The real services for this machine, one set per monitor.
BatteryMonitor::Services makeMachineServices(const MachineRoots& roots);

// Whether this machine is a Mac; read once at start and handed to the dashboard.
MachineKind readThisMachineKind(const MachineRoots& roots);

// The login item of the running executable, for the settings window's launch-at-login switch.
std::unique_ptr<LoginItemService> makeLoginItemService();

} // namespace voltari

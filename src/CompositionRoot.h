#pragma once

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

} // namespace voltari

#pragma once

#include "ViewModels/BatteryMonitor.h"

#include <filesystem>
#include <memory>

namespace voltari {

// Where the Linux adapters read this machine; tests and the CLI point them at fixture trees.
struct MachineRoots {
    std::filesystem::path sysfs = "/sys";
    std::filesystem::path procfs = "/proc";
};

std::unique_ptr<BatteryReader> makeBatteryReader(const MachineRoots& roots);

} // namespace voltari

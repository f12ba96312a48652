#pragma once

#include "Models/MachineKind.h"

#include <filesystem>

namespace voltari {

// Whether this Linux machine is a Mac, from sysfs (<root> is "/sys", a fixture tree in tests):
// an Apple SMC driver is loaded (applesmc on Intel Macs, macsmc on Apple Silicon), the
// firmware's DMI vendor is "Apple Inc.", or the device tree's root is compatible with an
// "apple," board. Read once at start; the answer does not change while the machine runs.
MachineKind readMachineKind(const std::filesystem::path& sysfsRoot);

} // namespace voltari

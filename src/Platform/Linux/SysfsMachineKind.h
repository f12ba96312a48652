// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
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

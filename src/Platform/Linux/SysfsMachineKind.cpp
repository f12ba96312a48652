// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/SysfsMachineKind.h"

#include "Platform/Linux/FileDescriptor.h"

#include <array>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>

namespace voltari {
namespace {

namespace fs = std::filesystem;

// Small sysfs attributes only (a DMI string, the device tree's compatible list): 4 KB is
// far more than either holds. Read through the adapters' file module, so a FIFO or a device
// node in a crafted tree cannot block the start.
std::string readSmallAttribute(const fs::path& path)
{
    std::array<char, 4096> buffer{};
    const std::optional<std::size_t> length = readSmallFile(AT_FDCWD, path.c_str(), buffer);
    return length ? std::string(buffer.data(), *length) : std::string();
}

bool pathExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

bool hasAppleSMCDriver(const fs::path& sysfsRoot)
{
    return pathExists(sysfsRoot / "devices" / "platform" / "applesmc.768")  // Intel Macs
        || pathExists(sysfsRoot / "module" / "applesmc")
        || pathExists(sysfsRoot / "module" / "macsmc")                      // Apple Silicon
        || pathExists(sysfsRoot / "module" / "macsmc_hwmon");
}

bool hasAppleFirmwareVendor(const fs::path& sysfsRoot)
{
    std::string vendor = readSmallAttribute(sysfsRoot / "class" / "dmi" / "id" / "sys_vendor");
    while (!vendor.empty() && (vendor.back() == '\n' || vendor.back() == ' ')) {
        vendor.pop_back();
    }
    return vendor == "Apple Inc.";
}

// The root node's "compatible" is a list of NUL-terminated strings, most specific first
// ("apple,j314s", "apple,t6000", "apple,arm-platform").
bool hasAppleDeviceTree(const fs::path& sysfsRoot)
{
    const std::string compatible = readSmallAttribute(sysfsRoot / "firmware" / "devicetree" / "base" / "compatible");
    std::string_view rest(compatible);
    while (!rest.empty()) {
        const std::size_t end = rest.find('\0');
        const std::string_view entry = rest.substr(0, end);
        if (entry.starts_with("apple,")) {
            return true;
        }
        if (end == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(end + 1);
    }
    return false;
}

} // namespace

MachineKind readMachineKind(const std::filesystem::path& sysfsRoot)
{
    const bool isMac = hasAppleSMCDriver(sysfsRoot) || hasAppleFirmwareVendor(sysfsRoot)
        || hasAppleDeviceTree(sysfsRoot);
    return isMac ? MachineKind::Mac : MachineKind::Other;
}

} // namespace voltari

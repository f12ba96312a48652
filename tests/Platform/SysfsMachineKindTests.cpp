// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/SysfsMachineKind.h"
#include "Platform/InChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <string>

namespace voltari {
namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(VOLTARI_FIXTURES_DIR) / "sysfs";

TEST(SysfsMachineKindTests, AnAppleSMCDriverMakesAMac)
{
    EXPECT_EQ(readMachineKind(kFixtures / "intel-mac-user"), MachineKind::Mac);  // applesmc.768
    EXPECT_EQ(readMachineKind(kFixtures / "apple-silicon"), MachineKind::Mac);   // macsmc_hwmon
    EXPECT_EQ(readMachineKind(kFixtures / "acpi-energy-discharging"), MachineKind::Other);
    EXPECT_EQ(readMachineKind(kFixtures / "no-such-tree"), MachineKind::Other);
}

TEST(SysfsMachineKindTests, FirmwareVendorAndDeviceTreeName)
{
    using namespace std::string_literals;
    struct Case {
        const char* file;  // below the sysfs root
        std::string contents;
        MachineKind expected;
    };
    const Case cases[] = {
        {"class/dmi/id/sys_vendor", "Apple Inc.\n", MachineKind::Mac},
        {"class/dmi/id/sys_vendor", "LENOVO\n", MachineKind::Other},
        {"class/dmi/id/sys_vendor", "Apple Inc. Clone\n", MachineKind::Other},
        {"firmware/devicetree/base/compatible", "apple,j314s\0apple,t6000\0apple,arm-platform\0"s, MachineKind::Mac},
        {"firmware/devicetree/base/compatible", "pine64,pinebook-pro\0rockchip,rk3399\0"s, MachineKind::Other},
        {"firmware/devicetree/base/compatible", "google,kukui\0notapple,board\0"s, MachineKind::Other},
        {"firmware/devicetree/base/compatible", "vendor,board\0apple,t8103"s, MachineKind::Mac},  // no final NUL
    };
    std::random_device seed;
    for (const Case& c : cases) {
        const fs::path root = fs::temp_directory_path()
            / ("voltari-machine-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
        const fs::path file = root / c.file;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << c.contents;
        EXPECT_EQ(readMachineKind(root), c.expected) << c.file << ": " << c.contents.c_str();
        fs::remove_all(root);
    }
}

TEST(SysfsMachineKindTests, AFifoInPlaceOfAnAttributeDoesNotBlock)
{
    const fs::path root = fs::temp_directory_path() / ("voltari-machine-fifo-" + std::to_string(::getpid()));
    fs::create_directories(root / "class/dmi/id");
    fs::create_directories(root / "firmware/devicetree/base");
    ASSERT_EQ(::mkfifo((root / "class/dmi/id/sys_vendor").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((root / "firmware/devicetree/base/compatible").c_str(), 0600), 0);
    EXPECT_TRUE(testing::inChildProcess([&] { return readMachineKind(root) == MachineKind::Other; },
                                        std::chrono::seconds(3)));
    fs::remove_all(root);
}

} // namespace
} // namespace voltari

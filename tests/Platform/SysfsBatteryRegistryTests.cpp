// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/SysfsBatteryRegistry.h"

#include "Fakes/FakeWallClock.h"
#include "Platform/FlatProperties.h"
#include "Platform/Linux/SysfsSMCDriver.h"
#include "Services/BatteryReader.h"
#include "Platform/InChildProcess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace voltari {
namespace {

namespace fs = std::filesystem;

using testing::FlatMap;
using testing::with;

const fs::path kFixtures = fs::path(VOLTARI_FIXTURES_DIR) / "sysfs";

std::optional<FlatMap> flatProperties(SysfsBatteryRegistry& registry)
{
    const auto properties = registry.batteryProperties();
    if (!properties) {
        return std::nullopt;
    }
    FlatMap flat = testing::flattened(*properties);
    // The wear keys have their own table (BatteryHealthTests).
    for (const char* key : {"AppleRawMaxCapacity", "DesignCapacity", "CapacityIsEnergy", "CycleCount",
                            "BatteryTechnology", "Manufacturer", "DeviceName"}) {
        flat.erase(key);
    }
    return flat;
}

struct FixtureCase {
    const char* tree;
    std::optional<FlatMap> properties;
    std::optional<std::string> providingType;
};

void PrintTo(const FixtureCase& fixture, std::ostream* os)
{
    *os << fixture.tree;
}

class SysfsBatteryRegistryFixtureTest : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(SysfsBatteryRegistryFixtureTest, YieldsTheRegistryKeysAndTheProvidingType)
{
    const FixtureCase& fixture = GetParam();
    SysfsBatteryRegistry registry(kFixtures / fixture.tree);
    EXPECT_EQ(flatProperties(registry), fixture.properties);
    EXPECT_EQ(registry.providingPowerSourceType(), fixture.providingType);
}

INSTANTIATE_TEST_SUITE_P(
    Trees, SysfsBatteryRegistryFixtureTest,
    ::testing::Values(
        // power_now is a magnitude; the sign comes from "Discharging". No temp, no times.
        FixtureCase{"acpi-energy-discharging",
                    with({{"CurrentCapacity", "int 73"},
                          {"ExternalConnected", "bool false"},
                          {"IsCharging", "bool false"},
                          {"Voltage", "int 11873"},
                          // 38.15 Wh at 11.873 V; the reader multiplies back to the energy.
                          {"AppleRawCurrentCapacity", "int 3213"},
                          {"PowerTelemetryData.BatteryPower", "int -9845"}}),
                    "Battery Power"},
        // 12.35 V × 1.85 A = 22847.5 mW; (4.400 − 2.112 Ah) / 1.85 A = 74.2 min.
        FixtureCase{"acpi-charge-charging",
                    with({{"CurrentCapacity", "int 48"},
                          {"ExternalConnected", "bool true"},
                          {"IsCharging", "bool true"},
                          {"Voltage", "int 12350"},
                          {"AppleRawCurrentCapacity", "int 2112"},
                          {"InstantAmperage", "int 1850"},
                          {"PowerTelemetryData.BatteryPower", "int 22848"},
                          {"AvgTimeToFull", "int 65535"},
                          {"InstantTimeToFull", "int 65535"},
                          {"BatteryData.AvgTimeToFull", "int 74"}},
                         {}),
                    "AC Power"},
        // Already negative: stays negative, not flipped. 3.812 V × −0.612 A; 31.2 °C.
        FixtureCase{"bq27xxx-signed",
                    with({{"CurrentCapacity", "int 64"},
                          {"ExternalConnected", "bool false"},
                          {"IsCharging", "bool false"},
                          {"Voltage", "int 3812"},
                          {"AppleRawCurrentCapacity", "int 1857"},
                          // Its own time to empty: 22800 s and 22260 s.
                          {"AvgTimeToEmpty", "int 380"},
                          {"InstantTimeToEmpty", "int 371"},
                          {"InstantAmperage", "int -612"},
                          {"Amperage", "int -598"},
                          {"PowerTelemetryData.BatteryPower", "int -2333"},
                          {"Temperature", "double 3043.50"}}),
                    "Battery Power"},
        // 51.54 of 93.70 Wh is 55 %, not the 68.5 % mean; the mouse is not counted.
        FixtureCase{"two-batteries",
                    with({{"CurrentCapacity", "int 55"},
                          {"ExternalConnected", "bool false"},
                          {"IsCharging", "bool false"},
                          {"Voltage", "int 11950"},
                          // 51.54 Wh over the mean voltage.
                          {"AppleRawCurrentCapacity", "int 4313"},
                          {"PowerTelemetryData.BatteryPower", "int -8120"}}),
                    "Battery Power"},
        // Energy and charge do not add up: the mean of 80 and 61 %. BAT1's power is V × I.
        FixtureCase{"two-batteries-mixed",
                    with({{"CurrentCapacity", "int 71"},
                          {"ExternalConnected", "bool false"},
                          {"IsCharging", "bool false"},
                          {"Voltage", "int 11500"},
                          // 40 Wh and 1.22 Ah × 11 V: 53.42 Wh over the mean voltage.
                          {"AppleRawCurrentCapacity", "int 4645"},
                          {"PowerTelemetryData.BatteryPower", "int -9400"}}),
                    "Battery Power"},
        FixtureCase{"peripheral-only", std::nullopt, std::nullopt},
        // 20 V × 3.25 A on the UCSI sink port; the idle second port adds nothing.
        FixtureCase{"full-on-ac",
                    with({{"CurrentCapacity", "int 100"},
                          {"ExternalConnected", "bool true"},
                          {"IsCharging", "bool false"},
                          {"Voltage", "int 13050"},
                          {"AppleRawCurrentCapacity", "int 3862"},
                          {"PowerTelemetryData.BatteryPower", "int 0"},
                          {"AdapterDetails.Watts", "int 65"},
                          {"PowerDistribution.IPDInputPower", "int 65000"}}),
                    "AC Power"},
        // Below 100 % but not charging: no estimate from the missing energy.
        FixtureCase{"not-charging-limit",
                    with({{"CurrentCapacity", "int 80"},
                          {"ExternalConnected", "bool true"},
                          {"IsCharging", "bool false"},
                          {"Voltage", "int 12980"},
                          {"AppleRawCurrentCapacity", "int 3538"},
                          {"PowerTelemetryData.BatteryPower", "int 0"},
                          {"ChargeLimit.EndThreshold", "int 80"},
                          {"ChargeLimit.StartThreshold", "int 75"}}),
                    "AC Power"},
        // The SMC's own time to full (49 min) and the hwmon's input and system power.
        FixtureCase{"apple-silicon",
                    with({{"CurrentCapacity", "int 62"},
                          {"ExternalConnected", "bool true"},
                          {"IsCharging", "bool true"},
                          {"Voltage", "int 12701"},
                          // Its time_to_empty_now is 0 while charging: no estimate, no key.
                          {"AppleRawCurrentCapacity", "int 2313"},
                          {"InstantAmperage", "int 2350"},
                          {"Temperature", "double 3039.50"},
                          {"PowerTelemetryData.SystemPowerIn", "int 48600"},
                          {"PowerTelemetryData.BatteryPower", "int 29847"},
                          {"PowerTelemetryData.SystemLoad", "int 18430"},
                          {"AvgTimeToFull", "int 65535"},
                          {"InstantTimeToFull", "int 49"},
                          {"BatteryData.AvgTimeToFull", "int 65535"},
                          // Charges to 100 %: the SMC's own time to full stands.
                          {"ChargeLimit.EndThreshold", "int 100"},
                          {"ChargeLimit.StartThreshold", "int 75"}},
                         {}),
                    "AC Power"},
        // Every value unusable: a battery is there, nothing else is known.
        FixtureCase{"garbage", with({{"IsCharging", "bool false"}}), std::nullopt}),
    [](const ::testing::TestParamInfo<FixtureCase>& param) {
        std::string name = param.param.tree;
        for (char& c : name) {
            if (c == '-') {
                c = '_';
            }
        }
        return name;
    });

// A scratch /sys tree, removed afterwards.
class ScratchSysfs {
public:
    ScratchSysfs()
    {
        std::string pattern = (fs::temp_directory_path() / "voltari-sysfs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        m_root = pattern;
    }
    ~ScratchSysfs() { fs::remove_all(m_root); }
    ScratchSysfs(const ScratchSysfs&) = delete;
    ScratchSysfs& operator=(const ScratchSysfs&) = delete;

    const fs::path& root() const { return m_root; }

    void write(const fs::path& relative, const std::string& text) const
    {
        const fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text << '\n';
    }

    // A battery: every attribute of `attributes` as a file.
    void battery(const std::string& name, const std::map<std::string, std::string>& attributes) const
    {
        write("class/power_supply/" + name + "/type", "Battery");
        for (const auto& [attribute, value] : attributes) {
            write("class/power_supply/" + name + "/" + attribute, value);
        }
    }

private:
    fs::path m_root;
};

std::optional<std::string> flatValue(SysfsBatteryRegistry& registry, const std::string& key)
{
    const auto flat = flatProperties(registry);
    if (!flat) {
        return std::string("no battery");
    }
    const auto found = flat->find(key);
    if (found == flat->end()) {
        return std::nullopt;
    }
    return found->second;
}

// On a real machine class/power_supply/<name> is a symlink into /sys/devices, and a device
// can go away between the listing and the reads.
TEST(SysfsBatteryRegistryTest, FollowsSymlinksAndSkipsVanishedOrUnreadableEntries)
{
    ScratchSysfs sysfs;
    const fs::path device = "devices/LNXSYSTM:00/LNXSYBUS:00/PNP0C0A:00/power_supply/BAT0";
    sysfs.write(device / "type", "Battery");
    sysfs.write(device / "status", "Discharging");
    sysfs.write(device / "energy_full", "50000000");
    sysfs.write(device / "energy_now", "25000000");
    sysfs.write(device / "power_now", "7000000");
    // capacity that cannot be read: read() fails with EISDIR.
    fs::create_directories(sysfs.root() / device / "capacity");
    // voltage_now longer than any attribute: not a number we can trust.
    sysfs.write(device / "voltage_now", std::string(200, '1'));
    // An attribute link whose target is gone.
    fs::create_symlink(sysfs.root() / "nowhere", sysfs.root() / device / "temp");
    fs::create_directories(sysfs.root() / "class/power_supply");
    fs::create_directory_symlink("../../" / device, sysfs.root() / "class/power_supply/BAT0");
    // A battery whose device vanished: the link dangles.
    fs::create_directory_symlink("../../devices/gone/power_supply/BAT1", sysfs.root() / "class/power_supply/BAT1");
    // An empty bay.
    sysfs.battery("BAT2", {{"present", "0"}, {"capacity", "0"}, {"status", "Unknown"}});

    SysfsBatteryRegistry registry(sysfs.root());
    EXPECT_EQ(flatProperties(registry), with({{"CurrentCapacity", "int 50"},
                                              {"IsCharging", "bool false"},
                                              {"PowerTelemetryData.BatteryPower", "int -7000"}}));
    EXPECT_EQ(registry.providingPowerSourceType(), "Battery Power");
}

TEST(SysfsBatteryRegistryTest, NothingThereIsNoBatteryAndNoPowerSource)
{
    SysfsBatteryRegistry registry(fs::path(VOLTARI_FIXTURES_DIR) / "no-such-sysfs");
    EXPECT_EQ(registry.batteryProperties(), std::nullopt);
    EXPECT_EQ(registry.providingPowerSourceType(), std::nullopt);
}

// Line power powering only an accessory, or an AC whose state is unknown, says nothing.
TEST(SysfsBatteryRegistryTest, OnlySystemLinePowerDecidesTheSource)
{
    ScratchSysfs sysfs;
    sysfs.battery("BAT0", {{"status", "Discharging"}, {"capacity", "40"}});
    sysfs.write("class/power_supply/ucsi-source-psy-USBC000:001/type", "USB");
    sysfs.write("class/power_supply/ucsi-source-psy-USBC000:001/scope", "Device");
    sysfs.write("class/power_supply/ucsi-source-psy-USBC000:001/online", "1");
    sysfs.write("class/power_supply/AC/type", "Mains");
    SysfsBatteryRegistry registry(sysfs.root());
    EXPECT_EQ(flatValue(registry, "ExternalConnected"), std::nullopt);
    EXPECT_EQ(registry.providingPowerSourceType(), "Battery Power");

    sysfs.write("class/power_supply/AC/online", "1");
    EXPECT_EQ(flatValue(registry, "ExternalConnected"), "bool true");
    EXPECT_EQ(registry.providingPowerSourceType(), "AC Power");
}

// ChromeOS's EC charger: no voltage_max, the rating is voltage_max_design × current_max.
TEST(SysfsBatteryRegistryTest, RatesAChromeOSChargerFromItsDesignVoltage)
{
    ScratchSysfs sysfs;
    sysfs.battery("BAT0", {{"status", "Charging"}, {"capacity", "40"}});
    const std::string charger = "class/power_supply/CROS_USBPD_CHARGER0/";
    sysfs.write(charger + "type", "USB");
    sysfs.write(charger + "online", "1");
    sysfs.write(charger + "voltage_now", "15060000");
    sysfs.write(charger + "voltage_max_design", "15000000");
    sysfs.write(charger + "current_max", "3000000");
    sysfs.write(charger + "input_current_limit", "-1");
    SysfsBatteryRegistry registry(sysfs.root());
    EXPECT_EQ(flatValue(registry, "AdapterDetails.Watts"), "int 45");
    EXPECT_EQ(flatValue(registry, "PowerDistribution.IPDInputPower"), std::nullopt);
}

// A FIFO in place of an attribute is no value, never a read that waits for a writer.
TEST(SysfsBatteryRegistryTest, AFifoInPlaceOfAnAttributeDoesNotHang)
{
    ScratchSysfs sysfs;
    sysfs.battery("BAT0", {{"status", "Discharging"}, {"energy_full", "50000000"}, {"energy_now", "25000000"},
                           {"power_now", "7000000"}});
    ASSERT_EQ(::mkfifo((sysfs.root() / "class/power_supply/BAT0/capacity").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((sysfs.root() / "class/power_supply/BAT0/voltage_now").c_str(), 0600), 0);
    sysfs.write("class/power_supply/AC/type", "Mains");
    ASSERT_EQ(::mkfifo((sysfs.root() / "class/power_supply/AC/online").c_str(), 0600), 0);
    EXPECT_TRUE(testing::inChildProcess([&] {
        SysfsBatteryRegistry registry(sysfs.root());
        return flatProperties(registry) == with({{"CurrentCapacity", "int 50"},
                                                 {"IsCharging", "bool false"},
                                                 {"PowerTelemetryData.BatteryPower", "int -7000"}})
            && registry.providingPowerSourceType() == "Battery Power";
    }));
}

// The machine's DMI names decide whether capacity is the level (a MacBook Air: it is not).
TEST(SysfsBatteryRegistryTest, ReadsWhetherItIsAnAppleLaptopFromTheDMINames)
{
    ScratchSysfs sysfs;
    sysfs.battery("BAT0", {{"capacity", "60"}, {"energy_full", "60000000"}, {"energy_now", "48000000"}});
    SysfsBatteryRegistry elsewhere(sysfs.root());
    EXPECT_EQ(flatValue(elsewhere, "CurrentCapacity"), "int 60");
    sysfs.write("class/dmi/id/sys_vendor", "Apple Inc.");
    sysfs.write("class/dmi/id/product_name", "MacBookAir7,2");
    SysfsBatteryRegistry macBook(sysfs.root());
    EXPECT_EQ(flatValue(macBook, "CurrentCapacity"), "int 80");
}

// What each fixture machine can measure, through the reader, over two refreshes 2 s apart:
// which sources it has, the charger's output (none on x86 without a system sensor, where the
// battery's charging power alone is not it; the Mac's measured input), and the time left on
// battery, from the first refresh wherever the battery gives its energy (or charge) and power,
// or its own time to empty.
TEST(SysfsBatteryReadingTest, WhatEachFixtureMachineCanMeasure)
{
    struct Case {
        const char* tree;
        MeasuredSources sources;
        std::optional<double> adapterWatts;
        std::optional<std::int64_t> firstTimeToEmpty;
        std::optional<std::int64_t> secondTimeToEmpty;
    };
    const Case cases[] = {
        // x86, energy driver, on battery: 38.15 Wh at 9.845 W.
        {"acpi-energy-discharging", {}, std::nullopt, 232, 232},
        // 21.43 Wh at 38.2 W; the CPU's sensors are not the battery's.
        {"acpi-energy-discharging-fast", {}, std::nullopt, 34, 34},
        // x86 charging at 22.8 W and x86 full with a 65 W charger: the output is not known.
        {"acpi-charge-charging", {}, std::nullopt, std::nullopt, std::nullopt},
        {"full-on-ac", {}, std::nullopt, std::nullopt, std::nullopt},
        // A gauge with its own temperature and time_to_empty_avg (22800 s).
        {"bq27xxx-signed", {.temperature = true}, std::nullopt, 380, 380},
        // Apple Silicon charging: temperature, system and input sensors; the input is the output.
        {"apple-silicon", {.temperature = true, .systemPower = true}, 48.6, std::nullopt, std::nullopt},
        // An Intel Mac on battery, a charge driver: the SMC's temperature, no system sensor;
        // 3.52 Ah at 1.2 A.
        {"intel-mac-user", {.temperature = true}, std::nullopt, 176, 176},
        // 51.54 Wh in two batteries at 8.12 W, one of them idle.
        {"two-batteries", {}, std::nullopt, 381, 381},
        // Energy in one, charge in the other: 40 Wh + 1.22 Ah × 11 V at 5 W + 0.4 A × 11 V.
        {"two-batteries-mixed", {}, std::nullopt, 341, 341},
        {"peripheral-only", {}, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        auto clock = std::make_unique<testing::FakeWallClock>();
        testing::FakeWallClock* time = clock.get();
        BatteryReader reader(std::make_unique<SysfsBatteryRegistry>(kFixtures / c.tree),
                             std::make_unique<SysfsSMCDriver>(kFixtures / c.tree), std::move(clock));
        const BatterySnapshot first = reader.read();
        time->advanceSeconds(2);
        const BatterySnapshot second = reader.read();
        EXPECT_EQ(reader.sources(), c.sources);
        EXPECT_EQ(second.adapterWatts.has_value(), c.adapterWatts.has_value());
        if (second.adapterWatts && c.adapterWatts) {
            EXPECT_NEAR(*second.adapterWatts, *c.adapterWatts, 1e-9);
        }
        EXPECT_EQ(first.timeToEmptyMinutes, c.firstTimeToEmpty);
        EXPECT_EQ(second.timeToEmptyMinutes, c.secondTimeToEmpty);
    }
}

} // namespace
} // namespace voltari

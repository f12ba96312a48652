// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/PowerSupplyMapping.h"
#include "Platform/Linux/SysfsBatteryRegistry.h"
#include "Services/BatteryReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace voltari {
namespace {

// The battery's wear from each fixture tree, read and mapped as the monitor does it.
TEST(BatteryHealthTests, FixtureTreesGiveCapacityCyclesAndIdentity)
{
    struct Case {
        const char* fixture;
        std::optional<double> healthPercent;
        bool isEnergy;
        std::optional<double> fullWattHours;
        std::optional<std::int64_t> cycles;
        std::optional<std::string> technology, manufacturer, model;
    };
    const Case cases[] = {
        {"acpi-energy-discharging", 52.26 / 57.0 * 100, true, 52.26, 212, "Li-ion", "SMP", "5B10W13930"},
        // The charge pair: no watt-hours; a cycle count of 0 is the driver not counting.
        {"acpi-charge-charging", 4.40 / 4.81 * 100, false, std::nullopt, std::nullopt, "Li-ion", "LGC", "DELL"},
        // Two batteries: summed, the mouse's battery left out.
        {"two-batteries", (23.0 + 70.7) / (24.0 + 72.0) * 100, true, 93.7, std::nullopt, "Li-ion", std::nullopt, std::nullopt},
        // No design capacity on one: no health; the rest still shown.
        {"two-batteries-mixed", std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        // Both pairs: energy wins.
        {"apple-silicon", 47.3784 / 49.932 * 100, true, 47.3784, 143, std::nullopt, std::nullopt, "bq40z651"},
        {"garbage", std::nullopt, false, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& expected : cases) {
        SCOPED_TRACE(expected.fixture);
        SysfsBatteryRegistry registry(std::filesystem::path(VOLTARI_FIXTURES_DIR) / "sysfs" / expected.fixture);
        const std::optional<PropertyMap> properties = registry.batteryProperties();
        ASSERT_TRUE(properties);
        const BatteryHealth health = BatteryReader::healthFromRegistry(*properties);
        ASSERT_EQ(health.healthPercent().has_value(), expected.healthPercent.has_value());
        if (expected.healthPercent) {
            EXPECT_NEAR(*health.healthPercent(), *expected.healthPercent, 0.01);
            EXPECT_EQ(health.capacityIsEnergy, expected.isEnergy);
        }
        ASSERT_EQ(health.fullWattHours().has_value(), expected.fullWattHours.has_value());
        if (expected.fullWattHours) {
            EXPECT_NEAR(*health.fullWattHours(), *expected.fullWattHours, 0.001);
        }
        EXPECT_EQ(health.cycleCount, expected.cycles);
        EXPECT_EQ(health.technology, expected.technology);
        EXPECT_EQ(health.manufacturer, expected.manufacturer);
        EXPECT_EQ(health.model, expected.model);
    }
}

// The mapping alone: a negative or zero design, "Unknown" text and empty text are no reading.
TEST(BatteryHealthTests, ImplausibleAttributesAreNoReading)
{
    BatteryAttributes battery;
    battery.status = "Discharging";
    battery.capacity = 50;
    battery.energyFull = 40'000'000;
    battery.energyFullDesign = 0;
    battery.chargeFull = -5;
    battery.chargeFullDesign = 4'000'000;
    battery.cycleCount = -1;
    battery.technology = "Unknown";
    battery.manufacturer = "";
    PowerSupplyAttributes attributes;
    attributes.batteries.push_back(battery);
    const BatteryHealth health = BatteryReader::healthFromRegistry(*registryProperties(attributes));
    EXPECT_EQ(health, BatteryHealth{});
}

} // namespace
} // namespace voltari

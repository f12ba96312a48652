// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/PowerSupplyMapping.h"

#include "Platform/FlatProperties.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace voltari {
namespace {

using testing::FlatMap;
using testing::with;

using Attributes = std::map<std::string, std::string>;

// Turns one attribute's text into a number the way battery() needs it: a missing name, text that
// is no number and a number outside 64 bits all come out as nullopt, so a table row can feed in
// bad text such as "eighty" without failing in the helper itself.
std::optional<std::int64_t> number(const Attributes& attributes, const std::string& name)
{
    const auto found = attributes.find(name);
    if (found == attributes.end()) {
        return std::nullopt;
    }
    try {
        std::size_t used = 0;
        const long long value = std::stoll(found->second, &used);
        // std::stoll stops quietly at the first character it cannot use, so the count of
        // characters read is compared with the length: "80x" reads 80 from two of three characters
        // and is refused.
        return used == found->second.size() ? std::optional<std::int64_t>(value) : std::nullopt;
    } catch (...) {
        // std::stoll throws both when there are no digits and when the value does not fit; either
        // way the attribute counts as unreadable.
        return std::nullopt;
    }
}

// A battery as its sysfs attribute files would give it, by file name.
BatteryAttributes battery(const Attributes& attributes)
{
    BatteryAttributes result;
    // Without a status entry the field keeps its default, which is how the row with no status file
    // is made.
    if (const auto status = attributes.find("status"); status != attributes.end()) {
        result.status = status->second;
    }
    result.capacity = number(attributes, "capacity");
    result.energyNow = number(attributes, "energy_now");
    result.energyFull = number(attributes, "energy_full");
    result.chargeNow = number(attributes, "charge_now");
    result.chargeFull = number(attributes, "charge_full");
    result.voltageNow = number(attributes, "voltage_now");
    result.currentNow = number(attributes, "current_now");
    result.currentAverage = number(attributes, "current_avg");
    result.powerNow = number(attributes, "power_now");
    result.temp = number(attributes, "temp");
    result.timeToFullAverage = number(attributes, "time_to_full_avg");
    result.timeToFullNow = number(attributes, "time_to_full_now");
    // Set from the presence of the file, not from its value: "time_to_full_now" of "0" still sets
    // the flag. The mapping needs this to tell a driver that has no estimate at the moment from
    // one that never offers any, since the two lead to different results in the time tests.
    result.hasTimeToFull = attributes.contains("time_to_full_avg") || attributes.contains("time_to_full_now");
    result.chargeControlEndThreshold = number(attributes, "charge_control_end_threshold");
    result.chargeControlStartThreshold = number(attributes, "charge_control_start_threshold");
    return result;
}

// Wraps one battery with no line power supply. The laptop flag is off by default, so tests that
// leave it out get the ordinary order of level sources, with the driver's capacity first.
PowerSupplyAttributes oneBattery(const Attributes& attributes, bool appleLaptop = false)
{
    PowerSupplyAttributes supplies;
    supplies.batteries.push_back(battery(attributes));
    supplies.appleLaptop = appleLaptop;
    return supplies;
}

// An empty value stands for a supply whose online state could not be read, which is different from
// a supply that reads 0.
LinePowerAttributes linePower(std::optional<std::int64_t> online)
{
    LinePowerAttributes supply;
    supply.online = online;
    return supply;
}

// Runs the whole mapping and picks one property by its dotted path, as text with its type in
// front, such as "int 80" or "bool true". An absent property gives nullopt, so a test can tell
// "not reported" from "reported as zero".
std::optional<std::string> flatValue(const PowerSupplyAttributes& supplies, const std::string& key)
{
    const auto properties = registryProperties(supplies);
    if (!properties) {
        // A text that no row expects: if the mapping returned nothing at all, a test that expects
        // nullopt for a single key fails here instead of passing by accident.
        return std::string("no battery");
    }
    const FlatMap flat = testing::flattened(*properties);
    const auto found = flat.find(key);
    if (found == flat.end()) {
        return std::nullopt;
    }
    return found->second;
}

// One input number serves as both the current and the power of a row. The inputs are in millionths
// and the results in thousandths, so 1500000 becomes 1500 in both expected columns.
struct SignCase {
    const char* status;  // nullptr: no status file
    const char* current;
    const char* expectedAmperage;
    const char* expectedBatteryPower;
};

// Magnitude drivers (ACPI) and signed ones (bq27xxx, macsmc) must both come out signed
// by the status; in the other states the rate has no direction.
TEST(PowerSupplyMappingTest, SignsCurrentAndPowerByStatus)
{
    // Each direction is tried with both input signs: Charging with -1500000 must give 1500, so the
    // driver's own sign is discarded and the status alone decides. For the states without a
    // direction the result is a reported zero, not an absent property.
    const SignCase cases[] = {
        {"Discharging", "1500000", "int -1500", "int -1500"},
        {"Discharging", "-1500000", "int -1500", "int -1500"},
        {"Charging", "1500000", "int 1500", "int 1500"},
        {"Charging", "-1500000", "int 1500", "int 1500"},
        {"Full", "1500000", "int 0", "int 0"},
        {"Not charging", "-1500000", "int 0", "int 0"},
        {"Unknown", "1500000", "int 0", "int 0"},
        {nullptr, "1500000", "int 0", "int 0"},
    };
    for (const SignCase& row : cases) {
        SCOPED_TRACE(row.status != nullptr ? row.status : "(no status)");
        std::map<std::string, std::string> attributes = {{"current_now", row.current}, {"power_now", row.current}};
        // Assigning a null pointer to a std::string is undefined, so the key is left out
        // altogether, which also gives the mapping a battery without a status.
        if (row.status != nullptr) {
            attributes["status"] = row.status;
        }
        const PowerSupplyAttributes supplies = oneBattery(attributes);
        EXPECT_EQ(flatValue(supplies, "InstantAmperage"), row.expectedAmperage);
        EXPECT_EQ(flatValue(supplies, "PowerTelemetryData.BatteryPower"), row.expectedBatteryPower);
    }
}

// The average and instant columns carry the driver's own figures and the estimate column the
// computed one, all in minutes, with 65535 meaning no value. No row expects a driver's figure and
// an estimate together.
struct TimeCase {
    const char* name;
    std::map<std::string, std::string> attributes;
    const char* average;
    const char* instant;
    const char* estimate;
};

TEST(PowerSupplyMappingTest, TakesTheDriversTimeToFullElseEstimatesWhileCharging)
{
    // The base row: 10 Wh are missing and 20 W flow in, so 10 / 20 of an hour gives the 30 minutes
    // of the first case. Rows change one or two of these values to remove a condition the estimate
    // depends on.
    const std::map<std::string, std::string> charging = {
        {"status", "Charging"}, {"energy_full", "50000000"}, {"energy_now", "40000000"}, {"power_now", "20000000"}};
    // std::map::insert keeps what is there: the row's own values win over the base.
    auto plus = [&](std::map<std::string, std::string> extra) {
        extra.insert(charging.begin(), charging.end());
        return extra;
    };
    // Driver values are seconds and come out as rounded minutes: 3600 gives 60 and 1830, which is
    // 30.5 minutes, gives 31. The slow row needs 50000000 hours, or 3000000000 minutes, far above
    // 65535. The charge-based row has 1000000 µAh to go at 2000000 µA, half an hour again.
    const TimeCase cases[] = {
        {"estimate: 10 Wh at 20 W", charging, "int 65535", "int 65535", "int 30"},
        {"driver's own, in seconds", plus({{"time_to_full_avg", "3600"}, {"time_to_full_now", "1830"}}),
         "int 60", "int 31", "int 65535"},
        // The driver has the file but no estimate (macsmc's 0xFFFF): no guess of ours either.
        {"driver says 0", plus({{"time_to_full_now", "0"}}), "int 65535", "int 65535", "int 65535"},
        {"driver says nonsense", plus({{"time_to_full_now", "-60"}}), "int 65535", "int 65535", "int 65535"},
        {"discharging", plus({{"status", "Discharging"}}), "int 65535", "int 65535", "int 65535"},
        {"charging at 0 W", plus({{"power_now", "0"}}), "int 65535", "int 65535", "int 65535"},
        // 50 Wh at 1 µW is decades: past the 16-bit field, no estimate.
        {"absurdly slow", plus({{"energy_now", "0"}, {"power_now", "1"}}), "int 65535", "int 65535", "int 65535"},
        {"over full", plus({{"energy_now", "51000000"}}), "int 65535", "int 65535", "int 65535"},
        {"charge-based",
         {{"status", "Charging"}, {"charge_full", "4000000"}, {"charge_now", "3000000"}, {"current_now", "2000000"}},
         "int 65535", "int 65535", "int 30"},
    };
    for (const TimeCase& row : cases) {
        SCOPED_TRACE(row.name);
        const PowerSupplyAttributes supplies = oneBattery(row.attributes);
        // The driver's figures and the estimate live under different keys, so all three are
        // checked in every row; a figure that slipped into the wrong place would show up even
        // where the right one is correct.
        EXPECT_EQ(flatValue(supplies, "AvgTimeToFull"), row.average);
        EXPECT_EQ(flatValue(supplies, "InstantTimeToFull"), row.instant);
        EXPECT_EQ(flatValue(supplies, "BatteryData.AvgTimeToFull"), row.estimate);
    }
}

// Under a limit the charge stops there: the time to full counts to it, and the driver's own
// figure (which counts to 100 %) is dropped.
TEST(PowerSupplyMappingTest, TimeToFullCountsToTheChargeLimit)
{
    // 50 Wh full, 30 Wh in, 20 W: 60 min to 100 %, 30 min to 80 %.
    const std::map<std::string, std::string> charging = {
        {"status", "Charging"}, {"energy_full", "50000000"}, {"energy_now", "30000000"}, {"power_now", "20000000"}};
    auto plus = [&](std::map<std::string, std::string> extra) {
        extra.insert(charging.begin(), charging.end());
        return extra;
    };
    // At 80 % the target is 40 Wh. With 45 Wh stored the target is already behind, so there is no
    // estimate, although 5 Wh are still missing to full. In the charge-based row 75 % of 4000000
    // is 3000000, which leaves 1000000 µAh at 2000000 µA: 30 minutes.
    const TimeCase cases[] = {
        {"no limit", charging, "int 65535", "int 65535", "int 60"},
        {"limited to 80 %", plus({{"charge_control_end_threshold", "80"}}), "int 65535", "int 65535", "int 30"},
        {"100 % is no limit", plus({{"charge_control_end_threshold", "100"}}), "int 65535", "int 65535", "int 60"},
        {"the driver's own figure stands without a limit", plus({{"time_to_full_now", "3600"}}), "int 65535", "int 60",
         "int 65535"},
        {"and is dropped under one", plus({{"time_to_full_now", "3600"}, {"charge_control_end_threshold", "80"}}),
         "int 65535", "int 65535", "int 30"},
        {"past the limit: no estimate", plus({{"energy_now", "45000000"}, {"charge_control_end_threshold", "80"}}),
         "int 65535", "int 65535", "int 65535"},
        {"charge-based, to 75 %",
         {{"status", "Charging"}, {"charge_full", "4000000"}, {"charge_now", "2000000"}, {"current_now", "2000000"},
          {"charge_control_end_threshold", "75"}},
         "int 65535", "int 65535", "int 30"},
    };
    // The two rows with a driver's figure of 3600 belong together: without a limit it appears as
    // 60 and suppresses the estimate, with a limit of 80 it disappears and the estimate of 30
    // takes its place.
    for (const TimeCase& row : cases) {
        SCOPED_TRACE(row.name);
        const PowerSupplyAttributes supplies = oneBattery(row.attributes);
        EXPECT_EQ(flatValue(supplies, "AvgTimeToFull"), row.average);
        EXPECT_EQ(flatValue(supplies, "InstantTimeToFull"), row.instant);
        EXPECT_EQ(flatValue(supplies, "BatteryData.AvgTimeToFull"), row.estimate);
    }
}

// With several batteries one limit is reported for the whole machine. Both expected values come
// from the second battery; the 60 and 40 of the first are passed over, and a battery without
// thresholds does not cancel the limit of the others.
TEST(PowerSupplyMappingTest, ChargeLimitIsTheHighestEndThresholdWithItsStart)
{
    PowerSupplyAttributes supplies;
    supplies.batteries.push_back(battery({{"charge_control_end_threshold", "60"}, {"charge_control_start_threshold", "40"}}));
    supplies.batteries.push_back(battery({{"charge_control_end_threshold", "80"}, {"charge_control_start_threshold", "75"}}));
    supplies.batteries.push_back(battery({}));
    EXPECT_EQ(flatValue(supplies, "ChargeLimit.EndThreshold"), "int 80");
    EXPECT_EQ(flatValue(supplies, "ChargeLimit.StartThreshold"), "int 75");
    // Not a percentage, or 0 (charging off altogether): no limit.
    for (const char* end : {"0", "-1", "101", "eighty"}) {
        SCOPED_TRACE(end);
        // The first three values reach the mapping as numbers and must be refused there by range;
        // "eighty" is already dropped by number(), so it arrives as a missing threshold.
        EXPECT_EQ(flatValue(oneBattery({{"charge_control_end_threshold", end}}), "ChargeLimit.EndThreshold"), std::nullopt);
    }
    // The end threshold of 90 is valid on purpose: the start must be missing because 250 is no
    // percentage, not because there is no limit to attach it to.
    EXPECT_EQ(flatValue(oneBattery({{"charge_control_end_threshold", "90"}, {"charge_control_start_threshold", "250"}}),
                        "ChargeLimit.StartThreshold"),
              std::nullopt);
}

// No capacity is given, so the level has to be computed. The two sources disagree, which shows the
// one that was used: 33.25 of 50 Wh is 66.5 %, rounded to 67, where the charge would give 25.
TEST(PowerSupplyMappingTest, LevelFallsBackToEnergyThenCharge)
{
    EXPECT_EQ(flatValue(oneBattery({{"energy_full", "50000000"}, {"energy_now", "33250000"},
                                    {"charge_full", "4000000"}, {"charge_now", "1000000"}}),
                        "CurrentCapacity"),
              "int 67");
    // A full energy of 0 cannot be divided by, so that pair is skipped as a whole and 1000000 of
    // 4000000 gives 25.
    EXPECT_EQ(flatValue(oneBattery({{"energy_full", "0"}, {"energy_now", "1"},
                                    {"charge_full", "4000000"}, {"charge_now", "1000000"}}),
                        "CurrentCapacity"),
              "int 25");
}

// Hostile numbers from a driver are no reading, never a figure made from them.
TEST(PowerSupplyMappingTest, ImplausibleAttributesAreAbsent)
{
    // The expected value has two ways of saying nothing: nullopt for a property that must be
    // absent, and "int 65535" for the time to full, which stays present with its no-value number.
    struct Case {
        const char* name;
        Attributes attributes;
        const char* key;
        std::optional<std::string> expected;
    };
    // Charging is the state in which an estimate is made at all; without it the estimate rows
    // would give 65535 whatever the other numbers were.
    const Attributes charging = {{"status", "Charging"}};
    auto plus = [&](Attributes extra) {
        extra.insert(charging.begin(), charging.end());
        return extra;
    };
    // The extremes aim at integer arithmetic: 9223372036854775807 is the largest signed 64-bit
    // value, so turning hours into minutes by multiplying it by 60 would overflow, and
    // -9223372036854775808 has no positive counterpart in 64 bits, so taking its magnitude would
    // overflow too.
    const Case cases[] = {
        // Negative stored energy or charge: no level from it, no estimate from it.
        {"negative energy_now", plus({{"energy_full", "50000000"}, {"energy_now", "-10000000"}}),
         "CurrentCapacity", std::nullopt},
        {"negative energy_now, charge used", plus({{"energy_full", "50000000"},
                                                   {"energy_now", "-10000000"}, {"charge_full", "4000000"},
                                                   {"charge_now", "1000000"}}),
         "CurrentCapacity", "int 25"},
        {"negative charge_now", plus({{"charge_full", "4000000"}, {"charge_now", "-1"}}),
         "CurrentCapacity", std::nullopt},
        {"negative energy_now, estimate", plus({{"energy_full", "50000000"}, {"energy_now", "-10000000"},
                                                {"power_now", "20000000"}}),
         "BatteryData.AvgTimeToFull", "int 65535"},
        {"negative charge_now, estimate", plus({{"charge_full", "4000000"}, {"charge_now", "-3000000"},
                                                {"current_now", "2000000"}}),
         "BatteryData.AvgTimeToFull", "int 65535"},
        // A current so large or so small that the time to full leaves any integer.
        {"huge current", plus({{"charge_full", "9223372036854775807"}, {"charge_now", "0"},
                               {"current_now", "1"}}),
         "BatteryData.AvgTimeToFull", "int 65535"},
        {"most negative current", plus({{"charge_full", "4000000"}, {"charge_now", "1000000"},
                                        {"current_now", "-9223372036854775808"}}),
         "BatteryData.AvgTimeToFull", "int 65535"},
        {"most negative current, amperage", plus({{"current_now", "-9223372036854775808"}}), "InstantAmperage",
         std::nullopt},
        // A negative terminal voltage: no voltage, and no power made from it.
        {"negative voltage", plus({{"voltage_now", "-12000000"}, {"current_now", "1500000"}}), "Voltage",
         std::nullopt},
        {"negative voltage, power", plus({{"voltage_now", "-12000000"}, {"current_now", "1500000"}}),
         "PowerTelemetryData.BatteryPower", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(flatValue(oneBattery(row.attributes), row.key), row.expected);
    }
}

// On Apple laptops capacity stays put while the charge moves: the energy (else charge) ratio
// is the level there; elsewhere the driver's capacity comes first.
TEST(PowerSupplyMappingTest, AppleLaptopsTakeTheLevelFromTheEnergyRatio)
{
    struct Case {
        const char* name;
        Attributes attributes;
        bool appleLaptop;
        const char* level;
    };
    // The three sources give three different levels, so the result names its source: capacity 60,
    // energy 48 / 60 = 80 %, charge 1 / 5 = 20 %.
    const Attributes macBookAir = {{"capacity", "60"}, {"energy_full", "60000000"}, {"energy_now", "48000000"},
                                   {"charge_full", "5000000"}, {"charge_now", "1000000"}};
    // The first two rows differ in the laptop flag alone. The last one shows that capacity is
    // still used on an Apple laptop when no ratio can be formed.
    const Case cases[] = {
        {"Apple, energy", macBookAir, true, "int 80"},
        {"elsewhere, capacity", macBookAir, false, "int 60"},
        {"Apple, charge", {{"capacity", "60"}, {"charge_full", "5000000"}, {"charge_now", "2000000"}}, true, "int 40"},
        {"Apple, capacity only", {{"capacity", "60"}}, true, "int 60"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(flatValue(oneBattery(row.attributes, row.appleLaptop), "CurrentCapacity"), row.level);
    }
}

// Both strings have to fit: the right vendor with a desktop product fails, and so does a MacBook
// name from another vendor. A missing string counts as no match.
TEST(PowerSupplyMappingTest, RecognisesAppleLaptopsByVendorAndProduct)
{
    EXPECT_TRUE(isAppleLaptop("Apple Inc.", "MacBookAir7,2"));
    EXPECT_TRUE(isAppleLaptop("Apple Inc.", "MacBookPro11,1"));
    EXPECT_FALSE(isAppleLaptop("Apple Inc.", "iMac18,3"));
    EXPECT_FALSE(isAppleLaptop("Apple Inc.", std::nullopt));
    EXPECT_FALSE(isAppleLaptop("LENOVO", "MacBook"));
    EXPECT_FALSE(isAppleLaptop(std::nullopt, "MacBookAir7,2"));
}

// `online` is 0, 1, or 2 (a USB PPS supply at a programmable voltage); anything else tells
// nothing about the charger.
TEST(PowerSupplyMappingTest, OnlyKnownOnlineValuesDecideTheConnection)
{
    struct Case {
        std::optional<std::int64_t> online;
        std::optional<std::string> externalConnected;
        std::optional<std::string> providingType;
    };
    // The two results treat an unknown state differently: the connection is left out, since
    // nothing is known, while the providing source still has to be named and falls back to the
    // battery.
    const Case cases[] = {
        {0, "bool false", "Battery Power"},
        {1, "bool true", "AC Power"},
        {2, "bool true", "AC Power"},
        {3, std::nullopt, "Battery Power"},
        {-1, std::nullopt, "Battery Power"},
        {std::nullopt, std::nullopt, "Battery Power"},
    };
    for (const Case& row : cases) {
        // The 99 is just a label for the trace when the value is missing; the supply itself
        // receives the empty value.
        SCOPED_TRACE(row.online.value_or(99));
        // A battery has to be present, because without one registryProperties() returns nothing
        // and ExternalConnected could not be looked up.
        PowerSupplyAttributes supplies = oneBattery({{"status", "Discharging"}, {"capacity", "40"}});
        supplies.linePowers.push_back(linePower(row.online));
        EXPECT_EQ(flatValue(supplies, "ExternalConnected"), row.externalConnected);
        EXPECT_EQ(providingPowerSourceType(supplies), row.providingType);
    }
}

TEST(PowerSupplyMappingTest, NoBatteryIsNoProperties)
{
    PowerSupplyAttributes supplies;
    supplies.linePowers.push_back(linePower(1));
    // Called directly, since flatValue() would turn the missing properties into its own text. The
    // providing source on the next line does not depend on a battery and is still answered from
    // the line power supply.
    EXPECT_EQ(registryProperties(supplies), std::nullopt);
    EXPECT_EQ(providingPowerSourceType(supplies), "AC Power");
}

} // namespace
} // namespace voltari

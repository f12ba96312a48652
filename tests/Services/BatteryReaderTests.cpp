// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/BatteryReader.h"

#include "Fakes/FakeBatteryRegistry.h"
#include "Fakes/RecordingSMCDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace voltari {
namespace {

using testing::FakeBatteryRegistry;
using testing::RecordingSMCDriver;

// As an input it must come out absent. nearlyEqual compares with <=, which is false for NaN, so a
// conversion that let a NaN through would fail its case whatever number was expected.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Leaking through would fail as well: infinity minus any finite expected value stays infinite, far
// outside the tolerance in nearlyEqual.
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// How the registry stores a negative current or power: the unsigned 64-bit two's-complement pattern.
std::uint64_t unsignedPattern(std::int64_t value)
{
    // The conversion is defined modulo 2^64, so no bits are lost: -1500 becomes
    // 18446744073709551616 - 1500 = 18446744073709550116. signedCurrent has to undo exactly this,
    // while integer has to refuse it.
    return static_cast<std::uint64_t>(value);
}

// A machine without an SMC: every temperature comes from the registry.
class NoServicesSMCDriver final : public SMCDriver {
public:
    ServiceHandle serviceMatching(const std::string&) override
    {
        // Counted so that a test can show a read made no SMC lookup at all. The 0 returned below
        // is the handle that stands for no service found.
        ++m_serviceMatchingCalls;
        return 0;
    }
    // This and callStructMethod return a nonzero result and leave their output arguments as they
    // were, so no value can reach a reading from here.
    int open(ServiceHandle, ConnectionHandle&) override { return -1; }
    void releaseService(ServiceHandle) override {}
    int callStructMethod(ConnectionHandle, std::uint32_t, const Record&, Record&, std::size_t&) override { return -1; }
    void close(ConnectionHandle) override {}

    int serviceMatchingCalls() const { return m_serviceMatchingCalls; }

private:
    int m_serviceMatchingCalls = 0;
};

// Time stands still between calls to advance, so a test knows the exact time a reading will carry.
// Every now() is counted, including the ones a test makes itself, which matters for the order of
// checks that use calls().
class ManualWallClock final : public WallClock {
public:
    std::chrono::system_clock::time_point now() override
    {
        ++m_calls;
        return m_time;
    }
    // Negative seconds are allowed and move the clock back; the test of a clock set back an hour
    // passes -3600.
    void advance(std::chrono::seconds seconds) { m_time += seconds; }
    int calls() const { return m_calls; }

private:
    // A fixed start makes the times the same on every run, independent of the host's clock, and
    // leaves plenty of room to step back without passing the epoch.
    std::chrono::system_clock::time_point m_time{std::chrono::seconds{1'800'000'000}};
    int m_calls = 0;
};

// A reader over fakes, with the fakes kept reachable after the reader took ownership.
class Harness {
public:
    // Absent properties stand for a machine with no battery entry, which differs from an empty
    // map: an entry without any keys. An absent providing type means no power source information,
    // so ExternalConnected decides.
    explicit Harness(std::optional<PropertyMap> properties, std::optional<std::string> providingType = std::nullopt)
    {
        auto registry = std::make_unique<FakeBatteryRegistry>(std::move(properties), std::move(providingType));
        auto smcDriver = std::make_unique<NoServicesSMCDriver>();
        auto clock = std::make_unique<ManualWallClock>();
        // The raw pointers must be taken before the moves into the reader below. Once moved from,
        // the three local unique_ptrs are null and get() would return nothing useful.
        m_registry = registry.get();
        m_smcDriver = smcDriver.get();
        m_clock = clock.get();
        m_reader = std::make_unique<BatteryReader>(std::move(registry), std::move(smcDriver), std::move(clock));
    }

    BatteryReader& reader() { return *m_reader; }
    FakeBatteryRegistry& registry() { return *m_registry; }
    NoServicesSMCDriver& smcDriver() { return *m_smcDriver; }
    ManualWallClock& clock() { return *m_clock; }

private:
    // These three do not own their objects. They stay valid because the reader holds the fakes and
    // m_reader lives as long as the harness, so m_reader must not be reset or replaced while a
    // test still uses the accessors.
    FakeBatteryRegistry* m_registry = nullptr;
    NoServicesSMCDriver* m_smcDriver = nullptr;
    ManualWallClock* m_clock = nullptr;
    std::unique_ptr<BatteryReader> m_reader;
};

std::string describe(const std::optional<double>& value)
{
    if (!value) {
        return "absent";
    }
    // The stream's default precision is six significant digits. Two values that differ by more
    // than 1e-9 but agree in those digits print alike in a failure message, so equal-looking
    // numbers there can still be a real difference.
    std::ostringstream text;
    text << *value;
    return text.str();
}

bool nearlyEqual(const std::optional<double>& actual, const std::optional<double>& expected)
{
    // Absent matches only absent, never 0: a field that is unknown and a field that measured 0 W
    // are different results. The check also keeps the dereferences below from touching an empty
    // optional.
    if (!actual || !expected) {
        return !actual && !expected;
    }
    // Scaled values need not land on the very double written in a table. 3031 tenths of a kelvin
    // gives 303.1 - 273.15, which may miss the literal 29.95 in its last bits. NaN on either side
    // makes this false.
    return std::abs(*actual - *expected) <= 1e-9;
}

// Field by field, doubles within 1e-9, naming every field that differs.
::testing::AssertionResult sameReading(const BatterySnapshot& actual, const BatterySnapshot& expected)
{
    // Differences are collected rather than returned at the first one, so a failing case shows all
    // its wrong fields at once. A field takes part only if it has a check here; the time to empty
    // and the charge limit are covered by tests of their own further down.
    std::ostringstream differences;
    const auto checkWatts = [&](const char* name, const std::optional<double>& a, const std::optional<double>& e) {
        if (!nearlyEqual(a, e)) {
            differences << "\n  " << name << ": " << describe(a) << ", expected " << describe(e);
        }
    };
    if (actual.level != expected.level) {
        differences << "\n  level: " << actual.level << ", expected " << expected.level;
    }
    checkWatts("systemWatts", actual.systemWatts, expected.systemWatts);
    checkWatts("batteryPowerWatts", actual.batteryPowerWatts, expected.batteryPowerWatts);
    checkWatts("adapterWatts", actual.adapterWatts, expected.adapterWatts);
    checkWatts("adapterCapacityWatts", actual.adapterCapacityWatts, expected.adapterCapacityWatts);
    // The helper does no unit handling, only the tolerant comparison and the message, so it serves
    // degrees as well as watts.
    checkWatts("temperatureCelsius", actual.temperatureCelsius, expected.temperatureCelsius);
    if (actual.timeToFullMinutes != expected.timeToFullMinutes) {
        differences << "\n  timeToFullMinutes: "
                    << (actual.timeToFullMinutes ? std::to_string(*actual.timeToFullMinutes) : "absent") << ", expected "
                    << (expected.timeToFullMinutes ? std::to_string(*expected.timeToFullMinutes) : "absent");
    }
    if (actual.isConnectedToPower != expected.isConnectedToPower) {
        differences << "\n  isConnectedToPower: " << actual.isConnectedToPower;
    }
    if (actual.isCharging != expected.isCharging) {
        differences << "\n  isCharging: " << actual.isCharging;
    }
    // Compared without tolerance, since the reader and the test take the time from the same
    // standing clock.
    if (actual.updatedAt != expected.updatedAt) {
        differences << "\n  updatedAt differs";
    }
    const std::string text = differences.str();
    if (text.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << text;
}

// ---------------------------------------------------------------------------------------------
// Value conversions

using Conversion = std::optional<double> (*)(const PropertyValue*);

// Brings integer to the common signature so that it fits the table. Going through double is exact
// only up to 2^53 in magnitude, which is why the largest 64-bit values are checked separately, as
// integers, after the loop.
std::optional<double> integerConversion(const PropertyValue* value)
{
    const std::optional<std::int64_t> result = BatteryReader::integer(value);
    return result ? std::optional<double>(static_cast<double>(*result)) : std::nullopt;
}

// booleanFlag yields a plain bool and has no absent state, so a missing key or an unusable type
// shows up in the table as 0.0, not as absent.
std::optional<double> flagConversion(const PropertyValue* value)
{
    return BatteryReader::booleanFlag(value) ? 1.0 : 0.0;
}

// One row for any of the seven conversions. The row owns its input value, and the loop hands the
// conversion a pointer into the row.
struct ConversionCase {
    const char* conversionName;
    Conversion convert;
    std::optional<PropertyValue> input;  // absent: the key is missing
    std::optional<double> expected;
};

TEST(BatteryReaderTests, ConversionsAcceptNumbersAndBooleansOnly)
{
    // integer and booleanFlag return other types than optional<double>, so they go through the
    // adapters above. The remaining five convert to the pointer type directly, which compiles only
    // while their signatures match it exactly.
    const Conversion integer = integerConversion;
    const Conversion number = BatteryReader::doubleValue;
    const Conversion flag = flagConversion;
    const Conversion current = BatteryReader::signedCurrent;
    const Conversion watts = BatteryReader::wattsFromMilliwatts;
    const Conversion signedWatts = BatteryReader::signedWattsFromMilliwatts;
    const Conversion temperature = BatteryReader::temperatureFromRegistry;

    // The same input can mean different things to different conversions. The unsigned pattern of
    // -1500 is absent for integer but -1500 for signedCurrent, and the pattern of -5000 is far
    // above the ceiling for wattsFromMilliwatts while that of -25000 is -25 W for the signed one.
    // Booleans count as 1 and 0, so true is 0.001 W. Text is refused even when it spells a number,
    // and fractions are cut towards zero: -12.9 becomes -12.
    const std::vector<ConversionCase> cases = {
        {"integer", integer, std::nullopt, std::nullopt},
        {"integer", integer, -7, -7.0},
        {"integer", integer, std::uint64_t{42}, 42.0},
        {"integer", integer, 12.9, 12.0},
        {"integer", integer, -12.9, -12.0},
        {"integer", integer, true, 1.0},
        {"integer", integer, false, 0.0},
        {"integer", integer, "5", std::nullopt},
        {"integer", integer, PropertyMap{}, std::nullopt},
        {"integer", integer, PropertyList{PropertyValue(5)}, std::nullopt},
        {"integer", integer, PropertyBytes{5}, std::nullopt},
        // No signed 64-bit integer holds these: absent, not wrapped or saturated.
        {"integer", integer, unsignedPattern(-1500), std::nullopt},
        {"integer", integer, kNaN, std::nullopt},
        {"integer", integer, kInfinity, std::nullopt},
        {"integer", integer, 1e19, std::nullopt},
        {"integer", integer, -1e19, std::nullopt},
        {"integer", integer, -9223372036854775808.0, -9223372036854775808.0},

        {"double", number, std::nullopt, std::nullopt},
        {"double", number, -7, -7.0},
        {"double", number, std::uint64_t{12'000}, 12'000.0},
        {"double", number, 2.5, 2.5},
        {"double", number, true, 1.0},
        {"double", number, "2.5", std::nullopt},
        {"double", number, PropertyBytes{1}, std::nullopt},

        {"flag", flag, std::nullopt, 0.0},
        {"flag", flag, 0, 0.0},
        {"flag", flag, 2, 1.0},
        {"flag", flag, -1, 1.0},
        {"flag", flag, 0.0, 0.0},
        {"flag", flag, 0.5, 1.0},
        {"flag", flag, true, 1.0},
        {"flag", flag, false, 0.0},
        {"flag", flag, "Yes", 0.0},
        {"flag", flag, PropertyMap{{"IsCharging", true}}, 0.0},

        {"signedCurrent", current, std::nullopt, std::nullopt},
        {"signedCurrent", current, unsignedPattern(-1500), -1500.0},
        {"signedCurrent", current, std::uint64_t{1500}, 1500.0},
        {"signedCurrent", current, -1500, -1500.0},
        {"signedCurrent", current, -1500.7, -1500.0},
        {"signedCurrent", current, true, 1.0},
        {"signedCurrent", current, kNaN, std::nullopt},
        {"signedCurrent", current, "-1500", std::nullopt},

        {"wattsFromMilliwatts", watts, std::nullopt, std::nullopt},
        {"wattsFromMilliwatts", watts, 45'000, 45.0},
        {"wattsFromMilliwatts", watts, -5'000, 5.0},
        {"wattsFromMilliwatts", watts, 1'500.5, 1.5005},
        {"wattsFromMilliwatts", watts, 250'000, 250.0},
        {"wattsFromMilliwatts", watts, 250'001, std::nullopt},
        {"wattsFromMilliwatts", watts, -300'000, std::nullopt},
        // Unsigned, not a two's-complement pattern here: far above the ceiling.
        {"wattsFromMilliwatts", watts, unsignedPattern(-5'000), std::nullopt},
        {"wattsFromMilliwatts", watts, kNaN, std::nullopt},
        {"wattsFromMilliwatts", watts, kInfinity, std::nullopt},
        {"wattsFromMilliwatts", watts, true, 0.001},
        {"wattsFromMilliwatts", watts, "45000", std::nullopt},

        {"signedWattsFromMilliwatts", signedWatts, std::nullopt, std::nullopt},
        {"signedWattsFromMilliwatts", signedWatts, 15'000, 15.0},
        {"signedWattsFromMilliwatts", signedWatts, -25'000, -25.0},
        {"signedWattsFromMilliwatts", signedWatts, unsignedPattern(-25'000), -25.0},
        {"signedWattsFromMilliwatts", signedWatts, 50, 0.05},
        {"signedWattsFromMilliwatts", signedWatts, -250'000, -250.0},
        {"signedWattsFromMilliwatts", signedWatts, -250'001, std::nullopt},
        {"signedWattsFromMilliwatts", signedWatts, 251'000, std::nullopt},
        {"signedWattsFromMilliwatts", signedWatts, kNaN, std::nullopt},
        {"signedWattsFromMilliwatts", signedWatts, PropertyList{}, std::nullopt},

        {"temperatureFromRegistry", temperature, std::nullopt, std::nullopt},
        {"temperatureFromRegistry", temperature, 3031, 29.95},
        {"temperatureFromRegistry", temperature, 3031.0, 29.95},
        {"temperatureFromRegistry", temperature, 3731, std::nullopt},  // 100 °C
        {"temperatureFromRegistry", temperature, 3531, 79.95},
        {"temperatureFromRegistry", temperature, 3532, std::nullopt},
        {"temperatureFromRegistry", temperature, 2632, -9.95},
        {"temperatureFromRegistry", temperature, 2631, std::nullopt},
        {"temperatureFromRegistry", temperature, 0, std::nullopt},
        {"temperatureFromRegistry", temperature, kNaN, std::nullopt},
        {"temperatureFromRegistry", temperature, "3031", std::nullopt},
    };

    for (const ConversionCase& testCase : cases) {
        // A null pointer is how a missing key reaches the conversions, so they have to accept it.
        const PropertyValue* input = testCase.input ? &*testCase.input : nullptr;
        const std::optional<double> result = testCase.convert(input);
        // The case number is the distance from the start of the vector. That works only because
        // testCase is a reference to the element itself; a copy would have an unrelated address.
        EXPECT_TRUE(nearlyEqual(result, testCase.expected))
            << testCase.conversionName << " of case " << (&testCase - cases.data()) << ": " << describe(result)
            << ", expected " << describe(testCase.expected);
    }

    // Beyond what a double tells apart.
    const PropertyValue largest(std::numeric_limits<std::int64_t>::max());
    // As a double 2^63 - 1 rounds up to 2^63, so a result off by one would look right in the
    // table. Here both sides stay integers.
    EXPECT_EQ(BatteryReader::integer(&largest), std::numeric_limits<std::int64_t>::max());
    const PropertyValue largestUnsigned(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
    // Held as unsigned, this value still fits a signed 64-bit integer and must be kept. Only
    // larger unsigned values have no signed counterpart.
    EXPECT_EQ(BatteryReader::integer(&largestUnsigned), std::numeric_limits<std::int64_t>::max());
}

// Battery power is positive into the battery and negative out of it. When connected, the system
// gets what the adapter gives less what the battery takes: 45 - 15 = 30, and 20 - (-10) = 30 when
// the battery helps out. On battery it is the magnitude of the battery power alone. A result below
// 0 or above 250 W is absent: 30 - 40 = -10 is impossible, and 250 + 10 = 260 is too much.
TEST(BatteryReaderTests, EstimatedSystemWatts)
{
    struct Case {
        bool connected;
        std::optional<double> adapterWatts;
        std::optional<double> batteryWatts;
        std::optional<double> expected;
    };
    const std::vector<Case> cases = {
        {true, 45.0, 15.0, 30.0},
        {true, 30.0, 30.0, 0.0},
        {true, 30.0, 40.0, std::nullopt},  // the battery cannot take more than the adapter gives
        {true, 20.0, -10.0, 30.0},
        {true, 250.0, -10.0, std::nullopt},
        {true, 45.0, std::nullopt, std::nullopt},
        {true, std::nullopt, 15.0, std::nullopt},
        {false, std::nullopt, -18.0, 18.0},
        {false, std::nullopt, 18.0, 18.0},
        {false, 45.0, -10.0, 10.0},  // the adapter does not count on battery
        {false, 45.0, std::nullopt, std::nullopt},
        {false, std::nullopt, -251.0, std::nullopt},
        {false, std::nullopt, kNaN, std::nullopt},
    };
    for (const Case& testCase : cases) {
        const std::optional<double> result =
            BatteryReader::estimatedSystemWatts(testCase.connected, testCase.adapterWatts, testCase.batteryWatts);
        EXPECT_TRUE(nearlyEqual(result, testCase.expected))
            << "connected " << testCase.connected << ", adapter " << describe(testCase.adapterWatts) << ", battery "
            << describe(testCase.batteryWatts) << ": " << describe(result);
    }
}

// The candidates are tried in list order and the first usable one wins, so callers express their
// preference by the order. Usable means a whole number of minutes from 0 to 1440, both included.
TEST(BatteryReaderTests, ValidTimeEstimateSkipsValuesOutsideOneDay)
{
    struct Case {
        std::vector<std::optional<PropertyValue>> values;  // absent: missing
        std::optional<std::int64_t> expected;
    };
    // Zero is a valid estimate and stops the search, so {0, 90} gives 0 and not 90. 45.9 is cut to
    // 45, whereas the text "45" before it is passed over. An empty list is allowed and gives no
    // estimate.
    const std::vector<Case> cases = {
        {{65535, 90}, 90},
        {{65535, 65535, 65535}, std::nullopt},
        {{0, 90}, 0},
        {{-1, 30}, 30},
        {{1441, 1440}, 1440},
        {{std::nullopt, "45", 45.9}, 45},
        {{kNaN, unsignedPattern(-1), 12}, 12},
        {{std::nullopt, std::nullopt}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const Case& testCase : cases) {
        // The pointers lead into testCase.values, so the loop variable below has to be a
        // reference. Pointers to a copy would dangle as soon as its iteration ended.
        std::vector<const PropertyValue*> values;
        for (const std::optional<PropertyValue>& value : testCase.values) {
            values.push_back(value ? &*value : nullptr);
        }
        EXPECT_EQ(BatteryReader::validTimeEstimate(values), testCase.expected) << "case " << (&testCase - cases.data());
    }
}

// The result has three states, and the absent one matters: it tells read to go by
// ExternalConnected instead. The match is exact and case-sensitive, so "ac power" is as unknown as
// "UPS Power", and neither may be taken for false.
TEST(BatteryReaderTests, ProvidingPowerSourceTypeNames)
{
    struct Case {
        std::optional<std::string> type;
        std::optional<bool> expected;
    };
    const std::vector<Case> cases = {
        {"AC Power", true}, {"Battery Power", false}, {"UPS Power", std::nullopt},
        {"ac power", std::nullopt}, {"", std::nullopt}, {std::nullopt, std::nullopt},
    };
    for (const Case& testCase : cases) {
        // The battery entry is empty on purpose: the answer has to come from the providing type
        // alone.
        Harness harness(PropertyMap{}, testCase.type);
        EXPECT_EQ(harness.reader().isDrawingFromExternalPower(), testCase.expected) << testCase.type.value_or("(none)");
    }
}

// ---------------------------------------------------------------------------------------------
// read: registry values below are in the registry's units (mV, mA, mW, tenths of a kelvin).

struct ReadCase {
    const char* name;
    PropertyMap properties;
    std::optional<std::string> providingType;
    BatterySnapshot expected;  // updatedAt: filled in with the clock's time
};

// Each row is a complete battery entry with the snapshot expected from a single read. Fields not
// named in a row's snapshot keep their defaults and are compared too, so a row also shows that
// nothing else was filled in. A new fallback in the reader may therefore change rows that seem
// unrelated to it.
TEST(BatteryReaderTests, ReadPicksAndConvertsEachField)
{
    // Millivolts times milliamperes over a million are watts: 12000 × -1500 gives -18 W, and 12550
    // × 20000 gives 251 W, which is dropped. With external power and a system sensor the adapter's
    // watts come from SystemPowerIn, else SystemLoad plus BatteryPower (20 + 10 = 30), else
    // IPDInputPower, else the rating; a negative sum such as 20 - 25 moves on to the next. Battery
    // power beyond 0.1 W either way settles isCharging by its sign; within that band, or when it
    // is unknown, the IsCharging flag does.
    const std::vector<ReadCase> cases = {
        {"level above 100 is clamped", {{"CurrentCapacity", 104}}, std::nullopt, {.level = 100}},
        {"negative level is clamped to 0", {{"CurrentCapacity", -3}}, std::nullopt, {.level = 0}},
        {"fractional level is truncated", {{"CurrentCapacity", 57.9}}, std::nullopt, {.level = 57}},
        {"an empty entry reads as nothing known", {}, std::nullopt, {}},

        {"AC Power overrides ExternalConnected false",
         {{"ExternalConnected", false}},
         "AC Power",
         {.isConnectedToPower = true}},
        {"Battery Power overrides ExternalConnected true and drops adapter power",
         {{"ExternalConnected", true},
          {"PowerTelemetryData", PropertyMap{{"SystemPowerIn", 45'000}}},
          {"AdapterDetails", PropertyMap{{"Watts", 96}}}},
         "Battery Power",
         {.adapterCapacityWatts = 96.0}},
        {"without power source information ExternalConnected decides",
         {{"ExternalConnected", true}},
         std::nullopt,
         {.isConnectedToPower = true}},
        {"an unknown power source type leaves ExternalConnected to decide",
         {{"ExternalConnected", 1}},
         "UPS Power",
         {.isConnectedToPower = true}},

        {"negative current stored as unsigned pattern, on battery",
         {{"Voltage", 12'000}, {"InstantAmperage", unsignedPattern(-1'500)}, {"IsCharging", true}},
         "Battery Power",
         {.systemWatts = 18.0, .batteryPowerWatts = -18.0, .isCharging = false}},
        {"negative current while connected: no estimate, negative sum rejected",
         {{"Voltage", 12'000}, {"InstantAmperage", unsignedPattern(-1'500)}},
         "AC Power",
         {.batteryPowerWatts = -18.0, .isConnectedToPower = true}},
        {"Amperage when InstantAmperage is missing",
         {{"Voltage", 12'500}, {"Amperage", 2'000}},
         "Battery Power",
         {.systemWatts = 25.0, .batteryPowerWatts = 25.0, .isCharging = true}},
        {"an unusable InstantAmperage does not fall back to Amperage",
         {{"Voltage", 12'500}, {"InstantAmperage", "n/a"}, {"Amperage", 2'000}, {"IsCharging", true}},
         "Battery Power",
         {.isCharging = true}},
        {"a missing voltage gives 0 W, present",
         {{"InstantAmperage", -1'500}, {"IsCharging", true}},
         "Battery Power",
         {.systemWatts = 0.0, .batteryPowerWatts = 0.0, .isCharging = true}},
        {"voltage x current of 251 W is rejected",
         {{"Voltage", 12'550}, {"InstantAmperage", 20'000}},
         "Battery Power",
         {}},
        {"voltage x current of -251 W is rejected",
         {{"Voltage", 12'550}, {"InstantAmperage", -20'000}},
         "Battery Power",
         {}},
        {"voltage x current of -250 W is accepted",
         {{"Voltage", 12'500}, {"InstantAmperage", -20'000}},
         "Battery Power",
         {.systemWatts = 250.0, .batteryPowerWatts = -250.0}},

        {"BatteryPower telemetry wins over voltage x current; SystemPowerIn is the adapter",
         {{"Voltage", 12'000},
          {"InstantAmperage", -1'500},
          {"PowerTelemetryData", PropertyMap{{"SystemPowerIn", 45'000}, {"BatteryPower", 15'000}}}},
         "AC Power",
         {.systemWatts = 30.0,
          .batteryPowerWatts = 15.0,
          .adapterWatts = 45.0,
          .isConnectedToPower = true,
          .isCharging = true}},
        {"SystemLoad plus BatteryPower is the adapter",
         {{"PowerTelemetryData", PropertyMap{{"SystemLoad", 20'000}, {"BatteryPower", 10'000}}}},
         "AC Power",
         {.systemWatts = 20.0,
          .batteryPowerWatts = 10.0,
          .adapterWatts = 30.0,
          .isConnectedToPower = true,
          .isCharging = true}},
        {"a negative sum falls back to IPDInputPower",
         {{"PowerTelemetryData", PropertyMap{{"SystemLoad", 20'000}, {"BatteryPower", -25'000}}},
          {"PowerDistribution", PropertyMap{{"IPDInputPower", 60'000}}},
          {"AdapterDetails", PropertyMap{{"Watts", 96}}}},
         "AC Power",
         {.systemWatts = 20.0,
          .batteryPowerWatts = -25.0,
          .adapterWatts = 60.0,
          .adapterCapacityWatts = 96.0,
          .isConnectedToPower = true}},
        {"a negative sum without IPDInputPower falls back to the rating",
         {{"PowerTelemetryData", PropertyMap{{"SystemLoad", 20'000}, {"BatteryPower", -25'000}}},
          {"AdapterDetails", PropertyMap{{"Watts", 96}}}},
         "AC Power",
         {.systemWatts = 20.0,
          .batteryPowerWatts = -25.0,
          .adapterWatts = 96.0,
          .adapterCapacityWatts = 96.0,
          .isConnectedToPower = true}},
        // A system sensor (its reading out of range this time) keeps the rating as the last resort.
        {"only the rating known on a machine with a system sensor",
         {{"AdapterDetails", PropertyMap{{"Watts", 96}}}, {"PowerTelemetryData", PropertyMap{{"SystemLoad", 300'000}}}},
         "AC Power",
         {.adapterWatts = 96.0, .adapterCapacityWatts = 96.0, .isConnectedToPower = true}},
        {"SystemLoad is a magnitude",
         {{"PowerTelemetryData", PropertyMap{{"SystemLoad", -5'000}}}},
         "AC Power",
         {.systemWatts = 5.0, .adapterWatts = 5.0, .isConnectedToPower = true}},
        {"SystemLoad above 250 W gives way to the estimate",
         {{"PowerTelemetryData",
           PropertyMap{{"SystemLoad", 300'000}, {"SystemPowerIn", 45'000}, {"BatteryPower", 15'000}}}},
         "AC Power",
         {.systemWatts = 30.0,
          .batteryPowerWatts = 15.0,
          .adapterWatts = 45.0,
          .isConnectedToPower = true,
          .isCharging = true}},
        {"a negative estimate leaves systemWatts absent",
         {{"PowerTelemetryData", PropertyMap{{"SystemPowerIn", 30'000}, {"BatteryPower", 40'000}}}},
         "AC Power",
         {.batteryPowerWatts = 40.0, .adapterWatts = 30.0, .isConnectedToPower = true, .isCharging = true}},

        {"0.05 W into the battery: the registry flag decides (true)",
         {{"PowerTelemetryData", PropertyMap{{"BatteryPower", 50}}}, {"IsCharging", true}},
         "Battery Power",
         {.systemWatts = 0.05, .batteryPowerWatts = 0.05, .isCharging = true}},
        {"0.05 W into the battery: the registry flag decides (false)",
         {{"PowerTelemetryData", PropertyMap{{"BatteryPower", 50}}}, {"IsCharging", false}},
         "Battery Power",
         {.systemWatts = 0.05, .batteryPowerWatts = 0.05, .isCharging = false}},
        {"exactly 0.1 W is still the flag's",
         {{"PowerTelemetryData", PropertyMap{{"BatteryPower", 100}}}},
         "Battery Power",
         {.systemWatts = 0.1, .batteryPowerWatts = 0.1, .isCharging = false}},
        {"exactly -0.1 W is still the flag's",
         {{"PowerTelemetryData", PropertyMap{{"BatteryPower", -100}}}, {"IsCharging", true}},
         "Battery Power",
         {.systemWatts = 0.1, .batteryPowerWatts = -0.1, .isCharging = true}},
        {"0.2 W into the battery is charging whatever the flag",
         {{"PowerTelemetryData", PropertyMap{{"BatteryPower", 200}}}, {"IsCharging", false}},
         "Battery Power",
         {.systemWatts = 0.2, .batteryPowerWatts = 0.2, .isCharging = true}},
        {"0.2 W out of the battery is not charging whatever the flag",
         {{"PowerTelemetryData", PropertyMap{{"BatteryPower", -200}}}, {"IsCharging", true}},
         "Battery Power",
         {.systemWatts = 0.2, .batteryPowerWatts = -0.2, .isCharging = false}},

        {"adapter rating of 250 W accepted",
         {{"AdapterDetails", PropertyMap{{"Watts", 250}}}},
         "Battery Power",
         {.adapterCapacityWatts = 250.0}},
        {"adapter rating above 250 W rejected",
         {{"AdapterDetails", PropertyMap{{"Watts", 250.5}}}},
         "Battery Power",
         {}},
        {"negative adapter rating rejected",
         {{"AdapterDetails", PropertyMap{{"Watts", -1}}}},
         "Battery Power",
         {}},
        {"containers of the wrong kind, and their keys at the top level, are ignored",
         {{"ExternalConnected", true},
          {"PowerTelemetryData", 45'000},
          {"AdapterDetails", "96 W"},
          {"PowerDistribution", PropertyList{PropertyMap{{"IPDInputPower", 60'000}}}},
          {"BatteryData", 30},
          {"SystemLoad", 20'000},
          {"SystemPowerIn", 45'000},
          {"Watts", 96},
          {"IPDInputPower", 60'000}},
         std::nullopt,
         {.isConnectedToPower = true}},

        {"65535 means no estimate; the next one is used",
         {{"AvgTimeToFull", 65'535}, {"InstantTimeToFull", 90}},
         std::nullopt,
         {.timeToFullMinutes = 90}},
        {"no valid time estimate",
         {{"AvgTimeToFull", 65'535},
          {"InstantTimeToFull", 65'535},
          {"BatteryData", PropertyMap{{"AvgTimeToFull", 65'535}}}},
         std::nullopt,
         {}},
        {"zero minutes is an estimate",
         {{"AvgTimeToFull", 0}, {"InstantTimeToFull", 90}},
         std::nullopt,
         {.timeToFullMinutes = 0}},
        {"the battery data's estimate comes last",
         {{"AvgTimeToFull", -1},
          {"InstantTimeToFull", 65'535},
          {"BatteryData", PropertyMap{{"AvgTimeToFull", 120}}}},
         std::nullopt,
         {.timeToFullMinutes = 120}},

        {"registry temperature in tenths of a kelvin",
         {{"Temperature", 3'031}},
         std::nullopt,
         {.temperatureCelsius = 29.95}},
        {"100 degrees is not a battery temperature", {{"Temperature", 3'731}}, std::nullopt, {}},
    };

    for (const ReadCase& testCase : cases) {
        // A fresh reader for every row is needed because a reader remembers things between reads,
        // such as the sources it has seen and the recent power draw. Sharing one would let a row
        // depend on those before it.
        Harness harness(testCase.properties, testCase.providingType);
        BatterySnapshot expected = testCase.expected;
        // The test's clock does not run by itself, so the time asked for here is the same one the
        // read below will stamp on its snapshot.
        expected.updatedAt = harness.clock().now();
        EXPECT_TRUE(sameReading(harness.reader().read(), expected)) << testCase.name;
    }
}

// A reader whose battery entry vanishes has to return the empty snapshot at once, without
// leftovers from the last good reading and without asking the power source or the SMC.
TEST(BatteryReaderTests, DisappearingEntryGivesEmptyAndReadsNothingElse)
{
    Harness harness(PropertyMap{{"CurrentCapacity", 80}, {"Temperature", 3'031}}, "AC Power");
    const BatterySnapshot first = harness.reader().read();
    EXPECT_EQ(first.level, 80);
    EXPECT_TRUE(first.isConnectedToPower);
    // The counts are taken after the first read, which may use all of the fakes, so that the
    // checks below measure only the two reads without an entry.
    const int powerSourceCalls = harness.registry().providingPowerSourceTypeCalls();
    const int clockCalls = harness.clock().calls();
    const int smcCalls = harness.smcDriver().serviceMatchingCalls();

    // An absent map removes the entry itself. An empty map would still be an entry and would be
    // read field by field.
    harness.registry().setProperties(std::nullopt);
    harness.clock().advance(std::chrono::seconds{2});
    const BatterySnapshot second = harness.reader().read();
    harness.clock().advance(std::chrono::seconds{2});
    const BatterySnapshot third = harness.reader().read();

    // The clock has moved by 2 s before each of these reads, yet both results equal the constant
    // empty snapshot, its updatedAt included. Repeated reads without a battery are thus equal to
    // each other and do not look like a change. The time of the attempt is available from
    // lastReadAt instead.
    EXPECT_EQ(second, BatterySnapshot::empty());
    EXPECT_EQ(third, second);
    EXPECT_EQ(third.updatedAt, BatterySnapshot::empty().updatedAt);
    EXPECT_NE(second, first);
    // One lookup per read: the entry is looked for again each time, so a battery that comes back
    // can be noticed.
    EXPECT_EQ(harness.registry().batteryPropertiesCalls(), 3);
    EXPECT_EQ(harness.registry().providingPowerSourceTypeCalls(), powerSourceCalls);
    // The clock alone is still read: each refresh has its time, battery or not.
    EXPECT_EQ(harness.clock().calls(), clockCalls + 2);
    // This check calls now() itself and raises the count, so it has to stay after the comparison
    // of clock calls.
    EXPECT_EQ(harness.reader().lastReadAt(), harness.clock().now());
    EXPECT_EQ(harness.smcDriver().serviceMatchingCalls(), smcCalls);
}

// A laptop without a system power sensor knows on the charger only the battery's own power:
// the charger's output is then unknown, not that power alone, the rating or a USB-PD contract.
// A machine with the sensor keeps the sum.
TEST(BatteryReaderTests, WithoutASystemSensorTheChargerOutputIsUnknown)
{
    // Shared by all cases, so the rating is always there to be picked. Where adapterWatts is
    // expected absent, this shows that the 65 W were not used as a substitute for a measurement.
    const PropertyMap rating{{"Watts", 65}};
    struct Case {
        const char* name;
        PropertyMap properties;
        std::optional<double> adapterWatts;
        // True only if the entry carries SystemLoad or SystemPowerIn. Neither BatteryPower nor
        // IPDInputPower makes a system sensor in these cases.
        bool systemPower;
    };
    // With the load sensor the charger delivers 20 W into the battery plus 9 W to the system, 29
    // W. With the input sensor its 12 W are taken as they are. The first three cases have no such
    // reading, and a sum of only the battery's part would pass off 20 W, or even 0 W, as the
    // charger's whole output.
    const std::vector<Case> cases = {
        {"full on the charger", {{"AdapterDetails", rating}, {"PowerTelemetryData", PropertyMap{{"BatteryPower", 0}}}},
         std::nullopt, false},
        {"charging at 20 W", {{"AdapterDetails", rating}, {"PowerTelemetryData", PropertyMap{{"BatteryPower", 20'000}}}},
         std::nullopt, false},
        {"a USB-PD contract",
         {{"AdapterDetails", rating},
          {"PowerDistribution", PropertyMap{{"IPDInputPower", 45'000}}},
          {"PowerTelemetryData", PropertyMap{{"BatteryPower", 20'000}}}},
         std::nullopt, false},
        {"a system load sensor",
         {{"AdapterDetails", rating}, {"PowerTelemetryData", PropertyMap{{"BatteryPower", 20'000}, {"SystemLoad", 9'000}}}},
         29.0, true},
        {"a charger input sensor",
         {{"AdapterDetails", rating}, {"PowerTelemetryData", PropertyMap{{"BatteryPower", 0}, {"SystemPowerIn", 12'000}}}},
         12.0, true},
    };
    for (const Case& testCase : cases) {
        Harness harness(testCase.properties, "AC Power");
        const BatterySnapshot snapshot = harness.reader().read();
        EXPECT_TRUE(nearlyEqual(snapshot.adapterWatts, testCase.adapterWatts)) << testCase.name;
        // The rating stays available in its own field whether or not the output is known, so the
        // two must not be merged.
        EXPECT_TRUE(nearlyEqual(snapshot.adapterCapacityWatts, 65.0)) << testCase.name;
        EXPECT_EQ(harness.reader().sources().systemPower, testCase.systemPower) << testCase.name;
    }
}

// A source counts from its first reading on, so a later gap stays a gap and does not hide it.
TEST(BatteryReaderTests, SourcesAreThoseTheReadingsHaveShown)
{
    // One harness serves the whole test, since the sources build up over successive reads of the
    // same reader. This first entry has neither a temperature nor telemetry, so nothing counts
    // yet.
    Harness harness(PropertyMap{{"CurrentCapacity", 80}}, "Battery Power");
    harness.reader().read();
    EXPECT_EQ(harness.reader().sources(), MeasuredSources{});

    // An out-of-range temperature is still a sensor; a system load that appears is one too.
    harness.registry().setProperties(
        PropertyMap{{"Temperature", 3'731}, {"PowerTelemetryData", PropertyMap{{"SystemLoad", 7'000}}}});
    // 3731 is 373.1 - 273.15 = 99.95 °C, outside the accepted range, so the value is absent. The
    // source is counted because the key delivered a number, not because the number was usable.
    EXPECT_EQ(harness.reader().read().temperatureCelsius, std::nullopt);
    // The extra parentheses keep the commas inside the braces from being read by the preprocessor
    // as further macro arguments.
    EXPECT_EQ(harness.reader().sources(), (MeasuredSources{.temperature = true, .systemPower = true}));

    // First an entry without the two keys, then no entry at all: neither may clear a source
    // already seen.
    harness.registry().setProperties(PropertyMap{{"CurrentCapacity", 80}});
    harness.reader().read();
    harness.registry().setProperties(std::nullopt);
    harness.reader().read();
    EXPECT_EQ(harness.reader().sources(), (MeasuredSources{.temperature = true, .systemPower = true}));
}

// On battery: the driver's own time to empty first; else the charge left (mAh × V) over the
// power drawn on average over the last 20 s, from the first reading on.
TEST(BatteryReaderTests, TimeToEmptyOnBattery)
{
    // The argument is the draw on the battery as a positive number, and it is stored negated
    // because the registry counts power out of the battery as negative. A negative argument
    // therefore means charging.
    const auto battery = [](std::int64_t milliwatts, std::optional<std::int64_t> driverMinutes = std::nullopt) {
        // 4000 mAh at 12 V: 48 Wh.
        PropertyMap map{{"AppleRawCurrentCapacity", 4'000},
                        {"Voltage", 12'000},
                        {"PowerTelemetryData", PropertyMap{{"BatteryPower", -milliwatts}}}};
        // The average estimate is set to the value that means none, so the minutes can be found
        // only if the reader goes on to InstantTimeToEmpty.
        if (driverMinutes) {
            map.emplace("AvgTimeToEmpty", PropertyValue(65'535));
            map.emplace("InstantTimeToEmpty", PropertyValue(*driverMinutes));
        }
        return map;
    };
    struct Case {
        const char* name;
        std::vector<PropertyMap> readings;  // 2 s apart
        std::optional<std::string> providingType;
        std::optional<std::int64_t> expected;  // after the last reading
    };
    // 48 Wh at 12 W last 4 h, 240 min. The spike gives (4 × 12 + 60) / 5 = 21.6 W and 48 / 21.6 h
    // = 133.3 min, cut to 133. In the window case the twelfth reading comes 22 s after the first,
    // so the 60 W no longer count; with them the average would be 16 W and the result 180. At 1 W
    // the charge would last 2880 min, over the limit of 1440, and is absent. The driver's 95 min
    // win over the 240 computed from the same entry.
    const std::vector<Case> cases = {
        {"one reading is enough", {battery(12'000)}, "Battery Power", 240},
        {"the driver's estimate at once", {battery(12'000, 95)}, "Battery Power", 95},
        {"48 Wh at 12 W", {battery(12'000), battery(12'000)}, "Battery Power", 240},
        // A 60 W spike after four 12 W readings: 21.6 W on average, 133 min, not the 48 of 60 W.
        {"a spike is averaged",
         {battery(12'000), battery(12'000), battery(12'000), battery(12'000), battery(60'000)},
         "Battery Power",
         133},
        // Eleven readings span 20 s: the first, at 60 W, has left the window.
        {"only the last 20 s count",
         {battery(60'000), battery(12'000), battery(12'000), battery(12'000), battery(12'000), battery(12'000),
          battery(12'000), battery(12'000), battery(12'000), battery(12'000), battery(12'000), battery(12'000)},
         "Battery Power",
         240},
        {"on the charger there is none", {battery(12'000), battery(12'000)}, "AC Power", std::nullopt},
        {"more than a day is no estimate", {battery(1'000), battery(1'000)}, "Battery Power", std::nullopt},
        {"no charge reading", {PropertyMap{{"PowerTelemetryData", PropertyMap{{"BatteryPower", -12'000}}}},
                               PropertyMap{{"PowerTelemetryData", PropertyMap{{"BatteryPower", -12'000}}}}},
         "Battery Power", std::nullopt},
    };
    for (const Case& testCase : cases) {
        // front() needs at least one reading per case. The loop then sets that first reading
        // again, which changes nothing, as no read has happened in between.
        Harness harness(testCase.readings.front(), testCase.providingType);
        BatterySnapshot snapshot;
        for (const PropertyMap& reading : testCase.readings) {
            harness.registry().setProperties(reading);
            snapshot = harness.reader().read();
            // The clock moves after the read, so the readings fall at 0, 2, 4 s and so on, and the
            // snapshot kept is from the moment of the last one.
            harness.clock().advance(std::chrono::seconds{2});
        }
        EXPECT_EQ(snapshot.timeToEmptyMinutes, testCase.expected) << testCase.name;
        EXPECT_EQ(snapshot.timeToFullMinutes, std::nullopt) << testCase.name;
    }

    // Plugging in clears the average: after unplugging it starts again from the new reading.
    Harness harness(battery(60'000), "Battery Power");
    // 48 Wh at 60 W: 0.8 h, or 48 min.
    EXPECT_EQ(harness.reader().read().timeToEmptyMinutes, 48);
    harness.clock().advance(std::chrono::seconds{2});
    harness.registry().setProvidingPowerSourceType("AC Power");
    // Minus a negative argument: 20 W into the battery, as befits a laptop just plugged in.
    harness.registry().setProperties(battery(-20'000));
    EXPECT_EQ(harness.reader().read().timeToEmptyMinutes, std::nullopt);
    harness.clock().advance(std::chrono::seconds{2});
    harness.registry().setProvidingPowerSourceType("Battery Power");
    harness.registry().setProperties(battery(12'000));
    // Only 4 s have passed since the 60 W reading, well inside the 20 s window. Had it been kept,
    // the average would be (60 + 12) / 2 = 36 W and the result 80 min, so 240 shows that plugging
    // in cleared it rather than age.
    EXPECT_EQ(harness.reader().read().timeToEmptyMinutes, 240);
}

// The average is dated by the wall clock. Set back, its readings would lie in the future and
// outlast the 20 s window (a 60 W spike an hour long): it starts again from the new time.
TEST(BatteryReaderTests, TheTimeLeftAverageStillExpiresAfterTheClockIsSetBack)
{
    const auto battery = [](std::int64_t milliwatts) {
        return PropertyMap{{"AppleRawCurrentCapacity", 4'000},  // 48 Wh at 12 V
                           {"Voltage", 12'000},
                           {"PowerTelemetryData", PropertyMap{{"BatteryPower", -milliwatts}}}};
    };
    struct Step {
        // Signed: a negative value sets the clock back. The first step of each case uses 0 and so
        // reads at the starting time.
        std::int64_t secondsBefore;  // the clock's move before the reading
        std::int64_t milliwatts;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<std::int64_t> expected;  // after the last step
    };
    // Each set-back case would give a different number if old readings survived. Within the
    // window, (60 + 60 + 12) / 3 = 44 W would make 65 min instead of 240, so even a step back of
    // 10 s has to start the average over. In the last case the 60 W reading is 22 s old at the
    // end; if it still counted, (60 + 12 + 12) / 3 = 28 W would make 102 min.
    const std::vector<Case> cases = {
        // Without the clock's move: (60 + 12) / 2 = 36 W, 80 min.
        {"the clock runs on", {{0, 60'000}, {2, 12'000}}, 80},
        {"set back an hour", {{0, 60'000}, {-3600, 12'000}}, 240},
        {"set back within the window", {{0, 60'000}, {2, 60'000}, {-10, 12'000}}, 240},
        // After the move the average goes on and drops what is older than 20 s.
        {"set back, then 22 s on",
         {{0, 12'000}, {-3600, 60'000}, {2, 12'000}, {20, 12'000}},
         240},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness harness(battery(c.steps.front().milliwatts), "Battery Power");
        std::optional<std::int64_t> minutes;
        for (const Step& step : c.steps) {
            // The clock has to move before the read, because the reader dates the new power value
            // with the time it finds then.
            harness.clock().advance(std::chrono::seconds{step.secondsBefore});
            harness.registry().setProperties(battery(step.milliwatts));
            // Overwritten at every step on purpose: the earlier reads only build up the reader's
            // history, and the last result is the one compared.
            minutes = harness.reader().read().timeToEmptyMinutes;
        }
        EXPECT_EQ(minutes, c.expected);
    }
}

TEST(BatteryReaderTests, ChargeLimitHeldAndIgnored)
{
    // Level, battery power (mW, + charging) and the thresholds, on the charger.
    const auto reading = [](std::int64_t level, std::int64_t milliwatts, std::optional<std::int64_t> end,
                            std::optional<std::int64_t> start = std::nullopt) {
        // Here the power is stored with the sign it is given, unlike in the time-to-empty tests,
        // where the helper negates it.
        PropertyMap map{{"CurrentCapacity", level}, {"PowerTelemetryData", PropertyMap{{"BatteryPower", milliwatts}}}};
        if (end) {
            // Both thresholds sit in a nested map under ChargeLimit. Without an end threshold the
            // whole attribute is left out, and a start given without an end would be ignored.
            PropertyMap limit{{"EndThreshold", *end}};
            if (start) {
                limit.emplace("StartThreshold", PropertyValue(*start));
            }
            map.emplace("ChargeLimit", PropertyValue(std::move(limit)));
        }
        return map;
    };
    struct Case {
        const char* name;
        PropertyMap reading;
        const char* providingType;
        std::optional<std::int64_t> limit;
        bool held;
    };
    // Held means on the charger, not charging, and with the level between the start threshold and
    // the limit: 76 lies within 75 to 80, 70 does not. Without a usable start a few points below
    // the limit still pass, so 77 is held for 80 while 60 with a start of 0 is not. The limit
    // itself is reported even when it is not holding anything, on battery or at 100; only values
    // outside 1 to 100 make it absent.
    const Case cases[] = {
        {"no attribute", reading(80, 0, std::nullopt), "AC Power", std::nullopt, false},
        {"held at the limit", reading(80, 0, 80, 75), "AC Power", 80, true},
        {"held down to the start threshold", reading(76, 0, 80, 75), "AC Power", 80, true},
        {"below the start: not the limit's doing", reading(70, 0, 80, 75), "AC Power", 80, false},
        {"no start: a few points under", reading(77, 0, 80), "AC Power", 80, true},
        {"start 0 is no start", reading(60, 0, 80, 0), "AC Power", 80, false},
        {"charging towards it", reading(70, 20'000, 80, 75), "AC Power", 80, false},
        {"on battery", reading(80, -9'000, 80, 75), "Battery Power", 80, false},
        {"100 is no limit", reading(100, 0, 100, 0), "AC Power", 100, false},
        {"out of range is absent", reading(80, 0, 101), "AC Power", std::nullopt, false},
        {"0 is absent", reading(80, 0, 0), "AC Power", std::nullopt, false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        Harness harness(testCase.reading, testCase.providingType);
        const BatterySnapshot snapshot = harness.reader().read();
        EXPECT_EQ(snapshot.chargeLimitPercent, testCase.limit);
        EXPECT_EQ(snapshot.isHeldAtChargeLimit, testCase.held);
        // A single reading can never be enough to call a limit ignored, since that takes a minute
        // of charging past it.
        EXPECT_FALSE(snapshot.isChargeLimitIgnored);
    }

    // Charging past 80 % for a minute: the firmware ignores the limit, and says so until the
    // charge falls back to the limit or the limit changes.
    Harness harness(reading(82, 20'000, 80, 75), "AC Power");
    // Thirty reads, from 0 s to 58 s, all too early. The reader learns how long the charging has
    // gone on only from these repeated reads, and the last advance leaves the clock at 60 s for
    // the check after the loop.
    for (int second = 0; second < 60; second += 2) {
        EXPECT_FALSE(harness.reader().read().isChargeLimitIgnored) << second << " s";
        harness.clock().advance(std::chrono::seconds{2});
    }
    // The first reading past the limit was 60 s ago, so a full minute is reached exactly here. The
    // level of 82 is two points above the limit of 80.
    EXPECT_TRUE(harness.reader().read().isChargeLimitIgnored);
    harness.registry().setProperties(reading(100, 0, 80, 75));  // full, not charging: still ignored
    const BatterySnapshot full = harness.reader().read();
    // The verdict is kept state, not worked out anew from each entry: this one shows no charging,
    // yet the level of 100 is still above 80.
    EXPECT_TRUE(full.isChargeLimitIgnored);
    // On the charger and idle, but at 100 % the level is far above the limit of 80, so the battery
    // is full rather than held.
    EXPECT_FALSE(full.isHeldAtChargeLimit);
    // The level stays at 100, above the new limit too, so only the changed thresholds can have
    // cleared the verdict.
    harness.registry().setProperties(reading(100, 0, 90, 85));  // a new limit is believed again
    EXPECT_FALSE(harness.reader().read().isChargeLimitIgnored);
    // One point past the limit is rounding, not ignoring.
    harness.registry().setProperties(reading(91, 20'000, 90, 85));
    // The clock goes on to twice the minute that was enough at 82 % for a limit of 80, so it is
    // the single point, 91 against 90, that keeps the verdict away and not a lack of time.
    for (int second = 0; second <= 120; second += 2) {
        harness.clock().advance(std::chrono::seconds{2});
        EXPECT_FALSE(harness.reader().read().isChargeLimitIgnored);
    }
}

TEST(BatteryReaderTests, ReadingsAreEqualOnlyAtTheSameMoment)
{
    // Constant values and a clock that moves only on request leave the time of the reading as the
    // one thing that can differ between snapshots.
    Harness harness(PropertyMap{{"CurrentCapacity", 80},
                                {"PowerTelemetryData", PropertyMap{{"SystemLoad", 7'500}, {"BatteryPower", -7'500}}}},
                    "Battery Power");
    const BatterySnapshot first = harness.reader().read();
    EXPECT_EQ(harness.reader().read(), first);  // the entry is copied afresh, the result is the same
    harness.clock().advance(std::chrono::seconds{2});
    const BatterySnapshot later = harness.reader().read();
    // The entry has not changed, only the clock has. Equality includes updatedAt, so equal values
    // read 2 s apart are still different snapshots.
    EXPECT_NE(later, first);
    EXPECT_EQ(later.updatedAt - first.updatedAt, std::chrono::seconds{2});
}

TEST(BatteryReaderTests, SMCTemperatureComesBeforeTheRegistry)
{
    using Call = RecordingSMCDriver::Call;
    // The state is shared with the driver, so the test can change the keys and look at the
    // recorded calls after the driver itself has moved into the reader.
    auto smc = std::make_shared<RecordingSMCDriver::State>();
    smc->services = {{"AppleSMC", 0x1001}};
    // The two bytes are a fixed-point number with 8 fractional bits, high byte first: 0x1E is 30
    // and 0x80 is 128 / 256 = 0.5.
    smc->keys = {{"TB0T", RecordingSMCDriver::Key("sp78", {0x1E, 0x80})}};  // 30.5 °C
    auto registry = std::make_unique<FakeBatteryRegistry>(PropertyMap{{"Temperature", 3'031}});  // 29.95 °C
    FakeBatteryRegistry* fakeRegistry = registry.get();
    // Built without Harness, which would put in the driver that has no services. No clock is
    // passed either; the times of the readings play no part in what is checked here.
    BatteryReader reader(std::move(registry), std::make_unique<RecordingSMCDriver>(smc));

    // Both sources have a valid temperature and the two differ, so the value shows which of them
    // was used.
    EXPECT_TRUE(nearlyEqual(reader.read().temperatureCelsius, 30.5));

    smc->keys.clear();  // the SMC stops answering: the registry's temperature stands in
    EXPECT_TRUE(nearlyEqual(reader.read().temperatureCelsius, 29.95));

    // Taken after two reads that did ask the SMC, so the comparison below covers just the read
    // without an entry.
    const std::size_t smcCalls = smc->calls.size();
    fakeRegistry->setProperties(std::nullopt);
    EXPECT_EQ(reader.read(), BatterySnapshot::empty());
    EXPECT_EQ(smc->calls.size(), smcCalls);  // no entry, no SMC request
    // One connection serves all the reads. Neither the keys that went missing nor the vanished
    // entry made the reader open another.
    EXPECT_EQ(smc->count(Call::Kind::Open), 1u);
}

} // namespace
} // namespace voltari

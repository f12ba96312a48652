// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/SysfsSMCDriver.h"

#include "Platform/Linux/SysfsBatteryRegistry.h"
#include "Services/BatteryReader.h"
#include "Services/SMCReader.h"

#include "Platform/InChildProcess.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace voltari {
namespace {

namespace fs = std::filesystem;
using Record = SMCDriver::Record;

const fs::path kFixtures = fs::path(VOLTARI_FIXTURES_DIR) / "sysfs";
constexpr const char* kAppleSMCDir = "devices/platform/applesmc.768";

std::uint32_t code(const std::string& text)
{
    std::uint32_t value = 0;
    for (const char character : text) {
        value = (value << 8) | static_cast<std::uint8_t>(character);
    }
    return value;
}

std::string contents(const fs::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), {}};
}

void write(const fs::path& path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
}

// A scratch copy of a fixture tree, removed afterwards; the driver may write into it.
class ScratchTree {
public:
    explicit ScratchTree(const std::string& fixture)
    {
        std::random_device seed;
        m_root = fs::temp_directory_path()
            / ("voltari-smc-" + std::to_string(::getpid()) + "-" + std::to_string(seed()));
        fs::create_directories(m_root);
        if (!fixture.empty()) {
            fs::copy(kFixtures / fixture, m_root, fs::copy_options::recursive);
        }
    }
    ~ScratchTree() { fs::remove_all(m_root); }
    ScratchTree(const ScratchTree&) = delete;
    ScratchTree& operator=(const ScratchTree&) = delete;

    const fs::path& root() const { return m_root; }
    fs::path appleSMC() const { return m_root / kAppleSMCDir; }

private:
    fs::path m_root;
};

struct Exchange {
    int callResult = 0;
    Record reply{};
};

Exchange call(SMCDriver& driver, SMCDriver::ConnectionHandle connection, const std::string& key, std::uint8_t command,
              std::uint32_t selector = 2, std::size_t outputSize = 80)
{
    Record request{};
    request.key = code(key);
    request.command = command;
    Exchange exchange;
    exchange.reply.result = 0xEE;
    exchange.callResult = driver.callStructMethod(connection, selector, request, exchange.reply, outputSize);
    return exchange;
}

SMCDriver::ConnectionHandle openAppleSMC(SMCDriver& driver)
{
    const SMCDriver::ServiceHandle service = driver.serviceMatching("AppleSMC");
    SMCDriver::ConnectionHandle connection = 0;
    EXPECT_NE(service, 0u);
    EXPECT_EQ(driver.open(service, connection), 0);
    driver.releaseService(service);
    EXPECT_NE(connection, 0u);
    return connection;
}

std::vector<std::uint8_t> valueBytes(const Record& reply, std::size_t count)
{
    return {reply.bytes.begin(), reply.bytes.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST(SysfsSMCDriverTests, AnswersTheFirstServiceNameOnlyWhereAnSMCIsReachable)
{
    struct Case {
        const char* fixture;
        bool reachable;
    };
    const Case cases[] = {
        {"intel-mac-root", true},
        {"intel-mac-user", true},
        {"apple-silicon", true},
        {"acpi-energy-discharging", false},
        {"no-such-tree", false},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.fixture);
        SysfsSMCDriver driver(kFixtures / testCase.fixture);
        EXPECT_EQ(driver.serviceMatching("AppleSMC") != 0, testCase.reachable);
        EXPECT_EQ(driver.serviceMatching("AppleSMCKeysEndpoint"), 0u);
        EXPECT_EQ(driver.serviceMatching("AppleSmartBattery"), 0u);
    }
}

TEST(SysfsSMCDriverTests, GivesEachMachineItsBatteryTemperature)
{
    struct Case {
        const char* fixture;
        std::optional<double> celsius;
    };
    const Case cases[] = {
        {"intel-mac-root", 29.95},   // B0AT through the key interface, already selected
        {"intel-mac-user", 30.5},    // TB0T from applesmc's temperatures
        {"apple-silicon", 30.85},    // B0AT, from macsmc-battery's temp (308 + 2732 = 3040 dK)
        {"acpi-energy-discharging", std::nullopt},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.fixture);
        ScratchTree tree(testCase.fixture);
        const std::string selectedBefore = contents(tree.appleSMC() / "key_at_index");
        SMCReader reader(std::make_unique<SysfsSMCDriver>(tree.root()));
        const auto celsius = reader.batteryTemperatureCelsius();
        ASSERT_EQ(celsius.has_value(), testCase.celsius.has_value());
        if (celsius) {
            EXPECT_NEAR(*celsius, *testCase.celsius, 1e-9);
        }
        EXPECT_EQ(contents(tree.appleSMC() / "key_at_index"), selectedBefore);  // no selection was needed
    }
}

TEST(SysfsSMCDriverTests, TheSnapshotCarriesTheSMCTemperatureOverTheBatterysOwn)
{
    struct Case {
        const char* fixture;
        double celsius;
    };
    const Case cases[] = {
        {"intel-mac-root", 29.95},
        {"intel-mac-user", 30.5},
        {"apple-silicon", 30.85},  // B0AT; the registry's temp conversion says 30.8
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.fixture);
        ScratchTree tree(testCase.fixture);
        BatteryReader reader(std::make_unique<SysfsBatteryRegistry>(tree.root()),
                             std::make_unique<SysfsSMCDriver>(tree.root()));
        const auto celsius = reader.read().temperatureCelsius;
        ASSERT_TRUE(celsius.has_value());
        EXPECT_NEAR(*celsius, testCase.celsius, 1e-9);
    }
}

// applesmc's key table as the kernel keeps it, ascending, values in the SMC's byte order.
struct EmulatedKey {
    std::string name;
    std::string type;
    std::string data;
};

const std::vector<EmulatedKey> kIntelKeys = {
    {"#KEY", "ui32", std::string("\x00\x00\x00\x08", 4)},
    {"B0AC", "si16", "\xFF\x38"},                           // -200
    {"B0AT", "ui16", "\x0B\xD7"},                           // 3031: 29.95 °C
    {"BNum", "ui8 ", "\x01"},
    {"F0Ac", "flt ", std::string("\x00\x00\xFA\x44", 4)},   // 2000.0, little-endian single
    {"TB0T", "sp78", std::string("\x1E\x80", 2)},           // 30.5
    {"TB1T", "sp78", std::string("\x1F\x40", 2)},           // 31.25
    {"TC0P", "sp78", std::string("\x2A\x00", 2)},           // 42
};

// Stands in for the kernel behind key_at_index: after the driver's write, the other
// key_at_index_* files describe the key at the index it wrote.
class EmulatedKeyInterface final : public SysfsSMCDriver {
public:
    EmulatedKeyInterface(const fs::path& root, std::vector<EmulatedKey> keys) :
        SysfsSMCDriver(root), m_dir(root / kAppleSMCDir), m_keys(std::move(keys))
    {
    }

    int writes = 0;

protected:
    bool writeKeyIndex(std::uint32_t index) override
    {
        if (!SysfsSMCDriver::writeKeyIndex(index)) {
            return false;
        }
        ++writes;
        const std::string written = contents(m_dir / "key_at_index");
        std::size_t parsed = 0;
        const unsigned long selected = std::stoul(written, &parsed);
        EXPECT_EQ(parsed, written.size()) << "key_at_index takes a bare decimal";
        if (selected >= m_keys.size()) {
            return false;  // the kernel refuses it with EINVAL
        }
        const EmulatedKey& key = m_keys[selected];
        write(m_dir / "key_at_index_name", key.name + "\n");
        write(m_dir / "key_at_index_type", key.type + "\n");
        write(m_dir / "key_at_index_data_length", std::to_string(key.data.size()) + "\n");
        write(m_dir / "key_at_index_data", key.data);
        return true;
    }

private:
    fs::path m_dir;
    std::vector<EmulatedKey> m_keys;
};

TEST(SysfsSMCDriverTests, KeyInterfaceAnswersAnyKeyInTheRecordsByteOrder)
{
    ScratchTree tree("intel-mac-root");
    EmulatedKeyInterface driver(tree.root(), kIntelKeys);
    const auto connection = openAppleSMC(driver);

    struct Case {
        const char* key;
        const char* type;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"B0AT", "ui16", {0xD7, 0x0B}},               // integers turn little-endian
        {"#KEY", "ui32", {0x08, 0x00, 0x00, 0x00}},
        {"B0AC", "si16", {0x38, 0xFF}},
        {"BNum", "ui8 ", {0x01}},
        {"TB1T", "sp78", {0x1F, 0x40}},               // fixed point keeps the SMC's order
        {"F0Ac", "flt ", {0x00, 0x00, 0xFA, 0x44}},   // already a little-endian single
        {"TC0P", "sp78", {0x2A, 0x00}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.key);
        const Exchange info = call(driver, connection, testCase.key, 9);
        ASSERT_EQ(info.callResult, 0);
        ASSERT_EQ(info.reply.result, 0);
        EXPECT_EQ(info.reply.dataType, code(testCase.type));
        EXPECT_EQ(info.reply.dataSize, testCase.bytes.size());
        const Exchange bytes = call(driver, connection, testCase.key, 5);
        ASSERT_EQ(bytes.callResult, 0);
        ASSERT_EQ(bytes.reply.result, 0);
        EXPECT_EQ(valueBytes(bytes.reply, testCase.bytes.size()), testCase.bytes);
    }

    // A key the SMC lacks: "not found", and learnt, so asking again selects nothing.
    EXPECT_EQ(call(driver, connection, "B0AV", 9).reply.result, 0x84);
    const int writesBefore = driver.writes;
    EXPECT_EQ(call(driver, connection, "B0AV", 9).reply.result, 0x84);
    EXPECT_EQ(call(driver, connection, "B0AV", 5).reply.result, 0x84);
    EXPECT_EQ(driver.writes, writesBefore);

    // A key found by searching is remembered: one write to select it again, none to read it after.
    call(driver, connection, "TB0T", 9);
    const int writesBeforeTC0P = driver.writes;
    EXPECT_EQ(call(driver, connection, "TC0P", 9).reply.result, 0);
    EXPECT_EQ(driver.writes, writesBeforeTC0P + 1);
    EXPECT_EQ(call(driver, connection, "TC0P", 5).reply.result, 0);
    EXPECT_EQ(driver.writes, writesBeforeTC0P + 1);

    driver.close(connection);
    EXPECT_NE(call(driver, connection, "B0AT", 9).callResult, 0);
}

TEST(SysfsSMCDriverTests, AppleSiliconAnswersB0ATFromTheBatteryGaugesTemp)
{
    struct Case {
        const char* decidegrees;
        std::vector<std::uint8_t> bytes;  // empty: an error reply
    };
    const Case cases[] = {
        {"308\n", {0xE0, 0x0B}},   // 3040 dK, least significant byte first
        {"-150\n", {0x16, 0x0A}},  // 2582 dK
        {"-3000\n", {}},           // below 0 K: not a reading
        {"62803\n", {0xFF, 0xFF}},  // the largest that fits
        {"62804\n", {}},
        {"9223372036854775807\n", {}},  // adding 2732 first would overflow
        {"hot\n", {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.decidegrees);
        ScratchTree tree("apple-silicon");
        SysfsSMCDriver driver(tree.root());
        const auto connection = openAppleSMC(driver);
        write(tree.root() / "class/power_supply/macsmc-battery/temp", testCase.decidegrees);

        const Exchange info = call(driver, connection, "B0AT", 9);
        ASSERT_EQ(info.reply.result, 0);
        EXPECT_EQ(info.reply.dataType, code("ui16"));
        EXPECT_EQ(info.reply.dataSize, 2u);
        const Exchange bytes = call(driver, connection, "B0AT", 5);
        if (testCase.bytes.empty()) {
            EXPECT_NE(bytes.reply.result, 0);
        } else {
            ASSERT_EQ(bytes.reply.result, 0);
            EXPECT_EQ(valueBytes(bytes.reply, 2), testCase.bytes);
        }
    }
}

TEST(SysfsSMCDriverTests, KeyInterfaceSearchesForTheNextKeyWhenB0ATIsImplausible)
{
    ScratchTree tree("intel-mac-root");
    std::vector<EmulatedKey> keys = kIntelKeys;
    keys[2].data = "\x0E\x93";  // 3731: 100 °C
    write(tree.appleSMC() / "key_at_index_data", keys[2].data);
    auto driver = std::make_unique<EmulatedKeyInterface>(tree.root(), keys);
    const EmulatedKeyInterface& emulated = *driver;
    SMCReader reader(std::move(driver));

    const auto celsius = reader.batteryTemperatureCelsius();
    ASSERT_TRUE(celsius.has_value());
    EXPECT_DOUBLE_EQ(*celsius, 30.5);
    EXPECT_GT(emulated.writes, 0);
    EXPECT_LE(emulated.writes, 4);  // a binary search over 8 keys
    EXPECT_EQ(contents(tree.appleSMC() / "key_at_index_name"), "TB0T\n");
}

TEST(SysfsSMCDriverTests, KeyInterfaceReadsOnlyTheKeyTheFilesName)
{
    // Another reader moved key_at_index: the files no longer name the key asked for.
    ScratchTree tree("intel-mac-root");
    SysfsSMCDriver driver(tree.root());  // writes go nowhere: the names stay "B0AT"
    const auto connection = openAppleSMC(driver);
    EXPECT_EQ(call(driver, connection, "B0AT", 9).reply.result, 0);
    write(tree.appleSMC() / "key_at_index_name", "TB0T\n");
    const Exchange moved = call(driver, connection, "B0AT", 5);
    EXPECT_EQ(moved.callResult, 0);
    EXPECT_NE(moved.reply.result, 0);
}

TEST(SysfsSMCDriverTests, TemperatureSensorsBecomeKeysOfTheirTypes)
{
    struct Case {
        const char* fixture;
        fs::path input;  // relative to the tree
        std::string millidegrees;
        const char* type;
        std::vector<std::uint8_t> bytes;  // empty: the read fails
    };
    const fs::path intelInput = fs::path(kAppleSMCDir) / "temp1_input";
    const fs::path siliconInput = "class/hwmon/hwmon0/temp1_input";
    const Case cases[] = {
        {"intel-mac-user", intelInput, "30500\n", "sp78", {0x1E, 0x80}},
        {"intel-mac-user", intelInput, "-1000\n", "sp78", {0xFF, 0x00}},
        {"intel-mac-user", intelInput, "250\n", "sp78", {0x00, 0x40}},
        {"intel-mac-user", intelInput, "200000\n", "sp78", {}},  // beyond sp78
        {"intel-mac-user", intelInput, "", "sp78", {}},
        {"intel-mac-user", intelInput, "warm\n", "sp78", {}},
        {"apple-silicon", siliconInput, "31250\n", "flt ", {0x00, 0x00, 0xFA, 0x41}},
        {"apple-silicon", siliconInput, "-2500\n", "flt ", {0x00, 0x00, 0x20, 0xC0}},
        {"apple-silicon", siliconInput, "x\n", "flt ", {}},
    };
    for (const Case& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.fixture) + " " + testCase.millidegrees);
        ScratchTree tree(testCase.fixture);
        SysfsSMCDriver driver(tree.root());
        const auto connection = openAppleSMC(driver);
        write(tree.root() / testCase.input, testCase.millidegrees);

        const Exchange info = call(driver, connection, "TB0T", 9);
        ASSERT_EQ(info.reply.result, 0);
        EXPECT_EQ(info.reply.dataType, code(testCase.type));
        EXPECT_EQ(info.reply.dataSize, std::string(testCase.type) == "sp78" ? 2u : 4u);
        const Exchange bytes = call(driver, connection, "TB0T", 5);
        EXPECT_EQ(bytes.callResult, 0);
        if (testCase.bytes.empty()) {
            EXPECT_NE(bytes.reply.result, 0);
        } else {
            ASSERT_EQ(bytes.reply.result, 0);
            EXPECT_EQ(valueBytes(bytes.reply, testCase.bytes.size()), testCase.bytes);
        }
        // Keys the sensors do not show are not found (Apple Silicon shows B0AT as the battery's temp).
        if (std::string(testCase.fixture) == "intel-mac-user") {
            EXPECT_EQ(call(driver, connection, "B0AT", 9).reply.result, 0x84);
        }
    }

    // Both trees name more than the battery: applesmc by key, macsmc_hwmon by label.
    for (const char* fixture : {"intel-mac-user", "apple-silicon"}) {
        SCOPED_TRACE(fixture);
        SysfsSMCDriver driver(kFixtures / fixture);
        const auto connection = openAppleSMC(driver);
        const std::string other = std::string(fixture) == "apple-silicon" ? "TCHP" : "TC0P";
        EXPECT_EQ(call(driver, connection, other, 5).reply.result, 0);
        EXPECT_EQ(call(driver, connection, "TB1T", 9).reply.result,
                  std::string(fixture) == "apple-silicon" ? 0x84 : 0);
    }
}

TEST(SysfsSMCDriverTests, RefusesMalformedCallsAndEmptyDevices)
{
    SysfsSMCDriver driver(kFixtures / "intel-mac-user");
    const auto connection = openAppleSMC(driver);
    EXPECT_EQ(call(driver, connection, "TB0T", 9).callResult, 0);
    EXPECT_NE(call(driver, connection, "TB0T", 9, 3).callResult, 0);      // another selector
    EXPECT_NE(call(driver, connection, "TB0T", 9, 2, 40).callResult, 0);  // a short reply buffer
    EXPECT_NE(call(driver, connection + 1, "TB0T", 9).callResult, 0);     // not this connection
    const Exchange unknown = call(driver, connection, "TB0T", 7);
    EXPECT_EQ(unknown.callResult, 0);
    EXPECT_NE(unknown.reply.result, 0);

    // An applesmc device with neither key access nor temperatures cannot be opened.
    ScratchTree empty("");
    fs::create_directories(empty.appleSMC());
    write(empty.appleSMC() / "name", "applesmc\n");
    SysfsSMCDriver bare(empty.root());
    const auto service = bare.serviceMatching("AppleSMC");
    ASSERT_NE(service, 0u);
    SMCDriver::ConnectionHandle none = 0;
    EXPECT_NE(bare.open(service, none), 0);
    EXPECT_EQ(none, 0u);
    EXPECT_NE(call(bare, 1, "TB0T", 9).callResult, 0);
}

// A FIFO in place of any SMC file is unreadable, never a read that waits for a writer.
TEST(SysfsSMCDriverTests, AFifoInPlaceOfAnSMCFileDoesNotHang)
{
    const fs::path cases[][2] = {
        {"intel-mac-root", fs::path(kAppleSMCDir) / "key_count"},
        {"intel-mac-root", fs::path(kAppleSMCDir) / "key_at_index_name"},
        {"intel-mac-user", fs::path(kAppleSMCDir) / "temp1_input"},
        {"apple-silicon", "class/hwmon/hwmon0/name"},
        {"apple-silicon", "class/power_supply/macsmc-battery/temp"},
    };
    for (const auto& [fixture, file] : cases) {
        SCOPED_TRACE(file);
        ScratchTree tree(fixture);
        fs::remove(tree.root() / file);
        ASSERT_EQ(::mkfifo((tree.root() / file).c_str(), 0600), 0);
        EXPECT_TRUE(testing::inChildProcess([&] {
            SMCReader reader(std::make_unique<SysfsSMCDriver>(tree.root()));
            reader.batteryTemperatureCelsius();
            return true;
        }));
    }
}

// Selecting a key writes key_at_index. As root with a crafted tree, a link there (or a linked
// driver directory, or a hard link) must not make that write land on a file elsewhere: the
// key interface is refused and the temperature sensors answer instead.
TEST(SysfsSMCDriverTests, NeverWritesThroughALinkOrOutsideTheDriversDirectory)
{
    enum class Trap { SymbolicLink, HardLink, LinkedDirectory, Fifo };
    for (const Trap trap : {Trap::SymbolicLink, Trap::HardLink, Trap::LinkedDirectory, Trap::Fifo}) {
        SCOPED_TRACE(static_cast<int>(trap));
        ScratchTree tree("intel-mac-root");
        ScratchTree elsewhere("");
        const fs::path victim = elsewhere.root() / "precious";
        write(victim, "precious\n");
        const fs::path keyIndex = tree.appleSMC() / "key_at_index";
        switch (trap) {
        case Trap::SymbolicLink:
            fs::remove(keyIndex);
            fs::create_symlink(victim, keyIndex);
            break;
        case Trap::HardLink:
            fs::remove(keyIndex);
            fs::create_hard_link(victim, keyIndex);
            break;
        case Trap::LinkedDirectory:
            fs::copy(tree.appleSMC(), elsewhere.root() / "applesmc");
            fs::remove_all(tree.appleSMC());
            fs::create_directory_symlink(elsewhere.root() / "applesmc", tree.appleSMC());
            break;
        case Trap::Fifo:
            fs::remove(keyIndex);
            ASSERT_EQ(::mkfifo(keyIndex.c_str(), 0600), 0);
            break;
        }
        const std::string before = contents(trap == Trap::LinkedDirectory ? elsewhere.root() / "applesmc/key_at_index" : victim);
        EmulatedKeyInterface driver(tree.root(), kIntelKeys);
        const auto connection = openAppleSMC(driver);
        // BNum is only in the key table; TB0T is also a sensor of applesmc's hwmon.
        EXPECT_EQ(call(driver, connection, "BNum", 9).reply.result, 0x84);
        EXPECT_EQ(call(driver, connection, "TB0T", 9).reply.dataType, code("sp78"));
        EXPECT_EQ(driver.writes, 0);
        EXPECT_EQ(contents(trap == Trap::LinkedDirectory ? elsewhere.root() / "applesmc/key_at_index" : victim), before);
    }
}

// hwmon numbering may have holes: a sensor after one is still found.
TEST(SysfsSMCDriverTests, TemperatureSensorsAfterAHoleInTheNumberingAreFound)
{
    const std::pair<const char*, fs::path> cases[] = {
        {"intel-mac-user", kAppleSMCDir},
        {"apple-silicon", "class/hwmon/hwmon0"},
    };
    for (const auto& [fixture, directory] : cases) {
        SCOPED_TRACE(fixture);
        ScratchTree tree(fixture);
        const fs::path dir = tree.root() / directory;
        // The battery's sensor is temp1: move it to temp7, leaving 1 and 4-6 empty.
        fs::rename(dir / "temp1_input", dir / "temp7_input");
        fs::rename(dir / "temp1_label", dir / "temp7_label");
        SysfsSMCDriver driver(tree.root());
        const auto connection = openAppleSMC(driver);
        EXPECT_EQ(call(driver, connection, "TB0T", 5).reply.result, 0);
    }
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/SysfsSMCDriver.h"

#include "Platform/Linux/FileDescriptor.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace voltari {

namespace {

constexpr SMCDriver::ServiceHandle kAppleSMCService = 1;  // Intel applesmc
constexpr SMCDriver::ServiceHandle kMacSMCService = 2;    // Apple Silicon macsmc_hwmon

// Nonzero call returns, after the user client's own kIOReturn codes.
constexpr int kReturnBadArgument = 0x2c2;
constexpr int kReturnNotOpen = 0x2cd;
constexpr int kReturnNotFound = 0x2f0;

// Reply result bytes, after the SMC's own codes.
constexpr std::uint8_t kResultSuccess = 0;
constexpr std::uint8_t kResultError = 1;
constexpr std::uint8_t kResultKeyNotFound = 0x84;

constexpr std::size_t kMaximumDataSize = 32;
constexpr std::size_t kMaximumTemperatureChannels = 256;

constexpr std::uint32_t pack(std::string_view text)
{
    std::uint32_t code = 0;
    for (const char character : text.substr(0, 4)) {
        code = (code << 8) | static_cast<std::uint8_t>(character);
    }
    return code;
}

constexpr std::uint32_t kTypeSp78 = pack("sp78");
constexpr std::uint32_t kTypeFloat = pack("flt ");
constexpr std::uint32_t kTypeUi16 = pack("ui16");

// macsmc_hwmon names its sensors by the device tree's labels, not by key
// (arch/arm64/boot/dts/apple/hwmon-laptop.dtsi).
struct LabelledKey {
    std::string_view label;
    std::uint32_t key;
};
constexpr std::array<LabelledKey, 3> kMacSMCTemperatureLabels = {{
    {"Battery Hotspot", pack("TB0T")},
    {"Charge Regulator Temp", pack("TCHP")},
    {"WiFi/BT Module Temp", pack("TW0P")},
}};

bool exists(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0;
}

// A one-line text attribute without its newline; empty when unreadable.
std::string_view readLine(const std::string& path, std::span<char> buffer)
{
    return voltari::readLine(AT_FDCWD, path.c_str(), buffer).value_or(std::string_view());
}

template <typename Number>
std::optional<Number> readNumber(const std::string& path)
{
    return voltari::readNumber<Number>(AT_FDCWD, path.c_str());
}

// applesmc hands integers over as the SMC keeps them, most significant byte first; the record
// carries them little-endian. Fixed-point types such as "sp78" keep the SMC's order, which is
// what their decoding expects, and "flt " is already a little-endian single.
bool isBigEndianInteger(std::uint32_t dataType, std::uint32_t dataSize)
{
    const std::uint32_t prefix = dataType >> 16;
    const bool integer = prefix == pack("ui") || prefix == pack("si");
    return integer && (dataSize == 2 || dataSize == 4 || dataSize == 8);
}

std::string temperaturePath(const std::string& dir, int channel, std::string_view suffix)
{
    std::string path = dir;
    path += "/temp";
    path += std::to_string(channel);
    path += suffix;
    return path;
}

// The N of every temp<N>_input in `dir`, ascending. Listed rather than counted up to the
// first gap: hwmon drivers may leave holes in the numbering.
std::vector<int> temperatureChannels(const std::string& dir)
{
    std::vector<int> channels;
    DirectoryListing listing(openDirectory(AT_FDCWD, dir.c_str()));
    if (!listing.valid()) {
        return channels;
    }
    constexpr std::string_view kPrefix = "temp";
    constexpr std::string_view kSuffix = "_input";
    while (const char* entry = listing.next()) {
        std::string_view name(entry);
        if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) {
            continue;
        }
        name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
        const auto channel = parseNumber<int>(name);
        if (channel && *channel >= 0 && channels.size() < kMaximumTemperatureChannels) {
            channels.push_back(*channel);
        }
    }
    std::sort(channels.begin(), channels.end());
    return channels;
}

// `path` below `root` with no symbolic link on the way, or invalid (also on kernels before
// 5.6, which lack openat2: no key interface there rather than an unchecked write).
FileDescriptor openDirectoryBeneath(const std::filesystem::path& root, const char* path)
{
    const FileDescriptor rootFd = openDirectory(AT_FDCWD, root.c_str());
    if (!rootFd.valid()) {
        return {};
    }
    open_how how{};
    how.flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
    return FileDescriptor(static_cast<int>(::syscall(SYS_openat2, rootFd.get(), path, &how, sizeof how)));
}

// Opens key_at_index in the driver's directory for writing: never through a link, never a
// FIFO or device, and only the directory's own file (a hard link may point anywhere).
FileDescriptor openKeyIndexForWriting(int directoryFd)
{
    FileDescriptor file(openWithRetry(directoryFd, "key_at_index", O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.valid() && (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1)) {
        file.reset();
    }
    return file;
}

} // namespace

SysfsSMCDriver::SysfsSMCDriver(std::filesystem::path sysfsRoot)
    : m_sysfsRoot(sysfsRoot)
    , m_appleSMCDir((sysfsRoot / "devices" / "platform" / "applesmc.768").string())
    , m_macSMCModuleDir((sysfsRoot / "module" / "macsmc_hwmon").string())
    , m_hwmonClassDir((sysfsRoot / "class" / "hwmon").string())
    , m_macSMCBatteryTempPath((sysfsRoot / "class" / "power_supply" / "macsmc-battery" / "temp").string())
    , m_keyCountPath(m_appleSMCDir + "/key_count")
    , m_keyIndexPath(m_appleSMCDir + "/key_at_index")
    , m_keyNamePath(m_appleSMCDir + "/key_at_index_name")
    , m_keyTypePath(m_appleSMCDir + "/key_at_index_type")
    , m_keyLengthPath(m_appleSMCDir + "/key_at_index_data_length")
    , m_keyDataPath(m_appleSMCDir + "/key_at_index_data")
{
}

SMCDriver::ServiceHandle SysfsSMCDriver::serviceMatching(const std::string& name)
{
    // Asked every refresh while nothing answers, so a missing SMC costs two stats and no walk.
    // Every SMC this driver reaches answers to the first name.
    if (name != "AppleSMC") {
        return 0;
    }
    if (exists(m_appleSMCDir)) {
        return kAppleSMCService;
    }
    // The module's directory stands for the driver, loaded or built in (it has a parameter).
    if (exists(m_macSMCModuleDir)) {
        return kMacSMCService;
    }
    return 0;
}

int SysfsSMCDriver::open(ServiceHandle service, ConnectionHandle& connection)
{
    reset();
    bool opened = false;
    if (service == kAppleSMCService) {
        opened = openKeyInterface() || openAppleSMCTemperatures();
    } else if (service == kMacSMCService) {
        opened = openMacSMCTemperatures();
    }
    if (!opened) {
        reset();
        return kReturnNotFound;
    }
    m_connection = service;
    connection = m_connection;
    return 0;
}

void SysfsSMCDriver::releaseService(ServiceHandle) {}

void SysfsSMCDriver::close(ConnectionHandle connection)
{
    if (connection != 0 && connection == m_connection) {
        reset();
    }
}

void SysfsSMCDriver::reset()
{
    m_source = Source::None;
    m_connection = 0;
    m_keyCount = 0;
    m_keyDirectory.reset();
    m_keyIndexes.clear();
    m_sensors.clear();
}

bool SysfsSMCDriver::openKeyInterface()
{
    // key_at_index is mode 0644: only root may select a key. It is written to, so it must be
    // the driver's own file, inside the tree; anything else reads as no key interface.
    FileDescriptor directory = openDirectoryBeneath(m_sysfsRoot, "devices/platform/applesmc.768");
    if (!directory.valid() || !openKeyIndexForWriting(directory.get()).valid()) {
        return false;
    }
    const auto count = readNumber<std::uint32_t>(m_keyCountPath);
    if (!count || *count == 0) {
        return false;
    }
    m_keyDirectory = std::move(directory);
    m_keyCount = *count;
    m_source = Source::AppleSMCKeys;
    return true;
}

bool SysfsSMCDriver::openAppleSMCTemperatures()
{
    // applesmc labels each temperature with its key (drivers/hwmon/applesmc.c).
    std::array<char, 16> buffer{};
    for (const int channel : temperatureChannels(m_appleSMCDir)) {
        std::string input = temperaturePath(m_appleSMCDir, channel, "_input");
        const std::string_view label = readLine(temperaturePath(m_appleSMCDir, channel, "_label"), buffer);
        if (label.size() == 4) {
            m_sensors.push_back({pack(label), std::move(input)});
        }
    }
    if (m_sensors.empty()) {
        return false;
    }
    m_source = Source::AppleSMCTemperatures;
    return true;
}

bool SysfsSMCDriver::openMacSMCTemperatures()
{
    DirectoryListing classDir(openDirectory(AT_FDCWD, m_hwmonClassDir.c_str()));
    if (!classDir.valid()) {
        return false;
    }
    std::string hwmonDir;
    std::array<char, 64> buffer{};
    while (const char* name = classDir.next()) {
        std::string candidate = m_hwmonClassDir + "/" + name;
        if (readLine(candidate + "/name", buffer) == "macsmc_hwmon") {
            hwmonDir = std::move(candidate);
            break;
        }
    }
    if (hwmonDir.empty()) {
        return false;
    }

    for (const int channel : temperatureChannels(hwmonDir)) {
        std::string input = temperaturePath(hwmonDir, channel, "_input");
        const std::string_view label = readLine(temperaturePath(hwmonDir, channel, "_label"), buffer);
        const auto known = std::find_if(kMacSMCTemperatureLabels.begin(), kMacSMCTemperatureLabels.end(),
                                        [&](const LabelledKey& entry) { return entry.label == label; });
        if (known != kMacSMCTemperatureLabels.end()) {
            m_sensors.push_back({known->key, std::move(input)});
        }
    }
    // macsmc-battery reports temp = B0AT - 2732 in 0.1 °C (drivers/power/supply/macsmc-power.c),
    // so B0AT's own tenths of a kelvin come back exactly.
    if (exists(m_macSMCBatteryTempPath)) {
        m_sensors.push_back({pack("B0AT"), m_macSMCBatteryTempPath, true});
    }
    if (m_sensors.empty()) {
        return false;
    }
    m_source = Source::MacSMCTemperatures;
    return true;
}

int SysfsSMCDriver::callStructMethod(ConnectionHandle connection, std::uint32_t selector, const Record& input,
                                     Record& output, std::size_t& outputSize)
{
    if (connection == 0 || connection != m_connection) {
        return kReturnNotOpen;
    }
    if (selector != kStructMethodSelector || outputSize < sizeof(Record)) {
        return kReturnBadArgument;
    }
    output = Record{};
    outputSize = sizeof(Record);
    switch (input.command) {
    case kCommandReadKeyInfo:
        output.result = readKeyInfo(input.key, output);
        break;
    case kCommandReadBytes:
        output.result = readKeyBytes(input.key, output);
        break;
    default:
        output.result = kResultError;
        break;
    }
    return 0;
}

std::uint8_t SysfsSMCDriver::readKeyInfo(std::uint32_t key, Record& output)
{
    if (m_source == Source::AppleSMCKeys) {
        if (const std::uint8_t selected = selectKey(key); selected != kResultSuccess) {
            return selected;
        }
        const auto description = describeSelectedKey();
        // key_at_index is shared by every reader: make sure it still names this key.
        if (!description || !selectedKeyIs(key)) {
            return kResultError;
        }
        output.dataType = description->dataType;
        output.dataSize = description->dataSize;
        return kResultSuccess;
    }
    const Sensor* sensor = sensorFor(key);
    if (sensor == nullptr) {
        return kResultKeyNotFound;
    }
    if (sensor->batteryGauge) {
        output.dataType = kTypeUi16;
        output.dataSize = 2;
        return kResultSuccess;
    }
    const bool intel = m_source == Source::AppleSMCTemperatures;
    output.dataType = intel ? kTypeSp78 : kTypeFloat;
    output.dataSize = intel ? 2 : 4;
    return kResultSuccess;
}

std::uint8_t SysfsSMCDriver::readKeyBytes(std::uint32_t key, Record& output)
{
    if (m_source == Source::AppleSMCKeys) {
        if (const std::uint8_t selected = selectKey(key); selected != kResultSuccess) {
            return selected;
        }
        const auto description = describeSelectedKey();
        if (!description || description->dataSize > kMaximumDataSize) {
            return kResultError;
        }
        std::array<char, kMaximumDataSize + 1> data{};
        const auto size = readSmallFile(AT_FDCWD, m_keyDataPath.c_str(), data);
        if (!size || *size != description->dataSize || !selectedKeyIs(key)) {
            return kResultError;
        }
        std::copy_n(data.begin(), *size, output.bytes.begin());
        if (isBigEndianInteger(description->dataType, description->dataSize)) {
            std::reverse(output.bytes.begin(), output.bytes.begin() + static_cast<std::ptrdiff_t>(*size));
        }
        return kResultSuccess;
    }

    const Sensor* sensor = sensorFor(key);
    if (sensor == nullptr) {
        return kResultKeyNotFound;
    }
    if (sensor->batteryGauge) {
        const auto decidegrees = readNumber<long>(sensor->inputPath);
        // The range is checked before the sum, which could overflow.
        if (!decidegrees || *decidegrees < -2732 || *decidegrees > 0xFFFF - 2732) {
            return kResultError;
        }
        const auto decikelvin = static_cast<std::uint16_t>(*decidegrees + 2732);
        output.bytes[0] = static_cast<std::uint8_t>(decikelvin);  // little-endian, as Apple Silicon sends it
        output.bytes[1] = static_cast<std::uint8_t>(decikelvin >> 8);
        return kResultSuccess;
    }
    const auto millidegrees = readNumber<long>(sensor->inputPath);
    if (!millidegrees) {
        return kResultError;
    }
    if (m_source == Source::AppleSMCTemperatures) {
        // applesmc gives 250 * (sp78 >> 6) m°C, so this is exact: back to 1/256 °C.
        const long raw = std::lround(static_cast<double>(*millidegrees) * 256.0 / 1000.0);
        if (raw < std::numeric_limits<std::int16_t>::min() || raw > std::numeric_limits<std::int16_t>::max()) {
            return kResultError;
        }
        const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(raw));
        output.bytes[0] = static_cast<std::uint8_t>(bits >> 8);
        output.bytes[1] = static_cast<std::uint8_t>(bits);
        return kResultSuccess;
    }
    const auto celsius = static_cast<float>(static_cast<double>(*millidegrees) / 1000.0);
    const auto bits = std::bit_cast<std::uint32_t>(celsius);
    for (std::size_t index = 0; index < 4; ++index) {
        output.bytes[index] = static_cast<std::uint8_t>(bits >> (8 * index));
    }
    return kResultSuccess;
}

bool SysfsSMCDriver::writeKeyIndex(std::uint32_t index)
{
    const FileDescriptor file = openKeyIndexForWriting(m_keyDirectory.get());
    if (!file.valid()) {
        return false;
    }
    // Truncated only once it is known to be the driver's file (sysfs ignores the size, and
    // accepts the call). A file that refuses it would keep stale digits after ours.
    if (::ftruncate(file.get(), 0) != 0) {
        return false;
    }
    std::array<char, 16> text{};
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), index);
    const auto size = static_cast<std::size_t>(end - text.data());
    return error == std::errc() && ::write(file.get(), text.data(), size) == static_cast<ssize_t>(size);
}

std::uint8_t SysfsSMCDriver::selectKey(std::uint32_t key)
{
    // Usually already selected: the information request is followed by the read of the same key.
    if (selectedKeyIs(key)) {
        return kResultSuccess;
    }
    const auto known = learnKeyIndex(key);
    if (!known) {
        return kResultError;
    }
    if (!known->index) {
        return kResultKeyNotFound;
    }
    return writeKeyIndex(*known->index) && selectedKeyIs(key) ? kResultSuccess : kResultError;
}

std::optional<SysfsSMCDriver::KeyIndex> SysfsSMCDriver::learnKeyIndex(std::uint32_t key)
{
    for (const KeyIndex& known : m_keyIndexes) {
        if (known.key == key) {
            return known;
        }
    }
    // The SMC lists its keys in ascending order (applesmc looks them up the same way).
    std::uint32_t low = 0;
    std::uint32_t high = m_keyCount;
    std::array<char, 16> buffer{};
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (!writeKeyIndex(middle)) {
            return std::nullopt;  // not learnt: tried again next time
        }
        const std::string_view name = readLine(m_keyNamePath, buffer);
        if (name.size() != 4) {
            return std::nullopt;
        }
        const std::uint32_t found = pack(name);
        if (found == key) {
            return m_keyIndexes.emplace_back(KeyIndex{key, middle});
        }
        if (found < key) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return m_keyIndexes.emplace_back(KeyIndex{key, std::nullopt});
}

bool SysfsSMCDriver::selectedKeyIs(std::uint32_t key) const
{
    std::array<char, 16> buffer{};
    const std::string_view name = readLine(m_keyNamePath, buffer);
    return name.size() == 4 && pack(name) == key;
}

std::optional<SysfsSMCDriver::KeyDescription> SysfsSMCDriver::describeSelectedKey() const
{
    std::array<char, 16> buffer{};
    // Types keep their trailing space ("flt ", "ui8 ").
    const std::string_view type = readLine(m_keyTypePath, buffer);
    const auto size = readNumber<std::uint32_t>(m_keyLengthPath);
    if (type.empty() || type.size() > 4 || !size) {
        return std::nullopt;
    }
    return KeyDescription{pack(type), *size};
}

const SysfsSMCDriver::Sensor* SysfsSMCDriver::sensorFor(std::uint32_t key) const
{
    for (const Sensor& sensor : m_sensors) {
        if (sensor.key == key) {
            return &sensor;
        }
    }
    return nullptr;
}

} // namespace voltari

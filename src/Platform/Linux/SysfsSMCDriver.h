// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/SMCDriver.h"
#include "Platform/Linux/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace voltari {

// The SMC as Linux shows it in sysfs, answering the driver's key records.
//
// "AppleSMC" is found when an SMC is reachable:
// - Intel Macs (applesmc, devices/platform/applesmc.768): with write access to key_at_index
//   (root) every key is answered with its own type and bytes; without it, the temperature
//   keys that applesmc lists as temp<N>_label/temp<N>_input, as "sp78".
// - Apple Silicon (macsmc_hwmon in class/hwmon): the temperature keys its labels name, as "flt ",
//   and B0AT as "ui16" from the battery's temp, which macsmc-battery reads from that key.
// Values are converted once here into the record's conventions: integers little-endian,
// "sp78" most significant byte first, "flt " a little-endian single.
class SysfsSMCDriver : public SMCDriver {
public:
    explicit SysfsSMCDriver(std::filesystem::path sysfsRoot = "/sys");
    ~SysfsSMCDriver() override = default;
    SysfsSMCDriver(const SysfsSMCDriver&) = delete;
    SysfsSMCDriver& operator=(const SysfsSMCDriver&) = delete;

    ServiceHandle serviceMatching(const std::string& name) override;
    int open(ServiceHandle service, ConnectionHandle& connection) override;
    void releaseService(ServiceHandle service) override;
    int callStructMethod(ConnectionHandle connection, std::uint32_t selector, const Record& input, Record& output,
                         std::size_t& outputSize) override;
    void close(ConnectionHandle connection) override;

protected:
    // Points applesmc's key_at_index_* files at one key: its index, in decimal, into
    // key_at_index, which must be a regular file of the driver's directory (no link).
    virtual bool writeKeyIndex(std::uint32_t index);

private:
    enum class Source { None, AppleSMCKeys, AppleSMCTemperatures, MacSMCTemperatures };

    struct Sensor {
        std::uint32_t key;
        std::string inputPath;  // m°C, or 0.1 °C when batteryGauge
        bool batteryGauge = false;  // macsmc-battery's temp, which the driver takes from B0AT
    };

    struct KeyIndex {
        std::uint32_t key;
        std::optional<std::uint32_t> index;  // absent: no such key
    };

    struct KeyDescription {
        std::uint32_t dataType = 0;
        std::uint32_t dataSize = 0;
    };

    bool openKeyInterface();
    bool openAppleSMCTemperatures();
    bool openMacSMCTemperatures();
    void reset();

    std::uint8_t readKeyInfo(std::uint32_t key, Record& output);
    std::uint8_t readKeyBytes(std::uint32_t key, Record& output);

    std::uint8_t selectKey(std::uint32_t key);         // a reply result byte
    std::optional<KeyIndex> learnKeyIndex(std::uint32_t key);  // absent when the search failed
    bool selectedKeyIs(std::uint32_t key) const;
    std::optional<KeyDescription> describeSelectedKey() const;

    const Sensor* sensorFor(std::uint32_t key) const;

    std::filesystem::path m_sysfsRoot;
    std::string m_appleSMCDir;     // devices/platform/applesmc.768
    std::string m_macSMCModuleDir; // module/macsmc_hwmon
    std::string m_hwmonClassDir;   // class/hwmon
    std::string m_macSMCBatteryTempPath;  // class/power_supply/macsmc-battery/temp
    std::string m_keyCountPath;
    std::string m_keyIndexPath;
    std::string m_keyNamePath;
    std::string m_keyTypePath;
    std::string m_keyLengthPath;
    std::string m_keyDataPath;

    Source m_source = Source::None;
    ConnectionHandle m_connection = 0;
    std::uint32_t m_keyCount = 0;
    FileDescriptor m_keyDirectory;  // the applesmc directory, reached without links
    std::vector<KeyIndex> m_keyIndexes;  // learnt per connection; applesmc's key table is fixed
    std::vector<Sensor> m_sensors;
};

} // namespace voltari

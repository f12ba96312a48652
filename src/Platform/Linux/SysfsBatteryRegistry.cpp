// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/SysfsBatteryRegistry.h"

#include "Platform/Linux/FileDescriptor.h"
#include "Platform/Linux/PowerSupplyMapping.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

namespace voltari {

namespace {

// Every attribute we read is a number or a short enum text; anything longer is not ours.
// Attributes go through the file module: absent when the file is missing, is not a regular
// file, cannot be read (sysfs answers ENODATA or ENODEV for an unknown value), is empty, or
// does not fit.
using AttributeBuffer = std::array<char, 128>;

std::optional<std::int64_t> readInteger(int dirFd, const char* name)
{
    return readNumber<std::int64_t>(dirFd, name);
}

std::optional<std::string> readText(int dirFd, const char* name)
{
    AttributeBuffer buffer;
    const auto text = readTrimmed(dirFd, name, buffer);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

enum class SupplyKind { Battery, LinePower, Other };

SupplyKind supplyKind(std::string_view type)
{
    if (type == "Battery") {
        return SupplyKind::Battery;
    }
    // USB_C, USB_PD, USB_PD_DRP, USB_DCP, ... are older kernels' names for USB supplies.
    if (type == "Mains" || type.starts_with("USB")) {
        return SupplyKind::LinePower;
    }
    return SupplyKind::Other;
}

// A supply whose scope is Device powers a peripheral (a mouse's battery, a USB-C port that
// only feeds an accessory), not this system.
bool isDeviceScoped(int supplyFd)
{
    AttributeBuffer buffer;
    return readTrimmed(supplyFd, "scope", buffer) == "Device";
}

BatteryAttributes readBattery(int fd, bool wantDetails)
{
    BatteryAttributes battery;
    battery.status = readText(fd, "status");
    if (!wantDetails) {
        return battery;
    }
    battery.capacity = readInteger(fd, "capacity");
    battery.energyNow = readInteger(fd, "energy_now");
    battery.energyFull = readInteger(fd, "energy_full");
    battery.chargeNow = readInteger(fd, "charge_now");
    battery.chargeFull = readInteger(fd, "charge_full");
    battery.voltageNow = readInteger(fd, "voltage_now");
    battery.currentNow = readInteger(fd, "current_now");
    battery.currentAverage = readInteger(fd, "current_avg");
    battery.powerNow = readInteger(fd, "power_now");
    battery.temp = readInteger(fd, "temp");
    battery.timeToFullAverage = readInteger(fd, "time_to_full_avg");
    battery.timeToFullNow = readInteger(fd, "time_to_full_now");
    // The driver may have the file but no value; only then is its presence asked apart.
    battery.hasTimeToFull = battery.timeToFullAverage || battery.timeToFullNow
        || ::faccessat(fd, "time_to_full_avg", F_OK, 0) == 0 || ::faccessat(fd, "time_to_full_now", F_OK, 0) == 0;
    battery.timeToEmptyAverage = readInteger(fd, "time_to_empty_avg");
    battery.timeToEmptyNow = readInteger(fd, "time_to_empty_now");
    battery.energyFullDesign = readInteger(fd, "energy_full_design");
    battery.chargeFullDesign = readInteger(fd, "charge_full_design");
    battery.cycleCount = readInteger(fd, "cycle_count");
    battery.technology = readText(fd, "technology");
    battery.manufacturer = readText(fd, "manufacturer");
    battery.modelName = readText(fd, "model_name");
    battery.chargeControlEndThreshold = readInteger(fd, "charge_control_end_threshold");
    battery.chargeControlStartThreshold = readInteger(fd, "charge_control_start_threshold");
    return battery;
}

LinePowerAttributes readLinePower(int fd, bool wantDetails)
{
    LinePowerAttributes supply;
    supply.online = readInteger(fd, "online");
    if (!wantDetails || supply.online.value_or(0) == 0) {
        return supply;
    }
    supply.voltageMax = readInteger(fd, "voltage_max");
    if (!supply.voltageMax) {
        supply.voltageMaxDesign = readInteger(fd, "voltage_max_design");
    }
    supply.currentMax = readInteger(fd, "current_max");
    supply.voltageNow = readInteger(fd, "voltage_now");
    supply.currentNow = readInteger(fd, "current_now");
    return supply;
}

// One pass over <root>/class/power_supply. On a real machine its entries are symlinks to the
// devices; openat follows them. An entry that vanished meanwhile just fails to open.
void scanPowerSupplies(const std::string& directoryPath, bool wantDetails, PowerSupplyAttributes& attributes)
{
    DirectoryListing directory(openDirectory(AT_FDCWD, directoryPath.c_str()));
    if (!directory.valid()) {
        return;
    }
    while (const char* name = directory.next()) {
        const FileDescriptor supply = openDirectory(directory.fd(), name);
        if (!supply.valid()) {
            continue;
        }
        AttributeBuffer buffer;
        const auto type = readTrimmed(supply.get(), "type", buffer);
        if (!type) {
            continue;
        }
        const SupplyKind kind = supplyKind(*type);
        if (kind == SupplyKind::Other || isDeviceScoped(supply.get())) {
            continue;
        }
        if (kind == SupplyKind::LinePower) {
            attributes.linePowers.push_back(readLinePower(supply.get(), wantDetails));
            continue;
        }
        // An empty battery bay.
        if (readInteger(supply.get(), "present") == 0) {
            continue;
        }
        attributes.batteries.push_back(readBattery(supply.get(), wantDetails));
    }
}

// "power<N>_label" → "power<N>_input" in `out`; false when the name is not a power label.
bool powerInputName(std::string_view labelName, std::array<char, 32>& out)
{
    constexpr std::string_view kPrefix = "power";
    constexpr std::string_view kLabelSuffix = "_label";
    constexpr std::string_view kInputSuffix = "_input";
    if (!labelName.starts_with(kPrefix) || !labelName.ends_with(kLabelSuffix)) {
        return false;
    }
    const std::string_view stem = labelName.substr(0, labelName.size() - kLabelSuffix.size());
    if (stem.size() <= kPrefix.size() || stem.size() + kInputSuffix.size() >= out.size()) {
        return false;
    }
    std::memcpy(out.data(), stem.data(), stem.size());
    std::memcpy(out.data() + stem.size(), kInputSuffix.data(), kInputSuffix.size());
    out[stem.size() + kInputSuffix.size()] = '\0';
    return true;
}

// Apple Silicon's SMC hwmon: PDTR "AC Input Power" and PSTR "Total System Power", in µW.
void readSMCPowerSensors(const std::string& hwmonPath, PowerSupplyAttributes& attributes)
{
    DirectoryListing hwmons(openDirectory(AT_FDCWD, hwmonPath.c_str()));
    if (!hwmons.valid()) {
        return;
    }
    while (const char* name = hwmons.next()) {
        FileDescriptor deviceFd = openDirectory(hwmons.fd(), name);
        if (!deviceFd.valid()) {
            continue;
        }
        AttributeBuffer buffer;
        if (readTrimmed(deviceFd.get(), "name", buffer) != "macsmc_hwmon") {
            continue;
        }
        DirectoryListing device(std::move(deviceFd));
        if (!device.valid()) {
            continue;
        }
        while (const char* attribute = device.next()) {
            std::array<char, 32> inputName{};
            if (!powerInputName(attribute, inputName)) {
                continue;
            }
            const auto label = readTrimmed(device.fd(), attribute, buffer);
            if (label == "AC Input Power") {
                attributes.smcACInputMicrowatts = readInteger(device.fd(), inputName.data());
            } else if (label == "Total System Power") {
                attributes.smcTotalSystemMicrowatts = readInteger(device.fd(), inputName.data());
            }
        }
        break;
    }
}

bool readAppleLaptop(const std::filesystem::path& sysfsRoot)
{
    const std::string dmi = (sysfsRoot / "class" / "dmi" / "id").string();
    const FileDescriptor directory = openDirectory(AT_FDCWD, dmi.c_str());
    if (!directory.valid()) {
        return false;
    }
    AttributeBuffer vendor;
    AttributeBuffer product;
    return isAppleLaptop(readTrimmed(directory.get(), "sys_vendor", vendor),
                         readTrimmed(directory.get(), "product_name", product));
}

} // namespace

SysfsBatteryRegistry::SysfsBatteryRegistry(const std::filesystem::path& sysfsRoot)
    : m_powerSupplyDir((sysfsRoot / "class" / "power_supply").string())
    , m_hwmonDir((sysfsRoot / "class" / "hwmon").string())
    , m_appleLaptop(readAppleLaptop(sysfsRoot))
{
}

std::optional<PropertyMap> SysfsBatteryRegistry::batteryProperties()
{
    PowerSupplyAttributes attributes;
    attributes.appleLaptop = m_appleLaptop;
    scanPowerSupplies(m_powerSupplyDir, true, attributes);
    if (attributes.batteries.empty()) {
        return std::nullopt;
    }
    readSMCPowerSensors(m_hwmonDir, attributes);
    return registryProperties(attributes);
}

std::optional<std::string> SysfsBatteryRegistry::providingPowerSourceType()
{
    PowerSupplyAttributes attributes;
    scanPowerSupplies(m_powerSupplyDir, false, attributes);
    return voltari::providingPowerSourceType(attributes);
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The power-supply mapping from sysfs attribute texts. The input is a flattened
// /sys/class/power_supply tree, one "SUPPLY/ATTRIBUTE=TEXT" line per attribute file (fuzz.sh
// makes the seeds from the fixture trees), plus "dmi/sys_vendor=..." and "dmi/product_name=...".
// Each text goes through the adapter's own trim and number parse, the supplies are chosen as the
// adapter chooses them, and the mapping runs with and without the details.
#include "Platform/Linux/FileDescriptor.h"
#include "Platform/Linux/PowerSupplyMapping.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

using Supply = std::map<std::string, std::string, std::less<>>;

std::optional<std::string_view> trimmedText(const Supply& supply, std::string_view name)
{
    const auto found = supply.find(name);
    if (found == supply.end() || found->second.size() >= 128) {  // the adapter's buffer
        return std::nullopt;
    }
    std::string_view text = found->second;
    while (!text.empty() && (text.front() == ' ' || text.front() == '\n' || text.front() == '\t' || text.front() == '\r')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text.empty() ? std::nullopt : std::optional(text);
}

std::optional<std::int64_t> number(const Supply& supply, std::string_view name)
{
    const auto text = trimmedText(supply, name);
    return text ? voltari::parseNumber<std::int64_t>(*text) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::map<std::string, Supply, std::less<>> supplies;
    while (!input.empty()) {
        const std::size_t end = input.find('\n');
        std::string_view line = input.substr(0, end);
        input.remove_prefix(end == std::string_view::npos ? input.size() : end + 1);
        const std::size_t slash = line.find('/');
        const std::size_t equals = line.find('=');
        if (slash == std::string_view::npos || equals == std::string_view::npos || equals < slash) {
            continue;
        }
        // "\n" in a text stands for a newline, so a seed can hold a file's trailing newline.
        std::string text;
        for (std::size_t index = equals + 1; index < line.size(); ++index) {
            if (line[index] == '\\' && index + 1 < line.size() && line[index + 1] == 'n') {
                text.push_back('\n');
                ++index;
            } else {
                text.push_back(line[index]);
            }
        }
        supplies[std::string(line.substr(0, slash))][std::string(line.substr(slash + 1, equals - slash - 1))] = text;
    }

    voltari::PowerSupplyAttributes attributes;
    for (const auto& [name, supply] : supplies) {
        if (name == "dmi") {
            attributes.appleLaptop =
                voltari::isAppleLaptop(trimmedText(supply, "sys_vendor"), trimmedText(supply, "product_name"));
            continue;
        }
        if (name == "smc") {
            attributes.smcACInputMicrowatts = number(supply, "ac_input");
            attributes.smcTotalSystemMicrowatts = number(supply, "total_system");
            continue;
        }
        const auto type = trimmedText(supply, "type");
        if (!type || trimmedText(supply, "scope") == "Device") {
            continue;
        }
        if (*type == "Mains" || type->starts_with("USB")) {
            voltari::LinePowerAttributes line;
            line.online = number(supply, "online");
            line.voltageMax = number(supply, "voltage_max");
            line.voltageMaxDesign = number(supply, "voltage_max_design");
            line.currentMax = number(supply, "current_max");
            line.voltageNow = number(supply, "voltage_now");
            line.currentNow = number(supply, "current_now");
            attributes.linePowers.push_back(line);
        } else if (*type == "Battery" && number(supply, "present") != 0) {
            voltari::BatteryAttributes battery;
            if (const auto status = trimmedText(supply, "status")) {
                battery.status = std::string(*status);
            }
            battery.capacity = number(supply, "capacity");
            battery.energyNow = number(supply, "energy_now");
            battery.energyFull = number(supply, "energy_full");
            battery.chargeNow = number(supply, "charge_now");
            battery.chargeFull = number(supply, "charge_full");
            battery.voltageNow = number(supply, "voltage_now");
            battery.currentNow = number(supply, "current_now");
            battery.currentAverage = number(supply, "current_avg");
            battery.powerNow = number(supply, "power_now");
            battery.temp = number(supply, "temp");
            battery.timeToFullAverage = number(supply, "time_to_full_avg");
            battery.timeToFullNow = number(supply, "time_to_full_now");
            battery.hasTimeToFull = supply.contains("time_to_full_avg") || supply.contains("time_to_full_now");
            attributes.batteries.push_back(battery);
        }
    }
    (void)voltari::registryProperties(attributes);
    (void)voltari::providingPowerSourceType(attributes);
    return 0;
}

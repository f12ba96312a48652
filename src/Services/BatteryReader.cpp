// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/BatteryReader.h"

#include "Models/PlausibilityLimits.h"
#include "Services/RollingWindow.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string_view>

namespace voltari {

namespace {

// -2^63 and 2^63, both exact as doubles: the doubles that truncate into a signed 64-bit integer.
constexpr double kInt64LowerBound = -9223372036854775808.0;
// This bound is exclusive and the lower one inclusive: -2^63 is a signed 64-bit value, while 2^63
// is one more than the largest.
constexpr double kInt64UpperBound = 9223372036854775808.0;

// A null map is accepted and finds nothing, so a lookup can take nestedMap's result directly
// without checking that the nested map exists. The pointer returned refers into the map and is
// good only while that map lives unchanged.
const PropertyValue* find(const PropertyMap* map, std::string_view key)
{
    if (map == nullptr) {
        return nullptr;
    }
    const auto entry = map->find(key);
    return entry == map->end() ? nullptr : &entry->second;
}

// A nested map that is missing or of another kind makes every key inside it missing.
const PropertyMap* nestedMap(const PropertyMap& map, std::string_view key)
{
    const PropertyValue* value = find(&map, key);
    return value == nullptr ? nullptr : value->get<PropertyMap>();
}

// The 64-bit pattern of a value read as signed: the registry stores negative currents and
// battery powers as unsigned numbers above 2^63 - 1.
std::optional<std::int64_t> signedPattern(const PropertyValue* value)
{
    // The unsigned form has to be tried before integer(), which rejects exactly the large values
    // meant here. For example 18446744073709550116, which is 2^64 - 1500, becomes -1500.
    if (value != nullptr) {
        if (const auto* unsignedValue = value->get<std::uint64_t>()) {
            return static_cast<std::int64_t>(*unsignedValue);  // modulo 2^64
        }
    }
    return BatteryReader::integer(value);
}

// Bounds the magnitude and keeps the sign, so it serves battery power in both directions. A value
// beyond the limit becomes absent rather than being cut to the limit, which would look like a real
// reading.
std::optional<double> withinWatts(double watts)
{
    if (!std::isfinite(watts) || std::abs(watts) > plausibility::kMaximumWatts) {
        return std::nullopt;
    }
    return watts;
}

} // namespace

// The registry is called through without a check on every read, so it must not be null; only the
// clock has a default.
BatteryReader::BatteryReader(std::unique_ptr<BatteryRegistry> registry, std::unique_ptr<SMCDriver> smcDriver,
                             std::unique_ptr<WallClock> wallClock)
    : m_registry(std::move(registry)),
      m_smcReader(std::move(smcDriver)),
      m_wallClock(wallClock ? std::move(wallClock) : std::make_unique<SystemWallClock>())
{
}

std::optional<PropertyMap> BatteryReader::batteryProperties()
{
    return m_registry->batteryProperties();
}

std::optional<bool> BatteryReader::isDrawingFromExternalPower()
{
    // An absent type compares unequal to both strings and so ends as absent, which lets read()
    // fall back to the registry's own flag.
    const std::optional<std::string> type = m_registry->providingPowerSourceType();
    if (type == "AC Power") {
        return true;
    }
    if (type == "Battery Power") {
        return false;
    }
    return std::nullopt;
}

// Works on the given properties alone and touches no member. Each field is judged by itself, so
// one unusable value leaves the others filled in.
BatteryHealth BatteryReader::healthFromRegistry(const PropertyMap& properties)
{
    BatteryHealth health;
    const std::optional<double> full = doubleValue(find(&properties, "AppleRawMaxCapacity"));
    const std::optional<double> design = doubleValue(find(&properties, "DesignCapacity"));
    // Milli-units to units; a negative or non-finite capacity is no reading.
    const auto capacity = [](std::optional<double> value) -> std::optional<double> {
        // Zero passes as a reading. 5000 becomes 5.0, in Ah or Wh depending on capacityIsEnergy,
        // since both units are scaled alike.
        if (!value || !std::isfinite(*value) || *value < 0) {
            return std::nullopt;
        }
        return *value / 1000.0;
    };
    health.fullCapacity = capacity(full);
    health.designCapacity = capacity(design);
    health.capacityIsEnergy = booleanFlag(find(&properties, "CapacityIsEnergy"));
    if (const std::optional<std::int64_t> cycles = integer(find(&properties, "CycleCount")); cycles && *cycles >= 0) {
        health.cycleCount = cycles;
    }
    const auto text = [&properties](std::string_view key) -> std::optional<std::string> {
        const PropertyValue* value = find(&properties, key);
        const std::string* string = value ? value->get<std::string>() : nullptr;
        // An empty string counts as missing, so a text that is present always has something to
        // show.
        return string && !string->empty() ? std::optional<std::string>(*string) : std::nullopt;
    };
    health.technology = text("BatteryTechnology");
    health.manufacturer = text("Manufacturer");
    health.model = text("DeviceName");
    return health;
}

BatterySnapshot BatteryReader::read()
{
    const std::optional<PropertyMap> properties = batteryProperties();
    const WallClockTime now = m_wallClock->now();
    m_lastReadAt = now;
    m_hasBattery = properties.has_value();
    if (!properties) {
        m_discharge.clear();
        m_health = BatteryHealth{};
        return BatterySnapshot::empty();
    }
    const PropertyMap& map = *properties;
    m_health = healthFromRegistry(map);
    BatterySnapshot snapshot;

    snapshot.level = std::clamp<std::int64_t>(integer(find(&map, "CurrentCapacity")).value_or(0), 0, 100);

    const bool externalFlag = booleanFlag(find(&map, "ExternalConnected"));
    snapshot.isConnectedToPower = isDrawingFromExternalPower().value_or(externalFlag);
    const bool chargingFlag = booleanFlag(find(&map, "IsCharging"));

    const double voltageMillivolts = doubleValue(find(&map, "Voltage")).value_or(0.0);
    // The key's presence decides: an unusable "InstantAmperage" does not fall back to "Amperage".
    const PropertyValue* instantAmperage = find(&map, "InstantAmperage");
    const std::optional<double> currentMilliamperes =
        signedCurrent(instantAmperage != nullptr ? instantAmperage : find(&map, "Amperage"));
    std::optional<double> electricalWatts;
    if (currentMilliamperes) {
        electricalWatts = withinWatts(voltageMillivolts * *currentMilliamperes / 1'000'000.0);
    }

    const PropertyMap* telemetry = nestedMap(map, "PowerTelemetryData");
    const std::optional<double> systemPowerInWatts = wattsFromMilliwatts(find(telemetry, "SystemPowerIn"));
    if (find(telemetry, "SystemLoad") != nullptr || find(telemetry, "SystemPowerIn") != nullptr) {
        m_sources.systemPower = true;
    }
    snapshot.batteryPowerWatts = signedWattsFromMilliwatts(find(telemetry, "BatteryPower"));
    if (!snapshot.batteryPowerWatts) {
        snapshot.batteryPowerWatts = electricalWatts;
    }
    snapshot.systemWatts = wattsFromMilliwatts(find(telemetry, "SystemLoad"));
    if (!snapshot.systemWatts) {
        snapshot.systemWatts =
            estimatedSystemWatts(snapshot.isConnectedToPower, systemPowerInWatts, snapshot.batteryPowerWatts);
    }

    if (!snapshot.batteryPowerWatts) {
        snapshot.isCharging = chargingFlag;
    } else if (*snapshot.batteryPowerWatts > kChargingThresholdWatts) {
        snapshot.isCharging = true;
    } else if (*snapshot.batteryPowerWatts < -kChargingThresholdWatts) {
        snapshot.isCharging = false;
    } else {
        snapshot.isCharging = chargingFlag;
    }

    const std::optional<double> ratedWatts = doubleValue(find(nestedMap(map, "AdapterDetails"), "Watts"));
    if (ratedWatts && plausibility::isPlausibleWatts(*ratedWatts)) {
        snapshot.adapterCapacityWatts = ratedWatts;
    }
    const std::optional<double> adapterInputWatts =
        wattsFromMilliwatts(find(nestedMap(map, "PowerDistribution"), "IPDInputPower"));

    if (snapshot.isConnectedToPower) {
        if (systemPowerInWatts) {
            snapshot.adapterWatts = systemPowerInWatts;
        } else {
            if (!m_sources.systemPower) {
                // Without a system sensor the system's draw on the charger is unknown, so
                // nothing here is the charger's output: not the battery's charging power alone
                // (0 W on a full battery while the laptop runs from the charger), not the
                // rating, and not a USB-PD contract (negotiated, the most it may draw). Absent.
            } else {
                if (snapshot.systemWatts || snapshot.batteryPowerWatts) {
                    const double sum = snapshot.systemWatts.value_or(0.0) + snapshot.batteryPowerWatts.value_or(0.0);
                    if (plausibility::isPlausibleWatts(sum)) {
                        snapshot.adapterWatts = sum;
                    }
                }
                if (!snapshot.adapterWatts) {
                    snapshot.adapterWatts = adapterInputWatts ? adapterInputWatts : snapshot.adapterCapacityWatts;
                }
            }
        }
    }

    snapshot.temperatureCelsius = m_smcReader.batteryTemperatureCelsius();
    if (snapshot.temperatureCelsius || find(&map, "Temperature") != nullptr) {
        m_sources.temperature = true;
    }
    if (!snapshot.temperatureCelsius) {
        snapshot.temperatureCelsius = temperatureFromRegistry(find(&map, "Temperature"));
    }

    snapshot.timeToFullMinutes = validTimeEstimate({find(&map, "AvgTimeToFull"), find(&map, "InstantTimeToFull"),
                                                    find(nestedMap(map, "BatteryData"), "AvgTimeToFull")});

    snapshot.timeToEmptyMinutes = timeToEmpty(map, snapshot, now);
    readChargeLimit(map, snapshot, now);
    snapshot.updatedAt = now;
    return snapshot;
}

void BatteryReader::readChargeLimit(const PropertyMap& map, BatterySnapshot& snapshot, WallClockTime now)
{
    const PropertyMap* limitMap = nestedMap(map, "ChargeLimit");
    const std::optional<std::int64_t> limit = integer(find(limitMap, "EndThreshold"));
    if (!limit || *limit < 1 || *limit > 100) {
        m_chargingAboveLimitSince.reset();
        m_ignoredChargeLimit.reset();
        return;
    }
    snapshot.chargeLimitPercent = limit;
    const bool limits = *limit < 100;
    // Drivers round the level, and some stop a point past the limit: one point above is still
    // kept to.
    const bool chargingPastLimit = limits && snapshot.isConnectedToPower && snapshot.isCharging && snapshot.level > *limit + 1;
    if (!chargingPastLimit || (m_chargingAboveLimitSince && now < *m_chargingAboveLimitSince)) {
        m_chargingAboveLimitSince.reset();
    }
    if (chargingPastLimit) {
        if (!m_chargingAboveLimitSince) {
            m_chargingAboveLimitSince = now;
        } else if (now - *m_chargingAboveLimitSince >= kChargeLimitIgnoredAfter) {
            m_ignoredChargeLimit = limit;
        }
    }
    // Until the limit changes or the charge falls back to it (the next charge shows again).
    if (m_ignoredChargeLimit && (m_ignoredChargeLimit != limit || snapshot.level <= *limit)) {
        m_ignoredChargeLimit.reset();
    }
    snapshot.isChargeLimitIgnored = m_ignoredChargeLimit.has_value();
    if (!limits || snapshot.isChargeLimitIgnored || !snapshot.isConnectedToPower || snapshot.isCharging) {
        return;
    }
    // Held from the start threshold (where charging resumes) up: the firmware waits there.
    // Without one, or with a start of 0 (some drivers' "none"), a few points under the limit.
    const std::optional<std::int64_t> start = integer(find(limitMap, "StartThreshold"));
    const std::int64_t heldFrom =
        start && *start > 0 && *start < *limit ? std::max(*start, *limit - 20) : *limit - 5;
    snapshot.isHeldAtChargeLimit = snapshot.level >= heldFrom;
}

std::optional<std::int64_t> BatteryReader::timeToEmpty(const PropertyMap& map, const BatterySnapshot& snapshot,
                                                        WallClockTime now)
{
    if (snapshot.isConnectedToPower || snapshot.isCharging) {
        m_discharge.clear();
        return std::nullopt;
    }
    if (!m_discharge.empty() && now < m_discharge.back().date) {
        m_discharge.clear();  // the clock was set back: the old dates no longer measure a span
    }
    if (snapshot.batteryPowerWatts && *snapshot.batteryPowerWatts < -kChargingThresholdWatts) {
        m_discharge.push_back({now, -*snapshot.batteryPowerWatts});
        dropExpired(m_discharge, now - plausibility::kWindowDuration);
    }
    if (const auto driver = validTimeEstimate({find(&map, "AvgTimeToEmpty"), find(&map, "InstantTimeToEmpty")})) {
        return driver;
    }
    // One reading is enough to start from: energy and power read together (energy_now and
    // power_now) already give the time; later readings only smooth it.
    if (m_discharge.empty()) {
        return std::nullopt;
    }
    double total = 0;
    for (const DischargeSample& sample : m_discharge) {
        total += sample.watts;
    }
    const std::optional<double> milliampHours = doubleValue(find(&map, "AppleRawCurrentCapacity"));
    const std::optional<double> millivolts = doubleValue(find(&map, "Voltage"));
    if (!milliampHours || !millivolts) {
        return std::nullopt;
    }
    return minutesUntilEmpty(*milliampHours * *millivolts / 1e6, total / static_cast<double>(m_discharge.size()));
}

std::optional<std::int64_t> BatteryReader::minutesUntilEmpty(double remainingWattHours, double averageWatts)
{
    // Written as negated comparisons so that a NaN, which compares false with everything, is
    // rejected as well.
    if (!(remainingWattHours > 0) || !(averageWatts > 0)) {
        return std::nullopt;
    }
    // Rounding comes before the range check: 1440.4 minutes is accepted as 1440, while 1440.5
    // rounds to 1441 and is absent. An infinite quotient fails the check too, before the cast to
    // an integer.
    const double minutes = std::round(60.0 * remainingWattHours / averageWatts);
    if (!(minutes >= 0 && minutes <= static_cast<double>(kMaximumTimeEstimateMinutes))) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(minutes);
}

std::optional<double> BatteryReader::estimatedSystemWatts(bool externalConnected, std::optional<double> adapterWatts,
                                                          std::optional<double> batteryWatts)
{
    if (externalConnected) {
        if (!adapterWatts || !batteryWatts) {
            return std::nullopt;
        }
        // Charging power is part of what the adapter delivers, so it is taken off: 60 W in with 20
        // W charging leaves 40 W for the system. While the battery helps out at -10 W, the same
        // adapter power means 70 W. A negative result is absent.
        const double estimate = *adapterWatts - *batteryWatts;
        if (!plausibility::isPlausibleWatts(estimate)) {
            return std::nullopt;
        }
        return estimate;
    }
    if (!batteryWatts) {
        return std::nullopt;
    }
    return withinWatts(std::abs(*batteryWatts));
}

std::optional<std::int64_t> BatteryReader::validTimeEstimate(std::span<const PropertyValue* const> values)
{
    for (const PropertyValue* value : values) {
        const std::optional<std::int64_t> minutes = integer(value);
        // Missing values are passed over like unusable ones, so {missing, 65535, 90} gives 90.
        // Zero is a valid estimate and ends the search.
        if (minutes && *minutes >= 0 && *minutes <= kMaximumTimeEstimateMinutes) {
            return minutes;
        }
    }
    return std::nullopt;
}

std::optional<std::int64_t> BatteryReader::integer(const PropertyValue* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto* signedValue = value->get<std::int64_t>()) {
        return *signedValue;
    }
    // A value that no signed 64-bit integer holds (an unsigned one above 2^63 - 1, a NaN, an
    // infinity or a double beyond ±2^63) is absent rather than wrapped or saturated: a made-up
    // number would pass the range checks that follow.
    if (const auto* unsignedValue = value->get<std::uint64_t>()) {
        if (*unsignedValue > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(*unsignedValue);
    }
    if (const auto* doubleStored = value->get<double>()) {
        // The negated test also catches NaN. It has to precede the cast, because converting a
        // double that does not fit the integer type is undefined.
        if (!(*doubleStored >= kInt64LowerBound && *doubleStored < kInt64UpperBound)) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(*doubleStored);  // truncates toward zero
    }
    if (const auto* boolean = value->get<bool>()) {
        return *boolean ? 1 : 0;
    }
    return std::nullopt;
}

// Unlike integer(), this keeps fractions and lets large unsigned values, NaN and infinities
// through, so range checks are left to the caller.
std::optional<double> BatteryReader::doubleValue(const PropertyValue* value)
{
    if (value == nullptr) {
        return std::nullopt;
    }
    if (const auto* signedValue = value->get<std::int64_t>()) {
        return static_cast<double>(*signedValue);
    }
    if (const auto* unsignedValue = value->get<std::uint64_t>()) {
        return static_cast<double>(*unsignedValue);
    }
    if (const auto* doubleStored = value->get<double>()) {
        return *doubleStored;
    }
    if (const auto* boolean = value->get<bool>()) {
        return *boolean ? 1.0 : 0.0;
    }
    return std::nullopt;
}

bool BatteryReader::booleanFlag(const PropertyValue* value)
{
    const std::optional<double> number = doubleValue(value);
    return number && *number != 0.0;
}

std::optional<double> BatteryReader::signedCurrent(const PropertyValue* value)
{
    // Goes through an integer, so a current stored as a double loses its fraction: -1500.7 becomes
    // -1500.
    const std::optional<std::int64_t> milliamperes = signedPattern(value);
    if (!milliamperes) {
        return std::nullopt;
    }
    return static_cast<double>(*milliamperes);
}

std::optional<double> BatteryReader::wattsFromMilliwatts(const PropertyValue* value)
{
    const std::optional<double> milliwatts = doubleValue(value);
    if (!milliwatts) {
        return std::nullopt;
    }
    // Only the magnitude survives: -12500 gives 12.5 W. A negative number stored as an unsigned
    // pattern is not decoded here; it stays enormous and falls to the limit as absent.
    return withinWatts(std::abs(*milliwatts) / 1000.0);
}

std::optional<double> BatteryReader::signedWattsFromMilliwatts(const PropertyValue* value)
{
    const std::optional<std::int64_t> milliwatts = signedPattern(value);
    if (!milliwatts) {
        return std::nullopt;
    }
    // Keeps the direction, positive into the battery and negative out of it: the pattern 2^64 -
    // 8500 gives -8.5 W.
    return withinWatts(static_cast<double>(*milliwatts) / 1000.0);
}

std::optional<double> BatteryReader::temperatureFromRegistry(const PropertyValue* value)
{
    const std::optional<double> decikelvin = doubleValue(value);
    if (!decikelvin) {
        return std::nullopt;
    }
    // 2982 becomes 298.2 K, or 25.05 °C. A stored zero would be -273.15 °C and is therefore
    // dropped by the range check.
    const double celsius = *decikelvin / 10.0 - 273.15;
    if (!plausibility::isPlausibleCelsius(celsius)) {
        return std::nullopt;
    }
    return celsius;
}

} // namespace voltari

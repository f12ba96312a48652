// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/PowerSupplyMapping.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace voltari {

namespace {

// value / divisor rounded to nearest, halves away from zero; divisor > 0. Cannot overflow.
std::int64_t divideRounded(std::int64_t value, std::int64_t divisor)
{
    std::int64_t quotient = value / divisor;
    const std::int64_t remainder = value % divisor;
    if (remainder >= 0 ? 2 * remainder >= divisor : -2 * remainder >= divisor) {
        quotient += remainder >= 0 ? 1 : -1;
    }
    return quotient;
}

// A computed value back to an integer; absent when it is not finite or far outside any
// plausible reading.
std::optional<std::int64_t> roundedInteger(double value)
{
    constexpr double kLimit = 1e15;
    if (!std::isfinite(value) || std::fabs(value) > kLimit) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(value));
}

enum class BatteryStatus { Other, Charging, Discharging };

BatteryStatus batteryStatus(const std::optional<std::string>& status)
{
    if (status == "Charging") {
        return BatteryStatus::Charging;
    }
    if (status == "Discharging") {
        return BatteryStatus::Discharging;
    }
    return BatteryStatus::Other;
}

// A current or power with its sign from the status. Most drivers (ACPI) report magnitudes
// while the ABI wants negative for discharging, so only the status tells the direction.
// In the other states (Full, Not charging, Unknown) a magnitude driver's non-zero rate has
// no direction (firmware may report the system's draw), and the battery neither takes nor
// gives meaningful power: 0.
std::optional<std::int64_t> signedByStatus(std::optional<std::int64_t> value, BatteryStatus status)
{
    if (!value || *value == std::numeric_limits<std::int64_t>::min()) {
        return std::nullopt;
    }
    const std::int64_t magnitude = *value < 0 ? -*value : *value;
    switch (status) {
    case BatteryStatus::Charging:
        return magnitude;
    case BatteryStatus::Discharging:
        return -magnitude;
    case BatteryStatus::Other:
        break;
    }
    return 0;
}

std::optional<std::int64_t> nonNegative(std::optional<std::int64_t> value)
{
    if (!value || *value < 0) {
        return std::nullopt;
    }
    return value;
}

// A sum over the system batteries that knows whether every battery contributed.
struct Total {
    std::int64_t sum = 0;
    int count = 0;
    bool overflowed = false;

    void add(std::optional<std::int64_t> value)
    {
        if (!value) {
            return;
        }
        if (__builtin_add_overflow(sum, *value, &sum)) {
            overflowed = true;
        }
        ++count;
    }

    // The sum when all `batteries` contributed, else absent.
    std::optional<std::int64_t> ofAll(int batteries) const
    {
        if (overflowed || batteries == 0 || count != batteries) {
            return std::nullopt;
        }
        return sum;
    }

    // The mean of those that contributed.
    std::optional<std::int64_t> mean() const
    {
        if (overflowed || count == 0) {
            return std::nullopt;
        }
        return divideRounded(sum, count);
    }
};

std::optional<std::int64_t> percent(std::optional<std::int64_t> now, std::optional<std::int64_t> full)
{
    if (!now || !full || *full <= 0) {
        return std::nullopt;
    }
    return roundedInteger(100.0 * static_cast<double>(*now) / static_cast<double>(*full));
}

// Hours to fill `missing` (µWh or µAh) at `rate` (µW or µA), in minutes. Past the
// registry's 16-bit field it is no estimate.
std::int64_t minutesToFill(std::optional<std::int64_t> missing, std::optional<std::int64_t> rate)
{
    if (!missing || !rate || *missing < 0 || *rate <= 0) {
        return kNoTimeEstimate;
    }
    const auto minutes = roundedInteger(60.0 * static_cast<double>(*missing) / static_cast<double>(*rate));
    if (!minutes || *minutes > kNoTimeEstimate) {
        return kNoTimeEstimate;
    }
    return *minutes;
}

std::optional<std::int64_t> difference(std::optional<std::int64_t> full, std::optional<std::int64_t> now)
{
    std::int64_t result = 0;
    if (!full || !now || __builtin_sub_overflow(*full, *now, &result)) {
        return std::nullopt;
    }
    return result;
}

// Everything read from the system batteries, combined as one.
struct Batteries {
    int count = 0;
    bool anyCharging = false;
    bool anyDischarging = false;

    std::optional<std::int64_t> singleLevelPercent;
    Total levelPercent;
    Total energyNowMicrowattHours;
    Total energyFullMicrowattHours;
    Total chargeNowMicroampHours;
    Total chargeFullMicroampHours;
    // Each battery's energy, else its charge × terminal voltage: what a machine with one
    // energy- and one charge-reporting battery holds in all.
    Total storedMicrowattHours;
    Total voltageMicrovolts;
    Total currentMicroamps;
    Total averageCurrentMicroamps;
    Total powerMicrowatts;
    std::optional<std::int64_t> temperatureDeciCelsius;
    bool hasTimeToFull = false;
    std::optional<std::int64_t> timeToFullAverageSeconds;
    std::optional<std::int64_t> timeToFullNowSeconds;
    std::optional<std::int64_t> timeToEmptyAverageSeconds;
    std::optional<std::int64_t> timeToEmptyNowSeconds;
    // The highest end threshold of the batteries that have one, with that battery's start.
    std::optional<std::int64_t> chargeLimitPercent;
    std::optional<std::int64_t> chargeStartPercent;
};

// A threshold is a percentage; anything else is no reading.
std::optional<std::int64_t> thresholdPercent(std::optional<std::int64_t> value)
{
    if (!value || *value < 0 || *value > 100) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::int64_t> larger(std::optional<std::int64_t> a, std::optional<std::int64_t> b)
{
    if (!a) {
        return b;
    }
    if (!b) {
        return a;
    }
    return *a > *b ? a : b;
}

// The driver's own time to full; 0 means it has no estimate (macsmc maps 0xFFFF to 0).
std::optional<std::int64_t> positiveSeconds(std::optional<std::int64_t> seconds)
{
    if (!seconds || *seconds <= 0) {
        return std::nullopt;
    }
    return seconds;
}

// One battery added to the combined one. Negative stored energy or charge, and a negative
// terminal voltage, are no reading at all.
void addBattery(const BatteryAttributes& battery, bool appleLaptop, Batteries& batteries)
{
    const BatteryStatus status = batteryStatus(battery.status);
    ++batteries.count;
    batteries.anyCharging = batteries.anyCharging || status == BatteryStatus::Charging;
    batteries.anyDischarging = batteries.anyDischarging || status == BatteryStatus::Discharging;

    const auto energyNow = nonNegative(battery.energyNow);
    const auto chargeNow = nonNegative(battery.chargeNow);
    const auto byEnergy = percent(energyNow, battery.energyFull);
    const auto byCharge = percent(chargeNow, battery.chargeFull);
    const auto capacity = battery.capacity;
    std::optional<std::int64_t> level;
    if (appleLaptop) {
        level = byEnergy ? byEnergy : byCharge ? byCharge : capacity;
    } else {
        level = capacity ? capacity : byEnergy ? byEnergy : byCharge;
    }
    batteries.singleLevelPercent = level;
    batteries.levelPercent.add(level);
    batteries.energyNowMicrowattHours.add(energyNow);
    batteries.energyFullMicrowattHours.add(battery.energyFull);
    batteries.chargeNowMicroampHours.add(chargeNow);
    batteries.chargeFullMicroampHours.add(battery.chargeFull);

    const auto voltage = nonNegative(battery.voltageNow);
    const auto current = signedByStatus(battery.currentNow, status);
    if (energyNow) {
        batteries.storedMicrowattHours.add(energyNow);
    } else if (chargeNow && voltage) {
        batteries.storedMicrowattHours.add(
            roundedInteger(static_cast<double>(*chargeNow) * static_cast<double>(*voltage) / 1e6));
    }
    batteries.voltageMicrovolts.add(voltage);
    batteries.currentMicroamps.add(current);
    batteries.averageCurrentMicroamps.add(signedByStatus(battery.currentAverage, status));

    // Energy-based drivers report power_now; charge-based ones only voltage and current, whose
    // product is what several batteries need to be added up.
    auto power = signedByStatus(battery.powerNow, status);
    if (!power && voltage && current) {
        power = roundedInteger(static_cast<double>(*voltage) * static_cast<double>(*current) / 1e6);
    }
    batteries.powerMicrowatts.add(power);

    batteries.temperatureDeciCelsius = larger(batteries.temperatureDeciCelsius, battery.temp);

    batteries.hasTimeToFull = batteries.hasTimeToFull || battery.hasTimeToFull;
    batteries.timeToFullAverageSeconds =
        larger(batteries.timeToFullAverageSeconds, positiveSeconds(battery.timeToFullAverage));
    batteries.timeToFullNowSeconds = larger(batteries.timeToFullNowSeconds, positiveSeconds(battery.timeToFullNow));
    // Only one battery's own figure means the machine's: batteries that drain one after the
    // other (ThinkPads) last longer than either says. Several leave it to the reader's estimate.
    batteries.timeToEmptyAverageSeconds = batteries.count == 1 ? positiveSeconds(battery.timeToEmptyAverage) : std::nullopt;
    batteries.timeToEmptyNowSeconds = batteries.count == 1 ? positiveSeconds(battery.timeToEmptyNow) : std::nullopt;

    // An end threshold of 0 stops all charging; only 1...100 limits a charge.
    const auto end = thresholdPercent(battery.chargeControlEndThreshold);
    if (end && *end > 0 && (!batteries.chargeLimitPercent || *end > *batteries.chargeLimitPercent)) {
        batteries.chargeLimitPercent = end;
        batteries.chargeStartPercent = thresholdPercent(battery.chargeControlStartThreshold);
    }
}

// A limit below 100 %: the charge stops there, so "full" means the limit.
bool limitsCharge(const Batteries& batteries)
{
    return batteries.chargeLimitPercent && *batteries.chargeLimitPercent < 100;
}

// The full energy (or charge) scaled to the limit's share of it.
std::optional<std::int64_t> toLimit(std::optional<std::int64_t> full, const Batteries& batteries)
{
    if (!full || !limitsCharge(batteries)) {
        return full;
    }
    return roundedInteger(static_cast<double>(*full) * static_cast<double>(*batteries.chargeLimitPercent) / 100.0);
}

// What the online line-power supplies tell.
struct LinePower {
    bool anyKnown = false;
    bool anyOnline = false;
    std::optional<std::int64_t> ratedMilliwatts;
    std::optional<std::int64_t> inputMilliwatts;
};

std::optional<std::int64_t> milliwattsFromProduct(std::optional<std::int64_t> microvolts,
                                                  std::optional<std::int64_t> microamps)
{
    if (!microvolts || !microamps || *microvolts <= 0 || *microamps <= 0) {
        return std::nullopt;
    }
    return roundedInteger(static_cast<double>(*microvolts) * static_cast<double>(*microamps) / 1e9);
}

// `online` is 0 offline, 1 online, 2 online with a programmable voltage (USB PPS); anything
// else is no reading.
LinePower combinedLinePower(const std::vector<LinePowerAttributes>& supplies)
{
    LinePower linePower;
    for (const LinePowerAttributes& supply : supplies) {
        if (supply.online != 0 && supply.online != 1 && supply.online != 2) {
            continue;
        }
        linePower.anyKnown = true;
        if (*supply.online == 0) {
            continue;
        }
        linePower.anyOnline = true;
        // The rating: USB-PD (UCSI) gives the last source PDO as voltage_max × current_max;
        // ChromeOS's EC charger gives voltage_max_design × current_max (−1 when unknown).
        const auto maximumVoltage = supply.voltageMax ? supply.voltageMax : supply.voltageMaxDesign;
        linePower.ratedMilliwatts =
            larger(linePower.ratedMilliwatts, milliwattsFromProduct(maximumVoltage, supply.currentMax));
        // UCSI's voltage_now × current_now is the negotiated contract, the input it draws at most.
        linePower.inputMilliwatts =
            larger(linePower.inputMilliwatts, milliwattsFromProduct(supply.voltageNow, supply.currentNow));
    }
    return linePower;
}

void setInteger(PropertyMap& map, std::string_view key, std::optional<std::int64_t> value)
{
    if (value) {
        map.emplace(std::string(key), PropertyValue(*value));
    }
}

std::optional<std::int64_t> thousandths(std::optional<std::int64_t> value)
{
    if (!value) {
        return std::nullopt;
    }
    return divideRounded(*value, 1000);
}

std::int64_t minutesOrNoEstimate(std::optional<std::int64_t> seconds)
{
    if (!seconds) {
        return kNoTimeEstimate;
    }
    return std::min(divideRounded(*seconds, 60), kNoTimeEstimate);
}

// The level of the combined battery: one battery's own level; for several, the summed
// energy (or charge) over the summed full energy (or charge), else the mean of the levels.
std::optional<std::int64_t> combinedLevelPercent(const Batteries& batteries)
{
    if (batteries.count == 1) {
        return batteries.singleLevelPercent;
    }
    const int n = batteries.count;
    if (auto level = percent(batteries.energyNowMicrowattHours.ofAll(n), batteries.energyFullMicrowattHours.ofAll(n))) {
        return level;
    }
    if (auto level = percent(batteries.chargeNowMicroampHours.ofAll(n), batteries.chargeFullMicroampHours.ofAll(n))) {
        return level;
    }
    return batteries.levelPercent.mean();
}

// The charge left in mAh, as the registry's "AppleRawCurrentCapacity": the charge itself, or
// the energy over the terminal voltage so that the reader's mAh × V gives the energy back.
std::optional<std::int64_t> remainingMilliampHours(const Batteries& batteries)
{
    const int n = batteries.count;
    const auto voltage = batteries.voltageMicrovolts.mean();
    const auto overVoltage = [&voltage](std::optional<std::int64_t> microwattHours) -> std::optional<std::int64_t> {
        if (!microwattHours || !voltage || *voltage <= 0) {
            return std::nullopt;
        }
        return roundedInteger(1000.0 * static_cast<double>(*microwattHours) / static_cast<double>(*voltage));
    };
    if (const auto energy = overVoltage(batteries.energyNowMicrowattHours.ofAll(n))) {
        return energy;
    }
    if (const auto charge = thousandths(batteries.chargeNowMicroampHours.ofAll(n))) {
        return charge;
    }
    // Mixed: energy, else charge × voltage, for each battery.
    return overVoltage(batteries.storedMicrowattHours.ofAll(n));
}

// Drivers without time_to_full_* (ACPI), and every driver under a charge limit (their own
// figure counts to 100 %): while charging, what is missing up to the limit over the rate.
std::int64_t estimatedMinutesToFull(const Batteries& batteries)
{
    if ((batteries.hasTimeToFull && !limitsCharge(batteries)) || !batteries.anyCharging) {
        return kNoTimeEstimate;
    }
    const int n = batteries.count;
    const auto missingEnergy = difference(toLimit(batteries.energyFullMicrowattHours.ofAll(n), batteries),
                                          batteries.energyNowMicrowattHours.ofAll(n));
    const auto power = batteries.powerMicrowatts.ofAll(n);
    if (missingEnergy && power) {
        return minutesToFill(missingEnergy, power);
    }
    const auto missingCharge = difference(toLimit(batteries.chargeFullMicroampHours.ofAll(n), batteries),
                                          batteries.chargeNowMicroampHours.ofAll(n));
    return minutesToFill(missingCharge, batteries.currentMicroamps.ofAll(n));
}

} // namespace

namespace {

// The batteries' wear as one: full and design capacity summed over the batteries that report
// the same pair (energy preferred: it compares batteries of different voltages), in mWh
// ("CapacityIsEnergy") or mAh; the highest cycle count (0 is "not counted" on many drivers);
// the first battery's technology, maker and model ("Unknown" and empty are none).
void addHealthProperties(const std::vector<BatteryAttributes>& batteries, PropertyMap& properties)
{
    Total energyFull, energyDesign, chargeFull, chargeDesign;
    std::optional<std::int64_t> cycles;
    for (const BatteryAttributes& battery : batteries) {
        energyFull.add(nonNegative(battery.energyFull));
        energyDesign.add(nonNegative(battery.energyFullDesign));
        chargeFull.add(nonNegative(battery.chargeFull));
        chargeDesign.add(nonNegative(battery.chargeFullDesign));
        if (battery.cycleCount && *battery.cycleCount > 0) {
            cycles = larger(cycles, battery.cycleCount);
        }
    }
    const int n = static_cast<int>(batteries.size());
    const auto full = energyFull.ofAll(n), design = energyDesign.ofAll(n);
    const auto fullCharge = chargeFull.ofAll(n), designCharge = chargeDesign.ofAll(n);
    if (full && design && *design > 0) {
        setInteger(properties, "AppleRawMaxCapacity", thousandths(full));
        setInteger(properties, "DesignCapacity", thousandths(design));
        properties.emplace("CapacityIsEnergy", PropertyValue(true));
    } else if (fullCharge && designCharge && *designCharge > 0) {
        setInteger(properties, "AppleRawMaxCapacity", thousandths(fullCharge));
        setInteger(properties, "DesignCapacity", thousandths(designCharge));
        properties.emplace("CapacityIsEnergy", PropertyValue(false));
    }
    setInteger(properties, "CycleCount", cycles);
    if (batteries.empty()) {
        return;
    }
    const auto setText = [&properties](const char* key, const std::optional<std::string>& text) {
        if (text && !text->empty() && *text != "Unknown") {
            properties.emplace(key, PropertyValue(*text));
        }
    };
    setText("BatteryTechnology", batteries.front().technology);
    setText("Manufacturer", batteries.front().manufacturer);
    setText("DeviceName", batteries.front().modelName);
}

} // namespace

std::optional<PropertyMap> registryProperties(const PowerSupplyAttributes& attributes)
{
    Batteries batteries;
    for (const BatteryAttributes& battery : attributes.batteries) {
        addBattery(battery, attributes.appleLaptop, batteries);
    }
    if (batteries.count == 0) {
        return std::nullopt;
    }
    const LinePower linePower = combinedLinePower(attributes.linePowers);
    const int n = batteries.count;
    PropertyMap properties;
    setInteger(properties, "CurrentCapacity", combinedLevelPercent(batteries));
    addHealthProperties(attributes.batteries, properties);
    if (linePower.anyKnown) {
        properties.emplace("ExternalConnected", PropertyValue(linePower.anyOnline));
    }
    properties.emplace("IsCharging", PropertyValue(batteries.anyCharging));
    setInteger(properties, "Voltage", thousandths(batteries.voltageMicrovolts.mean()));
    setInteger(properties, "InstantAmperage", thousandths(batteries.currentMicroamps.ofAll(n)));
    setInteger(properties, "Amperage", thousandths(batteries.averageCurrentMicroamps.ofAll(n)));
    if (batteries.temperatureDeciCelsius) {
        // 0.1 °C to 0.1 K always leaves a half; a double keeps it exact.
        properties.emplace("Temperature",
                           PropertyValue(static_cast<double>(*batteries.temperatureDeciCelsius) + 2731.5));
    }
    // Under a charge limit the driver's own time to full counts to 100 %: only ours is right.
    const bool driverTimeToFull = !limitsCharge(batteries);
    properties.emplace("AvgTimeToFull", PropertyValue(minutesOrNoEstimate(
                                            driverTimeToFull ? batteries.timeToFullAverageSeconds : std::nullopt)));
    properties.emplace("InstantTimeToFull", PropertyValue(minutesOrNoEstimate(
                                                driverTimeToFull ? batteries.timeToFullNowSeconds : std::nullopt)));
    if (batteries.chargeLimitPercent) {
        PropertyMap limit{{"EndThreshold", PropertyValue(*batteries.chargeLimitPercent)}};
        setInteger(limit, "StartThreshold", batteries.chargeStartPercent);
        properties.emplace("ChargeLimit", PropertyValue(std::move(limit)));
    }
    setInteger(properties, "AppleRawCurrentCapacity", remainingMilliampHours(batteries));
    if (batteries.timeToEmptyAverageSeconds || batteries.timeToEmptyNowSeconds) {
        properties.emplace("AvgTimeToEmpty", PropertyValue(minutesOrNoEstimate(batteries.timeToEmptyAverageSeconds)));
        properties.emplace("InstantTimeToEmpty", PropertyValue(minutesOrNoEstimate(batteries.timeToEmptyNowSeconds)));
    }
    properties.emplace("BatteryData",
                       PropertyValue(PropertyMap{{"AvgTimeToFull", PropertyValue(estimatedMinutesToFull(batteries))}}));

    PropertyMap telemetry;
    setInteger(telemetry, "SystemPowerIn", thousandths(attributes.smcACInputMicrowatts));
    setInteger(telemetry, "BatteryPower", thousandths(batteries.powerMicrowatts.ofAll(n)));
    setInteger(telemetry, "SystemLoad", thousandths(attributes.smcTotalSystemMicrowatts));
    if (!telemetry.empty()) {
        properties.emplace("PowerTelemetryData", PropertyValue(std::move(telemetry)));
    }

    if (const auto rated = linePower.ratedMilliwatts) {
        PropertyMap adapter{{"Watts", PropertyValue(divideRounded(*rated, 1000))}};
        properties.emplace("AdapterDetails", PropertyValue(std::move(adapter)));
    }
    if (const auto input = linePower.inputMilliwatts) {
        PropertyMap distribution{{"IPDInputPower", PropertyValue(*input)}};
        properties.emplace("PowerDistribution", PropertyValue(std::move(distribution)));
    }
    return properties;
}

std::optional<std::string> providingPowerSourceType(const PowerSupplyAttributes& attributes)
{
    if (combinedLinePower(attributes.linePowers).anyOnline) {
        return std::string("AC Power");
    }
    const bool anyDischarging = std::any_of(attributes.batteries.begin(), attributes.batteries.end(),
        [](const BatteryAttributes& battery) { return batteryStatus(battery.status) == BatteryStatus::Discharging; });
    if (anyDischarging) {
        return std::string("Battery Power");
    }
    return std::nullopt;
}

bool isAppleLaptop(std::optional<std::string_view> systemVendor, std::optional<std::string_view> productName)
{
    return systemVendor == "Apple Inc." && productName && productName->starts_with("MacBook");
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/BatteryHealth.h"
#include "Models/BatterySnapshot.h"
#include "Models/PropertyValue.h"
#include "Platform/BatteryRegistry.h"
#include "Platform/SMCDriver.h"
#include "Platform/WallClock.h"
#include "Services/SMCReader.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace voltari {

// One BatterySnapshot per call, picked and converted from the battery registry's properties,
// the providing power source and the SMC temperature. Never fails.
class BatteryReader {
public:
    static constexpr std::int64_t kMaximumTimeEstimateMinutes = 1440;  // one day
    // Battery power within this magnitude (watts) is too small to tell charging from idle.
    static constexpr double kChargingThresholdWatts = 0.1;
    // Charging above the limit this long means the firmware does not keep to it.
    static constexpr std::chrono::seconds kChargeLimitIgnoredAfter{60};

    // A null wallClock reads the system clock.
    BatteryReader(std::unique_ptr<BatteryRegistry> registry, std::unique_ptr<SMCDriver> smcDriver,
                  std::unique_ptr<WallClock> wallClock = nullptr);

    // The registry entry disappearing gives BatterySnapshot::empty() and reads nothing else.
    BatterySnapshot read();
    // Whether the last read() found the battery's registry entry: false on a machine without
    // a battery (a desktop, a virtual machine) and while the battery is removed. True before
    // the first read, so that nothing claims a missing battery before looking.
    bool hasBattery() const { return m_hasBattery; }
    // The sources the readings so far came from (see MeasuredSources); none before the first.
    const MeasuredSources& sources() const { return m_sources; }
    // The wall-clock time of the last read(), also when it found no battery (the snapshot is
    // then empty(), whose time stays that of its first use). Zero before the first read.
    WallClockTime lastReadAt() const { return m_lastReadAt; }
    // The wear read with the last read(); empty without a battery.
    const BatteryHealth& health() const { return m_health; }
    // "AppleRawMaxCapacity" and "DesignCapacity" (mWh when "CapacityIsEnergy", else mAh),
    // "CycleCount", "BatteryTechnology", "Manufacturer", "DeviceName".
    static BatteryHealth healthFromRegistry(const PropertyMap& properties);

    // A fresh copy of the registry entry's properties; absent when there is no readable entry.
    std::optional<PropertyMap> batteryProperties();
    // True for "AC Power", false for "Battery Power", absent for any other type or none.
    std::optional<bool> isDrawingFromExternalPower();

    // Connected: adapter minus battery power. On battery: the battery power's magnitude.
    // Absent when an input it needs is absent or the result is outside 0...250 W.
    static std::optional<double> estimatedSystemWatts(bool externalConnected, std::optional<double> adapterWatts,
                                                      std::optional<double> batteryWatts);
    // The first value whose integer reading lies within 0...1440 minutes; out-of-range values
    // (65535 means "no estimate") are skipped, not clamped.
    static std::optional<std::int64_t> validTimeEstimate(std::span<const PropertyValue* const> values);
    static std::optional<std::int64_t> validTimeEstimate(std::initializer_list<const PropertyValue*> values)
    {
        return validTimeEstimate(std::span<const PropertyValue* const>(values.begin(), values.size()));
    }

    // Conversions of one property value; null means the key is missing. Every one accepts a
    // number or a boolean (as 0 or 1) and gives absent (the flag: false) for any other kind.
    static std::optional<std::int64_t> integer(const PropertyValue* value);
    static std::optional<double> doubleValue(const PropertyValue* value);
    static bool booleanFlag(const PropertyValue* value);
    // Milliamperes; a large unsigned value is the two's-complement pattern of a negative one.
    static std::optional<double> signedCurrent(const PropertyValue* value);
    // Magnitude in watts of a milliwatt value; absent above 250 W or when not finite.
    static std::optional<double> wattsFromMilliwatts(const PropertyValue* value);
    // Signed watts of a milliwatt value read as signedCurrent does; absent beyond ±250 W.
    static std::optional<double> signedWattsFromMilliwatts(const PropertyValue* value);
    // Degrees Celsius of a value in tenths of a kelvin; absent outside -10...80 °C.
    static std::optional<double> temperatureFromRegistry(const PropertyValue* value);

    // Minutes until `remainingWattHours` run out at `averageWatts`; absent unless both are
    // positive and the result lies within one day.
    static std::optional<std::int64_t> minutesUntilEmpty(double remainingWattHours, double averageWatts);

private:
    struct DischargeSample {
        WallClockTime date;
        double watts;  // drawn from the battery, positive
    };

    // On battery: the driver's own estimate, else the charge left over the power drawn on
    // average over the last 20 s (so one spike does not move the figure), from the first
    // reading on battery. Absent otherwise. A clock set back empties the average, whose dates
    // would otherwise stay in the future and never expire.
    std::optional<std::int64_t> timeToEmpty(const PropertyMap& map, const BatterySnapshot& snapshot, WallClockTime now);
    // The limit, whether the charge is held at it, and whether the firmware ignores it.
    void readChargeLimit(const PropertyMap& map, BatterySnapshot& snapshot, WallClockTime now);

    std::unique_ptr<BatteryRegistry> m_registry;
    SMCReader m_smcReader;
    std::unique_ptr<WallClock> m_wallClock;
    bool m_hasBattery = true;
    MeasuredSources m_sources;
    WallClockTime m_lastReadAt{};
    std::vector<DischargeSample> m_discharge;  // oldest first, while on battery only
    BatteryHealth m_health;
    std::optional<WallClockTime> m_chargingAboveLimitSince;
    std::optional<std::int64_t> m_ignoredChargeLimit;  // the limit the firmware was seen to ignore
};

} // namespace voltari

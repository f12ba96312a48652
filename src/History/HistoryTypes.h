// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace voltari::history {

// Unix seconds: what the store keeps and every query takes.
using UnixSeconds = std::int64_t;

// The power state of one interval, as stored.
enum class PowerState : std::int8_t {
    onBattery = 0,
    charging = 1,
    onPowerNotCharging = 2,
};

// One refresh of the monitor, as the recorder receives it on its worker. Watts are the
// refresh's readings; the battery's flow is signed (positive while it takes in power).
struct RefreshInput {
    std::chrono::system_clock::time_point wallTime{};
    // Seconds on CLOCK_BOOTTIME and CLOCK_MONOTONIC: their difference grows only while the
    // machine sleeps, which is how a sleep is told from a slow refresh.
    double bootSeconds = 0;
    double monotonicSeconds = 0;
    bool hasBattery = true;
    std::optional<std::int64_t> level;
    bool isConnectedToPower = false;
    bool isCharging = false;
    std::optional<double> systemWatts;
    std::optional<double> batteryWatts;
    std::optional<double> chargerWatts;
    struct Application {
        std::string identity;
        std::string name;
        double watts = 0;
        std::string icon{};  // a theme icon name or an image's path; empty: none
    };
    std::vector<Application> applications;  // every application charged in this refresh
};

// The battery's wear, read once a day.
struct HealthInput {
    std::optional<double> fullCapacity;    // what a full charge holds now, Wh or Ah
    std::optional<double> designCapacity;  // what it held new, in the same unit
    bool capacityIsEnergy = false;         // Wh
    std::optional<std::int64_t> cycleCount;
};

// One stored interval: the `seconds` before `end`.
struct SampleRow {
    UnixSeconds end = 0;
    std::int64_t seconds = 0;
    std::optional<std::int64_t> level;
    PowerState state = PowerState::onBattery;
    std::optional<std::int64_t> systemMilliwatts;
    std::optional<std::int64_t> batteryMilliwatts;
    std::optional<std::int64_t> chargerMilliwatts;
    std::int64_t batterySeconds = 0;     // of `seconds`, how many on battery
    std::int64_t drawnMicrowattHours = 0;  // taken from the battery
};

// One application's energy in one minute.
struct ApplicationMinuteRow {
    UnixSeconds minuteStart = 0;
    std::string identity;  // empty: the applications beyond the minute's cap, together
    std::string name;
    std::int64_t microwattHours = 0;
    std::string icon{};
};

enum class EventKind : std::int8_t {
    sleep = 1,         // `start` to `end`
    recorderStart = 2,
    recorderStop = 3,
    clockStep = 4,     // the wall clock jumped from `start` (where boot time put it) to `end`
};

struct EventRow {
    UnixSeconds start = 0;
    EventKind kind = EventKind::recorderStart;
    std::optional<UnixSeconds> end;
};

struct HealthRow {
    UnixSeconds day = 0;  // the UTC day's start
    std::optional<std::int64_t> fullMilli;    // mWh or mAh
    std::optional<std::int64_t> designMilli;
    bool isEnergy = false;
    std::optional<std::int64_t> cycleCount;
};

// What one commit writes.
struct Batch {
    std::vector<SampleRow> samples;
    std::vector<ApplicationMinuteRow> applicationMinutes;
    std::vector<EventRow> events;
    std::vector<HealthRow> health;
    bool empty() const { return samples.empty() && applicationMinutes.empty() && events.empty() && health.empty(); }
};

// ---- what the queries return ----

struct SeriesPoint {
    UnixSeconds end = 0;
    std::int64_t seconds = 0;  // covered by recording
    std::optional<double> level;
    std::optional<double> systemWatts;
    std::optional<double> batteryWatts;
    std::optional<double> chargerWatts;
    PowerState state = PowerState::onBattery;
};

enum class GapKind : std::int8_t { sleep, notRunning };

struct Gap {
    UnixSeconds start = 0;
    UnixSeconds end = 0;
    GapKind kind = GapKind::notRunning;
};

struct ApplicationTotal {
    std::string identity;  // empty for the applications kept together beyond the caps
    std::string name;
    double wattHours = 0;
    std::string icon;  // as last recorded; empty: none
};

struct RangeSummary {
    double drawnFromBatteryWh = 0;
    std::optional<double> averageSystemWatts;  // over the recorded time
    std::int64_t batterySeconds = 0;
    std::int64_t recordedSeconds = 0;
};

struct HealthPoint {
    UnixSeconds day = 0;
    std::optional<double> healthPercent;
    std::optional<double> fullCapacityWh;
    std::optional<double> designCapacityWh;
    std::optional<std::int64_t> cycleCount;
};

// What the battery lost over one sleep (History/SleepDrain.h works it out).
struct SleepDrain {
    UnixSeconds start = 0;
    UnixSeconds end = 0;
    std::optional<double> levelBefore;  // %, the last reading before the sleep
    std::optional<double> levelAfter;   // %, at waking
    // On the charger before or after, or the level rose: nothing to tell of a drain.
    bool charged = false;
    std::optional<double> percent;         // points of charge lost
    std::optional<double> wattHours;       // needs the capacity in Wh
    std::optional<double> percentPerHour;  // for sleeps long enough to tell
};

struct RangeReport {
    UnixSeconds from = 0;
    UnixSeconds to = 0;
    std::vector<SeriesPoint> series;
    std::vector<Gap> gaps;
    std::vector<ApplicationTotal> applications;  // highest first
    RangeSummary summary;
    std::vector<HealthPoint> health;  // oldest first
    // Each sleep's drain, oldest first: not the store's range(), but sleepDrains() over it.
    std::vector<SleepDrain> sleepDrains;
};

} // namespace voltari::history

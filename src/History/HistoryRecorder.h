// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryStore.h"
#include "History/HistoryTypes.h"

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace voltari::history {

// Turns the monitor's refreshes into the store's rows: 10-second samples, each application's
// energy per minute, sleeps and the recorder's own start and stop. Rows wait in memory and
// go to the store together every five minutes, so the disk sees one small commit at a time
// and a crash loses at most that batch. Synchronous: its owner runs it on the worker.
class HistoryRecorder {
public:
    static constexpr UnixSeconds kSampleSeconds = 10;
    static constexpr UnixSeconds kFlushSeconds = 300;
    // Boot time ahead of monotonic time by more than this between two refreshes: a sleep.
    static constexpr double kSleepThresholdSeconds = 5;
    // A longer wait between refreshes is not recorded as time (a stalled main thread).
    static constexpr double kLongestRefreshSeconds = 10;
    // The wall clock moving this much more or less than boot time between two refreshes:
    // a step (NTP, a bad RTC, a resumed VM), recorded as an event.
    static constexpr double kClockStepSeconds = 60;

    // While writes fail, rows wait in memory up to this many (about three hours), the
    // oldest going first; writes are retried after 30 s, doubling up to 5 min.
    static constexpr std::size_t kMaximumPendingSamples = 3 * 3600 / kSampleSeconds;
    static constexpr std::size_t kMaximumPendingMinutes = 3 * 60 * (HistoryStore::kApplicationsPerMinute + 1);
    static constexpr UnixSeconds kFirstRetrySeconds = 30;
    static constexpr UnixSeconds kLongestRetrySeconds = 300;

    explicit HistoryRecorder(HistoryStore& store);
    // No store yet (the file was locked or the disk full at start): rows wait for setStore.
    HistoryRecorder();
    void setStore(HistoryStore& store);

    void start(UnixSeconds now);
    void record(const RefreshInput& input);
    // At most one row a day; the day's first reading counts.
    void recordHealth(const HealthInput& input, UnixSeconds now);
    // Closes the open rows and writes everything with a stop event.
    void stop(UnixSeconds now);
    // Forgets the rows not written yet (the history is being cleared).
    void discardPending();
    // Writes the completed rows now. False when the store refused them: they are kept and
    // tried again later.
    bool flush();

    bool isRecording() const { return m_isRecording; }
    // Why rows are waiting in memory rather than being written; empty while writes succeed.
    const std::string& pauseReason() const { return m_pauseReason; }
    // Flushes so far; tests count commits with it.
    std::int64_t flushCount() const { return m_flushCount; }

private:
    struct OpenSample {
        UnixSeconds slot = 0;  // start of its 10 s
        UnixSeconds lastRefresh = 0;
        double seconds = 0;
        double systemWattSeconds = 0, systemSeconds = 0;
        double batteryWattSeconds = 0, batterySeconds = 0;
        double chargerWattSeconds = 0, chargerSeconds = 0;
        double onBatterySeconds = 0;
        double drawnWattSeconds = 0;
        std::optional<std::int64_t> level;
        PowerState state = PowerState::onBattery;
    };
    struct MinuteEnergy {
        std::string name;
        std::string icon;
        double wattSeconds = 0;
    };

    void closeSample();
    void closeMinute();
    void maybeFlush(UnixSeconds now);

    void trimPending();

    HistoryStore* m_store = nullptr;
    Batch m_pending;
    std::optional<OpenSample> m_sample;
    std::optional<UnixSeconds> m_minute;
    std::unordered_map<std::string, MinuteEnergy> m_minuteEnergy;
    std::optional<RefreshInput> m_previous;  // wall, boot and monotonic times only
    std::optional<UnixSeconds> m_healthDay;
    UnixSeconds m_lastFlush = 0;
    UnixSeconds m_lastMaintenance = 0;
    std::int64_t m_flushCount = 0;
    bool m_isRecording = true;
    std::string m_pauseReason;
    UnixSeconds m_retryAt = 0;
    UnixSeconds m_retryDelay = 0;
    UnixSeconds m_lastSeen = 0;  // the newest wall time a refresh brought
    // Wall time as boot time carries it on from the first refresh: it cannot jump, so
    // retention and rollups never run ahead of it.
    std::optional<std::pair<UnixSeconds, double>> m_anchor;  // wall, boot seconds
    UnixSeconds steadyNow(UnixSeconds wall, double bootSeconds) const;
    UnixSeconds m_lastSteady = std::numeric_limits<UnixSeconds>::max();
};

UnixSeconds unixSeconds(std::chrono::system_clock::time_point time);

} // namespace voltari::history

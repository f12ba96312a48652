// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "History/HistoryRecorder.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace voltari::history {

namespace {

// A mean over zero seconds does not exist, so a quantity nobody read becomes null rather than 0 W.
// 150 watt-seconds over 10 s gives 15 W, stored as 15000.
std::optional<std::int64_t> milliwatts(double wattSeconds, double seconds)
{
    if (seconds <= 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(std::llround(wattSeconds / seconds * 1000.0));
}

// 36 watt-seconds are 0.01 Wh, which gives 10000.
std::int64_t microwattHours(double wattSeconds)
{
    return static_cast<std::int64_t>(std::llround(wattSeconds / 3600.0 * 1e6));
}

PowerState stateOf(const RefreshInput& input)
{
    if (!input.isConnectedToPower) {
        return PowerState::onBattery;
    }
    return input.isCharging ? PowerState::charging : PowerState::onPowerNotCharging;
}

} // namespace

UnixSeconds unixSeconds(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

HistoryRecorder::HistoryRecorder(HistoryStore& store) : m_store(&store) {}

HistoryRecorder::HistoryRecorder()
{
    m_pauseReason = "the history file is not open yet";
}

// With an anchor of wall 1000 at boot 50.0, a boot time of 80.4 gives 1030, whatever the wall
// clock says by then.
UnixSeconds HistoryRecorder::steadyNow(UnixSeconds wall, double bootSeconds) const
{
    if (!m_anchor) {
        return wall;
    }
    return m_anchor->first + static_cast<UnixSeconds>(std::llround(bootSeconds - m_anchor->second));
}

void HistoryRecorder::setStore(HistoryStore& store)
{
    // The pointer does not own the store, so the store must outlive its use here. Clearing the
    // retry time keeps an earlier delay from holding back the next write.
    m_store = &store;
    m_retryAt = 0;
    flush();
}

void HistoryRecorder::start(UnixSeconds now)
{
    m_pending.events.push_back({now, EventKind::recorderStart, std::nullopt});
    m_lastFlush = now;
    m_lastMaintenance = now;
    // Must be set before flush(), which counts its retry delay from this time.
    m_lastSeen = now;
    if (m_store) {
        m_store->maintain(now);
        flush();
    }
}

// Charges the time since the previous refresh to the readings of this one. Clock steps and sleeps
// are settled first because they close the open rows; then the sample and the minute are rolled
// over, filled, and offered to maybeFlush().
void HistoryRecorder::record(const RefreshInput& input)
{
    if (!m_isRecording) {
        return;
    }
    const UnixSeconds now = unixSeconds(input.wallTime);
    m_lastSeen = now;
    double seconds = 0;
    if (m_previous) {
        const double wallDelta = std::chrono::duration<double>(input.wallTime - m_previous->wallTime).count();
        const double bootDelta = input.bootSeconds - m_previous->bootSeconds;
        if (std::abs(wallDelta - bootDelta) > kClockStepSeconds) {
            // Rows on either side keep their own dates; none spans the step.
            closeSample();
            closeMinute();
            // The event runs from the time the wall clock should have shown to the time it does
            // show. After a refresh at 1000, with boot time 2 s on and the wall at 4602, it is
            // 1002 to 4602; for a clock set back, the end lies before the start.
            const UnixSeconds expected = unixSeconds(m_previous->wallTime) + static_cast<UnixSeconds>(std::llround(bootDelta));
            m_pending.events.push_back({expected, EventKind::clockStep, now});
        }
        const double awake = input.monotonicSeconds - m_previous->monotonicSeconds;
        // Boot time runs on during suspend and monotonic time does not, so the difference is the
        // sleep. Boot 3600 s on and monotonic 2 s on means 3598 s asleep, starting 2 s after the
        // previous refresh.
        const double asleep = (input.bootSeconds - m_previous->bootSeconds) - awake;
        if (asleep > kSleepThresholdSeconds) {
            // The machine slept after the last refresh: what came before is closed at it,
            // and the sleep began once the awake time since then had passed.
            closeSample();
            closeMinute();
            const UnixSeconds sleptAt = unixSeconds(m_previous->wallTime) + static_cast<UnixSeconds>(std::max(0.0, awake));
            // The minimum keeps the sleep from starting after its own end when the wall clock has
            // moved back.
            m_pending.events.push_back({std::min(sleptAt, now), EventKind::sleep, now});
        } else if (awake > 0 && awake <= kLongestRefreshSeconds) {
            seconds = awake;
        }
    }
    if (!m_anchor) {
        m_anchor = {now, input.bootSeconds};
    }
    m_lastSteady = steadyNow(now, input.bootSeconds);
    m_previous = RefreshInput{};
    m_previous->wallTime = input.wallTime;
    m_previous->bootSeconds = input.bootSeconds;
    m_previous->monotonicSeconds = input.monotonicSeconds;

    // Integer division rounds down to the slot's start: 1234567 becomes 1234560. The whole
    // interval goes to the slot this refresh falls in, even when it began in the one before.
    const UnixSeconds slot = now / kSampleSeconds * kSampleSeconds;
    if (m_sample && m_sample->slot != slot) {
        closeSample();
    }
    if (input.hasBattery || input.systemWatts) {
        if (!m_sample) {
            m_sample = OpenSample{};
            m_sample->slot = slot;
        }
        OpenSample& sample = *m_sample;
        sample.seconds += seconds;
        sample.lastRefresh = now;
        sample.level = input.level;
        sample.state = stateOf(input);
        if (input.systemWatts) {
            sample.systemWattSeconds += *input.systemWatts * seconds;
            // Readings can be missing from some refreshes, so their seconds are counted apart from
            // the sample's. 10 W seen for 4 s of a 10 s sample averages 10 W, not 4 W.
            sample.systemSeconds += seconds;
        }
        if (input.batteryWatts) {
            sample.batteryWattSeconds += *input.batteryWatts * seconds;
            sample.batterySeconds += seconds;
            // Negative battery watts mean discharge: -12 W over 2 s adds 24 watt-seconds, while
            // charging adds nothing.
            sample.drawnWattSeconds += std::max(0.0, -*input.batteryWatts) * seconds;
        } else if (!input.isConnectedToPower && input.systemWatts) {
            // On battery without a flow reading, the system's draw is what leaves the battery.
            sample.drawnWattSeconds += *input.systemWatts * seconds;
        }
        if (input.chargerWatts) {
            sample.chargerWattSeconds += *input.chargerWatts * seconds;
            sample.chargerSeconds += seconds;
        }
        // stateOf() looks at the power connection alone, so the battery's presence has to be
        // checked here.
        if (sample.state == PowerState::onBattery && input.hasBattery) {
            sample.onBatterySeconds += seconds;
        }
    }

    const UnixSeconds minute = now / 60 * 60;
    // The old minute must be closed before the loop below adds energy, since both use the same
    // map.
    if (m_minute && *m_minute != minute) {
        closeMinute();
    }
    m_minute = minute;
    if (seconds > 0) {
        for (const RefreshInput::Application& application : input.applications) {
            // Written as a negated comparison so that NaN is skipped too; infinity would have no
            // defined result when rounded to an integer later.
            if (!(application.watts > 0) || !std::isfinite(application.watts)) {
                continue;
            }
            MinuteEnergy& energy = m_minuteEnergy[application.identity];
            energy.name = application.name;
            energy.icon = application.icon;
            energy.wattSeconds += application.watts * seconds;
        }
    }
    maybeFlush(now);
}

// Does nothing without an open sample, so record() can call it for a step, a sleep and a new slot
// in the same refresh.
void HistoryRecorder::closeSample()
{
    if (!m_sample) {
        return;
    }
    const OpenSample& sample = *m_sample;
    const auto seconds = static_cast<std::int64_t>(std::llround(sample.seconds));
    // A sample that rounds to 0 s, such as one holding just the first refresh, leaves no row.
    if (seconds > 0) {
        SampleRow row;
        // Ends at its last refresh, not at its slot's end, so a gap starts where recording did.
        row.end = sample.lastRefresh;
        row.seconds = seconds;
        row.level = sample.level;
        row.state = sample.state;
        row.systemMilliwatts = milliwatts(sample.systemWattSeconds, sample.systemSeconds);
        row.batteryMilliwatts = milliwatts(sample.batteryWattSeconds, sample.batterySeconds);
        row.chargerMilliwatts = milliwatts(sample.chargerWattSeconds, sample.chargerSeconds);
        row.batterySeconds = static_cast<std::int64_t>(std::llround(sample.onBatterySeconds));
        row.drawnMicrowattHours = microwattHours(sample.drawnWattSeconds);
        m_pending.samples.push_back(row);
    }
    m_sample.reset();
}

void HistoryRecorder::closeMinute()
{
    if (!m_minute) {
        return;
    }
    // The entries point into m_minuteEnergy, so the map must stay unchanged until the ranking has
    // been used.
    std::vector<std::pair<std::int64_t, const std::pair<const std::string, MinuteEnergy>*>> ranked;
    ranked.reserve(m_minuteEnergy.size());
    for (const auto& entry : m_minuteEnergy) {
        const std::int64_t energy = microwattHours(entry.second.wattSeconds);
        if (energy > 0) {
            ranked.emplace_back(energy, &entry);
        }
    }
    // Equal energies are ordered by identity, so which applications make the cut does not depend
    // on the hash map's order.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second->first < b.second->first;
    });
    std::int64_t rest = 0;
    for (std::size_t index = 0; index < ranked.size(); ++index) {
        // The empty identity marks the row of summed remainders, so energy without an identity
        // joins that sum instead of producing a second row with the same key.
        if (index < HistoryStore::kApplicationsPerMinute && !ranked[index].second->first.empty()) {
            m_pending.applicationMinutes.push_back(
                {*m_minute, ranked[index].second->first, ranked[index].second->second.name, ranked[index].first,
                 ranked[index].second->second.icon});
        } else {
            rest += ranked[index].first;
        }
    }
    if (rest > 0) {
        m_pending.applicationMinutes.push_back({*m_minute, std::string(), std::string(), rest, std::string()});
    }
    m_minuteEnergy.clear();
    m_minute.reset();
}

void HistoryRecorder::recordHealth(const HealthInput& input, UnixSeconds now)
{
    const UnixSeconds day = now / 86400 * 86400;
    if (!m_isRecording || m_healthDay == day) {
        return;
    }
    // Returns before the day is marked, so a later reading on the same day can still supply the
    // row.
    if (!input.fullCapacity && !input.designCapacity && !input.cycleCount) {
        return;
    }
    // Stores thousandths, 45.678 as 45678. An unusable value becomes null without costing the row
    // its other columns.
    const auto toMilli = [](const std::optional<double>& value) -> std::optional<std::int64_t> {
        if (!value || !std::isfinite(*value) || *value < 0) {
            return std::nullopt;
        }
        return static_cast<std::int64_t>(std::llround(*value * 1000.0));
    };
    m_pending.health.push_back({day, toMilli(input.fullCapacity), toMilli(input.designCapacity),
                                input.capacityIsEnergy, input.cycleCount});
    m_healthDay = day;
}

void HistoryRecorder::maybeFlush(UnixSeconds now)
{
    if (!m_pauseReason.empty()) {
        // Paused: the next try when its delay has passed (or the clock went back past it).
        if (now < m_retryAt && now + kLongestRetrySeconds >= m_retryAt) {
            return;
        }
    } else if (now - m_lastFlush < kFlushSeconds && now >= m_lastFlush) {
        return;
    }
    m_lastFlush = now;
    if (!flush()) {
        // The size bound fails a write as a full disk does: maintenance drops the oldest
        // rollups, and the next try has room.
        if (m_store) {
            m_store->maintain(std::min(now, m_lastSteady));
        }
        return;
    }
    // Compares hour numbers, so maintenance follows the first successful flush in a new clock
    // hour, even if the last run was minutes ago. A true flush() also guarantees that m_store is
    // set.
    if (now / 3600 != m_lastMaintenance / 3600) {
        m_lastMaintenance = now;
        m_store->maintain(std::min(now, m_lastSteady));
    }
}

bool HistoryRecorder::flush()
{
    if (!m_isRecording) {
        return false;
    }
    // Nothing to write counts as success when there is a store, but not as a commit in
    // m_flushCount.
    if (m_pending.empty()) {
        return m_store != nullptr;
    }
    if (!m_store || !m_store->append(m_pending)) {
        // Kept for the next try: a lock held for a while or a full disk passes.
        if (m_store) {
            m_pauseReason = m_store->lastFailure();
        }
        // Successive failures wait 30, 60, 120, 240 and then 300 s; a successful write resets the
        // delay.
        m_retryDelay = m_retryDelay == 0 ? kFirstRetrySeconds : std::min(m_retryDelay * 2, kLongestRetrySeconds);
        m_retryAt = m_lastSeen + m_retryDelay;
        trimPending();
        return false;
    }
    ++m_flushCount;
    m_pending = Batch{};
    m_pauseReason.clear();
    m_retryDelay = 0;
    return true;
}

// The open sample and minute go as well, or their earlier energy would return with the next close.
// m_previous stays, so the next refresh is still timed from the last one.
void HistoryRecorder::discardPending()
{
    m_pending = Batch{};
    m_sample.reset();
    m_minute.reset();
    m_minuteEnergy.clear();
}

void HistoryRecorder::trimPending()
{
    // Rows are appended in order of recording, so erasing from the front drops the oldest: 1085
    // samples against a limit of 1080 lose the first 5.
    const auto trim = [](auto& rows, std::size_t limit) {
        if (rows.size() > limit) {
            rows.erase(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(rows.size() - limit));
        }
    };
    trim(m_pending.samples, kMaximumPendingSamples);
    trim(m_pending.applicationMinutes, kMaximumPendingMinutes);
    trim(m_pending.events, std::size_t{1000});
}

void HistoryRecorder::stop(UnixSeconds now)
{
    // The partial sample and minute must be closed before the flush, which writes completed rows
    // and leaves open ones out.
    closeSample();
    closeMinute();
    m_pending.events.push_back({now, EventKind::recorderStop, std::nullopt});
    flush();
}

} // namespace voltari::history

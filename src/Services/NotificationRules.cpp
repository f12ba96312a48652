// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/NotificationRules.h"

#include <algorithm>

namespace voltari {

double NotificationRules::thresholdWatts(const std::string& applicationId) const
{
    const auto usual = m_usualWatts.find(applicationId);
    const double fromHistory = usual == m_usualWatts.end() ? 0.0 : kUsualFactor * usual->second;
    return std::max(kMinimumWatts, fromHistory);
}

std::vector<NotificationRules::Notice> NotificationRules::update(const BatterySnapshot& snapshot, bool hasBattery,
                                                                  const std::vector<AppEnergy>& applications,
                                                                  Clock::time_point now, const Settings& settings)
{
    std::vector<Notice> notices;
    const bool onBattery = hasBattery && !snapshot.isConnectedToPower && !snapshot.isCharging;

    // Low battery: once per discharge, at the chosen level or below.
    if (!onBattery) {
        m_lowBatteryNotified = false;
    } else if (settings.lowBattery && !m_lowBatteryNotified && snapshot.level <= settings.lowBatteryLevel) {
        m_lowBatteryNotified = true;
        Notice notice;
        notice.kind = Notice::Kind::lowBattery;
        notice.level = snapshot.level;
        notice.minutesLeft = snapshot.timeToEmptyMinutes;
        notices.push_back(std::move(notice));
    }

    // The charge limit reached: once per time on the charger.
    if (!hasBattery || !snapshot.isConnectedToPower) {
        m_chargeLimitNotified = false;
    } else if (settings.chargeLimitReached && !m_chargeLimitNotified && snapshot.isHeldAtChargeLimit
               && snapshot.chargeLimitPercent) {
        m_chargeLimitNotified = true;
        Notice notice;
        notice.kind = Notice::Kind::chargeLimitReached;
        notice.limitPercent = *snapshot.chargeLimitPercent;
        notices.push_back(std::move(notice));
    }

    // Heavy applications: only what was drawn on battery counts, over a window wholly on it.
    if (!onBattery) {
        for (auto& [id, track] : m_applications) {
            track.samples.clear();
        }
    }
    if (onBattery) {
        for (const AppEnergy& application : applications) {
            ApplicationTrack& track = m_applications[application.id];
            if (track.samples.empty()) {
                track.since = now;
            }
            track.name = application.name;
            track.samples.push_back({now, application.watts});
        }
    }
    for (auto entry = m_applications.begin(); entry != m_applications.end();) {
        ApplicationTrack& track = entry->second;
        while (!track.samples.empty() && track.samples.front().time < now - kSustainedWindow) {
            track.samples.pop_front();
        }
        // Out of the ranking (it drew little) is a reading of 0 W, not a gap.
        if (onBattery && (track.samples.empty() || track.samples.back().time != now)) {
            track.samples.push_back({now, 0.0});
        }
        double total = 0;
        for (const Sample& sample : track.samples) {
            total += sample.watts;
        }
        const bool coolingDown = track.lastNotified && now - *track.lastNotified < kPerApplicationInterval;
        // Nothing drawn within the window and nothing to remember: forgotten.
        if (total <= 0 && !coolingDown) {
            entry = m_applications.erase(entry);
            continue;
        }
        // Followed (and on battery) for the whole window, not just since it first ranked.
        const bool windowCovered = now - track.since >= kSustainedWindow;
        if (settings.heavyApplications && onBattery && windowCovered && !coolingDown) {
            const double average = total / static_cast<double>(track.samples.size());
            if (average >= thresholdWatts(entry->first)) {
                track.lastNotified = now;
                Notice notice;
        notice.kind = Notice::Kind::heavyApplication;
                notice.applicationId = entry->first;
                notice.applicationName = track.name;
                notice.watts = average;
                notice.minutes = std::chrono::duration_cast<std::chrono::minutes>(kSustainedWindow).count();
                notices.push_back(std::move(notice));
            }
        }
        ++entry;
    }
    return notices;
}

} // namespace voltari

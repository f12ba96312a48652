// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"
#include "Models/BatterySnapshot.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace voltari {

// When the battery is worth a notification: fed every refresh, it says what to tell the user,
// each thing once when it happens, never again until it could happen anew. Pure: the time is
// given, the texts and the sending are the caller's.
class NotificationRules {
public:
    using Clock = std::chrono::steady_clock;

    // An application counts as drawing far more than usual when, on battery for the whole
    // window, its average over the window is at least kUsualFactor times its usual draw and at
    // least kMinimumWatts; then at most once an hour per application.
    static constexpr std::chrono::minutes kSustainedWindow{10};
    static constexpr double kMinimumWatts = 5.0;
    static constexpr double kUsualFactor = 3.0;
    static constexpr std::chrono::hours kPerApplicationInterval{1};

    struct Settings {
        bool lowBattery = true;
        std::int64_t lowBatteryLevel = 10;  // percent
        bool heavyApplications = true;
        bool chargeLimitReached = true;
    };

    struct Notice {
        enum class Kind { lowBattery, heavyApplication, chargeLimitReached };
        Kind kind = Kind::lowBattery;
        std::int64_t level = 0;                          // lowBattery: percent
        std::optional<std::int64_t> minutesLeft;         // lowBattery
        std::string applicationId;                       // heavyApplication
        std::string applicationName;                     // heavyApplication
        double watts = 0;                                // heavyApplication: the window's average
        std::int64_t minutes = 0;                        // heavyApplication: the window's length
        std::int64_t limitPercent = 0;                   // chargeLimitReached

        friend bool operator==(const Notice&, const Notice&) = default;
    };

    // `usualWatts`: each application's usual draw (by id) from the history; an application
    // missing there has none, and only kMinimumWatts applies to it.
    void setUsualWatts(std::map<std::string, double> usualWatts) { m_usualWatts = std::move(usualWatts); }
    // The threshold an application is held to.
    double thresholdWatts(const std::string& applicationId) const;

    // One refresh: `applications` as ranked (the top few suffice).
    std::vector<Notice> update(const BatterySnapshot& snapshot, bool hasBattery, const std::vector<AppEnergy>& applications,
                               Clock::time_point now, const Settings& settings);

private:
    struct Sample {
        Clock::time_point time;
        double watts;
    };
    struct ApplicationTrack {
        std::string name;
        std::deque<Sample> samples;  // within the window, on battery only
        Clock::time_point since;     // followed on battery without a break since
        std::optional<Clock::time_point> lastNotified;
    };

    std::map<std::string, double> m_usualWatts;
    std::map<std::string, ApplicationTrack> m_applications;
    bool m_lowBatteryNotified = false;   // in this discharge
    bool m_chargeLimitNotified = false;  // since plugged in
};

} // namespace voltari

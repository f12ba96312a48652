// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryTesting.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace voltari::history::testing {

// Three and a half days recorded through the real recorder, with the truth kept beside it:
// every counted refresh interval (the 2 s before a refresh, none across a sleep) with what
// the script drew in it. A range's truth is watts × those seconds inside the range.
class ScriptedRanges {
public:
    static constexpr UnixSeconds kStart = kDecemberFirst;
    static constexpr UnixSeconds kEnd = kStart + 84 * 3600;

    struct Stretch {
        UnixSeconds until;  // from the previous stretch's end
        bool asleep = false;
        bool onCharger = false;
        double systemWatts = 0;
        double editorWatts = 0, buildWatts = 0;
    };

    // Changes before the 48-h horizon fall on whole hours (an hour's rollup is spread evenly
    // over it); the later ones on whole minutes.
    static std::vector<Stretch> script()
    {
        const UnixSeconds h = 3600;
        return {
            {kStart + 10 * h, false, false, 12, 5, 3},
            {kStart + 13 * h, true},
            {kStart + 20 * h, false, true, 20, 2, 12},
            {kStart + 30 * h, false, false, 8, 4, 0},
            {kStart + 46 * h, false, false, 10, 3, 6},
            {kStart + 46 * h + 37 * 60, true},
            {kStart + 60 * h + 13 * 60, false, true, 18, 6, 2},
            {kEnd, false, false, 9, 2, 5},
        };
    }

    // `health`: the day's wear, in Wh for an energy-based battery, in Ah for a charge-based one.
    void record(HistoryStore& store, const HealthInput& health)
    {
        ScriptedMonitor monitor(kStart);
        HistoryRecorder recorder(store);
        recorder.start(kStart);
        bool afterSleep = true;
        const std::vector<Stretch> stretches = script();
        for (std::size_t index = 0; index < stretches.size(); ++index) {
            const Stretch& stretch = stretches[index];
            if (stretch.asleep) {
                monitor.sleep(static_cast<double>(stretch.until - monitor.now()));
                afterSleep = true;
                continue;
            }
            while (monitor.now() < stretch.until) {
                RefreshInput& input = monitor.input_;
                input = RefreshInput{};
                input.level = 60;
                input.systemWatts = stretch.systemWatts;
                input.isConnectedToPower = stretch.onCharger;
                input.isCharging = stretch.onCharger;
                input.batteryWatts = stretch.onCharger ? 15.0 : -stretch.systemWatts;
                input.chargerWatts = stretch.onCharger ? std::optional(stretch.systemWatts + 15) : std::nullopt;
                input.applications = {{"org.example.Editor", "Editor", stretch.editorWatts},
                                      {"org.example.Build", "Build", stretch.buildWatts}};
                const RefreshInput refresh = monitor.next(2);
                if (!afterSleep) {
                    m_intervals.push_back({monitor.now() - 2, monitor.now(), index});
                }
                afterSleep = false;
                recorder.record(refresh);
                if (monitor.now() % 86400 == 0) {
                    recorder.recordHealth(health, monitor.now());
                }
            }
        }
        recorder.flush();
        store.maintain(kEnd);
    }

    struct Truth {
        double editorWh = 0, buildWh = 0, drawnWh = 0;
        double batterySeconds = 0, recordedSeconds = 0;
    };

    Truth truth(UnixSeconds from, UnixSeconds to) const
    {
        const std::vector<Stretch> stretches = script();
        Truth truth;
        for (const Interval& interval : m_intervals) {
            const double seconds = static_cast<double>(std::max<UnixSeconds>(
                0, std::min(interval.end, to) - std::max(interval.start, from)));
            const Stretch& stretch = stretches[interval.stretch];
            truth.editorWh += stretch.editorWatts * seconds / 3600;
            truth.buildWh += stretch.buildWatts * seconds / 3600;
            truth.recordedSeconds += seconds;
            if (!stretch.onCharger) {
                truth.drawnWh += stretch.systemWatts * seconds / 3600;
                truth.batterySeconds += seconds;
            }
        }
        return truth;
    }

    struct Range {
        const char* name;
        UnixSeconds from, to;
    };

    // Starts and ends on, just after and just before hour and minute boundaries, before,
    // across and after the 48-h horizon (kEnd - 48 h), across sleeps, battery and charger mixed.
    static std::vector<Range> ranges()
    {
        const UnixSeconds h = 3600, m = 60;
        return {
            {"hours, on the hour", kStart + 2 * h, kStart + 5 * h},
            {"hours, a second after", kStart + 2 * h + 1, kStart + 5 * h + 1},
            {"hours, a second before", kStart + 2 * h - 1, kStart + 5 * h - 1},
            {"hourly, across a sleep and the charger", kStart + 9 * h + 17 * m + 3, kStart + 21 * h + 40 * m + 11},
            {"across the 48-h horizon", kStart + 33 * h + 25 * m + 7, kStart + 40 * h + 3 * m + 59},
            {"minutes, on the minute", kStart + 50 * h + m, kStart + 50 * h + 3 * m},
            {"minutes, a second after", kStart + 50 * h + m + 1, kStart + 50 * h + 3 * m + 1},
            {"minutes, a second before", kStart + 50 * h + m - 1, kStart + 50 * h + 3 * m - 1},
            {"per minute, across a sleep", kStart + 45 * h + 50 * m + 30, kStart + 47 * h + 5 * m + 5},
            {"charger then battery", kStart + 60 * h, kStart + 61 * h},
            {"inside a rolled-up hour", kStart + 83 * h + 17 * m, kEnd},
            {"across rolled-up hours", kStart + 82 * h + 30 * m + 9, kStart + 83 * h + 30 * m},
            {"the last hour", kEnd - h, kEnd},
            {"the last 90 minutes", kEnd - 90 * m, kEnd},
            {"the last 24 hours", kEnd - 24 * h, kEnd},
            {"the last 7 days", kEnd - 7 * 24 * h, kEnd},
        };
    }

private:
    struct Interval {
        UnixSeconds start, end;
        std::size_t stretch;
    };
    std::vector<Interval> m_intervals;
};

} // namespace voltari::history::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// voltari-cli --openmetrics and --textfile: the monitor's readings for Prometheus, in its text
// exposition format (0.0.4), which node_exporter's textfile collector and promtool read, with
// OpenMetrics' `# UNIT` and `# EOF` lines, which that format's parsers take as comments.
#pragma once

#include "Models/AppEnergy.h"
#include "Models/BatteryHealth.h"
#include "Models/BatterySnapshot.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voltari::cli {

// Each application's energy since the monitor started, and which applications get series of
// their own: a fleet's series count must not grow with the processes its machines run, so at
// most `shown` applications do, and one `other` series sums the rest.
//
// The shown ones are those with the most energy recently (an exponentially weighted sum with a
// time constant of kRankingSeconds), not the highest power of one refresh: a build's compiler
// runs of a few seconds then stay in `other` instead of each starting a series of its own, and
// an application that stopped drawing power leaves after some minutes.
class ApplicationEnergyLedger {
public:
    static constexpr std::size_t kDefaultShown = 10;
    static constexpr double kRankingSeconds = 600;
    // The `other` series' app_id; an application with that id is always counted in it.
    static constexpr std::string_view kOtherId = "other";

    struct Series {
        std::string id;
        std::string name;
        std::optional<std::uint32_t> user;  // with --all-users: whose processes, a uid
        double watts = 0;        // in the last refresh (averaged over the rolling window)
        double joules = 0;       // since the monitor started: only ever grows
    };

    explicit ApplicationEnergyLedger(std::size_t shown = kDefaultShown);

    // One refresh: every application charged in it (its power and its energy since the refresh
    // before) and the seconds since the refresh before, which the ranking's weights decay by.
    void record(const std::vector<AppEnergy>& applications, double seconds);

    // The shown applications, most recent energy first.
    const std::vector<Series>& shown() const { return m_shown; }
    // Everything else: its power in the last refresh and its energy since the start. The
    // energy of an application that moves into `shown` stays here; its own series starts at
    // its whole energy since the start, so a sum of rates (increases) over all series counts
    // each joule once.
    const Series& other() const { return m_other; }
    // Applications remembered (shown, or with recent energy); for tests of the bound.
    std::size_t rememberedCount() const { return m_applications.size(); }

private:
    struct Entry {
        Series series;
        double recentJoules = 0;
        double refreshJoules = 0;  // in the last refresh
        bool isShown = false;      // has a series of its own after the last refresh
    };

    std::size_t m_shownCount;
    std::unordered_map<std::string, Entry> m_applications;
    std::vector<Series> m_shown;
    Series m_other;
};

// What one exposition shows: the monitor's last refresh.
struct MetricsReading {
    bool hasBattery = false;
    BatterySnapshot snapshot;
    BatteryHealth health;
    std::optional<bool> lowPowerMode;  // absent: no power profiles service
    WallClockTime refreshedAt{};
    const ApplicationEnergyLedger* applications = nullptr;
    // With --all-users: every application series has a `user` label, this name of its uid
    // (empty for `other`).
    std::function<std::string(std::uint32_t)> userName;
};

// The exposition, `# EOF` last. Absent readings have no sample (their HELP and TYPE stay).
std::string exposition(const MetricsReading& reading);

// Writes `text` to `file` atomically: a temporary file beside it, then rename, so a reader
// sees the old file or the new one, never a part. Readable by all (0644), as node_exporter,
// running as its own user, needs. Absent on success, else the system's reason.
std::optional<std::string> writeTextfile(const std::filesystem::path& file, std::string_view text);

} // namespace voltari::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"
#include "Services/ApplicationIdentityResolver.h"
#include "Services/ProcessSampler.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory_resource>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voltari {

// Turns counter growth into watts, sums them per application over one refresh, scales the
// sums toward the measured system power averaged over the rolling window, and ranks the
// applications. Also keeps how long the ranking has been observing.
class EnergyEstimator {
public:
    using Timestamp = std::chrono::system_clock::time_point;

    // At most this many applications are ranked.
    static constexpr std::size_t kReportedApplications = 5;

    // The sums' nodes come from `refreshMemory`; a pool that outlives the estimator keeps a
    // steady refresh from allocating anything but the ranking it returns.
    explicit EnergyEstimator(std::pmr::memory_resource* refreshMemory = std::pmr::get_default_resource());

    // Watts of one process between two of its samples (`from` the older); absent across two
    // process instances, for samples 0.2 s apart or less, for a counter that went back, and
    // for a result that is not finite, negative or 250 W and more.
    static std::optional<double> estimatedPower(const ResourceSample& from, const ResourceSample& to);

    // The factor that brings `totalEstimatedWatts` toward the measured `systemWatts`: down to
    // it but never below a tenth, or up to it less a reserve for what no process is charged
    // with, at most fourfold; 1 when nothing is measured or too little is estimated.
    static double calibrationScale(double totalEstimatedWatts, std::optional<double> systemWatts);

    // The first call's date starts the observation; later calls change nothing.
    void startObservation(Timestamp now);
    // Seconds observed by `now`, capped at the window; 0 before the observation started.
    double collectedDuration(Timestamp now) const;

    // Keeps a plausible measurement (0...250 W) and drops the readings that left the window,
    // keeping at least the last two.
    void recordSystemPower(std::optional<double> watts, Timestamp date);
    // The mean of the readings kept; absent when there are none.
    std::optional<double> averageSystemPower() const;

    // Adds a process's estimate (and its energy since the refresh before, J) to its
    // application's sums for this refresh.
    void charge(ApplicationIdentityRef application, double watts, double joules = 0);
    // This refresh's sums, calibrated against the averaged system power, highest first, then
    // by name in composed code-point order; at most kReportedApplications. Starts the next
    // refresh's sums empty. With `everyApplication`, also every application charged in this
    // refresh, calibrated alike, in no order, with its energy since the refresh before (for the
    // history and the CLI's energy counters).
    std::vector<AppEnergy> rankedApplications(std::vector<AppEnergy>* everyApplication = nullptr);
    // What the last ranking could not place: the averaged measured system power less the
    // calibrated sum of every application, at least 0; absent when nothing was measured.
    std::optional<double> unplacedWatts() const { return m_unplacedWatts; }

private:
    struct SystemPowerSample {
        double watts = 0;
        Timestamp date{};
    };

    struct Aggregate {
        ApplicationIdentityRef identity;
        double estimatedWatts = 0;
        double estimatedJoules = 0;
    };

    struct RankedAggregate {
        double watts = 0;
        const Aggregate* aggregate = nullptr;
    };

    static bool ranksBefore(const RankedAggregate& x, const RankedAggregate& y);

    std::vector<SystemPowerSample> m_systemPowerHistory;
    std::optional<Timestamp> m_observationStartedAt;
    // Processes are summed by application, and by user where users are kept apart.
    struct AggregateKey {
        std::string_view id;
        std::optional<std::uint32_t> user;
        friend bool operator==(const AggregateKey&, const AggregateKey&) = default;
    };
    struct AggregateKeyHash {
        std::size_t operator()(const AggregateKey& key) const
        {
            const std::size_t id = std::hash<std::string_view>{}(key.id);
            return key.user ? id ^ (std::hash<std::uint32_t>{}(*key.user) * 0x9e3779b97f4a7c15ULL) : id;
        }
    };
    std::pmr::unordered_map<AggregateKey, Aggregate, AggregateKeyHash> m_aggregates;  // this refresh's sums
    std::vector<RankedAggregate> m_ranking;
    std::optional<double> m_unplacedWatts;
};

} // namespace voltari

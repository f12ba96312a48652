// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"
#include "Platform/ApplicationCatalog.h"
#include "Platform/KernelProcessInfo.h"
#include "Platform/WallClock.h"
#include "Services/ApplicationIdentityResolver.h"
#include "Services/EnergyEstimator.h"
#include "Services/ProcessSampler.h"

#include <cstdint>
#include <map>
#include <memory>
#include <memory_resource>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace voltari {

// Samples every process of the user, charges each to its application and ranks the
// applications by calibrated power over a rolling window. One refresh is one `sample`; the
// three parts it owns do the steps: the sampler reads, the resolver names, the estimator
// estimates and ranks.
class ProcessEnergyMonitor {
public:
    struct Report {
        std::vector<AppEnergy> applications;  // at most 5, highest first
        double collectedDuration = 0;         // seconds, 0...20
        // Measured system power (averaged over the window) the ranking could not place on any
        // application, watts; absent without a measurement.
        std::optional<double> unattributedWatts;
        // Every application charged in the refresh, when asked for; else empty.
        std::vector<AppEnergy> everyApplication;
    };

    ProcessEnergyMonitor(std::unique_ptr<KernelProcessInfo> kernel, std::unique_ptr<ApplicationCatalog> catalog,
                         std::unique_ptr<WallClock> clock);
    ~ProcessEnergyMonitor();
    ProcessEnergyMonitor(const ProcessEnergyMonitor&) = delete;
    ProcessEnergyMonitor& operator=(const ProcessEnergyMonitor&) = delete;

    // One refresh: reads every process, estimates, charges, calibrates against `systemWatts`
    // (absent when not measured) averaged over the window, and ranks.
    Report sample(std::optional<double> systemWatts);
    // Whether reports carry every application (the history records them); off by default.
    void setReportsEveryApplication(bool reports) { m_reportsEveryApplication = reports; }
    // Whether one application's processes of different users are separate entries, each with
    // its user (for a monitor of every user's processes); off by default.
    void setKeepsUsersApart(bool apart) { m_keepsUsersApart = apart; }

    // The parts, read-only: what the refreshes so far left behind.
    const ProcessSampler& processSampler() const { return m_sampler; }
    const ApplicationIdentityResolver& identityResolver() const { return m_resolver; }
    const EnergyEstimator& energyEstimator() const { return m_estimator; }

private:
    // A program a process ran before an exec, while its samples are in the process's window.
    struct PreviousProgram {
        std::uint64_t processStartTime = 0;
        ApplicationIdentityRef identity;  // null when it was never charged, so never named
    };
    // A process whose window holds more than one program: its estimate, over the whole window,
    // shared among them by the energy each used there.
    void chargeAcrossExec(std::int32_t pid, const ResourceSample& sample);
    void prunePreviousPrograms(const ProcessRecordMap& records);

    std::unique_ptr<WallClock> m_clock;
    std::unordered_map<std::int32_t, std::vector<PreviousProgram>> m_previousPrograms;
    bool m_reportsEveryApplication = false;
    bool m_keepsUsersApart = false;
    // With users kept apart: each application's identity per user, while a process uses it.
    ApplicationIdentityRef userIdentity(const ApplicationIdentityRef& application, std::uint32_t user);
    std::map<std::pair<std::string, std::uint32_t>, ApplicationIdentityRef> m_userIdentities;
    // One pool for the parts' per-refresh maps: cleared maps give their nodes back, so a
    // steady refresh allocates nothing per process. Declared before the parts, it outlives them.
    std::pmr::unsynchronized_pool_resource m_refreshPool;
    ProcessSampler m_sampler;
    ApplicationIdentityResolver m_resolver;
    EnergyEstimator m_estimator;
};

} // namespace voltari

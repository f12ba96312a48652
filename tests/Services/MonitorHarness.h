// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Services/ProcessEnergyMonitor.h"

#include "Fakes/FakeApplicationCatalog.h"
#include "Fakes/FakeKernelProcessInfo.h"
#include "Fakes/FakeWallClock.h"

#include <memory>
#include <optional>
#include <string>

namespace voltari::testing {

// A monitor over fake ports; the fakes stay reachable through the raw pointers.
struct MonitorHarness {
    MonitorHarness()
    {
        auto ownedKernel = std::make_unique<FakeKernelProcessInfo>();
        auto ownedCatalog = std::make_unique<FakeApplicationCatalog>();
        auto ownedClock = std::make_unique<FakeWallClock>();
        kernel = ownedKernel.get();
        catalog = ownedCatalog.get();
        clock = ownedClock.get();
        monitor = std::make_unique<ProcessEnergyMonitor>(std::move(ownedKernel), std::move(ownedCatalog),
                                                         std::move(ownedClock));
    }

    ProcessEnergyMonitor::Report sample(std::optional<double> systemWatts = std::nullopt)
    {
        return monitor->sample(systemWatts);
    }
    ProcessEnergyMonitor::Report sampleAfter(double seconds, std::optional<double> systemWatts = std::nullopt)
    {
        clock->advanceSeconds(seconds);
        return monitor->sample(systemWatts);
    }

    // Energy counter growth that reads as `watts` over `seconds`.
    void burn(std::int32_t pid, double watts, double seconds = 2)
    {
        kernel->process(pid).usage.energyNanojoules += static_cast<std::uint64_t>(watts * seconds * 1e9 + 0.5);
    }

    const ApplicationIdentity* cachedIdentity(std::int32_t pid) const
    {
        return monitor->identityResolver().cachedIdentity(pid);
    }
    // Whether any of the monitor's per-process maps (histories, metadata, identities) holds `pid`.
    bool tracks(std::int32_t pid) const
    {
        const ProcessSampler& sampler = monitor->processSampler();
        return !sampler.history(pid).empty() || sampler.cachedMetadata(pid) != nullptr
            || cachedIdentity(pid) != nullptr;
    }

    FakeKernelProcessInfo* kernel = nullptr;
    FakeApplicationCatalog* catalog = nullptr;
    FakeWallClock* clock = nullptr;
    std::unique_ptr<ProcessEnergyMonitor> monitor;
};

inline const AppEnergy* findApplication(const ProcessEnergyMonitor::Report& report, const std::string& id)
{
    for (const AppEnergy& application : report.applications) {
        if (application.id == id) {
            return &application;
        }
    }
    return nullptr;
}

} // namespace voltari::testing

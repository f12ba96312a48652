// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/ProcessEnergyMonitor.h"

#include "Models/PlausibilityLimits.h"
#include "Services/RollingWindow.h"

namespace voltari {

ProcessEnergyMonitor::ProcessEnergyMonitor(std::unique_ptr<KernelProcessInfo> kernel,
                                           std::unique_ptr<ApplicationCatalog> catalog,
                                           std::unique_ptr<WallClock> clock)
    : m_clock(std::move(clock)),
      m_sampler(std::move(kernel), &m_refreshPool),
      m_resolver(std::move(catalog)),
      m_estimator(&m_refreshPool)
{
}

ProcessEnergyMonitor::~ProcessEnergyMonitor() = default;

ProcessEnergyMonitor::Report ProcessEnergyMonitor::sample(std::optional<double> systemWatts)
{
    // One clock reading dates everything this refresh records.
    const EnergyEstimator::Timestamp now = m_clock->now();
    m_estimator.startObservation(now);
    m_estimator.recordSystemPower(systemWatts, now);

    const ProcessRecordMap& records = m_sampler.processRecords(now);
    for (const auto& [pid, record] : records) {
        if (std::optional<std::vector<ResourceSample>> replaced = m_sampler.takeReplacedProgram(pid, record.sample)) {
            if (ApplicationIdentityRef identity = m_resolver.cachedIdentity(pid, replaced->back().processStartTime)) {
                m_replacedPrograms.push_back({std::move(identity), std::move(*replaced)});
            } else {
                // Never charged, so never named: the interval goes to the new program.
                ResourceSample bridge = (*replaced)[replaced->size() - 2];
                bridge.processStartTime = record.sample.processStartTime;
                m_sampler.updateHistory(pid, bridge, now);
            }
        }
        const ResourceSample first = m_sampler.updateHistory(pid, record.sample, now);
        const std::optional<double> watts = EnergyEstimator::estimatedPower(first, record.sample);
        // Only processes that used energy are charged, so only they (and their ancestors) are
        // named and resolved; one whose metadata cannot be read is left out.
        if (watts && *watts > 0 && m_sampler.metadata(pid) != nullptr) {
            m_estimator.charge(m_resolver.applicationIdentity(pid, m_sampler), *watts);
        }
    }
    chargeReplacedPrograms(now);
    m_sampler.prune(records);
    m_resolver.prune(records);

    Report report;
    report.applications = m_estimator.rankedApplications(m_reportsEveryApplication ? &report.everyApplication : nullptr);
    report.collectedDuration = m_estimator.collectedDuration(now);
    return report;
}

void ProcessEnergyMonitor::chargeReplacedPrograms(EnergyEstimator::Timestamp now)
{
    std::erase_if(m_replacedPrograms, [&](ReplacedProgram& program) {
        if (program.samples.back().date < now) {
            ResourceSample still = program.samples.back();  // no program counts on after an exec
            still.date = now;
            program.samples.push_back(still);
        }
        dropExpired(program.samples, now - plausibility::kWindowDuration);
        const std::optional<double> watts = EnergyEstimator::estimatedPower(program.samples.front(), program.samples.back());
        if (!watts || *watts <= 0) {
            return true;  // aged out
        }
        m_estimator.charge(program.identity, *watts);
        return false;
    });
}

} // namespace voltari

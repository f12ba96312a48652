// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/ProcessEnergyMonitor.h"

#include <chrono>
#include <span>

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
        const ResourceSample first = m_sampler.updateHistory(pid, record.sample, now);
        const std::optional<double> watts = EnergyEstimator::estimatedPower(first, record.sample);
        // The energy since the refresh before: the window's average power would count each
        // joule in every refresh that still has it in its window.
        double joules = 0;
        if (const std::span<const ResourceSample> samples = m_sampler.history(pid); samples.size() >= 2) {
            const ResourceSample& previous = samples[samples.size() - 2];
            if (const std::optional<double> power = EnergyEstimator::estimatedPower(previous, record.sample)) {
                joules = *power * std::chrono::duration<double>(record.sample.date - previous.date).count();
            }
        }
        // Only processes that used energy are charged, so only they (and their ancestors) are
        // named and resolved; one whose metadata cannot be read is left out.
        if (const ProcessMetadata* metadata = watts && *watts > 0 ? m_sampler.metadata(pid) : nullptr) {
            ApplicationIdentityRef application = m_resolver.applicationIdentity(pid, m_sampler);
            if (m_keepsUsersApart) {
                application = userIdentity(application, metadata->uid);
            }
            m_estimator.charge(std::move(application), *watts, joules);
        }
    }
    m_sampler.prune(records);
    m_resolver.prune(records);
    // Only this map holds a user's identity once no process is charged to it.
    std::erase_if(m_userIdentities, [](const auto& entry) { return entry.second.use_count() == 1; });

    Report report;
    report.applications = m_estimator.rankedApplications(m_reportsEveryApplication ? &report.everyApplication : nullptr);
    report.collectedDuration = m_estimator.collectedDuration(now);
    return report;
}

ApplicationIdentityRef ProcessEnergyMonitor::userIdentity(const ApplicationIdentityRef& application, std::uint32_t user)
{
    auto [entry, added] = m_userIdentities.try_emplace({application->id, user});
    if (added || entry->second->name != application->name) {
        ApplicationIdentity identity = *application;
        identity.user = user;
        entry->second = std::make_shared<const ApplicationIdentity>(std::move(identity));
    }
    return entry->second;
}

} // namespace voltari

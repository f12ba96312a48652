// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/ProcessEnergyMonitor.h"

#include <algorithm>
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
        if (const std::optional<std::uint64_t> replaced = m_sampler.replacedProgram(pid, record.sample)) {
            m_previousPrograms[pid].push_back({*replaced, m_resolver.cachedIdentity(pid, *replaced)});
        }
        const ResourceSample first = m_sampler.updateHistory(pid, record.sample, now);
        if (first.processStartTime != record.sample.processStartTime) {
            chargeAcrossExec(pid, record.sample);
            continue;
        }
        const std::optional<double> watts = EnergyEstimator::estimatedPower(first, record.sample);
        // Only processes that used energy are charged, so only they (and their ancestors) are
        // named and resolved; one whose metadata cannot be read is left out.
        if (watts && *watts > 0 && m_sampler.metadata(pid) != nullptr) {
            m_estimator.charge(m_resolver.applicationIdentity(pid, m_sampler), *watts);
        }
    }
    prunePreviousPrograms(records);
    m_sampler.prune(records);
    m_resolver.prune(records);

    Report report;
    report.applications = m_estimator.rankedApplications(m_reportsEveryApplication ? &report.everyApplication : nullptr);
    report.collectedDuration = m_estimator.collectedDuration(now);
    report.unattributedWatts = m_estimator.unplacedWatts();
    return report;
}

// Each interval of the window is charged to the program of its earlier sample: the interval
// across an exec to the program that ran the exec. As the window moves on, the old program's
// intervals leave it, and with them its share, as any process's energy ages out.
void ProcessEnergyMonitor::chargeAcrossExec(std::int32_t pid, const ResourceSample& sample)
{
    const std::span<const ResourceSample> history = m_sampler.history(pid);
    ResourceSample from = history.front();
    from.processStartTime = sample.processStartTime;
    const std::optional<double> watts = EnergyEstimator::estimatedPower(from, sample);
    if (!watts || *watts <= 0) {
        return;
    }
    const std::vector<PreviousProgram>& previous = m_previousPrograms[pid];
    const auto identityOf = [&previous](std::uint64_t startTime) -> ApplicationIdentityRef {
        for (const PreviousProgram& program : previous) {
            if (program.processStartTime == startTime) {
                return program.identity;
            }
        }
        return nullptr;
    };
    const double total = static_cast<double>(sample.energyNanojoules - history.front().energyNanojoules);
    double current = total;
    for (std::size_t index = 0; total > 0 && index + 1 < history.size(); ++index) {
        if (history[index].processStartTime == sample.processStartTime) {
            continue;
        }
        ApplicationIdentityRef identity = identityOf(history[index].processStartTime);
        const double used =
            static_cast<double>(history[index + 1].energyNanojoules - history[index].energyNanojoules);
        if (identity && used > 0) {
            m_estimator.charge(std::move(identity), *watts * used / total);
            current -= used;
        }
    }
    if ((current > 0 || total <= 0) && m_sampler.metadata(pid) != nullptr) {
        m_estimator.charge(m_resolver.applicationIdentity(pid, m_sampler), total > 0 ? *watts * current / total : *watts);
    }
}

void ProcessEnergyMonitor::prunePreviousPrograms(const ProcessRecordMap& records)
{
    for (auto entry = m_previousPrograms.begin(); entry != m_previousPrograms.end();) {
        if (records.contains(entry->first)) {
            const std::span<const ResourceSample> history = m_sampler.history(entry->first);
            std::erase_if(entry->second, [&history](const PreviousProgram& program) {
                return std::none_of(history.begin(), history.end(), [&program](const ResourceSample& sample) {
                    return sample.processStartTime == program.processStartTime;
                });
            });
        }
        entry = !records.contains(entry->first) || entry->second.empty() ? m_previousPrograms.erase(entry)
                                                                          : std::next(entry);
    }
}

} // namespace voltari

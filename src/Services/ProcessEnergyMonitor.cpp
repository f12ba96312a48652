// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/ProcessEnergyMonitor.h"

#include <algorithm>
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
        if (const std::optional<std::uint64_t> replaced = m_sampler.replacedProgram(pid, record.sample)) {
            m_previousPrograms[pid].push_back({*replaced, m_resolver.cachedIdentity(pid, *replaced)});
        }
        const ResourceSample first = m_sampler.updateHistory(pid, record.sample, now);
        if (first.processStartTime != record.sample.processStartTime) {
            chargeAcrossExec(pid, record.sample);
            continue;
        }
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
    prunePreviousPrograms(records);
    m_sampler.prune(records);
    m_resolver.prune(records);
    // Only this map holds a user's identity once no process is charged to it.
    std::erase_if(m_userIdentities, [](const auto& entry) { return entry.second.use_count() == 1; });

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
    const auto asCurrent = [&sample](ResourceSample other) {
        other.processStartTime = sample.processStartTime;
        return other;
    };
    const std::optional<double> watts = EnergyEstimator::estimatedPower(asCurrent(history.front()), sample);
    if (!watts || *watts <= 0) {
        return;
    }
    const ProcessMetadata* metadata = m_sampler.metadata(pid);
    const auto ownedBy = [&](ApplicationIdentityRef application) {
        return m_keepsUsersApart && metadata ? userIdentity(application, metadata->uid) : application;
    };
    // The energy since the refresh before goes with the interval's program, as the watts do.
    const ResourceSample& previous = history[history.size() - 2];
    const std::optional<double> lastPower = EnergyEstimator::estimatedPower(asCurrent(previous), sample);
    const double joules = lastPower ? *lastPower * std::chrono::duration<double>(sample.date - previous.date).count() : 0;
    const std::vector<PreviousProgram>& programs = m_previousPrograms[pid];
    const auto identityOf = [&programs](std::uint64_t startTime) -> ApplicationIdentityRef {
        for (const PreviousProgram& program : programs) {
            if (program.processStartTime == startTime) {
                return program.identity;
            }
        }
        return nullptr;
    };
    const double total = static_cast<double>(sample.energyNanojoules - history.front().energyNanojoules);
    double current = total;
    bool lastIntervalCharged = false;
    for (std::size_t index = 0; total > 0 && index + 1 < history.size(); ++index) {
        if (history[index].processStartTime == sample.processStartTime) {
            continue;
        }
        ApplicationIdentityRef identity = identityOf(history[index].processStartTime);
        const double used =
            static_cast<double>(history[index + 1].energyNanojoules - history[index].energyNanojoules);
        if (identity && used > 0) {
            const bool last = index + 2 == history.size();
            lastIntervalCharged = lastIntervalCharged || last;
            m_estimator.charge(ownedBy(std::move(identity)), *watts * used / total, last ? joules : 0);
            current -= used;
        }
    }
    if ((current > 0 || total <= 0) && metadata != nullptr) {
        m_estimator.charge(ownedBy(m_resolver.applicationIdentity(pid, m_sampler)),
                           total > 0 ? *watts * current / total : *watts, lastIntervalCharged ? 0 : joules);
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

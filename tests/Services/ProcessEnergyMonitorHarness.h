/*
 * Lets tests drive a `ProcessEnergyMonitor` without a real system, and look inside it. The harness
 * builds the monitor over a fake kernel, catalog and clock: a test changes the fakes, advances the
 * clock and takes a sample, then reads the returned report or goes through the access class to the
 * monitor's private maps and steps. Energy has to be added before the sample that should see it,
 * and an estimate needs two samples of the same process. The fakes belong to the monitor, so they
 * must not be used after it is gone.
 */
#pragma once

#include "Services/ProcessEnergyMonitor.h"

#include "Fakes/FakeApplicationCatalog.h"
#include "Fakes/FakeKernelProcessInfo.h"
#include "Fakes/FakeWallClock.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voltari {

// Reaches the monitor's internal steps and state, so that tests can check the rules one by
// one and see what a refresh left behind.
class ProcessEnergyMonitorTestAccess {
public:
    using ResourceSample = ProcessEnergyMonitor::ResourceSample;
    using ProcessMetadata = ProcessEnergyMonitor::ProcessMetadata;
    using ApplicationIdentity = ProcessEnergyMonitor::ApplicationIdentity;

    static std::string string(std::string_view bytes) { return ProcessEnergyMonitor::string(bytes); }
    // The answer is returned as a `std::string` of its own, so a test may pass a temporary path
    // and keep the result.
    static std::optional<std::string> outermostApplicationURL(std::string_view path)
    {
        const auto found = ProcessEnergyMonitor::outermostApplicationURL(path);
        return found ? std::optional<std::string>(*found) : std::nullopt;
    }
    static std::optional<double> estimatedPower(const ResourceSample& from, const ResourceSample& to)
    {
        return ProcessEnergyMonitor::estimatedPower(from, to);
    }
    static std::vector<std::int32_t> userProcessIDs(ProcessEnergyMonitor& monitor)
    {
        const auto listed = monitor.userProcessIDs();
        return {listed.begin(), listed.end()};
    }
    static std::optional<double> averageSystemPower(const ProcessEnergyMonitor& monitor)
    {
        return monitor.averageSystemPower();
    }

    // Returns a copy, which later refreshes do not change. An unknown `pid` gives an empty vector,
    // the same as an entry without samples; `tracks` tells the two apart.
    static std::vector<ResourceSample> history(const ProcessEnergyMonitor& monitor, std::int32_t pid)
    {
        const auto found = monitor.m_sampleHistory.find(pid);
        return found == monitor.m_sampleHistory.end() ? std::vector<ResourceSample>{} : found->second;
    }
    static std::optional<ProcessMetadata> cachedMetadata(const ProcessEnergyMonitor& monitor, std::int32_t pid)
    {
        const auto found = monitor.m_metadataCache.find(pid);
        return found == monitor.m_metadataCache.end() ? std::nullopt
                                                      : std::optional<ProcessMetadata>(found->second.metadata);
    }
    static std::optional<ApplicationIdentity> cachedIdentity(const ProcessEnergyMonitor& monitor, std::int32_t pid)
    {
        const auto found = monitor.m_identityCache.find(pid);
        // The cache entry holds the identity behind a pointer that is dereferenced without a
        // check, so each stored entry must have one.
        return found == monitor.m_identityCache.end() ? std::nullopt
                                                      : std::optional<ApplicationIdentity>(*found->second.identity);
    }
    // One surviving entry in any of the three maps is enough, so a false result proves that the
    // process was forgotten completely.
    static bool tracks(const ProcessEnergyMonitor& monitor, std::int32_t pid)
    {
        return monitor.m_sampleHistory.contains(pid) || monitor.m_metadataCache.contains(pid)
            || monitor.m_identityCache.contains(pid);
    }

    // Resolves `pid` against the record map of the last refresh.
    static ApplicationIdentity resolve(ProcessEnergyMonitor& monitor, std::int32_t pid)
    {
        return *monitor.applicationIdentity(pid, monitor.m_records);
    }
};

namespace testing {

// A monitor over fake ports; the fakes stay reachable through the raw pointers.
struct MonitorHarness {
    MonitorHarness()
    {
        auto ownedKernel = std::make_unique<FakeKernelProcessInfo>();
        auto ownedCatalog = std::make_unique<FakeApplicationCatalog>();
        auto ownedClock = std::make_unique<FakeWallClock>();
        // The raw pointers must be taken before the moves below, which leave the owning pointers
        // null.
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
        // The clock moves first, so the new sample lies `seconds` after the previous one.
        clock->advanceSeconds(seconds);
        return monitor->sample(systemWatts);
    }

    // Energy counter growth that reads as `watts` over `seconds`.
    void burn(std::int32_t pid, double watts, double seconds = 2)
    {
        // One watt over 2 s is 2 J, or 2,000,000,000 nJ. Adding 0.5 rounds to the nearest count,
        // because the cast cuts off the fraction. The clock is not touched: `seconds` has to match
        // the span that the estimate will cover.
        kernel->process(pid).usage.energyNanojoules += static_cast<std::uint64_t>(watts * seconds * 1e9 + 0.5);
    }

    FakeKernelProcessInfo* kernel = nullptr;
    FakeApplicationCatalog* catalog = nullptr;
    FakeWallClock* clock = nullptr;
    std::unique_ptr<ProcessEnergyMonitor> monitor;
};

// The pointer refers into `report`, or is null when the id is absent. With a temporary report it
// is valid only within the same full expression, which is enough for a check against null.
inline const AppEnergy* findApplication(const ProcessEnergyMonitor::Report& report, const std::string& id)
{
    for (const AppEnergy& application : report.applications) {
        if (application.id == id) {
            return &application;
        }
    }
    return nullptr;
}

} // namespace testing
} // namespace voltari

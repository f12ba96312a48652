#pragma once

#include "Models/AppEnergy.h"
#include "Platform/ApplicationCatalog.h"
#include "Platform/KernelProcessInfo.h"
#include "Platform/WallClock.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voltari {

// Samples every process of the user, charges each to its application and ranks the
// applications by calibrated power over a rolling window.
class ProcessEnergyMonitor {
public:
    using Timestamp = std::chrono::system_clock::time_point;

    struct Report {
        std::vector<AppEnergy> applications;  // at most 5, highest first
        double collectedDuration = 0;         // seconds, 0...20
    };

    // One reading of one process's cumulative counters, totals since the instance started.
    struct ResourceSample {
        std::uint64_t processStartTime = 0;  // identity of the process instance; equality only
        std::uint64_t energyNanojoules = 0;
        std::uint64_t diskBytesRead = 0;
        std::uint64_t diskBytesWritten = 0;
        std::uint64_t wakeups = 0;           // saturates at all ones
        Timestamp date{};                    // the refresh that took it
    };

    struct ProcessMetadata {
        std::int32_t parentPID = 0;
        std::optional<std::string> executablePath;
        std::string name;
    };

    struct ApplicationIdentity {
        std::string id;    // processes with equal id are summed into one entry
        std::string name;
        IconRef icon;      // may be null
    };

    ProcessEnergyMonitor(std::unique_ptr<KernelProcessInfo> kernel, std::unique_ptr<ApplicationCatalog> catalog,
                         std::unique_ptr<WallClock> clock);
    ~ProcessEnergyMonitor();
    ProcessEnergyMonitor(const ProcessEnergyMonitor&) = delete;
    ProcessEnergyMonitor& operator=(const ProcessEnergyMonitor&) = delete;

    // One refresh: reads every process, estimates, charges, calibrates against `systemWatts`
    // (absent when not measured) averaged over the window, and ranks.
    Report sample(std::optional<double> systemWatts);

private:
    friend class ProcessEnergyMonitorTestAccess;

    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    struct CachedProcessMetadata {
        std::uint64_t processStartTime = 0;
        ProcessMetadata metadata;
    };

    // The metadata lives in m_metadataCache, which holds an entry for every record of the
    // refresh; the record refers to it instead of copying its strings every 2 s.
    struct ProcessRecord {
        ResourceSample sample;
        const ProcessMetadata* metadata = nullptr;
    };
    using RecordMap = std::pmr::unordered_map<std::int32_t, ProcessRecord>;

    // Shared by every process charged to the application, and by the refresh's aggregate.
    using IdentityRef = std::shared_ptr<const ApplicationIdentity>;

    struct CachedIdentity {
        std::uint64_t processStartTime = 0;
        IdentityRef identity;
        bool ofApplication = false;  // found in a bundle or desktop entry, not the process's own
    };

    struct SystemPowerSample {
        double watts = 0;
        Timestamp date{};
    };

    struct Aggregate {
        IdentityRef identity;
        double estimatedWatts = 0;
    };

    struct RankedAggregate {
        double watts = 0;
        const Aggregate* aggregate = nullptr;
    };

    // Process sampling.
    std::span<const std::int32_t> userProcessIDs();
    static std::string string(std::span<const char> buffer);
    std::optional<ProcessMetadata> processMetadata(std::int32_t pid);
    const RecordMap& processRecords(Timestamp now);
    ResourceSample updateHistory(std::int32_t pid, const ResourceSample& sample, Timestamp now);
    void prune(const RecordMap& records);

    // Application identity.
    IdentityRef applicationIdentity(std::int32_t pid, const RecordMap& records);
    static std::optional<std::string_view> outermostApplicationURL(std::string_view executablePath);
    IdentityRef identity(std::string_view bundlePath);
    IdentityRef standaloneIdentity(std::int32_t pid, const RecordMap& records);

    // Estimation and ranking.
    void recordSystemPower(std::optional<double> watts, Timestamp date);
    std::optional<double> averageSystemPower() const;
    static std::optional<double> estimatedPower(const ResourceSample& from, const ResourceSample& to);
    static double calibrationScale(double totalEstimatedWatts, std::optional<double> systemWatts);
    static bool ranksBefore(const RankedAggregate& x, const RankedAggregate& y);

    Timestamp::duration window() const;

    std::unique_ptr<KernelProcessInfo> m_kernel;
    std::unique_ptr<ApplicationCatalog> m_catalog;
    std::unique_ptr<WallClock> m_clock;

    const double m_windowDuration = 20;     // seconds
    const std::size_t m_maximumParentDepth = 16;
    std::unordered_map<std::int32_t, std::vector<ResourceSample>> m_sampleHistory;
    std::unordered_map<std::int32_t, CachedProcessMetadata> m_metadataCache;
    std::unordered_map<std::int32_t, CachedIdentity> m_identityCache;
    std::unordered_map<std::string, IdentityRef, StringHash, std::equal_to<>> m_applicationCache;
    std::vector<SystemPowerSample> m_systemPowerHistory;
    std::optional<Timestamp> m_observationStartedAt;

    // Reused from refresh to refresh so that a steady state allocates nothing per process:
    // the map nodes go back to the pool when the maps are cleared.
    std::pmr::unsynchronized_pool_resource m_refreshPool;
    RecordMap m_records{&m_refreshPool};
    std::pmr::unordered_map<std::string_view, Aggregate> m_aggregates{&m_refreshPool};
    std::vector<RankedAggregate> m_ranking;
    std::vector<std::int32_t> m_pidBuffer;
    std::vector<std::int32_t> m_walkChain;
    std::array<char, 4096> m_pathBuffer{};
    std::array<char, 1024> m_nameBuffer{};
};

} // namespace voltari

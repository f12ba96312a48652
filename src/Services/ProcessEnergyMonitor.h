#pragma once

#include "Models/AppEnergy.h"
#include "Platform/ApplicationCatalog.h"
#include "Platform/KernelProcessInfo.h"
#include "Platform/WallClock.h"

#include <memory>
#include <optional>
#include <vector>

namespace voltari {

// Samples every process of the user, charges each to its application and ranks the
// applications by calibrated power over a rolling window.
class ProcessEnergyMonitor {
public:
    struct Report {
        std::vector<AppEnergy> applications;  // at most 5, highest first
        double collectedDuration = 0;         // seconds, 0...20
    };

    ProcessEnergyMonitor(std::unique_ptr<KernelProcessInfo> kernel, std::unique_ptr<ApplicationCatalog> catalog,
                         std::unique_ptr<WallClock> clock);
    ~ProcessEnergyMonitor();
    ProcessEnergyMonitor(const ProcessEnergyMonitor&) = delete;
    ProcessEnergyMonitor& operator=(const ProcessEnergyMonitor&) = delete;

    Report sample(std::optional<double> systemWatts);

private:
    std::unique_ptr<KernelProcessInfo> m_kernel;
    std::unique_ptr<ApplicationCatalog> m_catalog;
    std::unique_ptr<WallClock> m_clock;
};

} // namespace voltari

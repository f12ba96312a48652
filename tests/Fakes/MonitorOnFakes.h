#pragma once

#include "Fakes/FakeApplicationCatalog.h"
#include "Fakes/FakeBatteryRegistry.h"
#include "Fakes/FakeKernelProcessInfo.h"
#include "Fakes/FakeLowPowerModeSystem.h"
#include "Fakes/FakeWallClock.h"
#include "Fakes/ManualDeadlineTimer.h"
#include "Fakes/RecordingSMCDriver.h"
#include "ViewModels/BatteryMonitor.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace voltari::testing {

// A BatteryMonitor over the fakes, for the views: the battery, the process table, the
// applications and the low power mode are the test's to set. Needs a Qt application first.
struct MonitorOnFakes {
    explicit MonitorOnFakes(std::optional<PropertyMap> battery = std::nullopt)
    {
        BatteryMonitor::Services services;
        auto registryOwned = std::make_unique<FakeBatteryRegistry>(std::move(battery));
        registry = registryOwned.get();
        services.batteryReader = std::make_unique<BatteryReader>(
            std::move(registryOwned), std::make_unique<RecordingSMCDriver>(std::make_shared<RecordingSMCDriver::State>()));
        auto kernelOwned = std::make_unique<FakeKernelProcessInfo>();
        kernel = kernelOwned.get();
        auto catalogOwned = std::make_unique<FakeApplicationCatalog>();
        catalog = catalogOwned.get();
        auto clockOwned = std::make_unique<FakeWallClock>();
        clock = clockOwned.get();
        services.processEnergyMonitor =
            std::make_unique<ProcessEnergyMonitor>(std::move(kernelOwned), std::move(catalogOwned), std::move(clockOwned));
        lowPowerMode = std::make_shared<FakeLowPowerModeSystem>();
        services.lowPowerModeController =
            std::make_unique<LowPowerModeController>(std::make_unique<SharedLowPowerModeSystem>(lowPowerMode));
        services.timer = std::make_unique<ManualDeadlineTimer>();
        monitor = std::make_unique<BatteryMonitor>(std::move(services));
    }

    // A process of a desktop application, `id` and `name` as its entry gives them.
    void addApplication(std::int32_t pid, const std::string& id, const std::string& name, IconRef icon = nullptr)
    {
        const std::string path = "/opt/" + id + "/bin/" + id;
        kernel->addProcess(pid, path);
        catalog->desktopApplicationsByPath[path] = DesktopApplication{id, name, std::move(icon)};
    }

    // Two seconds pass in which each process used `joules` (by pid), then the monitor refreshes.
    void refreshAfterTwoSeconds(const std::map<std::int32_t, double>& joules)
    {
        clock->advanceSeconds(2);
        for (const auto& [pid, energy] : joules) {
            kernel->process(pid).usage.energyNanojoules += static_cast<std::uint64_t>(energy * 1e9);
        }
        monitor->refreshNow();
    }

    FakeBatteryRegistry* registry = nullptr;
    FakeKernelProcessInfo* kernel = nullptr;
    FakeApplicationCatalog* catalog = nullptr;
    FakeWallClock* clock = nullptr;
    std::shared_ptr<FakeLowPowerModeSystem> lowPowerMode;
    std::unique_ptr<BatteryMonitor> monitor;
};

} // namespace voltari::testing

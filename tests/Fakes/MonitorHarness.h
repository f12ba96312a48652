// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "ViewModels/BatteryMonitor.h"

#include "Fakes/FakeApplicationCatalog.h"
#include "Fakes/FakeBatteryRegistry.h"
#include "Fakes/FakeKernelProcessInfo.h"
#include "Fakes/FakeLowPowerModeSystem.h"
#include "Fakes/FakeWallClock.h"
#include "Fakes/ManualDeadlineTimer.h"
#include "Fakes/QtApplication.h"
#include "Fakes/RecordingSMCDriver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace voltari::testing {

// Reads back what the test says after a change, whatever the fake's mode became.
class ReadBackOverride final : public LowPowerModeSystem {
public:
    explicit ReadBackOverride(std::shared_ptr<FakeLowPowerModeSystem> system) : m_system(std::move(system)) {}
    std::optional<bool> currentValue() override
    {
        const std::optional<bool> value = m_system->currentValue();
        return m_forcedReadBack ? *m_forcedReadBack : value;
    }
    LowPowerModeReading read() override
    {
        LowPowerModeReading reading = m_system->read();
        if (m_forcedReadBack) {
            reading.enabled = *m_forcedReadBack;
        }
        return reading;
    }
    std::optional<LowPowerModeError> setEnabled(bool enabled) override
    {
        const std::optional<LowPowerModeError> outcome = m_system->setEnabled(enabled);
        m_forcedReadBack = m_readBackAfterChange;
        return outcome;
    }
    void setReadBackAfterChange(std::optional<std::optional<bool>> value) { m_readBackAfterChange = value; }

private:
    std::shared_ptr<FakeLowPowerModeSystem> m_system;
    std::optional<std::optional<bool>> m_readBackAfterChange;
    std::optional<std::optional<bool>> m_forcedReadBack;
};

// A BatteryMonitor over fakes of every port, with the fakes kept at hand to steer.
struct MonitorHarness {
    explicit MonitorHarness(std::optional<PropertyMap> battery = std::nullopt)
    {
        testing::ensureQtApplication();
        BatteryMonitor::Services services;
        auto registryOwned = std::make_unique<FakeBatteryRegistry>(std::move(battery));
        registry = registryOwned.get();
        services.batteryReader = std::make_unique<BatteryReader>(
            std::move(registryOwned), std::make_unique<RecordingSMCDriver>(std::make_shared<RecordingSMCDriver::State>()));
        auto kernelOwned = std::make_unique<FakeKernelProcessInfo>();
        kernel = kernelOwned.get();
        auto clockOwned = std::make_unique<FakeWallClock>();
        clock = clockOwned.get();
        auto catalogOwned = std::make_unique<FakeApplicationCatalog>();
        catalog = catalogOwned.get();
        services.processEnergyMonitor =
            std::make_unique<ProcessEnergyMonitor>(std::move(kernelOwned), std::move(catalogOwned), std::move(clockOwned));
        lowPowerMode = std::make_shared<FakeLowPowerModeSystem>();
        auto readBackOwned = std::make_unique<ReadBackOverride>(lowPowerMode);
        readBack = readBackOwned.get();
        services.lowPowerModeController = std::make_unique<LowPowerModeController>(std::move(readBackOwned));
        auto timerOwned = std::make_unique<ManualDeadlineTimer>();
        timer = timerOwned.get();
        services.timer = std::move(timerOwned);
        monitor = std::make_unique<BatteryMonitor>(std::move(services));
    }

    std::size_t lowPowerModeReads() const { return lowPowerMode->readThreads().size(); }

    // Runs the event loop until the low power mode read under way (on the controller's
    // worker) has been handed back to the monitor, at most a few seconds.
    void settle() const
    {
        QDeadlineTimer deadline(5000);
        while (monitor->isReadingLowPowerMode() && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    // One refresh, its low power mode read included.
    void refresh() const
    {
        monitor->refreshNow();
        settle();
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
    ReadBackOverride* readBack = nullptr;
    ManualDeadlineTimer* timer = nullptr;
    std::unique_ptr<BatteryMonitor> monitor;
};

} // namespace voltari::testing

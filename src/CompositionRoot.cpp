// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CompositionRoot.h"

#include "Platform/Linux/BootTimeDeadlineTimer.h"
#include "Platform/Linux/DesktopApplicationCatalog.h"
#include "Platform/Linux/PowerProfilesLowPowerMode.h"
#include "Platform/Linux/ProcKernelProcessInfo.h"
#include "Platform/Linux/SysfsBatteryRegistry.h"
#include "Platform/Linux/SysfsMachineKind.h"
#include "Platform/Linux/SysfsSMCDriver.h"
#include "Platform/Linux/XdgAutostartLoginItem.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace voltari {

std::unique_ptr<BatteryReader> makeMachineBatteryReader(const MachineRoots& roots)
{
    return std::make_unique<BatteryReader>(std::make_unique<SysfsBatteryRegistry>(roots.sysfs),
                                           std::make_unique<SysfsSMCDriver>(roots.sysfs));
}

BatteryMonitor::Services makeMachineServices(const MachineRoots& roots)
{
    BatteryMonitor::Services services;
    services.batteryReader = makeMachineBatteryReader(roots);
    services.processEnergyMonitor = std::make_unique<ProcessEnergyMonitor>(
        std::make_unique<ProcKernelProcessInfo>(roots.procfs, ProcKernelProcessInfo::kMaximumKeptProcesses,
                                                roots.allUsers ? ProcKernelProcessInfo::Owners::everyone
                                                               : ProcKernelProcessInfo::Owners::requested,
                                                roots.sysfs / "fs" / "cgroup"),
        std::make_unique<DesktopApplicationCatalog>(xdgDataDirectoriesFromEnvironment(),
                                                    executableSearchPathFromEnvironment(),
                                                    messagesLocaleFromEnvironment(), roots.procfs),
        std::make_unique<SystemWallClock>());
    // Every user's processes: the same application of two users is two entries.
    services.processEnergyMonitor->setKeepsUsersApart(roots.allUsers);
    // power-profiles-daemon is this platform's low power mode; a Mac build passes the pmset
    // path (PmsetLowPowerMode over a command runner) here instead.
    services.lowPowerModeController = std::make_unique<LowPowerModeController>(
        std::make_unique<PowerProfilesLowPowerMode>([] { return QDBusConnection::systemBus(); }));
    services.timer = std::make_unique<BootTimeDeadlineTimer>();
    return services;
}

MachineKind readThisMachineKind(const MachineRoots& roots)
{
    return readMachineKind(roots.sysfs);
}

std::unique_ptr<LoginItemService> makeLoginItemService()
{
    return std::make_unique<XdgAutostartLoginItem>(xdgConfigHomeFromEnvironment(), "voltari",
                                                   QCoreApplication::applicationFilePath().toStdString());
}

BatteryMonitor& BatteryMonitor::shared()
{
    // Built once, thread-safely, on first use; deliberately never destroyed. Its state lives
    // on the application's main thread whichever thread asks first; the timer binds to the
    // thread that runs the loop.
    static BatteryMonitor* const instance = [] {
        auto* monitor = new BatteryMonitor(makeMachineServices({}));
        if (QCoreApplication* application = QCoreApplication::instance()) {
            monitor->moveToThread(application->thread());
        }
        return monitor;
    }();
    return *instance;
}

} // namespace voltari

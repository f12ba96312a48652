// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "PanelLoop.h"

#include "Desktop/PreferenceStore.h"
#include "Platform/Linux/TerminationSignals.h"
#include "Services/BatteryReader.h"
#include "ViewModels/BatteryMonitor.h"

#include <QCoreApplication>
#include <QTimer>

#include <memory>

namespace voltari::cli {

MenuBarPreferences currentPanelPreferences()
{
    // A new store each time: QSettings would otherwise keep what it read first.
    return PreferenceStore().menuBarPreferences();
}

int runPanelOutput(QCoreApplication& app, TerminationSignals& termination, const PanelOutputOptions& options,
                   const std::function<bool(const QString&)>& print)
{
    int status = 0;
    long long printed = 0;
    // True when the loop should go on.
    const auto emitLine = [&](const PanelReading& reading) {
        const MenuBarPreferences preferences = currentPanelPreferences();
        const QString line = options.waybar ? waybarLine(reading, preferences, options.format)
                           : options.format ? formattedLine(*options.format, reading, preferences)
                                            : statusLine(reading, preferences);
        if (!print(line + QLatin1Char('\n'))) {
            status = 1;
            return false;
        }
        ++printed;
        return !options.count || printed < *options.count;
    };
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&app] { app.quit(); });

    if (options.format && options.format->needsApplications()) {
        // {apps} needs the process sampler: the full monitor, as the terminal view runs it.
        BatteryMonitor monitor(makeMachineServices(options.roots));
        monitor.setRefreshInterval(options.interval);
        QObject::connect(&monitor, &BatteryMonitor::refreshCountChanged, &app, [&] {
            if (!emitLine({monitor.snapshot(), monitor.hasBattery(), monitor.topApplications()})) {
                monitor.cancelRun();
            }
        });
        QObject::connect(&monitor, &BatteryMonitor::runFinished, &app, &QCoreApplication::quit);
        QMetaObject::invokeMethod(&monitor, &BatteryMonitor::run, Qt::QueuedConnection);
        app.exec();
        return status;
    }

    const std::unique_ptr<BatteryReader> reader = makeMachineBatteryReader(options.roots);
    const auto refresh = [&] {
        const BatterySnapshot snapshot = reader->read();
        return emitLine({snapshot, reader->hasBattery(), {}});
    };
    if (!refresh()) {
        return status;
    }
    QTimer timer;
    timer.setInterval(options.interval);
    QObject::connect(&timer, &QTimer::timeout, &app, [&] {
        if (!refresh()) {
            timer.stop();
            app.quit();
        }
    });
    timer.start();
    app.exec();
    return status;
}

} // namespace voltari::cli

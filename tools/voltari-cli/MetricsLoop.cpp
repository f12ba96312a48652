// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "MetricsLoop.h"

#include "OpenMetrics.h"
#include "Platform/Linux/TerminationSignals.h"
#include "ViewModels/Localization.h"

#include <QCoreApplication>

#include <cstdio>
#include <ctime>
#include <map>
#include <memory>
#include <pwd.h>
#include <string>
#include <vector>

namespace voltari::cli {

namespace {

// Seconds on CLOCK_BOOTTIME: it counts a suspend, as the process counters' intervals do, and
// never jumps with the wall clock.
// The account's name, or the uid itself where it has none (a container's, a deleted user's).
// Looked up once per uid: the password database may be slow (LDAP) and changes rarely.
class UserNames {
public:
    std::string operator()(std::uint32_t uid)
    {
        if (const auto known = m_names.find(uid); known != m_names.end()) {
            return known->second;
        }
        passwd entry{};
        passwd* found = nullptr;
        std::vector<char> buffer(16384);
        std::string name = ::getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found
            ? std::string(found->pw_name)
            : std::to_string(uid);
        return m_names.emplace(uid, std::move(name)).first->second;
    }

private:
    std::map<std::uint32_t, std::string> m_names;
};

double bootSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_BOOTTIME, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

} // namespace

int runMetricsOutput(QCoreApplication& app, TerminationSignals& termination, BatteryMonitor& monitor,
                     const MetricsOptions& options, const std::function<bool(const QString&)>& print)
{
    int status = 0;
    bool interrupted = false;
    ApplicationEnergyLedger ledger(options.shownApplications);
    std::optional<double> lastRefresh;
    const auto userNames = std::make_shared<UserNames>();
    monitor.setReportsEveryApplication(true);

    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&] {
        interrupted = true;
        app.quit();
    });
    QObject::connect(&monitor, &BatteryMonitor::refreshCountChanged, &app, [&] {
        const double now = bootSeconds();
        ledger.record(monitor.everyApplication(), lastRefresh ? now - *lastRefresh : 0);
        lastRefresh = now;
        MetricsReading reading;
        reading.hasBattery = monitor.hasBattery();
        reading.snapshot = monitor.snapshot();
        reading.health = monitor.batteryHealth();
        if (monitor.isLowPowerModeAvailable()) {
            reading.lowPowerMode = monitor.isLowPowerModeEnabled();
        }
        reading.refreshedAt = monitor.refreshedAt();
        reading.applications = &ledger;
        if (options.labelsUsers) {
            reading.userName = [userNames](std::uint32_t uid) { return (*userNames)(uid); };
        }
        const std::string text = exposition(reading);
        bool written = true;
        if (options.textfile) {
            if (const auto error = writeTextfile(*options.textfile, text)) {
                //: voltari-cli --textfile: %1 is the file, %2 the system's reason, such as "Permission denied".
                const QString message = substitutePlaceholders(
                    localizedText("cannot write %1: %2"),
                    {{u"%1", QString::fromStdString(options.textfile->string())}, {u"%2", QString::fromLocal8Bit(error->c_str())}});
                std::fprintf(stderr, "voltari-cli: %s\n", message.toUtf8().constData());
                written = false;
            }
        } else {
            written = print(QString::fromStdString(text));
        }
        if (!written) {
            status = 1;
            monitor.cancelRun();
        } else if (options.count && monitor.refreshCount() >= *options.count) {
            monitor.cancelRun();
        }
    });
    QObject::connect(&monitor, &BatteryMonitor::runFinished, &app, &QCoreApplication::quit);
    QMetaObject::invokeMethod(&monitor, &BatteryMonitor::run, Qt::QueuedConnection);
    app.exec();
    if (interrupted && options.textfile) {
        std::error_code ignored;
        std::filesystem::remove(*options.textfile, ignored);
    }
    return status;
}

} // namespace voltari::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"
#include "Models/BatterySnapshot.h"
#include "Platform/DeadlineTimer.h"
#include "Services/BatteryReader.h"
#include "Services/LowPowerModeController.h"
#include "Services/ProcessEnergyMonitor.h"

#include <QMetaType>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace voltari {

// The one model behind every view: refreshes the battery snapshot, the application ranking
// and the low power mode every 2 seconds, and announces each property when it changes.
// Everything here runs on the thread that owns the object (the main thread).
class BatteryMonitor : public QObject {
    Q_OBJECT
    Q_PROPERTY(voltari::BatterySnapshot snapshot READ snapshot NOTIFY snapshotChanged)
    Q_PROPERTY(bool hasBattery READ hasBattery NOTIFY hasBatteryChanged)
    Q_PROPERTY(std::vector<voltari::AppEnergy> topApplications READ topApplications NOTIFY topApplicationsChanged)
    Q_PROPERTY(double appEnergyWindowDuration READ appEnergyWindowDuration NOTIFY appEnergyWindowDurationChanged)
    Q_PROPERTY(bool isLowPowerModeEnabled READ isLowPowerModeEnabled NOTIFY isLowPowerModeEnabledChanged)
    Q_PROPERTY(bool isChangingLowPowerMode READ isChangingLowPowerMode NOTIFY isChangingLowPowerModeChanged)
    Q_PROPERTY(bool isLowPowerModeAvailable READ isLowPowerModeAvailable NOTIFY isLowPowerModeAvailableChanged)
    Q_PROPERTY(QString lowPowerModeError READ lowPowerModeErrorText NOTIFY lowPowerModeErrorChanged)

public:
    struct Services {
        std::unique_ptr<BatteryReader> batteryReader;
        std::unique_ptr<ProcessEnergyMonitor> processEnergyMonitor;
        std::unique_ptr<LowPowerModeController> lowPowerModeController;
        std::unique_ptr<DeadlineTimer> timer;  // counts through suspend
    };

    static constexpr std::chrono::seconds kRefreshInterval{2};

    explicit BatteryMonitor(Services services, QObject* parent = nullptr);
    ~BatteryMonitor() override;

    // The application's single instance, built on first use with this machine's services
    // (defined by the composition root) and never destroyed.
    static BatteryMonitor& shared();

    // The wait after each refresh; 2 s unless set (voltari-cli --interval). Takes effect from
    // the next wait.
    void setRefreshInterval(std::chrono::milliseconds interval) { m_refreshInterval = interval; }
    std::chrono::milliseconds refreshInterval() const { return m_refreshInterval; }

    // Starts the refresh loop: one refresh now, then one 2 s after each refresh ends.
    // Returns false at once, doing nothing, while a loop already runs.
    bool run();
    // Ends the loop: at once when it is waiting (no further refresh), else after the
    // refresh in progress.
    void cancelRun();
    bool isRunning() const { return m_isRunning; }

    void refreshNow();
    std::int64_t refreshCount() const { return m_refreshCount; }

    const BatterySnapshot& snapshot() const { return m_snapshot; }
    // False when the last refresh found no battery; the snapshot is then empty. True before
    // the first refresh.
    bool hasBattery() const { return m_hasBattery; }
    // Which sources this machine has (a temperature, a system power sensor), as the readings
    // so far showed; announced before the snapshot that first shows one.
    const MeasuredSources& sources() const { return m_sources; }
    // The wall-clock time of the last refresh, also on a machine without a battery.
    WallClockTime refreshedAt() const { return m_refreshedAt; }
    const std::vector<AppEnergy>& topApplications() const { return m_topApplications; }
    // Every application charged in the last refresh, once asked for (the history records
    // them); no signal of its own: read it on refreshCountChanged.
    const std::vector<AppEnergy>& everyApplication() const { return m_everyApplication; }
    // Measured system power the last ranking placed on no application, watts; absent without
    // a measured figure. No signal: read it on refreshCountChanged.
    std::optional<double> unattributedWatts() const { return m_unattributedWatts; }
    // The battery's wear as of the last refresh; no signal: read it on refreshCountChanged.
    const BatteryHealth& batteryHealth() const { return m_batteryReader->health(); }
    void setReportsEveryApplication(bool reports);
    double appEnergyWindowDuration() const { return m_appEnergyWindowDuration; }
    bool isLowPowerModeEnabled() const { return m_isLowPowerModeEnabled; }
    // Whether the last read gave the mode (false before the first, and when the daemon or the
    // system bus did not answer): isLowPowerModeEnabled is then only the last known value.
    // No signal: read it on refreshCountChanged.
    bool isLowPowerModeKnown() const { return m_isLowPowerModeKnown; }
    bool isChangingLowPowerMode() const { return m_isChangingLowPowerMode; }
    // False once a read found nothing on the system that provides the mode (no power profiles
    // service): the switch cannot work. True before the first read says otherwise.
    bool isLowPowerModeAvailable() const { return m_isLowPowerModeAvailable; }
    // True while a read of the mode runs on the controller's worker. The refresh that started
    // it, and any after it, is announced (refreshCountChanged) once the read has been handed
    // back, so that every announced refresh carries the mode read in it.
    bool isReadingLowPowerMode() const { return m_isReadingLowPowerMode; }
    const std::optional<QString>& lowPowerModeError() const { return m_lowPowerModeError; }
    QString lowPowerModeErrorText() const { return m_lowPowerModeError.value_or(QString()); }

    // "collected N sec / 20 sec" until 18 s are covered, then "average over 20 sec".
    QString appEnergyWindowLabel() const;

    // One change at a time; returns before the change is done.
    void setLowPowerMode(bool enabled);

signals:
    void snapshotChanged();
    void hasBatteryChanged();
    void sourcesChanged();
    void topApplicationsChanged();
    void appEnergyWindowDurationChanged();
    void isLowPowerModeEnabledChanged();
    void isChangingLowPowerModeChanged();
    void isLowPowerModeAvailableChanged();
    void lowPowerModeErrorChanged();
    void refreshCountChanged();
    void runFinished();

private:
    void assertOwnThread() const;
    void scheduleNextRefresh();
    void finishRun();
    void startLowPowerModeRead();
    void finishLowPowerModeRead(LowPowerModeReading reading);
    void finishLowPowerModeChange(bool requested, std::optional<LowPowerModeError> error, std::optional<bool> readBack);

    // Stores `value` and announces it through `changed`, only when it differs.
    template <typename T>
    void assign(T& property, T value, void (BatteryMonitor::*changed)());
    void setTopApplications(std::vector<AppEnergy> applications);

    std::unique_ptr<BatteryReader> m_batteryReader;
    std::unique_ptr<ProcessEnergyMonitor> m_processEnergyMonitor;
    std::unique_ptr<LowPowerModeController> m_lowPowerModeController;
    std::unique_ptr<DeadlineTimer> m_timer;

    std::chrono::milliseconds m_refreshInterval = kRefreshInterval;
    std::int64_t m_refreshCount = 0;
    bool m_isRunning = false;
    bool m_isWaiting = false;
    bool m_cancelRequested = false;

    BatterySnapshot m_snapshot = BatterySnapshot::empty();
    bool m_hasBattery = true;
    MeasuredSources m_sources;
    WallClockTime m_refreshedAt{};
    std::vector<AppEnergy> m_topApplications;
    std::vector<AppEnergy> m_everyApplication;
    double m_appEnergyWindowDuration = 0;
    std::optional<double> m_unattributedWatts;
    bool m_isLowPowerModeEnabled = false;
    bool m_isLowPowerModeKnown = false;
    bool m_isChangingLowPowerMode = false;
    bool m_isLowPowerModeAvailable = true;
    bool m_isReadingLowPowerMode = false;
    bool m_refreshAnnouncementPending = false;
    std::optional<QString> m_lowPowerModeError;
};

} // namespace voltari

Q_DECLARE_METATYPE(voltari::BatterySnapshot)
Q_DECLARE_METATYPE(std::vector<voltari::AppEnergy>)

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/BatteryMonitor.h"

#include "ViewModels/Localization.h"

#include <QLocale>
#include <QThread>

#include <cmath>

namespace voltari {

namespace {

// The low power mode is read on the first refresh and then on every fifth: reading it can
// start an external command on some systems.
bool pollsLowPowerMode(std::int64_t refreshCount)
{
    return refreshCount == 1 || refreshCount % 5 == 0;
}

} // namespace

BatteryMonitor::BatteryMonitor(Services services, QObject* parent)
    : QObject(parent)
    , m_batteryReader(std::move(services.batteryReader))
    , m_processEnergyMonitor(std::move(services.processEnergyMonitor))
    , m_lowPowerModeController(std::move(services.lowPowerModeController))
    , m_timer(std::move(services.timer))
{
}

BatteryMonitor::~BatteryMonitor()
{
    m_timer->cancel();
    // Joins the controller's worker while this object is whole; a result it posts back
    // meanwhile is discarded with this object's pending events.
    m_lowPowerModeController.reset();
}

void BatteryMonitor::assertOwnThread() const
{
    Q_ASSERT_X(QThread::currentThread() == thread(), "BatteryMonitor", "state touched off the main thread");
}

bool BatteryMonitor::run()
{
    assertOwnThread();
    if (m_isRunning) {
        return false;
    }
    m_isRunning = true;
    m_cancelRequested = false;
    refreshNow();
    scheduleNextRefresh();
    return true;
}

void BatteryMonitor::scheduleNextRefresh()
{
    if (m_cancelRequested) {
        finishRun();
        return;
    }
    // The deadline is taken after the refresh has ended: the period is 2 s plus the refresh.
    m_isWaiting = true;
    m_timer->start(m_refreshInterval, [this] {
        m_isWaiting = false;
        refreshNow();
        scheduleNextRefresh();
    });
}

void BatteryMonitor::cancelRun()
{
    assertOwnThread();
    if (!m_isRunning) {
        return;
    }
    m_cancelRequested = true;
    if (m_isWaiting) {
        m_timer->cancel();
        m_isWaiting = false;
        finishRun();
    }
}

void BatteryMonitor::finishRun()
{
    m_isRunning = false;
    m_cancelRequested = false;
    emit runFinished();
}

void BatteryMonitor::refreshNow()
{
    assertOwnThread();
    BatterySnapshot snapshot = m_batteryReader->read();
    // Before the snapshot, so that whoever redraws on it already knows which lines to show.
    assign(m_hasBattery, m_batteryReader->hasBattery(), &BatteryMonitor::hasBatteryChanged);
    assign(m_sources, m_batteryReader->sources(), &BatteryMonitor::sourcesChanged);
    m_refreshedAt = m_batteryReader->lastReadAt();
    assign(m_snapshot, std::move(snapshot), &BatteryMonitor::snapshotChanged);
    ProcessEnergyMonitor::Report report = m_processEnergyMonitor->sample(m_snapshot.systemWatts);
    setTopApplications(std::move(report.applications));
    m_everyApplication = std::move(report.everyApplication);
    m_unattributedWatts = report.unattributedWatts;
    assign(m_appEnergyWindowDuration, report.collectedDuration, &BatteryMonitor::appEnergyWindowDurationChanged);
    m_refreshCount += 1;
    // The read runs on the controller's worker (a hung daemon must not hold the UI); the
    // announcement waits for it, so that every announced refresh carries the mode read in it.
    if (pollsLowPowerMode(m_refreshCount)) {
        startLowPowerModeRead();
    }
    if (m_isReadingLowPowerMode) {
        m_refreshAnnouncementPending = true;
        return;
    }
    emit refreshCountChanged();
}

void BatteryMonitor::startLowPowerModeRead()
{
    if (m_isReadingLowPowerMode) {
        return;  // the read under way answers for this refresh too
    }
    m_isReadingLowPowerMode = true;
    m_lowPowerModeController->read([this](LowPowerModeReading reading) {
        // On the controller's worker: hand the reading to this object's thread untouched.
        QMetaObject::invokeMethod(
            this, [this, reading] { finishLowPowerModeRead(reading); }, Qt::QueuedConnection);
    });
}

void BatteryMonitor::finishLowPowerModeRead(LowPowerModeReading reading)
{
    assertOwnThread();
    m_isReadingLowPowerMode = false;
    m_isLowPowerModeKnown = reading.enabled.has_value();
    if (reading.enabled) {
        assign(m_isLowPowerModeEnabled, *reading.enabled, &BatteryMonitor::isLowPowerModeEnabledChanged);
    }
    assign(m_isLowPowerModeAvailable, !reading.unavailable, &BatteryMonitor::isLowPowerModeAvailableChanged);
    if (m_refreshAnnouncementPending) {
        m_refreshAnnouncementPending = false;
        emit refreshCountChanged();
    }
}

QString BatteryMonitor::appEnergyWindowLabel() const
{
    const double floored = std::floor(m_appEnergyWindowDuration);
    const qint64 seconds = floored > 0 ? static_cast<qint64>(floored) : 0;
    if (seconds < 18) {
        // Substituted, not printf-formatted: a translation is data, never a format string.
        //: The applications' figures so far: %d is how many of the 20 seconds are collected.
        QString pattern = localizedText("collected %d sec / 20 sec");
        return pattern.replace(QStringLiteral("%d"), QLocale().toString(seconds));
    }
    //: The applications' figures: each is the mean over the last 20 seconds.
    return localizedText("average over 20 sec");
}

void BatteryMonitor::setLowPowerMode(bool enabled)
{
    assertOwnThread();
    if (m_isChangingLowPowerMode) {
        return;
    }
    assign(m_isChangingLowPowerMode, true, &BatteryMonitor::isChangingLowPowerModeChanged);
    assign(m_lowPowerModeError, std::optional<QString>(), &BatteryMonitor::lowPowerModeErrorChanged);
    m_lowPowerModeController->setEnabled(enabled, [this, enabled](std::optional<LowPowerModeError> error) {
        // On the controller's worker, which may wait here: the read-back after a success, then
        // the outcome handed to this object's thread untouched.
        const std::optional<bool> readBack = error ? std::nullopt : m_lowPowerModeController->currentValue();
        QMetaObject::invokeMethod(
            this, [this, enabled, error = std::move(error), readBack] { finishLowPowerModeChange(enabled, error, readBack); },
            Qt::QueuedConnection);
    });
}

void BatteryMonitor::finishLowPowerModeChange(bool requested, std::optional<LowPowerModeError> error,
                                              std::optional<bool> readBack)
{
    assertOwnThread();
    if (!error) {
        m_isLowPowerModeKnown = true;
        assign(m_isLowPowerModeEnabled, readBack.value_or(requested), &BatteryMonitor::isLowPowerModeEnabledChanged);
    } else {
        if (error->kind == LowPowerModeError::Kind::serviceMissing) {
            assign(m_isLowPowerModeAvailable, false, &BatteryMonitor::isLowPowerModeAvailableChanged);
        }
        const std::string message = error->message();
        // The daemon's and polkit's own text is English: our sentence around it says what failed.
        const QString text = error->isStringTableKey()
            ? localizedText(message)
            : substitutePlaceholders(
                  //: %@ is the power profiles daemon's or the system's own reason, in English.
                  localizedText("Could not change mode: %@"), {{u"%@", QString::fromStdString(message)}});
        assign(m_lowPowerModeError, std::optional(text), &BatteryMonitor::lowPowerModeErrorChanged);
    }
    assign(m_isChangingLowPowerMode, false, &BatteryMonitor::isChangingLowPowerModeChanged);
}

template <typename T>
void BatteryMonitor::assign(T& property, T value, void (BatteryMonitor::*changed)())
{
    assertOwnThread();
    // Snapshots compare with their own equality, under which a NaN reading never repeats.
    if (value == property) {
        return;
    }
    property = std::move(value);
    emit(this->*changed)();
}

void BatteryMonitor::setReportsEveryApplication(bool reports)
{
    assertOwnThread();
    m_processEnergyMonitor->setReportsEveryApplication(reports);
}

void BatteryMonitor::setTopApplications(std::vector<AppEnergy> applications)
{
    assertOwnThread();
    // No equality for rankings: every assignment is announced.
    m_topApplications = std::move(applications);
    emit topApplicationsChanged();
}

} // namespace voltari

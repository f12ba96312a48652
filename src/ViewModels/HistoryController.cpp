// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ViewModels/HistoryController.h"

#include "History/HistoryRecorder.h"
#include "History/HistoryStore.h"
#include "History/SleepDrain.h"
#include "ViewModels/BatteryMonitor.h"

#include <cstdio>

namespace voltari {

struct HistoryController::Worker {
    std::unique_ptr<history::HistoryStore> store;
    std::unique_ptr<history::HistoryRecorder> recorder;
};

HistoryController::HistoryController(BatteryMonitor& monitor, std::filesystem::path file,
                                     std::unique_ptr<history::HistoryClock> clock, Role role, QObject* parent)
    : QObject(parent), m_monitor(monitor), m_clock(std::move(clock)), m_worker(std::make_shared<Worker>())
{
    qRegisterMetaType<history::RangeReport>();
    m_thread.setObjectName(QStringLiteral("history"));
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);

    const history::UnixSeconds now = history::unixSeconds(m_clock->wallTime());
    QMetaObject::invokeMethod(m_context, [this, worker = m_worker, file = std::move(file), now, role] {
        QString problem;
        if (file.empty()) {
            problem = QStringLiteral("voltari: no place for the history (neither XDG_STATE_HOME nor HOME is set)");
        } else {
            history::HistoryStore::OpenResult opened = history::HistoryStore::open(
                file, role == Role::recorder ? history::HistoryStore::Mode::writer : history::HistoryStore::Mode::reader);
            if (!opened.message.empty()) {
                std::fprintf(stderr, "voltari: history: %s\n", opened.message.c_str());
            }
            if (opened.store) {
                worker->store = std::move(opened.store);
                if (role == Role::recorder) {
                    worker->recorder = std::make_unique<history::HistoryRecorder>(*worker->store);
                    worker->recorder->start(now);
                }
            } else {
                problem = QString::fromStdString(opened.message);
            }
        }
        if (!problem.isEmpty()) {
            QMetaObject::invokeMethod(this, [this, problem] { setProblem(problem); }, Qt::QueuedConnection);
        }
    }, Qt::QueuedConnection);

    if (role == Role::recorder) {
        m_monitor.setReportsEveryApplication(true);
        connect(&m_monitor, &BatteryMonitor::refreshCountChanged, this, &HistoryController::onRefresh);
    }
}

HistoryController::~HistoryController()
{
    disconnect(&m_monitor, nullptr, this, nullptr);
    const history::UnixSeconds now = history::unixSeconds(m_clock->wallTime());
    QMetaObject::invokeMethod(m_context, [worker = m_worker, now] {
        if (worker->recorder) {
            worker->recorder->stop(now);
        }
        worker->recorder.reset();
        worker->store.reset();
        // From the worker, after everything queued before it: a quit() from here would end its
        // loop with the last refreshes and this stop still waiting, and lose them.
        QThread::currentThread()->quit();
    }, Qt::QueuedConnection);
    // The last batch is one small commit to a file checked at open (no FIFO, no link).
    m_thread.wait();
}

void HistoryController::onRefresh()
{
    if (!m_isRecording) {
        return;
    }
    const BatterySnapshot& snapshot = m_monitor.snapshot();
    history::RefreshInput input;
    input.wallTime = m_clock->wallTime();
    input.bootSeconds = m_clock->bootSeconds();
    input.monotonicSeconds = m_clock->monotonicSeconds();
    input.hasBattery = m_monitor.hasBattery();
    if (input.hasBattery) {
        input.level = snapshot.level;
    }
    input.isConnectedToPower = snapshot.isConnectedToPower;
    input.isCharging = snapshot.isCharging;
    input.systemWatts = snapshot.systemWatts;
    input.batteryWatts = snapshot.batteryPowerWatts;
    input.chargerWatts = snapshot.adapterWatts;
    const std::vector<AppEnergy>& applications = m_monitor.everyApplication();
    input.applications.reserve(applications.size());
    for (const AppEnergy& application : applications) {
        input.applications.push_back(
            {application.id, application.name, application.watts, application.icon ? application.icon->source : std::string()});
    }
    const BatteryHealth& wear = m_monitor.batteryHealth();
    history::HealthInput health{wear.fullCapacity, wear.designCapacity, wear.capacityIsEnergy, wear.cycleCount};
    QMetaObject::invokeMethod(m_context, [this, worker = m_worker, input = std::move(input), health] {
        if (!worker->recorder || !worker->recorder->isRecording()) {
            return;
        }
        worker->recorder->record(input);
        worker->recorder->recordHealth(health, history::unixSeconds(input.wallTime));
        if (!worker->recorder->isRecording()) {
            const QString problem = QStringLiteral("%1: cannot be written; recording stopped")
                                        .arg(QString::fromStdString(worker->store->file().string()));
            std::fprintf(stderr, "voltari: history: %s\n", problem.toLocal8Bit().constData());
            QMetaObject::invokeMethod(this, [this, problem] { setProblem(problem); }, Qt::QueuedConnection);
        }
    }, Qt::QueuedConnection);
}

void HistoryController::requestRange(std::uint64_t request, history::UnixSeconds from, history::UnixSeconds to,
                                     std::size_t maximumPoints)
{
    QMetaObject::invokeMethod(m_context, [this, worker = m_worker, request, from, to, maximumPoints] {
        history::RangeReport report;
        report.from = from;
        report.to = to;
        if (worker->store) {
            if (worker->recorder) {
                worker->recorder->flush();
            }
            report = worker->store->range(from, to, maximumPoints);
            report.sleepDrains = history::querySleepDrains(*worker->store, report.gaps);
        }
        QMetaObject::invokeMethod(this, [this, request, report = std::move(report)] { emit rangeReady(request, report); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void HistoryController::setProblem(QString problem)
{
    m_problem = std::move(problem);
    if (m_isRecording) {
        m_isRecording = false;
        emit recordingChanged();
    }
}

} // namespace voltari

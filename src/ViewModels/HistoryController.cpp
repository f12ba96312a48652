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

#include <atomic>
#include <cstdio>
#include <tuple>
#include <utility>

namespace voltari {

// Records and serves the battery history on a thread of its own: each refresh is copied into a
// plain value, queued to a context object living on a low-priority thread, and written to the
// store there. This state is shared by those queued calls, which run one at a time in the order
// they were queued; apart from `enabled`, they alone use it, so it needs no lock. Outcomes travel
// back as queued calls on the controller, which emits its signals on its own thread. The
// destructor queues the stop last and then joins the thread.
struct HistoryController::Worker {
    std::filesystem::path file;
    Role role = Role::recorder;
    std::unique_ptr<history::HistoryStore> store;
    // Built on `*store`, so it must go before the store does: declared after it, it is destroyed
    // first, and the code below resets the two in that order.
    std::unique_ptr<history::HistoryRecorder> recorder;
    // Opening again after a passing failure (locked, full, read-only) or while another
    // session records: every minute, on the refreshes.
    bool reopen = false;
    // Wall-clock seconds, meaningful only while `reopen` is set.
    history::UnixSeconds reopenAt = 0;
    // Set by the main thread at once, so that an open still waiting sees it.
    std::atomic<bool> enabled = true;
    // The last state and problem reported, against which a refresh compares its own so that only a
    // change is announced.
    Recording reported = Recording::recording;
    std::string reportedProblem;

    static constexpr history::UnixSeconds kReopenSeconds = 60;

    // Opens the file; what to tell the main thread.
    std::pair<Recording, std::string> open(history::UnixSeconds now)
    {
        if (role == Role::recorder && !enabled) {
            // Shown, not written: the file is left to whoever records.
            recorder.reset();
            reopen = false;
            store = history::HistoryStore::open(file, history::HistoryStore::Mode::reader).store;
            return {Recording::switchedOff, std::string()};
        }
        history::HistoryStore::OpenResult opened = history::HistoryStore::open(
            file, role == Role::recorder ? history::HistoryStore::Mode::writer : history::HistoryStore::Mode::reader);
        // A reader is never reopened on a timer; it leaves `reopen` false whatever the failure.
        reopen = opened.retry && role == Role::recorder;
        reopenAt = now + kReopenSeconds;
        if (opened.store) {
            store = std::move(opened.store);
            if (role == Role::recorder) {
                // A recorder that has been collecting rows in memory is kept and given the new
                // store; replacing it would lose those rows. Only a new recorder is started.
                if (recorder) {
                    recorder->setStore(*store);
                } else {
                    recorder = std::make_unique<history::HistoryRecorder>(*store);
                    recorder->start(now);
                }
            }
        } else if (opened.otherWriter) {
            // Shown from the file the other session writes; its rows are not recorded twice.
            history::HistoryStore::OpenResult reader = history::HistoryStore::open(file, history::HistoryStore::Mode::reader);
            store = std::move(reader.store);
            return {Recording::otherSession, opened.message};
        } else if (opened.retry && role == Role::recorder && !recorder) {
            // Rows wait in memory until the file opens.
            recorder = std::make_unique<history::HistoryRecorder>();
            recorder->start(now);
        }
        // A reader records nothing, so its state is off even when the file opened.
        if (role == Role::reader) {
            return {Recording::off, opened.store ? std::string() : opened.message};
        }
        // A message can accompany a store that opened, so the store decides the state, not the
        // message.
        if (store) {
            return {Recording::recording, opened.message};
        }
        // Paused promises another attempt, with rows held in memory meanwhile; off means that no
        // retry is planned.
        return {opened.retry ? Recording::paused : Recording::off, opened.message};
    }
};

HistoryController::HistoryController(BatteryMonitor& monitor, std::filesystem::path file,
                                     std::unique_ptr<history::HistoryClock> clock, Role role, QObject* parent)
    : QObject(parent), m_monitor(monitor), m_clock(std::move(clock)), m_worker(std::make_shared<Worker>())
{
    qRegisterMetaType<history::RangeReport>();
    m_thread.setObjectName(QStringLiteral("history"));
    // No parent: Qt refuses to move an object that has one to another thread. It is deleted
    // through the thread's finished signal instead.
    m_context = new QObject;
    m_context->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    m_thread.start(QThread::LowPriority);

    // The clock is read on the calling thread here and everywhere else; the worker is given only
    // the resulting time.
    const history::UnixSeconds now = history::unixSeconds(m_clock->wallTime());
    // Queued, so the constructor returns without waiting for the file. Capturing `this` holds
    // because the destructor joins the thread before the object goes.
    QMetaObject::invokeMethod(m_context, [this, worker = m_worker, file = std::move(file), now, role] {
        worker->file = file;
        worker->role = role;
        Recording recording = Recording::off;
        std::string problem;
        // Without a path nothing is opened and `reopen` stays false, so later refreshes do not try
        // either.
        if (file.empty()) {
            problem = "no place for the history (neither XDG_STATE_HOME nor HOME is set)";
        } else {
            std::tie(recording, problem) = worker->open(now);
        }
        if (!problem.empty()) {
            std::fprintf(stderr, "voltari: history: %s\n", problem.c_str());
        }
        if (recording == Recording::recording) {
            problem.clear();  // a damaged file moved aside: said on stderr, and recording goes on
        }
        worker->reported = recording;
        worker->reportedProblem = problem;
        // An ordinary start of recording is not announced; any other state is.
        if (recording != Recording::recording || role == Role::reader) {
            QMetaObject::invokeMethod(this, [this, recording, problem = QString::fromStdString(problem)] {
                setRecording(recording, problem);
            }, Qt::QueuedConnection);
        }
    }, Qt::QueuedConnection);

    if (role == Role::recorder) {
        // Needed for onRefresh, which copies everyApplication(): the monitor fills that list only
        // once asked.
        m_monitor.setReportsEveryApplication(true);
        connect(&m_monitor, &BatteryMonitor::refreshCountChanged, this, &HistoryController::onRefresh);
    }
}

HistoryController::~HistoryController()
{
    // First, so that no refresh can be queued behind the stop below.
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

// Runs on the monitor's thread and copies all the worker needs, so the worker never reads the
// monitor while a later refresh changes it.
void HistoryController::onRefresh()
{
    const BatterySnapshot& snapshot = m_monitor.snapshot();
    history::RefreshInput input;
    input.wallTime = m_clock->wallTime();
    input.bootSeconds = m_clock->bootSeconds();
    input.monotonicSeconds = m_clock->monotonicSeconds();
    input.hasBattery = m_monitor.hasBattery();
    // Without a battery the snapshot is empty, and its level would otherwise be recorded as a real
    // reading.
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
        // The time of the refresh, not of this call, which may have waited behind a slow open.
        const history::UnixSeconds now = history::unixSeconds(input.wallTime);
        Recording recording = worker->reported;
        std::string problem = worker->reportedProblem;
        // The second test catches a clock set back. After an open at 1000, reopenAt is 1060: at
        // 1030 it waits and at 1060 it is due, but at 900, since 960 is below 1060, it tries at
        // once instead of waiting 160 seconds.
        if (worker->reopen && (now >= worker->reopenAt || now + Worker::kReopenSeconds < worker->reopenAt)) {
            // While the other session still records, the reader stays open and only the next check
            // moves, by 60 seconds.
            if (recording == Recording::otherSession && history::HistoryStore::isRecordedElsewhere(worker->file)) {
                worker->reopenAt = now + Worker::kReopenSeconds;
            } else {
                worker->store.reset();
                std::tie(recording, problem) = worker->open(now);
            }
        }
        if (worker->recorder) {
            worker->recorder->record(input);
            worker->recorder->recordHealth(health, now);
            const std::string& reason = worker->recorder->pauseReason();
            // With a store open, the recorder's own pause reason decides the state. Without one,
            // rows only gather in memory and the state given by open() stands.
            if (worker->store) {
                recording = reason.empty() ? Recording::recording : Recording::paused;
                problem = reason;
            }
        }
        // A lasting failure is thus printed and announced once, not at every refresh.
        if (recording == worker->reported && problem == worker->reportedProblem) {
            return;
        }
        if (recording == Recording::recording) {
            std::fprintf(stderr, "voltari: history: recording again\n");
        } else {
            std::fprintf(stderr, "voltari: history: %s%s\n", problem.c_str(),
                         recording == Recording::paused ? "; recording paused, rows kept in memory and retried" : "");
        }
        worker->reported = recording;
        worker->reportedProblem = problem;
        QMetaObject::invokeMethod(this, [this, recording, problem = QString::fromStdString(problem)] {
            setRecording(recording, problem);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void HistoryController::setRecordingEnabled(bool enabled)
{
    // Set before the call is queued. If recording is switched off right after construction, the
    // first open already sees it and opens the file only for reading; the queued call then finds
    // nothing to change.
    m_worker->enabled = enabled;
    const history::UnixSeconds now = history::unixSeconds(m_clock->wallTime());
    QMetaObject::invokeMethod(m_context, [this, worker = m_worker, enabled, now] {
        const bool recordingNow = static_cast<bool>(worker->recorder);
        // Switching on acts only from the switched-off state. After a failed open or beside
        // another session, the retries on the refreshes are left to do their work.
        if (worker->role != Role::recorder || worker->file.empty() || recordingNow == enabled
            || (enabled && worker->reported != Recording::switchedOff)) {
            return;
        }
        if (worker->recorder && !enabled) {
            worker->recorder->stop(now);
        }
        worker->recorder.reset();
        worker->store.reset();
        Recording recording = Recording::off;
        std::string problem;
        // open() goes by the current `enabled`, not the captured one. With off and on queued in
        // quick succession, the first call already reopens for recording and the second returns
        // early.
        std::tie(recording, problem) = worker->open(now);
        worker->reported = recording;
        worker->reportedProblem = problem;
        QMetaObject::invokeMethod(this, [this, recording, problem = QString::fromStdString(problem)] {
            setRecording(recording, problem);
        }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void HistoryController::clearHistory()
{
    QMetaObject::invokeMethod(m_context, [this, worker = m_worker] {
        bool cleared = false;
        if (worker->store && worker->recorder) {
            // Rows still in memory go first, or the next write would put them back into the
            // cleared file.
            worker->recorder->discardPending();
            cleared = worker->store->clear();
        } else if (!worker->file.empty() && worker->role == Role::recorder) {
            // Not recording here: the file is opened for writing just for this, unless
            // another session records into it.
            worker->store.reset();
            history::HistoryStore::OpenResult opened =
                history::HistoryStore::open(worker->file, history::HistoryStore::Mode::writer);
            cleared = opened.store && opened.store->clear();
            // The writer is closed before the file is opened again for showing.
            opened.store.reset();
            worker->store = history::HistoryStore::open(worker->file, history::HistoryStore::Mode::reader).store;
        }
        if (!cleared) {
            std::fprintf(stderr, "voltari: history: could not be cleared%s%s\n", worker->store ? ": " : "",
                         worker->store ? worker->store->lastFailure().c_str() : "");
        }
        QMetaObject::invokeMethod(this, [this, cleared] { emit historyCleared(cleared); }, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

// Answers through rangeReady, with `request` handed back unchanged so the caller can match a reply
// to its question.
void HistoryController::requestRange(std::uint64_t request, history::UnixSeconds from, history::UnixSeconds to,
                                     std::size_t maximumPoints)
{
    QMetaObject::invokeMethod(m_context, [this, worker = m_worker, request, from, to, maximumPoints] {
        history::RangeReport report;
        // Set beforehand, so that a file that cannot be opened still yields a reply, empty but for
        // its range.
        report.from = from;
        report.to = to;
        if (worker->store) {
            // Writes out the rows still in memory, so that the range includes the latest
            // refreshes.
            if (worker->recorder) {
                worker->recorder->flush();
            }
            report = worker->store->range(from, to, maximumPoints);
            report.sleepDrains = history::querySleepDrains(*worker->store, report.gaps);
        } else if (!worker->file.empty()) {
            // Not open (recording paused at start: a lock, a full disk): what was recorded is
            // still shown, read once as voltari-cli reads it, and the file let go again.
            history::HistoryStore::OpenResult reader = history::HistoryStore::open(worker->file, history::HistoryStore::Mode::briefReader);
            if (reader.store) {
                report = reader.store->range(from, to, maximumPoints);
                report.sleepDrains = history::querySleepDrains(*reader.store, report.gaps);
            }
        }
        QMetaObject::invokeMethod(this, [this, request, report = std::move(report)] { emit rangeReady(request, report); },
                                  Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

// Runs on the controller's thread. Both fields are stored before the signal, so listeners read the
// new state, and a repeated state, such as one sent again by setRecordingEnabled, is dropped.
void HistoryController::setRecording(Recording recording, QString problem)
{
    if (recording == m_recording && problem == m_problem) {
        return;
    }
    m_recording = recording;
    m_problem = std::move(problem);
    emit recordingChanged();
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryClock.h"
#include "History/HistoryTypes.h"

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QThread>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace voltari {

class BatteryMonitor;

// Records the monitor's refreshes into the history file and answers the history window's
// queries, both on a worker thread of its own: the main thread only copies each refresh's
// readings into a message, and every answer comes back to it as a message.
class HistoryController : public QObject {
    Q_OBJECT

public:
    enum class Role {
        recorder,  // records the monitor's refreshes and answers queries (the tray application)
        reader,    // answers queries only, never writes (viewers of a history file)
    };

    // An empty `file` records nothing (no place for it); queries then answer empty.
    HistoryController(BatteryMonitor& monitor, std::filesystem::path file,
                      std::unique_ptr<history::HistoryClock> clock = std::make_unique<history::SystemHistoryClock>(),
                      Role role = Role::recorder, QObject* parent = nullptr);
    // Writes what is still pending with a stop event, then ends the worker.
    ~HistoryController() override;

    // The Settings switch: off closes the file for writing (what is pending is written first)
    // and the window keeps showing it; on records again.
    void setRecordingEnabled(bool enabled);
    // Deletes everything recorded; historyCleared(true) once done, (false) when the file
    // could not be written (another session records it, or it is locked).
    void clearHistory();

    // Answers with rangeReady carrying `request`; pending rows are written first, so the
    // answer includes the last few minutes.
    void requestRange(std::uint64_t request, history::UnixSeconds from, history::UnixSeconds to, std::size_t maximumPoints);

    enum class Recording {
        recording,     // rows reach the file
        paused,        // rows wait in memory: the file is locked, the disk full, ... (`problem` says)
        otherSession,  // another session of this user records; this one shows the history
        off,           // not recording: no place for the file, a foreign or damaged one, or a reader
        switchedOff,   // the user switched recording off in Settings
    };
    Recording recording() const { return m_recording; }
    // Once the worker said so: false while paused or not recording.
    bool isRecording() const { return m_recording == Recording::recording; }
    // Why it is paused or off, in the store's words (the file and the reason); empty otherwise.
    const QString& problem() const { return m_problem; }

signals:
    void rangeReady(std::uint64_t request, const voltari::history::RangeReport& report);
    void recordingChanged();
    void historyCleared(bool cleared);

private:
    struct Worker;

    void onRefresh();
    void setRecording(Recording recording, QString problem);

    BatteryMonitor& m_monitor;
    std::unique_ptr<history::HistoryClock> m_clock;
    QThread m_thread;
    QObject* m_context = nullptr;   // lives on the worker thread; messages run there
    std::shared_ptr<Worker> m_worker;  // touched only by messages on the worker thread
    Recording m_recording = Recording::recording;
    QString m_problem;
};

} // namespace voltari

Q_DECLARE_METATYPE(voltari::history::RangeReport)

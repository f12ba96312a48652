// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/LowPowerModeError.h"
#include "Platform/LowPowerModeSystem.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace voltari {

// Reads and changes the system's low power mode. Changes run one at a time on the
// controller's own worker thread, off the caller's; reads queued with read() on a second
// worker, so that a read never waits behind a change held at an authorization prompt.
class LowPowerModeController {
public:
    using Completion = std::function<void(std::optional<LowPowerModeError>)>;
    using ReadCompletion = std::function<void(LowPowerModeReading)>;

    explicit LowPowerModeController(std::unique_ptr<LowPowerModeSystem> system);
    // Finishes every queued change and read, completions included, then joins the workers. A
    // change waiting for the user's confirmation therefore holds up destruction until it is
    // answered; a read, at most its short timeout.
    ~LowPowerModeController();
    LowPowerModeController(const LowPowerModeController&) = delete;
    LowPowerModeController& operator=(const LowPowerModeController&) = delete;

    // On the caller's thread, synchronously. Absent when the mode cannot be read. May run while
    // a change is in progress on the worker.
    std::optional<bool> currentValue();

    // Queues a read on the reading worker and returns at once; `completion` runs on that worker.
    void read(ReadCompletion completion);

    // Queues the change on the controller's worker and returns at once; `completion` runs on
    // that worker with no value on success, else the error.
    void setEnabled(bool enabled, Completion completion);

private:
    // One thread running its jobs in order; it starts with the first job.
    class SerialWorker {
    public:
        ~SerialWorker();
        void post(std::function<void()> job);

    private:
        void run();

        std::mutex m_mutex;
        std::condition_variable m_changed;
        std::deque<std::function<void()>> m_queue;
        bool m_stopping = false;
        std::thread m_thread;
    };

    std::unique_ptr<LowPowerModeSystem> m_system;
    // Declared after the system: destroyed (joined) first, while the system still exists.
    SerialWorker m_reads;
    SerialWorker m_changes;
};

} // namespace voltari

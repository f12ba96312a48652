// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/LowPowerModeController.h"

namespace voltari {

LowPowerModeController::LowPowerModeController(std::unique_ptr<LowPowerModeSystem> system)
    : m_system(std::move(system))
{
}

LowPowerModeController::~LowPowerModeController() = default;

std::optional<bool> LowPowerModeController::currentValue()
{
    return m_system->currentValue();
}

void LowPowerModeController::read(ReadCompletion completion)
{
    m_reads.post([this, completion = std::move(completion)] {
        const LowPowerModeReading reading = m_system->read();
        if (completion) {
            completion(reading);
        }
    });
}

void LowPowerModeController::setEnabled(bool enabled, Completion completion)
{
    m_changes.post([this, enabled, completion = std::move(completion)] {
        const std::optional<LowPowerModeError> outcome = m_system->setEnabled(enabled);
        if (completion) {
            completion(outcome);
        }
    });
}

LowPowerModeController::SerialWorker::~SerialWorker()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_one();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

void LowPowerModeController::SerialWorker::post(std::function<void()> job)
{
    {
        const std::lock_guard lock(m_mutex);
        m_queue.push_back(std::move(job));
        if (!m_thread.joinable()) {
            m_thread = std::thread([this] { run(); });
        }
    }
    m_changed.notify_one();
}

void LowPowerModeController::SerialWorker::run()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) {
            return;  // stopping, and nothing left to do
        }
        std::function<void()> job = std::move(m_queue.front());
        m_queue.pop_front();
        lock.unlock();
        job();
        lock.lock();
    }
}

} // namespace voltari

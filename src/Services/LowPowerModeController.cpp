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

LowPowerModeController::~LowPowerModeController()
{
    {
        const std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_queueChanged.notify_one();
    if (m_worker.joinable()) {
        m_worker.join();
    }
}

std::optional<bool> LowPowerModeController::currentValue()
{
    return m_system->currentValue();
}

void LowPowerModeController::setEnabled(bool enabled, Completion completion)
{
    {
        const std::lock_guard lock(m_queueMutex);
        m_queue.push_back([this, enabled, completion = std::move(completion)] {
            const std::optional<LowPowerModeError> outcome = m_system->setEnabled(enabled);
            if (completion) {
                completion(outcome);
            }
        });
        if (!m_worker.joinable()) {
            m_worker = std::thread([this] { runQueue(); });
        }
    }
    m_queueChanged.notify_one();
}

void LowPowerModeController::runQueue()
{
    std::unique_lock lock(m_queueMutex);
    for (;;) {
        m_queueChanged.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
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

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/LowPowerModeSystem.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace voltari::testing {

// A low power mode that answers what the test sets and records each call with its thread.
// Changes can be held at a gate to keep one in progress. Safe to call from several threads.
class FakeLowPowerModeSystem final : public LowPowerModeSystem {
public:
    struct Change {
        bool enabled = false;
        std::thread::id thread;
    };

    std::optional<bool> currentValue() override
    {
        const std::lock_guard lock(m_mutex);
        m_readThreads.push_back(std::this_thread::get_id());
        return m_value;
    }

    // As currentValue, held while the read gate is closed (a daemon that does not answer).
    LowPowerModeReading read() override
    {
        std::unique_lock lock(m_mutex);
        m_readThreads.push_back(std::this_thread::get_id());
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_readGateOpen; });
        return {m_value, m_unavailable};
    }

    // Reads say that nothing provides the mode.
    void setUnavailable(bool unavailable)
    {
        const std::lock_guard lock(m_mutex);
        m_unavailable = unavailable;
    }

    void setReadGateOpen(bool open)
    {
        const std::lock_guard lock(m_mutex);
        m_readGateOpen = open;
        m_changed.notify_all();
    }

    std::optional<LowPowerModeError> setEnabled(bool enabled) override
    {
        std::unique_lock lock(m_mutex);
        ++m_changesInProgress;
        m_mostChangesAtOnce = std::max(m_mostChangesAtOnce, m_changesInProgress);
        m_changes.push_back({enabled, std::this_thread::get_id()});
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_gateOpen; });
        --m_changesInProgress;
        if (!m_outcome) {
            m_value = enabled;
        }
        return m_outcome;
    }

    void setValue(std::optional<bool> value)
    {
        const std::lock_guard lock(m_mutex);
        m_value = value;
    }

    // The result of every later change; no value means success, which also sets the mode.
    void setOutcome(std::optional<LowPowerModeError> outcome)
    {
        const std::lock_guard lock(m_mutex);
        m_outcome = std::move(outcome);
    }

    // While closed, changes wait inside setEnabled.
    void setGateOpen(bool open)
    {
        const std::lock_guard lock(m_mutex);
        m_gateOpen = open;
        m_changed.notify_all();
    }

    void waitForChangesStarted(std::size_t count)
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_changes.size() >= count; });
    }

    std::vector<Change> changes() const
    {
        const std::lock_guard lock(m_mutex);
        return m_changes;
    }

    std::vector<std::thread::id> readThreads() const
    {
        const std::lock_guard lock(m_mutex);
        return m_readThreads;
    }

    int mostChangesAtOnce() const
    {
        const std::lock_guard lock(m_mutex);
        return m_mostChangesAtOnce;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<bool> m_value;
    std::optional<LowPowerModeError> m_outcome;
    bool m_gateOpen = true;
    bool m_readGateOpen = true;
    bool m_unavailable = false;
    int m_changesInProgress = 0;
    int m_mostChangesAtOnce = 0;
    std::vector<Change> m_changes;
    std::vector<std::thread::id> m_readThreads;
};

// Hands an owner (a controller) a system while the test keeps the fake to steer and inspect it,
// also after the owner is gone.
class SharedLowPowerModeSystem final : public LowPowerModeSystem {
public:
    explicit SharedLowPowerModeSystem(std::shared_ptr<LowPowerModeSystem> system) : m_system(std::move(system)) {}

    std::optional<bool> currentValue() override { return m_system->currentValue(); }
    LowPowerModeReading read() override { return m_system->read(); }
    std::optional<LowPowerModeError> setEnabled(bool enabled) override { return m_system->setEnabled(enabled); }

private:
    std::shared_ptr<LowPowerModeSystem> m_system;
};

} // namespace voltari::testing

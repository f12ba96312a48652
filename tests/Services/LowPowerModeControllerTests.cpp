// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/LowPowerModeController.h"

#include "Fakes/FakeLowPowerModeSystem.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace voltari {
namespace {

using testing::FakeLowPowerModeSystem;
using testing::SharedLowPowerModeSystem;

struct Completed {
    bool enabled = false;
    std::optional<LowPowerModeError> outcome;
    std::thread::id thread;
};

// Collects completions from the worker thread.
class CompletionLog {
public:
    LowPowerModeController::Completion forChange(bool enabled)
    {
        return [this, enabled](std::optional<LowPowerModeError> outcome) {
            const std::lock_guard lock(m_mutex);
            m_completed.push_back({enabled, std::move(outcome), std::this_thread::get_id()});
        };
    }

    std::vector<Completed> completed() const
    {
        const std::lock_guard lock(m_mutex);
        return m_completed;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Completed> m_completed;
};

class LowPowerModeControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<FakeLowPowerModeSystem> m_system = std::make_shared<FakeLowPowerModeSystem>();
    CompletionLog m_log;  // outlives the controller, whose worker writes to it
    std::unique_ptr<LowPowerModeController> m_controller =
        std::make_unique<LowPowerModeController>(std::make_unique<SharedLowPowerModeSystem>(m_system));
};

TEST_F(LowPowerModeControllerTest, ReadsSynchronouslyOnTheCallersThread)
{
    for (std::optional<bool> value : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        m_system->setValue(value);
        EXPECT_EQ(m_controller->currentValue(), value);
    }
    ASSERT_EQ(m_system->readThreads().size(), 3u);
    for (std::thread::id thread : m_system->readThreads()) {
        EXPECT_EQ(thread, std::this_thread::get_id());
    }
}

TEST_F(LowPowerModeControllerTest, QueuesChangesAndRunsThemInOrderOneAtATimeOnOneWorker)
{
    m_system->setGateOpen(false);
    m_controller->setEnabled(true, m_log.forChange(true));  // returns while the change is held
    m_system->waitForChangesStarted(1);
    m_controller->setEnabled(false, m_log.forChange(false));
    m_controller->setEnabled(true, m_log.forChange(true));
    EXPECT_TRUE(m_log.completed().empty());
    EXPECT_EQ(m_system->changes().size(), 1u);

    m_system->setGateOpen(true);
    m_controller.reset();

    const auto completed = m_log.completed();
    ASSERT_EQ(completed.size(), 3u);
    EXPECT_TRUE(completed[0].enabled);
    EXPECT_FALSE(completed[1].enabled);
    EXPECT_TRUE(completed[2].enabled);
    const auto changes = m_system->changes();
    ASSERT_EQ(changes.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(changes[i].enabled, completed[i].enabled);
        EXPECT_EQ(completed[i].outcome, std::nullopt);
        EXPECT_NE(completed[i].thread, std::this_thread::get_id());
        EXPECT_EQ(completed[i].thread, completed[0].thread);
        EXPECT_EQ(changes[i].thread, completed[0].thread);
    }
    EXPECT_EQ(m_system->mostChangesAtOnce(), 1);
}

TEST_F(LowPowerModeControllerTest, ReadsWhileAChangeWaitsForConfirmation)
{
    m_system->setValue(false);
    m_system->setGateOpen(false);
    m_controller->setEnabled(true, m_log.forChange(true));
    m_system->waitForChangesStarted(1);

    EXPECT_EQ(m_controller->currentValue(), false);  // would never return if reads queued behind

    m_system->setGateOpen(true);
    m_controller.reset();
    EXPECT_EQ(m_system->currentValue(), true);
}

// read() never runs on the caller's thread nor waits behind a change held at its prompt.
TEST_F(LowPowerModeControllerTest, QueuedReadsRunOnAWorkerOfTheirOwnWhileAChangeWaits)
{
    m_system->setValue(true);
    m_system->setUnavailable(true);
    m_system->setGateOpen(false);
    m_controller->setEnabled(false, m_log.forChange(false));
    m_system->waitForChangesStarted(1);

    std::mutex mutex;
    std::condition_variable answered;
    std::optional<LowPowerModeReading> reading;
    std::thread::id readThread;
    m_controller->read([&](LowPowerModeReading value) {
        const std::lock_guard lock(mutex);
        reading = value;
        readThread = std::this_thread::get_id();
        answered.notify_all();
    });
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(answered.wait_for(lock, std::chrono::seconds(5), [&] { return reading.has_value(); }));
    }
    EXPECT_EQ(*reading, (LowPowerModeReading{true, true}));
    EXPECT_NE(readThread, std::this_thread::get_id());
    EXPECT_NE(readThread, m_system->changes().front().thread);

    m_system->setGateOpen(true);
    m_controller.reset();
}

TEST_F(LowPowerModeControllerTest, DestructionFinishesEveryQueuedChange)
{
    m_system->setGateOpen(false);
    for (bool enabled : {true, false, true}) {
        m_controller->setEnabled(enabled, m_log.forChange(enabled));
    }
    m_system->waitForChangesStarted(1);
    // Opened only once destruction is (very likely) under way, with two changes still queued.
    std::thread opener([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        m_system->setGateOpen(true);
    });
    m_controller.reset();
    opener.join();

    EXPECT_EQ(m_log.completed().size(), 3u);
    EXPECT_EQ(m_system->changes().size(), 3u);
}

TEST_F(LowPowerModeControllerTest, HandsTheSystemsOutcomeToTheCompletion)
{
    m_system->setOutcome(LowPowerModeError::commandFailed("Not Authorized"));
    m_controller->setEnabled(true, m_log.forChange(true));
    m_controller->setEnabled(false, nullptr);  // no completion wanted: the change still runs
    m_controller.reset();

    const auto completed = m_log.completed();
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].outcome, LowPowerModeError::commandFailed("Not Authorized"));
    EXPECT_EQ(m_system->changes().size(), 2u);
}

} // namespace
} // namespace voltari

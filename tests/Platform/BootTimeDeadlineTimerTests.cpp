// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/BootTimeDeadlineTimer.h"

#include "Fakes/QtApplication.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace voltari {
namespace {

using namespace std::chrono_literals;

// Runs the event loop until `done` holds or 5 s pass.
template <typename Predicate>
bool processEventsUntil(Predicate done)
{
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done() && elapsed.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return done();
}

TEST(BootTimeDeadlineTimerTests, FiresOnceFromTheEventLoopAndCanBeRestartedFromItsCallback)
{
    testing::ensureQtApplication();
    BootTimeDeadlineTimer timer;
    int fired = 0;
    timer.start(10ms, [&] {
        ++fired;
        if (fired == 1) {
            timer.start(0ns, [&] { ++fired; });  // due at once
        }
    });
    EXPECT_EQ(fired, 0);  // never from start() itself
    ASSERT_TRUE(processEventsUntil([&] { return fired == 2; }));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(fired, 2);
}

TEST(BootTimeDeadlineTimerTests, ACancelledOrReplacedWaitNeverRuns)
{
    testing::ensureQtApplication();
    BootTimeDeadlineTimer timer;
    bool cancelledRan = false;
    bool replacedRan = false;
    bool replacementRan = false;
    timer.start(1ms, [&] { cancelledRan = true; });
    timer.cancel();
    timer.start(1ms, [&] { replacedRan = true; });
    timer.start(20ms, [&] { replacementRan = true; });
    ASSERT_TRUE(processEventsUntil([&] { return replacementRan; }));
    EXPECT_FALSE(cancelledRan);
    EXPECT_FALSE(replacedRan);
}

} // namespace
} // namespace voltari

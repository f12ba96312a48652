// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/SingleInstance.h"

#include "Fakes/PrivateSessionBus.h"
#include "Fakes/QtApplication.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <thread>

namespace voltari {
namespace {

using testing::PrivateSessionBus;

// Each SingleInstance stands for one process: a connection of its own to the same bus.
TEST(SingleInstance, TheFirstStartOwnsTheNameAndLaterStartsHandItTheirRequest)
{
    testing::ensureQtApplication();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is needed for this test";

    auto first = std::make_unique<SingleInstance>(bus.connect());
    SingleInstance later(bus.connect());
    ASSERT_EQ(first->claim(), SingleInstance::Role::first);
    ASSERT_EQ(later.claim(), SingleInstance::Role::later);

    const struct {
        SingleInstance::Request request;
        const char* signal;
    } requests[] = {
        {SingleInstance::Request::showDashboard, SIGNAL(showDashboardRequested())},
        {SingleInstance::Request::showPreviewWindow, SIGNAL(showPreviewWindowRequested())},
    };
    for (const auto& r : requests) {
        QSignalSpy received(first.get(), r.signal);
        bool answered = false;
        // Another process's call: the first instance answers from this thread's event loop.
        std::thread caller([&] { answered = later.forward(r.request); });
        EXPECT_TRUE(received.wait(5000));
        caller.join();
        EXPECT_TRUE(answered);
        EXPECT_EQ(received.count(), 1);
    }

    // Once the first has gone, the next start takes over.
    first.reset();
    SingleInstance next(bus.connect());
    EXPECT_EQ(next.claim(), SingleInstance::Role::first);
}

TEST(SingleInstance, WithoutASessionBusEveryStartRunsAlone)
{
    testing::ensureQtApplication();
    SingleInstance instance(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/voltari-bus"),
                                                          QStringLiteral("no-bus")));
    EXPECT_EQ(instance.claim(), SingleInstance::Role::alone);
    EXPECT_FALSE(instance.forward(SingleInstance::Request::showDashboard));
}

} // namespace
} // namespace voltari

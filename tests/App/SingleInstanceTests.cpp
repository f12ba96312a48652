// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/SingleInstance.h"

#include "Fakes/PrivateSessionBus.h"
#include "Fakes/QtApplication.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QEventLoop>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace voltari {
namespace {

using testing::PrivateSessionBus;

// Some other program holding Voltari's name, answering every call with an error.
class Squatter : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.voltari.Voltari")

public slots:
    Q_SCRIPTABLE void ShowDashboard() { sendErrorReply(QStringLiteral("org.example.Squatter.Refused"), "not now"); }
};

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

TEST(SingleInstance, AnotherProgramOnTheNameIsNamedInTheMessageWithWhatItAnswered)
{
    testing::ensureQtApplication();
    PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is needed for this test";
    const struct {
        bool exportsObject;   // else the bus library answers for it: no such object
        const char* errorName;
    } squatters[] = {
        {true, "org.example.Squatter.Refused"},
        {false, "org.freedesktop.DBus.Error.UnknownObject"},
    };
    for (const auto& c : squatters) {
        QDBusConnection squatterBus = bus.connect();
        Squatter squatter;
        if (c.exportsObject) {
            squatterBus.registerObject(QString::fromLatin1(SingleInstance::kObjectPath), &squatter,
                                       QDBusConnection::ExportScriptableSlots);
        }
        ASSERT_TRUE(squatterBus.registerService(QString::fromLatin1(SingleInstance::kServiceName)));

        SingleInstance later(bus.connect());
        ASSERT_EQ(later.claim(), SingleInstance::Role::later);
        bool answered = true;
        std::atomic<bool> done{false};
        std::thread caller([&] {
            answered = later.forward(SingleInstance::Request::showDashboard);
            done = true;
        });
        // The squatter answers from this thread's event loop.
        while (!done) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        caller.join();
        EXPECT_FALSE(answered);
        const QString message = later.forwardFailure();
        EXPECT_TRUE(message.contains(QStringLiteral("held by process %1").arg(QCoreApplication::applicationPid())))
            << message.toStdString();
        EXPECT_TRUE(message.contains(QLatin1String(c.errorName))) << message.toStdString();
        EXPECT_FALSE(message.contains(QLatin1String("does not answer"))) << message.toStdString();
        squatterBus.unregisterService(QString::fromLatin1(SingleInstance::kServiceName));
        squatterBus.unregisterObject(QString::fromLatin1(SingleInstance::kObjectPath));
    }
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

#include "SingleInstanceTests.moc"

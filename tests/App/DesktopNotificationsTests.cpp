// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DesktopNotifications.h"

#include "Desktop/PreferenceStore.h"
#include "Fakes/FakeNotificationServer.h"
#include "Fakes/MonitorHarness.h"
#include "Fakes/PrivateSessionBus.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace voltari {
namespace {

using namespace std::chrono_literals;

PropertyMap battery(std::int64_t level, bool connected, bool held = false)
{
    PropertyMap map{{"CurrentCapacity", level},
                    {"ExternalConnected", connected},
                    {"AvgTimeToEmpty", 36},
                    {"PowerTelemetryData", PropertyMap{{"SystemLoad", 12'000}, {"BatteryPower", connected ? 0 : -12'000}}}};
    if (held) {
        map.emplace("ChargeLimit", PropertyValue(PropertyMap{{"EndThreshold", 80}, {"StartThreshold", 75}}));
    }
    return map;
}

// Runs the event loop until `done`, at most a few seconds.
template <typename Condition>
bool settle(Condition done)
{
    QDeadlineTimer deadline(5000);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

// Lets what is in flight on the bus arrive.
void pause()
{
    QDeadlineTimer deadline(300);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The notifications over a monitor on fakes, a private bus and (unless told) a fake server;
// the time is the test's, 2 s a refresh.
struct Harness {
    explicit Harness(bool withServer = true)
        : fakes(battery(60, false))
        , preferences(directory.filePath(QStringLiteral("preferences.ini")))
    {
        if (withServer) {
            server = std::make_unique<testing::FakeNotificationServer>(bus.connect());
        }
        notifications = std::make_unique<DesktopNotifications>(*fakes.monitor, preferences, nullptr, bus.connect(),
                                                               [this] { return now; });
        fakes.addApplication(100, "firefox", "Firefox");
    }

    // `seconds` of refreshes with the application drawing `watts`.
    void run(std::chrono::seconds seconds, const PropertyMap& reading, double watts)
    {
        fakes.registry->setProperties(reading);
        for (auto elapsed = 0s; elapsed < seconds; elapsed += 2s) {
            now += 2s;
            fakes.refreshAfterTwoSeconds({{100, 2 * watts}});
        }
        QCoreApplication::processEvents();
    }
    const QList<testing::FakeNotificationServer::Call>& calls() const { return server->calls(); }
    bool waitForCalls(qsizetype count) const
    {
        return settle([&] { return calls().size() >= count; });
    }

    testing::MonitorHarness fakes;
    QTemporaryDir directory;
    PreferenceStore preferences;
    testing::PrivateSessionBus bus;
    std::unique_ptr<testing::FakeNotificationServer> server;
    std::unique_ptr<DesktopNotifications> notifications;
    NotificationRules::Clock::time_point now{};
};

TEST(DesktopNotificationsTests, SendsReplacesAndRateLimitsOnAFakeServer)
{
    Harness harness;
    ASSERT_TRUE(harness.server->isOwner());
    QSignalSpy dashboard(harness.notifications.get(), &DesktopNotifications::dashboardRequested);

    // Low battery at 10 % or below, with the time left, urgent.
    harness.run(4s, battery(11, false), 0.1);
    harness.run(2s, battery(9, false), 0.1);
    ASSERT_TRUE(harness.waitForCalls(1));
    const auto low = harness.calls().at(0);
    EXPECT_EQ(low.appName.toStdString(), "Voltari");
    EXPECT_EQ(low.appIcon.toStdString(), "voltari");
    EXPECT_EQ(low.summary.toStdString(), "Battery low: 9%");
    EXPECT_EQ(low.body.toStdString(), "About 36 minutes left. Connect the charger soon.");
    EXPECT_EQ(low.replacesId, 0u);
    EXPECT_EQ(low.hints.value(QStringLiteral("urgency")).toInt(), 2);
    EXPECT_EQ(low.hints.value(QStringLiteral("desktop-entry")).toString().toStdString(), "voltari");

    // Firefox at 9 W on battery for ten minutes: named, with the action to the dashboard.
    harness.run(10min + 4s, battery(50, false), 9.0);
    ASSERT_TRUE(harness.waitForCalls(2));
    EXPECT_EQ(harness.calls().size(), 2);
    const auto heavy = harness.calls().at(1);
    EXPECT_EQ(heavy.summary.toStdString(), "Firefox has drawn 9 W for 10 minutes");
    EXPECT_TRUE(heavy.actions.contains(QStringLiteral("open-dashboard"))) << heavy.actions.join(' ').toStdString();
    EXPECT_EQ(heavy.replacesId, 0u);
    harness.server->invokeAction(heavy.answeredId + 100, QStringLiteral("open-dashboard"));  // not ours
    harness.server->invokeAction(low.answeredId, QStringLiteral("default"));               // no action there
    harness.server->invokeAction(heavy.answeredId, QStringLiteral("open-dashboard"));
    EXPECT_TRUE(settle([&] { return dashboard.count() >= 1; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(dashboard.count(), 1);

    // An hour on, still shown: the next one replaces it rather than stacking.
    harness.run(61min, battery(40, false), 9.0);
    ASSERT_TRUE(harness.waitForCalls(3));
    EXPECT_EQ(harness.calls().size(), 3) << "at most one an hour";
    EXPECT_EQ(harness.calls().at(2).replacesId, heavy.answeredId);
    // Closed by the user: the next one is a new notification.
    harness.server->close(heavy.answeredId);
    pause();
    harness.run(61min, battery(30, false), 9.0);
    ASSERT_TRUE(harness.waitForCalls(4));
    EXPECT_EQ(harness.calls().at(3).replacesId, 0u);

    // The charge limit reached; unplugged and held again within the minute: not a second time.
    harness.run(4s, battery(80, true, true), 0.1);
    ASSERT_TRUE(harness.waitForCalls(5));
    EXPECT_EQ(harness.calls().at(4).summary.toStdString(), "Charged to 80%");
    harness.run(4s, battery(80, false, true), 0.1);
    harness.run(4s, battery(80, true, true), 0.1);
    pause();
    EXPECT_EQ(harness.calls().size(), 5);

    // Switched off in the settings: nothing more.
    harness.preferences.setNotifiesLowBattery(false);
    harness.run(4s, battery(60, true), 0.1);
    harness.run(4s, battery(5, false), 0.1);
    pause();
    EXPECT_EQ(harness.calls().size(), 5);
}

TEST(DesktopNotificationsTests, WithoutAServerItRunsOnAndSaysSoOnce)
{
    // stderr into a file for the run.
    QTemporaryDir directory;
    const QByteArray path = directory.filePath(QStringLiteral("stderr")).toUtf8();
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int file = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(file, STDERR_FILENO);
    {
        Harness harness(false);
        harness.run(2s, battery(9, false), 0.1);
        harness.run(2s, battery(60, true, true), 0.1);
        harness.run(4s, battery(80, true, true), 0.1);
        EXPECT_GE(harness.fakes.monitor->refreshCount(), 4);
        // The bus may first try to start a server from its service files (Plasma's waits for
        // plasmashell, a few seconds): both calls fail in the end.
        QDeadlineTimer deadline(20'000);
        while (QFileInfo(QString::fromUtf8(path)).size() == 0 && !deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        pause();
    }
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    ::close(file);
    QFile log(QString::fromUtf8(path));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 1) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("voltari: no notifications")) << lines[0].toStdString();
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/PowerProfilesLowPowerMode.h"

#include "Fakes/FakePowerProfilesBus.h"
#include "Fakes/MonitorHarness.h"
#include "Fakes/QtApplication.h"

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusVariant>

#include <atomic>
#include <optional>
#include <ostream>
#include <thread>
#include <tuple>

// Readable QString values in failure messages; found by argument-dependent lookup.
inline void PrintTo(const QString& value, std::ostream* out)
{
    *out << '"' << value.toStdString() << '"';
}

namespace voltari {
namespace {

using namespace std::chrono_literals;

// A bus daemon of its own per test and, on request, the fake power profiles daemon on it.
class PowerProfilesLowPowerModeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testing::ensureQtApplication();
        m_fake.emplace();
        m_address = m_fake->address();
        ASSERT_FALSE(m_address.isEmpty()) << "dbus-daemon is needed for these tests";
        m_connectionName = QStringLiteral("power-profiles-test-%1").arg(++s_connections);
        m_bus = QDBusConnection::connectToBus(m_address, m_connectionName);
        ASSERT_TRUE(m_bus.isConnected());
    }

    void TearDown() override
    {
        m_fake->stopFakeDaemon();
        QDBusConnection::disconnectFromBus(m_connectionName);
        m_fake.reset();
    }

    void startFakeDaemon(QStringList options) { ASSERT_TRUE(m_fake->startFakeDaemon(std::move(options))); }

// The profile as the fake daemon holds it, asked over the bus directly.
    QString activeProfile(const char* service, const char* path)
    {
        QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(service), QLatin1String(path),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << QLatin1String(service) << QStringLiteral("ActiveProfile");
        const QDBusMessage reply = m_bus.call(get, QDBus::Block, 5000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return QStringLiteral("<%1>").arg(reply.errorName());
        }
        return qvariant_cast<QDBusVariant>(reply.arguments().front()).variant().toString();
    }

    QString upowerProfile() { return activeProfile("org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles"); }

    // Changes run on the controller's worker, a plain std::thread; so do they here.
    static std::optional<LowPowerModeError> setOnWorker(PowerProfilesLowPowerMode& mode, bool enabled)
    {
        std::optional<LowPowerModeError> outcome;
        std::thread worker([&] { outcome = mode.setEnabled(enabled); });
        worker.join();
        return outcome;
    }

    static inline int s_connections = 0;
    std::optional<testing::FakePowerProfilesBus> m_fake;
    QString m_address;
    QString m_connectionName;
    QDBusConnection m_bus{QString()};
};

TEST_F(PowerProfilesLowPowerModeTest, ReadsOnlyPowerSaverAsOn)
{
    const std::pair<const char*, bool> cases[] = {{"power-saver", true}, {"balanced", false}, {"performance", false}};
    for (const auto& [profile, expected] : cases) {
        SCOPED_TRACE(profile);
        startFakeDaemon({QStringLiteral("--own"), QStringLiteral("upower"), QStringLiteral("--profile"), QLatin1String(profile)});
        PowerProfilesLowPowerMode mode(m_bus);
        EXPECT_EQ(mode.currentValue(), expected);
        m_fake->stopFakeDaemon();
    }
}

TEST_F(PowerProfilesLowPowerModeTest, SwitchesToPowerSaverAndBackToBalancedFromAWorkerThread)
{
    startFakeDaemon({QStringLiteral("--profile"), QStringLiteral("performance")});
    PowerProfilesLowPowerMode mode(m_bus);

    EXPECT_EQ(setOnWorker(mode, true), std::nullopt);
    EXPECT_EQ(upowerProfile(), QStringLiteral("power-saver"));
    EXPECT_EQ(mode.currentValue(), true);

    EXPECT_EQ(setOnWorker(mode, false), std::nullopt);
    EXPECT_EQ(upowerProfile(), QStringLiteral("balanced"));
    EXPECT_EQ(mode.currentValue(), false);
}

TEST_F(PowerProfilesLowPowerModeTest, FallsBackToTheOlderBusName)
{
    startFakeDaemon({QStringLiteral("--own"), QStringLiteral("hadess"), QStringLiteral("--profile"), QStringLiteral("power-saver")});
    PowerProfilesLowPowerMode mode(m_bus);

    EXPECT_EQ(mode.currentValue(), true);
    EXPECT_EQ(setOnWorker(mode, false), std::nullopt);
    EXPECT_EQ(activeProfile("net.hadess.PowerProfiles", "/net/hadess/PowerProfiles"), QStringLiteral("balanced"));
    EXPECT_EQ(mode.currentValue(), false);
}

TEST_F(PowerProfilesLowPowerModeTest, NoDaemonOrNoBusCannotBeReadNorChanged)
{
    PowerProfilesLowPowerMode noDaemon(m_bus);
    EXPECT_EQ(noDaemon.currentValue(), std::nullopt);
    EXPECT_EQ(noDaemon.read(), (LowPowerModeReading{std::nullopt, true}));
    EXPECT_EQ(setOnWorker(noDaemon, true), LowPowerModeError::serviceMissing());

    const QString name = QStringLiteral("power-profiles-test-no-bus");
    QDBusConnection noBus = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/voltari-bus"), name);
    ASSERT_FALSE(noBus.isConnected());
    {
        PowerProfilesLowPowerMode mode(noBus);
        EXPECT_EQ(mode.read(), (LowPowerModeReading{std::nullopt, true}));
        EXPECT_EQ(setOnWorker(mode, true), LowPowerModeError::systemUnreachable());
    }
    QDBusConnection::disconnectFromBus(name);
}

// The application connects to the system bus on the first read, on the worker that reads,
// once however many workers ask: building the services never waits for the bus.
TEST_F(PowerProfilesLowPowerModeTest, ConnectsOnTheFirstReadOnItsThreadAndOnce)
{
    startFakeDaemon({QStringLiteral("--profile"), QStringLiteral("power-saver")});
    std::atomic<int> connections = 0;
    std::thread::id connectedOn;
    PowerProfilesLowPowerMode mode([&] {
        ++connections;
        connectedOn = std::this_thread::get_id();
        return m_bus;
    });
    EXPECT_EQ(connections, 0);

    std::optional<bool> first;
    std::optional<bool> second;
    std::thread reading([&] { first = mode.read().enabled; });
    std::thread changing([&] { second = mode.currentValue(); });
    reading.join();
    changing.join();
    EXPECT_EQ(first, true);
    EXPECT_EQ(second, true);
    EXPECT_EQ(connections, 1);
    EXPECT_NE(connectedOn, std::this_thread::get_id());
    EXPECT_EQ(setOnWorker(mode, false), std::nullopt);
    EXPECT_EQ(connections, 1);
}

// A polkit refusal names an action id, which tells a user nothing: it reads as not allowed.
// Any other refusal carries the daemon's own message.
TEST_F(PowerProfilesLowPowerModeTest, RefusalsSayWhatFailedAndChangeNothing)
{
    const std::tuple<const char*, const char*, LowPowerModeError> cases[] = {
        {"org.freedesktop.DBus.Error.AccessDenied", "Not Authorized: org.freedesktop.UPower.PowerProfiles.switch-profile",
         LowPowerModeError::notAuthorized()},
        {"org.freedesktop.DBus.Error.Failed", "Profile holds in place", LowPowerModeError::commandFailed("Profile holds in place")},
    };
    for (const auto& [name, message, expected] : cases) {
        SCOPED_TRACE(name);
        startFakeDaemon({QStringLiteral("--refuse"), QLatin1String(name), QLatin1String(message)});
        PowerProfilesLowPowerMode mode(m_bus);
        EXPECT_EQ(setOnWorker(mode, true), expected);
        EXPECT_EQ(upowerProfile(), QStringLiteral("balanced"));
        EXPECT_EQ(mode.read(), (LowPowerModeReading{false, false}));
        m_fake->stopFakeDaemon();
    }
}

TEST_F(PowerProfilesLowPowerModeTest, CancelledAuthorizationIsCancelled)
{
    startFakeDaemon({QStringLiteral("--refuse"), QStringLiteral("org.freedesktop.PolicyKit1.Error.Cancelled"),
                     QStringLiteral("Authorization request was cancelled")});
    PowerProfilesLowPowerMode mode(m_bus);
    EXPECT_EQ(setOnWorker(mode, true), LowPowerModeError::cancelled());
}

TEST_F(PowerProfilesLowPowerModeTest, AHungDaemonCostsOneShortTimeoutAndNoValue)
{
    startFakeDaemon({QStringLiteral("--silent-get")});
    PowerProfilesLowPowerMode mode(m_bus, 200ms);
    EXPECT_EQ(mode.currentValue(), std::nullopt);
    // Changes are still answered: only the reads hang.
    EXPECT_EQ(setOnWorker(mode, true), std::nullopt);
}

// The monitor over the real adapter and a daemon that never answers Get: the UI thread keeps
// refreshing and handling events while the read waits (its timeout is a minute here, so a
// read on the UI thread could not go unnoticed); the hung daemon is no missing daemon.
TEST_F(PowerProfilesLowPowerModeTest, ADaemonThatNeverAnswersHoldsNoRefreshOfTheMonitor)
{
    startFakeDaemon({QStringLiteral("--silent-get")});
    BatteryMonitor::Services services;
    services.batteryReader = std::make_unique<BatteryReader>(
        std::make_unique<testing::FakeBatteryRegistry>(std::nullopt),
        std::make_unique<testing::RecordingSMCDriver>(std::make_shared<testing::RecordingSMCDriver::State>()));
    services.processEnergyMonitor = std::make_unique<ProcessEnergyMonitor>(
        std::make_unique<testing::FakeKernelProcessInfo>(), std::make_unique<testing::FakeApplicationCatalog>(),
        std::make_unique<testing::FakeWallClock>());
    services.lowPowerModeController =
        std::make_unique<LowPowerModeController>(std::make_unique<PowerProfilesLowPowerMode>(m_bus, 60s));
    services.timer = std::make_unique<testing::ManualDeadlineTimer>();
    auto monitor = std::make_unique<BatteryMonitor>(std::move(services));

    monitor->refreshNow();
    ASSERT_EQ(m_fake->nextFakeDaemonLine(), QStringLiteral("get pending"));
    const auto started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration longest{};
    for (int i = 0; i < 20; ++i) {
        const auto before = std::chrono::steady_clock::now();
        monitor->refreshNow();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, std::chrono::steady_clock::now() - before);
    }
    EXPECT_EQ(monitor->refreshCount(), 21);
    EXPECT_TRUE(monitor->isReadingLowPowerMode());
    EXPECT_TRUE(monitor->isLowPowerModeAvailable());
    EXPECT_LT(std::chrono::steady_clock::now() - started, 60s);
    ::testing::Test::RecordProperty("longestRefreshMicroseconds",
                                    static_cast<int>(std::chrono::duration_cast<std::chrono::microseconds>(longest).count()));

    // Ending the daemon answers the read: the monitor is torn down without waiting a minute.
    m_fake->stopFakeDaemon();
    monitor.reset();
}

TEST_F(PowerProfilesLowPowerModeTest, AChangeThatIsNeverAnsweredHasAnUnknownOutcome)
{
    startFakeDaemon({QStringLiteral("--silent-set")});
    PowerProfilesLowPowerMode mode(m_bus, 500ms, 200ms);
    EXPECT_EQ(setOnWorker(mode, true), LowPowerModeError::outcomeUnknown());
}

// The monitor reads on the main thread while a change runs on the controller's worker.
TEST_F(PowerProfilesLowPowerModeTest, ReadsOnOneThreadWhileAnotherChanges)
{
    startFakeDaemon({});
    PowerProfilesLowPowerMode mode(m_bus, 5000ms, 5000ms);

    std::atomic<int> failedChanges = 0;
    std::thread worker([&] {
        for (int i = 0; i < 40; ++i) {
            if (mode.setEnabled(i % 2 == 0)) {
                ++failedChanges;
            }
        }
    });
    int unread = 0;
    for (int i = 0; i < 80; ++i) {
        if (!mode.currentValue()) {
            ++unread;
        }
    }
    worker.join();

    EXPECT_EQ(failedChanges, 0);
    EXPECT_EQ(unread, 0);
    EXPECT_EQ(mode.currentValue(), false);  // the last change switched it off
}

} // namespace
} // namespace voltari

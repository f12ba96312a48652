// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Fakes/PrivateSessionBus.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace voltari::testing {

// A dbus-daemon of the test's own and, on request, the fake power-profiles-daemon on it
// (tests/Platform/FakePowerProfilesDaemon.cpp; the test target defines its path). A program
// started with DBUS_SYSTEM_BUS_ADDRESS set to address() takes it for the system bus.
class FakePowerProfilesBus {
public:
    FakePowerProfilesBus() = default;
    ~FakePowerProfilesBus() { stop(m_fakeDaemon); }
    FakePowerProfilesBus(const FakePowerProfilesBus&) = delete;
    FakePowerProfilesBus& operator=(const FakePowerProfilesBus&) = delete;

    // Empty when dbus-daemon could not be started.
    const QString& address() const { return m_bus.address(); }

    // Starts the fake daemon with these options; true once it owns its names.
    bool startFakeDaemon(QStringList options)
    {
        options.prepend(m_bus.address());
        options.prepend(QStringLiteral("--bus"));
        m_fakeDaemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_fakeDaemon.start(QStringLiteral(VOLTARI_FAKE_POWER_PROFILES_DAEMON), options);
        return m_fakeDaemon.waitForStarted(5000) && readLine(m_fakeDaemon) == QLatin1String("ready");
    }

    void stopFakeDaemon() { stop(m_fakeDaemon); }

    // Waits for the next line the fake daemon prints (such as "set pending") and returns it.
    QString nextFakeDaemonLine() { return readLine(m_fakeDaemon); }

private:
    // One line the child prints on standard output, waiting at most a few seconds per chunk.
    static QString readLine(QProcess& process)
    {
        while (!process.canReadLine()) {
            if (!process.waitForReadyRead(5000)) {
                return {};
            }
        }
        return QString::fromUtf8(process.readLine()).trimmed();
    }

    static void stop(QProcess& process)
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000)) {
                process.kill();
                process.waitForFinished(5000);
            }
        }
    }

    PrivateSessionBus m_bus;
    QProcess m_fakeDaemon;
};

} // namespace voltari::testing

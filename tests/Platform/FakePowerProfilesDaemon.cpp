// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// A stand-in for power-profiles-daemon on a private bus, for the adapter's tests. Serves the
// ActiveProfile property at both object paths on one connection, as the real daemon does, and
// owns the bus names it is told to.
//
//   fake-power-profiles-daemon --bus ADDRESS [--own upower|hadess|both] [--profile NAME]
//                              [--refuse ERROR-NAME MESSAGE] [--silent-get] [--silent-set]
//
// --refuse answers every Set with that error; --silent-get never answers a Get, like a hung
// daemon, and --silent-set never answers a Set; each prints "get pending" or "set pending"
// when such a call comes. A Set without the allow-interactive-authorization flag is refused with
// InteractiveAuthorizationRequired, as a daemon whose polkit check needs a dialog would.
// Prints "ready" on standard output once its names are owned.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QStringList>

#include <cstdio>
#include <optional>

namespace {

struct State {
    QString profile = QStringLiteral("balanced");
    QString refusalName;
    QString refusalMessage;
    bool silentGet = false;
    bool silentSet = false;
};

class PowerProfilesObject final : public QDBusVirtualObject {
public:
    PowerProfilesObject(State& state, QString interface) : m_state(state), m_interface(std::move(interface)) {}

    QString introspect(const QString&) const override { return {}; }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.interface() != QLatin1String("org.freedesktop.DBus.Properties")) {
            return false;
        }
        const QList<QVariant> arguments = message.arguments();
        if (message.member() == QLatin1String("Get") && arguments.size() == 2) {
            if (const auto error = checkProperty(message, arguments)) {
                return connection.send(*error);
            }
            if (m_state.silentGet) {
                std::printf("get pending\n");
                std::fflush(stdout);
                return true;
            }
            return connection.send(message.createReply(QVariant::fromValue(QDBusVariant(m_state.profile))));
        }
        if (message.member() == QLatin1String("Set") && arguments.size() == 3) {
            if (const auto error = checkProperty(message, arguments)) {
                return connection.send(*error);
            }
            if (!message.isInteractiveAuthorizationAllowed()) {
                return connection.send(message.createErrorReply(
                    QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                    QStringLiteral("Interactive authentication required.")));
            }
            if (m_state.silentSet) {
                std::printf("set pending\n");
                std::fflush(stdout);
                return true;
            }
            if (!m_state.refusalName.isEmpty()) {
                return connection.send(message.createErrorReply(m_state.refusalName, m_state.refusalMessage));
            }
            const QVariant value = qvariant_cast<QDBusVariant>(arguments.at(2)).variant();
            const QString profile = value.toString();
            if (value.metaType() != QMetaType::fromType<QString>()
                || !QStringList{QStringLiteral("power-saver"), QStringLiteral("balanced"), QStringLiteral("performance")}.contains(profile)) {
                return connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"),
                                                                QStringLiteral("Invalid profile name '%1'").arg(profile)));
            }
            m_state.profile = profile;
            return connection.send(message.createReply());
        }
        return false;
    }

private:
    std::optional<QDBusMessage> checkProperty(const QDBusMessage& message, const QList<QVariant>& arguments) const
    {
        if (arguments.at(0).toString() != m_interface || arguments.at(1).toString() != QLatin1String("ActiveProfile")) {
            return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"),
                                            QStringLiteral("No such property"));
        }
        return std::nullopt;
    }

    State& m_state;
    QString m_interface;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();

    State state;
    QString address;
    QString own = QStringLiteral("both");
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        const bool hasValue = i + 1 < arguments.size();
        if (option == QLatin1String("--bus") && hasValue) {
            address = arguments.at(++i);
        } else if (option == QLatin1String("--own") && hasValue) {
            own = arguments.at(++i);
        } else if (option == QLatin1String("--profile") && hasValue) {
            state.profile = arguments.at(++i);
        } else if (option == QLatin1String("--refuse") && i + 2 < arguments.size()) {
            state.refusalName = arguments.at(++i);
            state.refusalMessage = arguments.at(++i);
        } else if (option == QLatin1String("--silent-get")) {
            state.silentGet = true;
        } else if (option == QLatin1String("--silent-set")) {
            state.silentSet = true;
        } else {
            std::fprintf(stderr, "unknown option %s\n", qPrintable(option));
            return 2;
        }
    }

    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("fake-power-profiles"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "cannot connect to %s\n", qPrintable(address));
        return 1;
    }
    PowerProfilesObject upower(state, QStringLiteral("org.freedesktop.UPower.PowerProfiles"));
    PowerProfilesObject hadess(state, QStringLiteral("net.hadess.PowerProfiles"));
    bool registered = bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UPower/PowerProfiles"), &upower)
        && bus.registerVirtualObject(QStringLiteral("/net/hadess/PowerProfiles"), &hadess);
    if (own == QLatin1String("upower") || own == QLatin1String("both")) {
        registered = registered && bus.registerService(QStringLiteral("org.freedesktop.UPower.PowerProfiles"));
    }
    if (own == QLatin1String("hadess") || own == QLatin1String("both")) {
        registered = registered && bus.registerService(QStringLiteral("net.hadess.PowerProfiles"));
    }
    if (!registered) {
        std::fprintf(stderr, "cannot register on the bus\n");
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}

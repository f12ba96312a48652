// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/PowerProfilesLowPowerMode.h"

#include <QDBusMessage>
#include <QDBusVariant>
#include <QString>

#include <algorithm>

namespace voltari {

namespace {

struct Endpoint {
    const char* service;
    const char* path;
    const char* interface;
};

constexpr Endpoint kEndpoints[] = {
    {"org.freedesktop.UPower.PowerProfiles", "/org/freedesktop/UPower/PowerProfiles", "org.freedesktop.UPower.PowerProfiles"},
    {"net.hadess.PowerProfiles", "/net/hadess/PowerProfiles", "net.hadess.PowerProfiles"},
};

constexpr const char* kPropertiesInterface = "org.freedesktop.DBus.Properties";
constexpr const char* kActiveProfile = "ActiveProfile";
constexpr const char* kPowerSaver = "power-saver";
constexpr const char* kBalanced = "balanced";

int clampedMilliseconds(std::chrono::milliseconds timeout)
{
    return static_cast<int>(std::clamp<std::chrono::milliseconds::rep>(timeout.count(), 1, 0x7fffffff - 1));
}

bool isError(const QDBusMessage& reply, const char* name)
{
    return reply.errorName() == QLatin1String(name);
}

// Nobody serves this name on the bus: not running and not activatable, or its activation failed.
bool nameNotServed(const QDBusMessage& reply)
{
    return isError(reply, "org.freedesktop.DBus.Error.ServiceUnknown")
        || isError(reply, "org.freedesktop.DBus.Error.NameHasNoOwner")
        || reply.errorName().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."))
        // Activation through systemd of a unit that is missing or masked (TLP users mask it).
        || reply.errorName().startsWith(QLatin1String("org.freedesktop.systemd1."));
}

// No bus at all: QtDBus answers every call on an unconnected connection with Disconnected.
bool busUnavailable(const QDBusMessage& reply)
{
    return isError(reply, "org.freedesktop.DBus.Error.Disconnected")
        || isError(reply, "org.freedesktop.DBus.Error.NoServer");
}

} // namespace

PowerProfilesLowPowerMode::PowerProfilesLowPowerMode(QDBusConnection bus,
                                                     std::chrono::milliseconds readTimeout,
                                                     std::chrono::milliseconds changeTimeout)
    : PowerProfilesLowPowerMode([bus = std::move(bus)] { return bus; }, readTimeout, changeTimeout)
{
}

PowerProfilesLowPowerMode::PowerProfilesLowPowerMode(BusConnector connect,
                                                     std::chrono::milliseconds readTimeout,
                                                     std::chrono::milliseconds changeTimeout)
    : m_connect(std::move(connect))
    , m_readTimeoutMilliseconds(clampedMilliseconds(readTimeout))
    , m_changeTimeoutMilliseconds(clampedMilliseconds(changeTimeout))
{
}

QDBusConnection PowerProfilesLowPowerMode::bus()
{
    std::call_once(m_connected, [this] { m_bus.emplace(m_connect()); });
    return *m_bus;
}

std::optional<bool> PowerProfilesLowPowerMode::currentValue()
{
    return read().enabled;
}

LowPowerModeReading PowerProfilesLowPowerMode::read()
{
    for (const Endpoint& endpoint : kEndpoints) {
        QDBusMessage get = QDBusMessage::createMethodCall(QLatin1String(endpoint.service), QLatin1String(endpoint.path),
                                                          QLatin1String(kPropertiesInterface), QStringLiteral("Get"));
        get << QString::fromLatin1(endpoint.interface) << QString::fromLatin1(kActiveProfile);
        const QDBusMessage reply = bus().call(get, QDBus::Block, m_readTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            const QList<QVariant> arguments = reply.arguments();
            if (arguments.size() != 1 || !arguments.front().canConvert<QDBusVariant>()) {
                return {};
            }
            const QVariant profile = qvariant_cast<QDBusVariant>(arguments.front()).variant();
            if (profile.metaType() != QMetaType::fromType<QString>()) {
                return {};
            }
            return {profile.toString() == QLatin1String(kPowerSaver), false};
        }
        if (busUnavailable(reply)) {
            return {std::nullopt, true};
        }
        if (!nameNotServed(reply)) {
            return {};  // a timeout or a refusal: asking the older name would only wait again
        }
    }
    return {std::nullopt, true};  // neither name is served
}

std::optional<LowPowerModeError> PowerProfilesLowPowerMode::setEnabled(bool enabled)
{
    const QString profile = QString::fromLatin1(enabled ? kPowerSaver : kBalanced);
    for (const Endpoint& endpoint : kEndpoints) {
        QDBusMessage set = QDBusMessage::createMethodCall(QLatin1String(endpoint.service), QLatin1String(endpoint.path),
                                                          QLatin1String(kPropertiesInterface), QStringLiteral("Set"));
        set << QString::fromLatin1(endpoint.interface) << QString::fromLatin1(kActiveProfile)
            << QVariant::fromValue(QDBusVariant(profile));
        // Lets a daemon that checks polkit interactively show the authentication dialog instead
        // of refusing with InteractiveAuthorizationRequired.
        set.setInteractiveAuthorizationAllowed(true);
        const QDBusMessage reply = bus().call(set, QDBus::Block, m_changeTimeoutMilliseconds);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            return std::nullopt;
        }
        if (nameNotServed(reply)) {
            continue;
        }
        if (busUnavailable(reply)) {
            return LowPowerModeError::systemUnreachable();
        }
        // What a polkit agent answers when the user dismisses its dialog. power-profiles-daemon
        // and tuned-ppd turn a dismissal into their plain refusal (AccessDenied "Not Authorized:
        // ...", "Unauthorized"), which stays commandFailed with their text; this name reaches us
        // only from a daemon that passes polkit's error through.
        if (isError(reply, "org.freedesktop.PolicyKit1.Error.Cancelled")) {
            return LowPowerModeError::cancelled();
        }
        // power-profiles-daemon's polkit refusal (AccessDenied "Not Authorized: <action id>"),
        // tuned-ppd's, or polkit's own: the action id means nothing to a user.
        if (isError(reply, "org.freedesktop.DBus.Error.AccessDenied")
            || isError(reply, "org.freedesktop.PolicyKit1.Error.NotAuthorized")) {
            return LowPowerModeError::notAuthorized();
        }
        // The call went out and no answer came: the daemon may yet apply it, or already has.
        if (isError(reply, "org.freedesktop.DBus.Error.NoReply") || isError(reply, "org.freedesktop.DBus.Error.Timeout")
            || isError(reply, "org.freedesktop.DBus.Error.TimedOut")) {
            return LowPowerModeError::outcomeUnknown();
        }
        return LowPowerModeError::commandFailed(reply.errorMessage().toStdString());
    }
    return LowPowerModeError::serviceMissing();
}

} // namespace voltari

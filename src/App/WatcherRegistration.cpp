// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/WatcherRegistration.h"

#include "App/AsyncDBusCall.h"

#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <algorithm>

namespace voltari {

namespace {

const QString kWatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kWatcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString kWatcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
constexpr const char* kHostSignals[] = {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"};
// A panel answers within a few ms; one that takes longer is hung or busy starting. The shell
// shows its window meanwhile, and the registration is tried again, less often each time.
constexpr int kCallTimeoutMilliseconds = 2000;
constexpr int kFirstRetryMilliseconds = 5000;
constexpr int kLastRetryMilliseconds = 60000;

} // namespace

WatcherRegistration::WatcherRegistration(QDBusConnection bus, QObject* parent)
    : QObject(parent), m_bus(std::move(bus))
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &WatcherRegistration::registerWithWatcher);
}

WatcherRegistration::~WatcherRegistration()
{
    stop();
}

void WatcherRegistration::start()
{
    if (m_isStarted) {
        return;
    }
    m_isStarted = true;
    m_watcherWatcher = std::make_unique<QDBusServiceWatcher>(kWatcherService, m_bus,
                                                             QDBusServiceWatcher::WatchForOwnerChange);
    connect(m_watcherWatcher.get(), &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& newOwner) { watcherOwnerChanged(newOwner); });
    for (const char* signal : kHostSignals) {
        m_bus.connect(kWatcherService, kWatcherPath, kWatcherInterface, QString::fromLatin1(signal), this,
                      SLOT(onHostsChanged()));
    }
    // No name-owner query first: that would wait for the bus daemon on the UI thread. Without
    // a watcher the registration itself fails at once (it does not start one).
    if (m_bus.isConnected()) {
        registerWithWatcher();
    } else {
        emit answered();
    }
}

void WatcherRegistration::stop()
{
    if (!m_isStarted) {
        return;
    }
    m_isStarted = false;
    ++m_registration;
    m_retry.stop();
    m_retryDelayMilliseconds = kFirstRetryMilliseconds;
    m_watcherWatcher.reset();
    for (const char* signal : kHostSignals) {
        m_bus.disconnect(kWatcherService, kWatcherPath, kWatcherInterface, QString::fromLatin1(signal), this,
                         SLOT(onHostsChanged()));
    }
    m_isRegistered = false;
    m_isHostRegistered = false;
}

void WatcherRegistration::onHostsChanged()
{
    readHostRegistered();
}

void WatcherRegistration::registerWithWatcher()
{
    const std::uint64_t attempt = ++m_registration;
    QDBusMessage call = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath, kWatcherInterface,
                                                       QStringLiteral("RegisterStatusNotifierItem"));
    // By our unique name: the watcher then finds the item at /StatusNotifierItem.
    call << m_bus.baseService();
    call.setAutoStartService(false);  // a watcher is the desktop's to start, not ours
    callAsync(
        m_bus, call, this,
        [this, attempt](const QDBusPendingCall& reply) {
            if (attempt != m_registration) {
                return;
            }
            m_isRegistered = !reply.isError();
            if (m_isRegistered) {
                m_retryDelayMilliseconds = kFirstRetryMilliseconds;
                readHostRegistered();
                return;
            }
            if (reply.error().type() == QDBusError::NoReply || reply.error().type() == QDBusError::Timeout) {
                m_retry.start(m_retryDelayMilliseconds);
                m_retryDelayMilliseconds = std::min(2 * m_retryDelayMilliseconds, kLastRetryMilliseconds);
            }
            emit answered();
        },
        kCallTimeoutMilliseconds);
}

void WatcherRegistration::readHostRegistered()
{
    if (!m_isStarted) {
        return;
    }
    const std::uint64_t attempt = m_registration;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcherService, kWatcherPath,
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcherInterface << QStringLiteral("IsStatusNotifierHostRegistered");
    callAsync(m_bus, get, this, [this, attempt](const QDBusPendingCall& call) {
        if (attempt != m_registration) {
            return;
        }
        const QDBusPendingReply<QDBusVariant> reply = call;
        // A watcher that cannot say is taken at its word that someone shows the items.
        m_isHostRegistered = reply.isError() || reply.value().variant().toBool();
        emit answered();
    }, kCallTimeoutMilliseconds);
}

void WatcherRegistration::watcherOwnerChanged(const QString& newOwner)
{
    m_isRegistered = false;
    m_isHostRegistered = false;
    ++m_registration;
    m_retry.stop();
    m_retryDelayMilliseconds = kFirstRetryMilliseconds;
    if (newOwner.isEmpty()) {
        emit answered();
    } else {
        registerWithWatcher();
    }
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/SingleInstance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusError>
#include <QFile>

namespace voltari {

namespace {

// The first instance answers from its main thread, which a refresh holds for a few ms at most.
constexpr int kForwardTimeoutMilliseconds = 3000;

} // namespace

SingleInstance::SingleInstance(QDBusConnection bus, QObject* parent)
    : QObject(parent)
    , m_bus(std::move(bus))
{
}

SingleInstance::~SingleInstance()
{
    if (m_ownsName) {
        m_bus.unregisterService(QString::fromLatin1(kServiceName));
        m_bus.unregisterObject(QString::fromLatin1(kObjectPath));
    }
}

SingleInstance::Role SingleInstance::claim()
{
    QDBusConnectionInterface* daemon = m_bus.isConnected() ? m_bus.interface() : nullptr;
    if (!daemon) {
        return Role::alone;
    }
    const QString path = QString::fromLatin1(kObjectPath);
    if (!m_bus.objectRegisteredAt(path)) {
        m_bus.registerObject(path, this, QDBusConnection::ExportScriptableSlots);
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = daemon->registerService(
        QString::fromLatin1(kServiceName), QDBusConnectionInterface::DontQueueService,
        QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        m_bus.unregisterObject(path);
        return Role::alone;  // a bus that refuses names: better a second item than none
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        m_ownsName = true;
        return Role::first;
    }
    m_bus.unregisterObject(path);
    return Role::later;
}

bool SingleInstance::forward(Request request)
{
    const QString method = request == Request::showPreviewWindow ? QStringLiteral("ShowPreviewWindow")
                                                                 : QStringLiteral("ShowDashboard");
    const QString service = QString::fromLatin1(kServiceName);
    const QDBusMessage call = QDBusMessage::createMethodCall(service, QString::fromLatin1(kObjectPath),
                                                             QString::fromLatin1(kInterface), method);
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, kForwardTimeoutMilliseconds);
    if (reply.type() == QDBusMessage::ReplyMessage) {
        m_forwardFailure.clear();
        return true;
    }
    const QDBusError error(reply);
    switch (error.type()) {
    case QDBusError::NoReply:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        m_forwardFailure = QStringLiteral("another Voltari is running in this session but does not answer "
                                          "(no reply within %1 s)")
                               .arg(kForwardTimeoutMilliseconds / 1000);
        break;
    case QDBusError::ServiceUnknown:
    case QDBusError::Disconnected:
        m_forwardFailure = QStringLiteral("the Voltari running in this session ended while this start "
                                          "called it; start Voltari again");
        break;
    default:
        m_forwardFailure = QStringLiteral("the session's name %1 is held by %2, which refused the request "
                                          "with %3 (\"%4\"): it is not a Voltari this start can hand over to. "
                                          "End that program, then start Voltari again")
                               .arg(service, ownerDescription(), error.name(), error.message());
        break;
    }
    return false;
}

QString SingleInstance::ownerDescription() const
{
    QDBusConnectionInterface* daemon = m_bus.interface();
    const QString service = QString::fromLatin1(kServiceName);
    const QDBusReply<QString> owner = daemon->serviceOwner(service);
    const QDBusReply<uint> pid = daemon->servicePid(service);
    if (!pid.isValid()) {
        return owner.isValid() ? QStringLiteral("the connection %1").arg(owner.value())
                               : QStringLiteral("another program");
    }
    // /proc/<pid>/comm: the program's name, up to 15 bytes and a newline.
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid.value()));
    QString name;
    if (comm.open(QIODevice::ReadOnly)) {
        name = QString::fromUtf8(comm.read(64)).trimmed();
    }
    return name.isEmpty() ? QStringLiteral("process %1").arg(pid.value())
                          : QStringLiteral("process %1 (%2)").arg(pid.value()).arg(name);
}

void SingleInstance::ShowDashboard()
{
    emit showDashboardRequested();
}

void SingleInstance::ShowPreviewWindow()
{
    emit showPreviewWindowRequested();
}

} // namespace voltari

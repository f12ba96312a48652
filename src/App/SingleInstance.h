// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

namespace voltari {

// One Voltari per session: the first start owns a name on the session bus; a later start asks
// it to show a window instead of adding a second tray item. Without a session bus every start
// runs on its own.
class SingleInstance : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.voltari.Voltari")

public:
    static constexpr const char* kServiceName = "org.voltari.Voltari";
    static constexpr const char* kObjectPath = "/org/voltari/Voltari";
    static constexpr const char* kInterface = "org.voltari.Voltari";

    enum class Role {
        first,      // owns the name; requests from later starts arrive as signals
        later,      // another process owns it: forward the request and exit
        alone,      // no session bus
    };
    enum class Request { showDashboard, showPreviewWindow };

    explicit SingleInstance(QDBusConnection bus, QObject* parent = nullptr);
    ~SingleInstance() override;

    // Exports the request object, then takes the name without queueing, so two starts at the
    // same moment cannot both become first.
    Role claim();
    // Sends `request` to the process owning the name; false when it did not take it, and
    // forwardFailure() then says why, as a line for the user.
    bool forward(Request request);
    const QString& forwardFailure() const { return m_forwardFailure; }

public slots:
    // What later starts call over the bus.
    Q_SCRIPTABLE void ShowDashboard();
    Q_SCRIPTABLE void ShowPreviewWindow();

signals:
    void showDashboardRequested();
    void showPreviewWindowRequested();

private:
    // Who owns the name, for a message: "process 4711 (python3)".
    QString ownerDescription() const;

    QDBusConnection m_bus;
    bool m_ownsName = false;
    QString m_forwardFailure;
};

} // namespace voltari

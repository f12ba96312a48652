// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "App/DBusMenuModel.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>
#include <vector>

namespace voltari {

// (id, event, data, timestamp): one entry of EventGroup, as a host sends it.
struct DBusMenuEvent {
    int id = 0;
    QString eventId;
    QDBusVariant data;
    uint timestamp = 0;
};
using DBusMenuEventList = QList<DBusMenuEvent>;

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item);
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event);
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event);

void registerDBusMenuTypes();

// A flat, fixed menu exported as com.canonical.dbusmenu, the menu protocol the status area
// hosts read (GNOME's AppIndicator host requires one before it shows an item at all).
//
// The object reads each call's arguments itself, checks them against the signature it
// advertises and the model's limits (before demarshalling more than those limits), and
// answers from DBusMenuModel; so every advertised method is callable with exactly its
// advertised signature, and no request costs more than the menu is worth. The lists QtDBus
// reads before any handler (of strings, in variants) are counted by the guard exportOn turns
// on for the connection (DBusRequestGuard.h).
class DBusMenu : public QDBusVirtualObject {
    Q_OBJECT

public:
    static constexpr const char* kObjectPath = "/MenuBar";
    static constexpr const char* kInterface = "com.canonical.dbusmenu";

    explicit DBusMenu(const std::vector<QString>& labels, QObject* parent = nullptr);
    ~DBusMenu() override;

    bool exportOn(QDBusConnection bus);
    void unexport();

    const DBusMenuModel& model() const { return m_model; }
    // New labels (another language): hosts are told with LayoutUpdated and fetch them again.
    void setLabels(const std::vector<QString>& labels);

    // QDBusVirtualObject
    QString introspect(const QString& path) const override;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

    // The reply to `message` (a method call on the menu's path), or an error reply.
    QDBusMessage answer(const QDBusMessage& message);

signals:
    // The item at `index` (0-based, in the order of the labels) was chosen.
    void triggered(int index);
    // The host is about to show the menu (AboutToShow on the root, as GNOME sends it).
    void aboutToShow();

private:
    QDBusMessage answerProperties(const QDBusMessage& message) const;
    void choose(const std::vector<int>& chosen);

    DBusMenuModel m_model;
    uint m_revision = 1;
    std::optional<QDBusConnection> m_bus;
};

} // namespace voltari

Q_DECLARE_METATYPE(voltari::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(voltari::DBusMenuItemProperties)
Q_DECLARE_METATYPE(voltari::DBusMenuEvent)

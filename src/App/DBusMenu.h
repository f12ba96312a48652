// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <vector>

namespace voltari {

// (id, properties, children): one node of a com.canonical.dbusmenu layout, children as variants.
struct DBusMenuLayoutItem {
    int id = 0;
    QVariantMap properties;
    QList<DBusMenuLayoutItem> children;
};

// (id, properties): an item's properties, as GetGroupProperties answers them.
struct DBusMenuItemProperties {
    int id = 0;
    QVariantMap properties;
};
using DBusMenuItemPropertiesList = QList<DBusMenuItemProperties>;

// (id, event, data, timestamp): one entry of EventGroup.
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
// Items are numbered from 1 in the order given; the root is 0.
class DBusMenu : public QObject {
    Q_OBJECT

public:
    static constexpr const char* kObjectPath = "/MenuBar";
    static constexpr const char* kInterface = "com.canonical.dbusmenu";

    // Labels as shown; "_" is taken literally (escaped for the mnemonic syntax).
    explicit DBusMenu(const std::vector<QString>& labels, QObject* parent = nullptr);
    ~DBusMenu() override;

    bool exportOn(QDBusConnection bus);
    void unexport();

    // The layout from `parentId` down `depth` levels (-1: all), with only `propertyNames`
    // (empty: all); absent for an unknown id.
    std::optional<DBusMenuLayoutItem> layout(int parentId, int depth, const QStringList& propertyNames) const;
    DBusMenuItemPropertiesList properties(const QList<int>& ids, const QStringList& propertyNames) const;
    // Handles one event; false for an unknown id.
    bool handleEvent(int id, const QString& eventId);

signals:
    // The item at `index` (0-based, in the order of the labels) was chosen.
    void triggered(int index);

private:
    QVariantMap itemProperties(int id, const QStringList& propertyNames) const;

    std::vector<QString> m_labels;
    std::optional<QDBusConnection> m_bus;
};

} // namespace voltari

Q_DECLARE_METATYPE(voltari::DBusMenuLayoutItem)
Q_DECLARE_METATYPE(voltari::DBusMenuItemProperties)
Q_DECLARE_METATYPE(voltari::DBusMenuEvent)

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DBusMenu.h"

#include <QDBusAbstractAdaptor>
#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMetaObject>

namespace voltari {

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant variant;
        argument >> variant;
        DBusMenuLayoutItem child;
        qvariant_cast<QDBusArgument>(variant.variant()) >> child;
        item.children.append(child);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuItemProperties& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuEvent& event)
{
    argument.beginStructure();
    argument << event.id << event.eventId << event.data << event.timestamp;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuEvent& event)
{
    argument.beginStructure();
    argument >> event.id >> event.eventId >> event.data >> event.timestamp;
    argument.endStructure();
    return argument;
}

void registerDBusMenuTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<DBusMenuLayoutItem>();
        qDBusRegisterMetaType<DBusMenuItemProperties>();
        qDBusRegisterMetaType<DBusMenuItemPropertiesList>();
        qDBusRegisterMetaType<DBusMenuEvent>();
        qDBusRegisterMetaType<DBusMenuEventList>();
        qDBusRegisterMetaType<QList<int>>();
        return true;
    }();
    Q_UNUSED(registered);
}

// com.canonical.dbusmenu, version 3, with the group calls newer clients try first.
class DBusMenuAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.canonical.dbusmenu")
    Q_CLASSINFO("D-Bus Introspection",
        "<interface name=\"com.canonical.dbusmenu\">"
        "<property name=\"Version\" type=\"u\" access=\"read\"/>"
        "<property name=\"TextDirection\" type=\"s\" access=\"read\"/>"
        "<property name=\"Status\" type=\"s\" access=\"read\"/>"
        "<property name=\"IconThemePath\" type=\"as\" access=\"read\"/>"
        "<method name=\"GetLayout\">"
        "<arg name=\"parentId\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"recursionDepth\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"propertyNames\" type=\"as\" direction=\"in\"/>"
        "<arg name=\"revision\" type=\"u\" direction=\"out\"/>"
        "<arg name=\"layout\" type=\"(ia{sv}av)\" direction=\"out\"/>"
        "</method>"
        "<method name=\"GetGroupProperties\">"
        "<arg name=\"ids\" type=\"ai\" direction=\"in\"/>"
        "<arg name=\"propertyNames\" type=\"as\" direction=\"in\"/>"
        "<arg name=\"properties\" type=\"a(ia{sv})\" direction=\"out\"/>"
        "</method>"
        "<method name=\"GetProperty\">"
        "<arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"name\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"value\" type=\"v\" direction=\"out\"/>"
        "</method>"
        "<method name=\"Event\">"
        "<arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"eventId\" type=\"s\" direction=\"in\"/>"
        "<arg name=\"data\" type=\"v\" direction=\"in\"/>"
        "<arg name=\"timestamp\" type=\"u\" direction=\"in\"/>"
        "</method>"
        "<method name=\"EventGroup\">"
        "<arg name=\"events\" type=\"a(isvu)\" direction=\"in\"/>"
        "<arg name=\"idErrors\" type=\"ai\" direction=\"out\"/>"
        "</method>"
        "<method name=\"AboutToShow\">"
        "<arg name=\"id\" type=\"i\" direction=\"in\"/>"
        "<arg name=\"needUpdate\" type=\"b\" direction=\"out\"/>"
        "</method>"
        "<method name=\"AboutToShowGroup\">"
        "<arg name=\"ids\" type=\"ai\" direction=\"in\"/>"
        "<arg name=\"updatesNeeded\" type=\"ai\" direction=\"out\"/>"
        "<arg name=\"idErrors\" type=\"ai\" direction=\"out\"/>"
        "</method>"
        "<signal name=\"ItemsPropertiesUpdated\">"
        "<arg name=\"updatedProps\" type=\"a(ia{sv})\"/>"
        "<arg name=\"removedProps\" type=\"a(ias)\"/>"
        "</signal>"
        "<signal name=\"LayoutUpdated\">"
        "<arg name=\"revision\" type=\"u\"/>"
        "<arg name=\"parent\" type=\"i\"/>"
        "</signal>"
        "<signal name=\"ItemActivationRequested\">"
        "<arg name=\"id\" type=\"i\"/>"
        "<arg name=\"timestamp\" type=\"u\"/>"
        "</signal>"
        "</interface>")
    Q_PROPERTY(uint Version READ version)
    Q_PROPERTY(QString TextDirection READ textDirection)
    Q_PROPERTY(QString Status READ status)
    Q_PROPERTY(QStringList IconThemePath READ iconThemePath)

public:
    explicit DBusMenuAdaptor(DBusMenu* menu) : QDBusAbstractAdaptor(menu), m_menu(menu) {}

    uint version() const { return 3; }
    QString textDirection() const
    {
        return QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr");
    }
    QString status() const { return QStringLiteral("normal"); }
    QStringList iconThemePath() const { return {}; }

public slots:
    // An unknown id answers as an empty item: the menu is fixed, so only a confused client asks.
    // Qualified: out-parameters are matched by the type name as written here.
    uint GetLayout(int parentId, int recursionDepth, const QStringList& propertyNames,
                   voltari::DBusMenuLayoutItem& layout)
    {
        layout = m_menu->layout(parentId, recursionDepth, propertyNames).value_or(DBusMenuLayoutItem{parentId, {}, {}});
        return kRevision;
    }

    DBusMenuItemPropertiesList GetGroupProperties(const QList<int>& ids, const QStringList& propertyNames)
    {
        return m_menu->properties(ids, propertyNames);
    }

    QDBusVariant GetProperty(int id, const QString& name)
    {
        const DBusMenuItemPropertiesList found = m_menu->properties({id}, {name});
        return QDBusVariant(found.isEmpty() ? QVariant(QString()) : found.front().properties.value(name, QString()));
    }

    void Event(int id, const QString& eventId, const QDBusVariant&, uint) { m_menu->handleEvent(id, eventId); }

    QList<int> EventGroup(const DBusMenuEventList& events)
    {
        QList<int> idErrors;
        for (const DBusMenuEvent& event : events) {
            if (!m_menu->handleEvent(event.id, event.eventId)) {
                idErrors.append(event.id);
            }
        }
        return idErrors;
    }

    // The menu never changes while it is open.
    bool AboutToShow(int) { return false; }
    QList<int> AboutToShowGroup(const QList<int>&, QList<int>& idErrors)
    {
        idErrors.clear();
        return {};
    }

signals:
    void LayoutUpdated(uint revision, int parent);
    void ItemActivationRequested(int id, uint timestamp);

private:
    static constexpr uint kRevision = 1;

    DBusMenu* m_menu;
};

namespace {

constexpr int kRootId = 0;

// dbusmenu labels use "_" for a mnemonic; a literal one is doubled.
QString escapedLabel(const QString& label)
{
    QString escaped = label;
    return escaped.replace(QLatin1Char('_'), QStringLiteral("__"));
}

} // namespace

DBusMenu::DBusMenu(const std::vector<QString>& labels, QObject* parent) : QObject(parent), m_labels(labels)
{
    registerDBusMenuTypes();
    new DBusMenuAdaptor(this);
}

DBusMenu::~DBusMenu()
{
    unexport();
}

bool DBusMenu::exportOn(QDBusConnection bus)
{
    unexport();
    if (!bus.registerObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::ExportAdaptors)) {
        return false;
    }
    m_bus = std::move(bus);
    return true;
}

void DBusMenu::unexport()
{
    if (m_bus) {
        m_bus->unregisterObject(QString::fromLatin1(kObjectPath));
        m_bus.reset();
    }
}

QVariantMap DBusMenu::itemProperties(int id, const QStringList& propertyNames) const
{
    QVariantMap all;
    if (id == kRootId) {
        all.insert(QStringLiteral("children-display"), QStringLiteral("submenu"));
    } else {
        all.insert(QStringLiteral("label"), escapedLabel(m_labels[std::size_t(id - 1)]));
        all.insert(QStringLiteral("enabled"), true);
        all.insert(QStringLiteral("visible"), true);
    }
    if (propertyNames.isEmpty()) {
        return all;
    }
    QVariantMap chosen;
    for (const QString& name : propertyNames) {
        if (auto found = all.constFind(name); found != all.constEnd()) {
            chosen.insert(name, *found);
        }
    }
    return chosen;
}

std::optional<DBusMenuLayoutItem> DBusMenu::layout(int parentId, int depth, const QStringList& propertyNames) const
{
    if (parentId < kRootId || parentId > int(m_labels.size())) {
        return std::nullopt;
    }
    DBusMenuLayoutItem item{parentId, itemProperties(parentId, propertyNames), {}};
    if (parentId == kRootId && depth != 0) {
        for (int id = 1; id <= int(m_labels.size()); ++id) {
            item.children.append(DBusMenuLayoutItem{id, itemProperties(id, propertyNames), {}});
        }
    }
    return item;
}

DBusMenuItemPropertiesList DBusMenu::properties(const QList<int>& ids, const QStringList& propertyNames) const
{
    DBusMenuItemPropertiesList result;
    for (int id : ids) {
        if (id >= kRootId && id <= int(m_labels.size())) {
            result.append(DBusMenuItemProperties{id, itemProperties(id, propertyNames)});
        }
    }
    return result;
}

bool DBusMenu::handleEvent(int id, const QString& eventId)
{
    if (id < kRootId || id > int(m_labels.size())) {
        return false;
    }
    if (id != kRootId && eventId == QLatin1String("clicked")) {
        // After the reply: what the item does (quitting, say) must not cut the call short.
        QMetaObject::invokeMethod(this, [this, id] { emit triggered(id - 1); }, Qt::QueuedConnection);
    }
    return true;
}

} // namespace voltari

#include "DBusMenu.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DBusMenu.h"

#include "App/DBusRequestGuard.h"

#include <QDBusMetaType>
#include <QGuiApplication>
#include <QMetaObject>

namespace voltari {

// Serves a fixed menu over D-Bus: the stream operators turn the menu's structures into wire form
// and back, and DBusMenu answers the calls. A call enters handleMessage, which passes it to
// answer; that picks a branch by member and signature, takes the result from m_model (or from
// answerProperties for the properties interface) and hands back a reply for handleMessage to send.
// Clicks leave through choose as queued triggered signals. The types must be registered before a
// reply carries them, which the constructor sees to. m_bus is set while the menu is exported, and
// m_revision counts label changes.
QDBusArgument& operator<<(QDBusArgument& argument, const DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument << item.id << item.properties;
    // Children travel as an array of variants because a D-Bus signature cannot refer to itself:
    // the item is (ia{sv}av), not a structure holding its own type. Marshalling each boxed child
    // calls this operator again, so the tree is written depth first.
    argument.beginArray(QMetaType::fromType<QDBusVariant>());
    for (const DBusMenuLayoutItem& child : item.children) {
        argument << QDBusVariant(QVariant::fromValue(child));
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Reads the fields in the order the writer puts them, and recurses once per level of children.
const QDBusArgument& operator>>(const QDBusArgument& argument, DBusMenuLayoutItem& item)
{
    argument.beginStructure();
    argument >> item.id >> item.properties;
    // The loop below appends, so an item that is reused would otherwise keep its former children.
    item.children.clear();
    argument.beginArray();
    while (!argument.atEnd()) {
        QDBusVariant variant;
        argument >> variant;
        DBusMenuLayoutItem child;
        // A structure inside a variant arrives as a QDBusArgument still to be read, not as a
        // DBusMenuLayoutItem, so it is unwrapped first and then read by this same operator.
        qvariant_cast<QDBusArgument>(variant.variant()) >> child;
        item.children.append(child);
    }
    argument.endArray();
    argument.endStructure();
    return argument;
}

// Wire form (ia{sv}). The order of the fields is the protocol's and must match the reader below
// and the signature in kIntrospection.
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

// Wire form (isvu), the element type of EventGroup's array; a field moved here must move in the
// reader too.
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
    // The static's initialiser runs once per process, however many menus are built, and C++ makes
    // concurrent first calls wait for it. Without the registration QtDBus has no way to marshal
    // these types when they sit in a QVariant.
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

namespace {

const QString kPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kLimitsExceeded = QStringLiteral("org.freedesktop.DBus.Error.LimitsExceeded");

// com.canonical.dbusmenu, version 3, with the group calls newer clients try first.
const char kIntrospection[] =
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
        "</interface>";

// An array of int32 from a call's argument, read one element at a time so that an array
// longer than the model serves is refused after kMaxRequestEntries + 1 elements.
std::optional<QList<int>> boundedIntArray(const QVariant& value)
{
    // QtDBus hands over an array of integers as an unread QDBusArgument; a value of another type
    // holds no array to walk, so the result is absent.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    QList<int> ids;
    argument.beginArray();
    while (!argument.atEnd()) {
        // Counts the element about to be read: with 256 ids held and one more waiting, the test is
        // on 257 and fails before that id is read. An array of exactly 256 passes, since atEnd()
        // ends the loop first.
        if (!DBusMenuModel::isWithinLimits(ids.size() + 1)) {
            // Ends the array unread: the inner reader holds the message until it does.
            argument.endArray();
            return std::nullopt;
        }
        int id = 0;
        argument >> id;
        ids.append(id);
    }
    argument.endArray();
    return ids;
}

// EventGroup's a(isvu), read the same way.
std::optional<std::vector<DBusMenuEventRequest>> boundedEvents(const QVariant& value)
{
    if (value.metaType() != QMetaType::fromType<QDBusArgument>()) {
        return std::nullopt;
    }
    const QDBusArgument argument = value.value<QDBusArgument>();
    std::vector<DBusMenuEventRequest> events;
    argument.beginArray();
    while (!argument.atEnd()) {
        // The cast is there because the vector's size is unsigned while the limit check takes a
        // signed count.
        if (!DBusMenuModel::isWithinLimits(qsizetype(events.size()) + 1)) {
            argument.endArray();
            return std::nullopt;
        }
        DBusMenuEvent event;
        // The whole structure has to be read to move on to the next one, even though its data and
        // timestamp are then dropped.
        argument >> event;
        events.push_back(DBusMenuEventRequest{event.id, event.eventId});
    }
    argument.endArray();
    return events;
}

// Keeps the element type in the QVariant, so an empty list still goes out as an empty "ai" and the
// reply keeps its advertised signature.
QVariant listValue(const QList<int>& ids)
{
    return QVariant::fromValue(ids);
}

} // namespace

DBusMenu::DBusMenu(const std::vector<QString>& labels, QObject* parent) : QDBusVirtualObject(parent), m_model(labels)
{
    registerDBusMenuTypes();
}

DBusMenu::~DBusMenu()
{
    // Does nothing if the menu was not exported or has already been withdrawn.
    unexport();
}

bool DBusMenu::exportOn(QDBusConnection bus)
{
    // Withdrawn first, so the menu is on one connection at a time. If the registration below then
    // fails, the menu is exported nowhere, even if it was before the call.
    unexport();
    if (!bus.registerVirtualObject(QString::fromLatin1(kObjectPath), this, QDBusConnection::SingleNode)) {
        return false;
    }
    // Qt reads a call's lists of strings and its variants in full before answer() sees them;
    // the guard refuses oversized ones unread, on every path of the connection (a call to a
    // path nobody serves is read in full too). Nothing this process serves takes more.
    guardIncomingCalls(bus, DBusRequestLimits{DBusMenuModel::kMaxRequestEntries, DBusMenuModel::kMaxEntriesInAll});
    // Set last, after the registration succeeded: unexport() and setLabels() take a filled m_bus
    // to mean that the path is registered. The guard above needs `bus` before it is moved from.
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

void DBusMenu::setLabels(const std::vector<QString>& labels)
{
    // Equal labels cost nothing: no new revision, and no signal that would make hosts fetch the
    // same layout again.
    if (labels == m_model.labels()) {
        return;
    }
    m_model = DBusMenuModel(labels);
    // Raised before the signal is built, so the number announced is the one GetLayout then
    // returns: the first change announces 2. It also rises while the menu is not exported.
    ++m_revision;
    if (m_bus) {
        QDBusMessage updated = QDBusMessage::createSignal(QString::fromLatin1(kObjectPath),
                                                          QString::fromLatin1(kInterface),
                                                          QStringLiteral("LayoutUpdated"));
        // Parent 0 is the root, so the whole layout is declared stale. The argument types, uint
        // then int, match the "u" and "i" advertised for the signal.
        updated << m_revision << 0;
        m_bus->send(updated);
    }
}

// The path is ignored because the object is registered for a single node. The signatures in this
// text are repeated by hand in answer(), so a change to one needs the same change in the other.
QString DBusMenu::introspect(const QString&) const
{
    return QString::fromLatin1(kIntrospection);
}

bool DBusMenu::handleMessage(const QDBusMessage& message, const QDBusConnection& connection)
{
    // Introspection is Qt's: it wraps introspect() with the standard interfaces.
    if (message.interface() == QLatin1String("org.freedesktop.DBus.Introspectable")) {
        return false;
    }
    const QDBusMessage reply = answer(message);
    // A caller that asked for no reply still has its call carried out; just the answer is dropped.
    if (message.isReplyRequired()) {
        connection.send(reply);
    }
    // True tells Qt the call is dealt with, error replies included; false would make Qt go on to
    // handle it itself.
    return true;
}

QDBusMessage DBusMenu::answerProperties(const QDBusMessage& message) const
{
    // The C++ types decide the wire types: uint gives "u" and QStringList gives "as", as
    // advertised. The map is built anew for each call, so TextDirection follows the current layout
    // direction.
    const QVariantMap all{
        {QStringLiteral("Version"), QVariant::fromValue(uint(3))},
        {QStringLiteral("TextDirection"),
         QGuiApplication::layoutDirection() == Qt::RightToLeft ? QStringLiteral("rtl") : QStringLiteral("ltr")},
        {QStringLiteral("Status"), QStringLiteral("normal")},
        {QStringLiteral("IconThemePath"), QStringList()},
    };
    const QString member = message.member();
    const QString signature = message.signature();
    const QVariantList arguments = message.arguments();
    // Worked out before the signature is known, hence the test for an empty argument list.
    const bool ours = !arguments.isEmpty() && arguments[0].toString() == QLatin1String(kInterface);
    if (member == QLatin1String("Get") && signature == QLatin1String("ss")) {
        if (!ours || !all.contains(arguments[1].toString())) {
            return message.createErrorReply(kInvalidArgs, QStringLiteral("No such property"));
        }
        // The QDBusVariant makes the reply a "v", as Get promises; the bare value would go out
        // with its own type.
        return message.createReply(QVariant::fromValue(QDBusVariant(all.value(arguments[1].toString()))));
    }
    if (member == QLatin1String("GetAll") && signature == QLatin1String("s")) {
        // Another interface's name gets an empty map here, where Get answers with an error.
        return message.createReply(QVariant::fromValue(ours ? all : QVariantMap()));
    }
    if (member == QLatin1String("Set") && signature == QLatin1String("ssv")) {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.PropertyReadOnly"),
                                        QStringLiteral("The menu's properties are read-only"));
    }
    return message.createErrorReply(kUnknownMethod, QStringLiteral("No method %1 with signature '%2'")
                                                        .arg(member, signature));
}

// Each branch tests the signature along with the member, and that is what makes its indexing into
// `arguments` valid: "iias" guarantees three entries. A new branch must test both as well.
QDBusMessage DBusMenu::answer(const QDBusMessage& message)
{
    if (message.interface() == kPropertiesInterface) {
        return answerProperties(message);
    }
    // D-Bus lets a caller leave the interface out; such a call is taken as meant for the menu's
    // own.
    if (!message.interface().isEmpty() && message.interface() != QLatin1String(kInterface)) {
        return message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"),
                                        QStringLiteral("No interface %1").arg(message.interface()));
    }
    const QString member = message.member();
    const QString signature = message.signature();
    const QVariantList arguments = message.arguments();
    const auto limitsExceeded = [&message] {
        return message.createErrorReply(kLimitsExceeded,
                                        QStringLiteral("More than %1 entries in one request")
                                            .arg(DBusMenuModel::kMaxRequestEntries));
    };

    if (member == QLatin1String("GetLayout") && signature == QLatin1String("iias")) {
        const QStringList names = arguments[2].toStringList();
        if (!DBusMenuModel::isWithinLimits(names.size())) {
            return limitsExceeded();
        }
        const int parentId = arguments[0].toInt();
        // An unknown id answers as an empty item: the menu is fixed, so only a confused client asks.
        const DBusMenuLayoutItem layout =
            m_model.layout(parentId, arguments[1].toInt(), names).value_or(DBusMenuLayoutItem{parentId, {}, {}});
        // The list gives the reply two separate arguments, the revision and then the layout.
        return message.createReply(QVariantList{QVariant::fromValue(m_revision), QVariant::fromValue(layout)});
    }
    if (member == QLatin1String("GetGroupProperties") && signature == QLatin1String("aias")) {
        const QStringList names = arguments[1].toStringList();
        const std::optional<QList<int>> ids = boundedIntArray(arguments[0]);
        if (!ids || !DBusMenuModel::isWithinLimits(names.size())) {
            return limitsExceeded();
        }
        return message.createReply(QVariant::fromValue(m_model.groupProperties(*ids, names)));
    }
    if (member == QLatin1String("GetProperty") && signature == QLatin1String("is")) {
        const std::optional<QVariant> value = m_model.property(arguments[0].toInt(), arguments[1].toString());
        if (!value) {
            return message.createErrorReply(kInvalidArgs, QStringLiteral("No such item or property"));
        }
        return message.createReply(QVariant::fromValue(QDBusVariant(*value)));
    }
    if (member == QLatin1String("Event") && signature == QLatin1String("isvu")) {
        // A single event goes through the model as a group of one, so both calls follow the same
        // rules. Ids count from 1 and chosen entries from 0: "clicked" on id 2 yields chosen {1}
        // and, later, triggered(1).
        const DBusMenuModel::EventsOutcome outcome =
            m_model.events({DBusMenuEventRequest{arguments[0].toInt(), arguments[1].toString()}});
        choose(outcome.chosen);
        if (!outcome.idErrors.isEmpty()) {
            return message.createErrorReply(kInvalidArgs, QStringLiteral("No item %1").arg(arguments[0].toInt()));
        }
        return message.createReply();
    }
    if (member == QLatin1String("EventGroup") && signature == QLatin1String("a(isvu)")) {
        const std::optional<std::vector<DBusMenuEventRequest>> events = boundedEvents(arguments[0]);
        if (!events) {
            return limitsExceeded();
        }
        const DBusMenuModel::EventsOutcome outcome = m_model.events(*events);
        // Known entries take effect even when others in the group are unknown; the unknown ids are
        // listed in the reply, whereas Event turns one into an error.
        choose(outcome.chosen);
        return message.createReply(listValue(outcome.idErrors));
    }
    if (member == QLatin1String("AboutToShow") && signature == QLatin1String("i")) {
        if (arguments[0].toInt() == 0) {
            // Emitted before the reply is built, so directly connected slots have finished by the
            // time the host gets its answer.
            emit aboutToShow();
        }
        return message.createReply(false);
    }
    if (member == QLatin1String("AboutToShowGroup") && signature == QLatin1String("ai")) {
        const std::optional<QList<int>> ids = boundedIntArray(arguments[0]);
        if (!ids) {
            return limitsExceeded();
        }
        const DBusMenuModel::AboutToShowOutcome outcome = m_model.aboutToShow(*ids);
        return message.createReply(QVariantList{listValue(outcome.updatesNeeded), listValue(outcome.idErrors)});
    }
    // Also reached by a known member with the wrong signature, such as GetLayout with "ii", which
    // is why the text names both.
    return message.createErrorReply(kUnknownMethod,
                                    QStringLiteral("No method %1 with signature '%2' on interface %3")
                                        .arg(member, signature, QString::fromLatin1(kInterface)));
}

// Queues one call per entry, so {1, 0} emits triggered(1) and then triggered(0) once the event
// loop runs. With `this` as the context, calls still pending when the menu is destroyed are
// dropped.
void DBusMenu::choose(const std::vector<int>& chosen)
{
    for (int index : chosen) {
        // After the reply: what the item does (quitting, say) must not cut the call short.
        QMetaObject::invokeMethod(this, [this, index] { emit triggered(index); }, Qt::QueuedConnection);
    }
}

} // namespace voltari

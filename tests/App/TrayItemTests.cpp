// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DBusMenu.h"
#include "App/DBusRequestGuard.h"
#include "App/StatusNotifierItem.h"
#include "App/TrayContent.h"
#include "App/TrayItem.h"
#include "App/TrayPresenter.h"
#include "Desktop/TextStyles.h"
#include "Views/MenuBar/MenuBarBatteryImage.h"
#include "Desktop/PreferenceStore.h"
#include "Desktop/UserLocale.h"
#include "ViewModels/BatteryMonitor.h"

#include "Fakes/FakeStatusNotifierWatcher.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "Fakes/PrivateSessionBus.h"
#include "Fakes/ResidentMemory.h"

#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDBusVirtualObject>
#include <QElapsedTimer>
#include <QProcess>
#include <QSignalSpy>
#include <QSvgRenderer>
#include <QTest>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace voltari {
namespace {

const QString kFigureSpace = QString(QChar(0x2007));

// A private session bus for the whole program: never the user's, whose watcher name has a
// single owner.
testing::PrivateSessionBus& privateBus()
{
    static testing::PrivateSessionBus bus;
    return bus;
}

// A panel: the watcher on a connection of its own, as another process would have it.
struct FakeWatcher : testing::FakeStatusNotifierWatcher {
    FakeWatcher() : testing::FakeStatusNotifierWatcher(privateBus().connect()) {}
};

// Records every signal the item sends, by name.
class SignalRecorder : public QObject {
    Q_OBJECT

public:
    QStringList names;
    QList<QDBusMessage> messages;

    // Waits up to 5 s for `count` signals in all.
    void waitFor(qsizetype count)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (names.size() < count && elapsed.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

public slots:
    void record(const QDBusMessage& message)
    {
        names.append(message.member());
        messages.append(message);
    }
};

PropertyMap batteryAt(std::int64_t level, int systemMilliwatts, int batteryMilliwatts = 0, bool connected = true)
{
    return PropertyMap{{"CurrentCapacity", level},
                       {"ExternalConnected", connected},
                       {"IsCharging", batteryMilliwatts > 0},
                       {"PowerTelemetryData",
                        PropertyMap{{"SystemLoad", systemMilliwatts}, {"BatteryPower", batteryMilliwatts}}}};
}

// The monitor on the project's fakes, a store in a temporary directory, the item on the
// private bus, and a host connection to look at it from outside.
struct TrayHarness {
    TrayHarness()
    {
        registry = monitorHarness.registry;
        monitor = monitorHarness.monitor.get();
        registry->setProperties(batteryAt(87, 12'500, 10'000));
        monitor->refreshNow();
        preferences = std::make_unique<PreferenceStore>(
            std::make_unique<QSettings>(settingsDir.filePath("Voltari.conf"), QSettings::IniFormat));
        itemBus = privateBus().connect();
        hostBus = privateBus().connect();
        item = std::make_unique<TrayItem>(*monitor, *preferences, itemBus);
    }

    ~TrayHarness()
    {
        item.reset();
        QDBusConnection::disconnectFromBus(itemBus.name());
        QDBusConnection::disconnectFromBus(hostBus.name());
    }

    // Shows the item and waits until the watcher has it and it reports the host.
    void showRegistered(FakeWatcher& watcher)
    {
        QSignalSpy hostChanged(item.get(), &TrayItem::hostChanged);
        item->show();
        ASSERT_TRUE(hostChanged.count() > 0 || hostChanged.wait(5000));
        ASSERT_EQ(item->host(), TrayItem::Host::StatusNotifier);
        ASSERT_EQ(watcher.registrations().size(), 1);
    }

    QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(itemBus.baseService(), path, interface, method);
        message.setArguments(arguments);
        QDBusPendingCallWatcher pending(hostBus.asyncCall(message));
        QSignalSpy finished(&pending, &QDBusPendingCallWatcher::finished);
        if (!pending.isFinished()) {
            finished.wait(5000);
        }
        return pending.reply();
    }

    QVariantMap itemProperties()
    {
        const QDBusMessage reply = call(QStringLiteral("/StatusNotifierItem"),
                                        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"),
                                        {QStringLiteral("org.kde.StatusNotifierItem")});
        return qdbus_cast<QVariantMap>(reply.arguments().value(0));
    }

    // Subscribes `recorder` to every signal of the item's interface.
    void record(SignalRecorder& recorder)
    {
        hostBus.connect(itemBus.baseService(), QStringLiteral("/StatusNotifierItem"),
                        QStringLiteral("org.kde.StatusNotifierItem"), QString(), &recorder,
                        SLOT(record(QDBusMessage)));
    }

    // A round trip to the item, then a moment for the signals sent before it to be delivered
    // (they come through the host connection's thread, beside the reply).
    void settle()
    {
        call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 50) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }

    QTemporaryDir settingsDir;
    testing::MonitorHarness monitorHarness;
    testing::FakeBatteryRegistry* registry = nullptr;
    BatteryMonitor* monitor = nullptr;
    std::unique_ptr<PreferenceStore> preferences;
    QDBusConnection itemBus{QString()};
    QDBusConnection hostBus{QString()};
    std::unique_ptr<TrayItem> item;
};

template <typename T>
T demarshalled(const QVariant& value)
{
    return qdbus_cast<T>(value.value<QDBusArgument>());
}

// The colour of the item's first opaque pixel in the 22 px picture, as its bytes arrive (A, R, G, B).
std::optional<QByteArray> firstOpaquePixel(const StatusNotifierPixmap& pixmap)
{
    for (qsizetype offset = 0; offset + 4 <= pixmap.argbBigEndian.size(); offset += 4) {
        if (uchar(pixmap.argbBigEndian[offset]) == 0xff) {
            return pixmap.argbBigEndian.mid(offset, 4);
        }
    }
    return std::nullopt;
}

class TrayItemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Before the monitor's harness, which would otherwise make a plain QCoreApplication.
        testing::ensureGuiApplication();
        ASSERT_FALSE(privateBus().address().isEmpty()) << "dbus-daemon did not start";
    }
};

TEST_F(TrayItemTest, RegistersByItsUniqueNameAndCarriesWhatEachHostReads)
{
    FakeWatcher watcher;
    ASSERT_TRUE(watcher.isOwner());
    TrayHarness harness;
    harness.showRegistered(watcher);
    EXPECT_EQ(watcher.registrations().front().first, harness.itemBus.baseService());
    EXPECT_EQ(watcher.registrations().front().second, harness.itemBus.baseService());

    const QVariantMap properties = harness.itemProperties();
    EXPECT_EQ(properties.value("Id").toString(), "voltari");
    EXPECT_EQ(properties.value("Category").toString(), "Hardware");
    EXPECT_EQ(properties.value("Status").toString(), "Active");
    ASSERT_TRUE(properties.contains("ItemIsMenu"));
    EXPECT_FALSE(properties.value("ItemIsMenu").toBool());
    EXPECT_EQ(properties.value("Menu").value<QDBusObjectPath>().path(), "/MenuBar");
    // A title that stays put: Plasma orders its tray by it.
    EXPECT_EQ(properties.value("Title").toString(), "Voltari");
    EXPECT_EQ(properties.value("IconAccessibleDesc").toString(), "Battery 87 percent, Charging");
    // 12.5 W rounds half away from zero; two figure spaces make up "100%" over "87%".
    EXPECT_EQ(properties.value("XAyatanaLabel").toString(), QString("87% · 13 W") + kFigureSpace + kFigureSpace);
    EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), "100% · 000 W");

    const auto toolTip = demarshalled<StatusNotifierToolTip>(properties.value("ToolTip"));
    EXPECT_EQ(toolTip.title, "87% · 13 W");
    EXPECT_EQ(toolTip.description, "Charging");

    const auto pixmaps = demarshalled<StatusNotifierPixmaps>(properties.value("IconPixmap"));
    // GNOME's 16 px slot gets a picture of its own, as do the common 22 and 24 px ones, and the
    // vector glyph at 32 and 44 px for scaled panels.
    ASSERT_EQ(pixmaps.size(), 5);
    const int sides[] = {16, 22, 24, 32, 44};
    for (int index : {0, 1, 2, 3, 4}) {
        const int side = sides[index];
        EXPECT_EQ(pixmaps[index].width, side);
        EXPECT_EQ(pixmaps[index].height, side);
        EXPECT_EQ(pixmaps[index].argbBigEndian.size(), side * side * 4);
    }
    // At 16 px the glyph fills 15 columns from the leading edge; the last is air before the label.
    const auto alphaAt = [&](int x, int y) { return quint8(pixmaps[0].argbBigEndian[(y * 16 + x) * 4]); };
    int lastColumn = 0, inkBeside = 0;
    for (int y = 0; y < 16; ++y) {
        lastColumn += alphaAt(15, y);
        inkBeside += alphaAt(14, y) + alphaAt(0, y);
    }
    EXPECT_EQ(lastColumn, 0);
    EXPECT_GT(inkBeside, 0);
    // The whole glyph, centred across the square (a drawing cut short loses its lower rows).
    int top = 16, bottom = -1;
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            if (alphaAt(x, y) > 0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    EXPECT_GE(bottom - top + 1, 9);
    EXPECT_LE(std::abs(top - (15 - bottom)), 1) << top << ".." << bottom;
    // Alpha first, then red, green, blue: the light panel's dark grey (#2e3436).
    EXPECT_EQ(firstOpaquePixel(pixmaps[0]), QByteArray("\xff\x2e\x34\x36", 4));
}

TEST_F(TrayItemTest, MenuAnswersGetLayoutAndItsEntriesReachTheShell)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);

    const QDBusMessage reply =
        harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("GetLayout"),
                     {0, -1, QStringList()});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    ASSERT_EQ(reply.arguments().size(), 2);
    const auto root = qdbus_cast<DBusMenuLayoutItem>(reply.arguments()[1]);
    EXPECT_EQ(root.id, 0);
    EXPECT_EQ(root.properties.value("children-display").toString(), "submenu");
    QStringList labels;
    for (const DBusMenuLayoutItem& child : root.children) {
        labels.append(child.properties.value("label").toString());
    }
    EXPECT_EQ(labels, (QStringList{"Open Dashboard", "History…", "Settings…", "Quit Voltari"}));

    QSignalSpy dashboard(harness.item.get(), &TrayItem::dashboardRequested);
    QSignalSpy history(harness.item.get(), &TrayItem::historyRequested);
    QSignalSpy settings(harness.item.get(), &TrayItem::settingsRequested);
    QSignalSpy quit(harness.item.get(), &TrayItem::quitRequested);
    for (int id : {1, 2, 3, 4}) {
        harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                     {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), 0u});
    }
    // "opened" on the root is only news, not a choice.
    harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                 {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(QString())), 0u});
    EXPECT_TRUE(quit.count() == 1 || quit.wait(2000));
    EXPECT_EQ(dashboard.count(), 1);
    EXPECT_EQ(history.count(), 1);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(quit.count(), 1);
}

// An argument of the given type that the menu accepts, by the argument's name where the type
// alone does not tell.
QVariant validArgument(const QString& type, const QString& name)
{
    if (type == "i") {
        return name == "id" ? 1 : 0;
    }
    if (type == "u") {
        return 0u;
    }
    if (type == "s") {
        if (name == "orientation") {
            return QStringLiteral("vertical");
        }
        return name == "eventId" ? QStringLiteral("opened") : QStringLiteral("label");
    }
    if (type == "v") {
        return QVariant::fromValue(QDBusVariant(QString()));
    }
    if (type == "as") {
        return QStringList();
    }
    if (type == "ai") {
        return QVariant::fromValue(QList<int>{0, 1, 2, 3});
    }
    if (type == "a(isvu)") {
        return QVariant::fromValue(DBusMenuEventList{{0, "opened", QDBusVariant(QString()), 0}});
    }
    ADD_FAILURE() << "no sample for type " << type.toStdString();
    return {};
}

// One interface as the object's own introspection describes it.
struct IntrospectedInterface {
    struct Method {
        QString name;
        QVariantList arguments;  // valid ones, built from the in-arguments' types and names
        QString outSignature;
    };
    std::vector<Method> methods;
    QStringList properties;
};

IntrospectedInterface introspected(const QString& xmlText, const QString& interface)
{
    IntrospectedInterface result;
    QXmlStreamReader xml(xmlText);
    bool inside = false;
    bool inMethod = false;  // a signal's arguments are no method's
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) {
            continue;
        }
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() != u"arg" && xml.name() != u"annotation") {
            inMethod = false;
        }
        if (xml.name() == u"interface") {
            inside = attributes.value("name") == interface;
        } else if (inside && xml.name() == u"method") {
            result.methods.push_back({attributes.value("name").toString(), {}, {}});
            inMethod = true;
        } else if (inside && xml.name() == u"property") {
            result.properties.append(attributes.value("name").toString());
        } else if (inside && inMethod && xml.name() == u"arg") {
            const QString type = attributes.value("type").toString();
            if (attributes.value("direction") == u"out") {
                result.methods.back().outSignature += type;
            } else {
                result.methods.back().arguments.append(validArgument(type, attributes.value("name").toString()));
            }
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    return result;
}

// Every method the item's and the menu's own introspection list answers its advertised
// in-signature with its advertised out-signature, and GetAll answers every listed property.
TEST_F(TrayItemTest, EveryMethodTheIntrospectionListsIsCallableAsAdvertised)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);

    const struct {
        const char* path;
        const char* interface;
    } objects[] = {{"/MenuBar", "com.canonical.dbusmenu"}, {"/StatusNotifierItem", "org.kde.StatusNotifierItem"}};
    for (const auto& object : objects) {
        const QString path = QString::fromLatin1(object.path);
        const QString interface = QString::fromLatin1(object.interface);
        const QDBusMessage introspection = harness.call(path, QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                        QStringLiteral("Introspect"));
        ASSERT_EQ(introspection.type(), QDBusMessage::ReplyMessage) << introspection.errorMessage().toStdString();
        const IntrospectedInterface described = introspected(introspection.arguments().value(0).toString(), interface);
        ASSERT_FALSE(described.methods.empty()) << object.path;
        for (const IntrospectedInterface::Method& method : described.methods) {
            const QDBusMessage reply = harness.call(path, interface, method.name, method.arguments);
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
                << object.path << " " << method.name.toStdString() << ": " << reply.errorName().toStdString() << " "
                << reply.errorMessage().toStdString();
            EXPECT_EQ(reply.signature(), method.outSignature) << object.path << " " << method.name.toStdString();
        }
        const QDBusMessage all = harness.call(path, QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("GetAll"), {interface});
        QStringList answered = qdbus_cast<QVariantMap>(all.arguments().value(0)).keys();
        QStringList listed = described.properties;
        answered.sort();
        listed.sort();
        EXPECT_EQ(answered, listed) << object.path;
    }

    // The menu lists the group calls newer hosts use, and refuses a wrong signature by name.
    const QDBusMessage menuIntrospection = harness.call(QStringLiteral("/MenuBar"),
                                                        QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                                        QStringLiteral("Introspect"));
    QStringList names;
    for (const auto& method :
         introspected(menuIntrospection.arguments().value(0).toString(), QStringLiteral("com.canonical.dbusmenu"))
             .methods) {
        names.append(method.name);
    }
    names.sort();
    EXPECT_EQ(names, (QStringList{"AboutToShow", "AboutToShowGroup", "Event", "EventGroup", "GetGroupProperties",
                                  "GetLayout", "GetProperty"}));
    const QDBusMessage wrong = harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                            QStringLiteral("EventGroup"), {1, QStringLiteral("clicked")});
    EXPECT_EQ(wrong.errorName(), "org.freedesktop.DBus.Error.UnknownMethod");
    const QDBusMessage version = harness.call(QStringLiteral("/MenuBar"), QStringLiteral("org.freedesktop.DBus.Properties"),
                                              QStringLiteral("Get"),
                                              {QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Version")});
    EXPECT_EQ(qdbus_cast<QDBusVariant>(version.arguments().value(0)).variant().toUInt(), 3u);
}

// A click as xfce4-panel sends it: EventGroup, one (id, "clicked", data, timestamp) entry.
TEST_F(TrayItemTest, EventGroupClicksReachTheShellAndUnknownIdsComeBack)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    QSignalSpy settings(harness.item.get(), &TrayItem::settingsRequested);
    const QDBusVariant empty{QVariant(QString())};
    const QDBusMessage reply = harness.call(
        QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("EventGroup"),
        {QVariant::fromValue(DBusMenuEventList{{3, "clicked", empty, 17}, {3, "clicked", empty, 17}, {42, "clicked", empty, 17}})});
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    EXPECT_EQ(qdbus_cast<QList<int>>(reply.arguments().value(0)), QList<int>{42});
    EXPECT_TRUE(settings.count() == 1 || settings.wait(2000));
    QCoreApplication::processEvents();
    EXPECT_EQ(settings.count(), 1);
}

// A request far beyond any menu (4 MB of ids) is refused at once: the item stays on the bus,
// its memory stays put, and the next call is answered.
TEST_F(TrayItemTest, AMillionIdRequestIsRefusedCheaplyAndTheItemStaysOnTheBus)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    QList<int> ids(1'000'000);
    for (qsizetype index = 0; index < ids.size(); ++index) {
        ids[index] = int(index % 4);
    }
    const std::optional<long long> before = testing::residentKilobytesOf();
    for (const QString& method : {QStringLiteral("GetGroupProperties"), QStringLiteral("AboutToShowGroup")}) {
        QVariantList arguments{QVariant::fromValue(ids)};
        if (method == "GetGroupProperties") {
            arguments.append(QStringList());
        }
        const QDBusMessage reply =
            harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), method, arguments);
        EXPECT_EQ(reply.errorName(), "org.freedesktop.DBus.Error.LimitsExceeded") << method.toStdString();
    }
    // Clicks likewise: a thousand events are no click.
    QSignalSpy settings(harness.item.get(), &TrayItem::settingsRequested);
    const DBusMenuEventList clicks(1000, DBusMenuEvent{2, "clicked", QDBusVariant(QString()), 0});
    const QDBusMessage flood = harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                            QStringLiteral("EventGroup"), {QVariant::fromValue(clicks)});
    EXPECT_EQ(flood.errorName(), "org.freedesktop.DBus.Error.LimitsExceeded");
    QCoreApplication::processEvents();
    EXPECT_EQ(settings.count(), 0);
    const std::optional<long long> after = testing::residentKilobytesOf();
    ASSERT_TRUE(before && after);
    // The requests themselves are 4 MB each on both connections of this process (the sanitizer
    // build keeps freed memory a while); an answer of a million entries took over 350 MB.
    EXPECT_LT(*after - *before, 96 * 1024);
    EXPECT_TRUE(harness.itemBus.isConnected());
    EXPECT_TRUE(harness.hostBus.interface()->isServiceRegistered(harness.itemBus.baseService()).value());
    const QDBusMessage layout = harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                             QStringLiteral("GetLayout"), {0, -1, QStringList()});
    EXPECT_EQ(layout.type(), QDBusMessage::ReplyMessage);
}

// A host that answers every call with a thousand names.
class ThousandNames : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        connection.send(message.createReply(QStringList(1000, QStringLiteral("name"))));
        return true;
    }
};

// The lists of a call are counted before Qt reads them, on the item's whole connection: 256
// names are served, 257 refused, also inside a variant or to a path nobody serves (where Qt
// would answer UnknownObject only after reading them all); replies to the item's own calls are
// no request and keep their length.
TEST_F(TrayItemTest, ListsBeyondTheMenusLimitsAreRefusedBeforeQtReadsThem)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    EXPECT_TRUE(guardIncomingCalls(harness.itemBus, DBusRequestLimits{DBusMenuModel::kMaxRequestEntries,
                                                                        DBusMenuModel::kMaxEntriesInAll}));
    const QStringList limit(DBusMenuModel::kMaxRequestEntries, QStringLiteral("label"));
    const QStringList beyond = limit + QStringList{QStringLiteral("label")};
    const QString menu = QStringLiteral("/MenuBar");
    const struct {
        const char* what;
        QString path;
        QString method;
        QVariantList arguments;
        bool served;
    } calls[] = {
        {"GetLayout, 256 names", menu, "GetLayout", {0, -1, limit}, true},
        {"GetLayout, 257 names", menu, "GetLayout", {0, -1, beyond}, false},
        {"GetGroupProperties, 256 names", menu, "GetGroupProperties", {QVariant::fromValue(QList<int>{1}), limit}, true},
        {"GetGroupProperties, 257 names", menu, "GetGroupProperties", {QVariant::fromValue(QList<int>{1}), beyond}, false},
        {"Event, 257 names as its data", menu, "Event",
         {1, QStringLiteral("hovered"), QVariant::fromValue(QDBusVariant(beyond)), 0u}, false},
        {"GetLayout to another path, 257 names", "/NoSuchMenu", "GetLayout", {0, -1, beyond}, false},
    };
    for (const auto& call : calls) {
        const QDBusMessage reply =
            harness.call(call.path, QStringLiteral("com.canonical.dbusmenu"), call.method, call.arguments);
        if (call.served) {
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << call.what << ": " << reply.errorMessage().toStdString();
        } else {
            EXPECT_EQ(reply.errorName().toStdString(), "org.freedesktop.DBus.Error.LimitsExceeded") << call.what;
        }
    }

    ThousandNames host;
    ASSERT_TRUE(harness.hostBus.registerVirtualObject(QStringLiteral("/Names"), &host));
    QDBusPendingCall pending = harness.itemBus.asyncCall(QDBusMessage::createMethodCall(
        harness.hostBus.baseService(), QStringLiteral("/Names"), QStringLiteral("org.example.Names"),
        QStringLiteral("List")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pending.isFinished(); }, 5000));
    EXPECT_EQ(pending.reply().arguments().value(0).toStringList().size(), 1000)
        << pending.reply().errorMessage().toStdString();
    harness.hostBus.unregisterObject(QStringLiteral("/Names"));
}

// On a charger that gives no power reading the label is the percentage alone: its guide
// reserves no watts, which left GNOME's item about 100 px of blank.
TEST_F(TrayItemTest, TheLabelsGuideReservesOnlyTheFieldsItShows)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.registry->setProperties(PropertyMap{{"CurrentCapacity", std::int64_t(87)}, {"ExternalConnected", true}});
    harness.monitor->refreshNow();
    harness.showRegistered(watcher);
    QVariantMap properties = harness.itemProperties();
    EXPECT_EQ(properties.value("XAyatanaLabel").toString(), QString("87%") + kFigureSpace);
    EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), "100%");
    harness.registry->setProperties(batteryAt(87, 12'500, 10'000));
    harness.monitor->refreshNow();
    harness.settle();
    properties = harness.itemProperties();
    EXPECT_EQ(properties.value("XAyatanaLabel").toString(), QString("87% · 13 W") + kFigureSpace + kFigureSpace);
    EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), "100% · 000 W");
}

TEST_F(TrayItemTest, WithoutABatteryTheLabelHidesUnlessAskedForAndTooltipAndSpokenTextSayNoBatteryOverTheEmptyOutline)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.registry->setProperties(std::nullopt);
    harness.monitor->refreshNow();
    ASSERT_FALSE(harness.monitor->hasBattery());
    harness.showRegistered(watcher);

    const struct {
        bool percentage;
        bool power;
        bool noBattery;
        QString label;
    } cases[] = {
        // The glyph alone, as GNOME's own indicator hides without a battery.
        {true, true, false, ""},
        {false, true, false, ""},
        {false, false, false, ""},
        // Asked for: "No battery" while a switch asks for text at all.
        {true, true, true, "No battery"},
        {false, true, true, "No battery"},
        {false, false, true, ""},
        {true, false, true, "No battery"},
        {true, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.percentage << c.power << c.noBattery);
        harness.preferences->setShowsPercentageInMenuBar(c.percentage);
        harness.preferences->setShowsPowerUsageInMenuBar(c.power);
        harness.preferences->setShowsNoBatteryInMenuBar(c.noBattery);
        const QVariantMap properties = harness.itemProperties();
        EXPECT_EQ(properties.value("XAyatanaLabel").toString(), c.label);
        EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), c.label);
        EXPECT_EQ(properties.value("Title").toString(), "Voltari");
        EXPECT_EQ(properties.value("IconAccessibleDesc").toString(), "No battery");
        const auto toolTip = demarshalled<StatusNotifierToolTip>(properties.value("ToolTip"));
        EXPECT_EQ(toolTip.title, "No battery");
        EXPECT_EQ(toolTip.description, "");
    }
    // The empty outline: what the glyph draws for an empty snapshot.
    const auto pixmaps = demarshalled<StatusNotifierPixmaps>(harness.itemProperties().value("IconPixmap"));
    ASSERT_FALSE(pixmaps.isEmpty());
    const QImage empty = TrayPresenter::renderGlyph(BatterySnapshot::empty(), qRgb(0x2e, 0x34, 0x36), 22);
    const auto sent22 = std::find_if(pixmaps.begin(), pixmaps.end(), [](const auto& pixmap) { return pixmap.width == 22; });
    ASSERT_NE(sent22, pixmaps.end());
    EXPECT_EQ(*sent22, StatusNotifierPixmap::fromImage(empty));
}

TEST_F(TrayItemTest, TheMenuFollowsALocaleChangeAndTellsTheHost)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    SignalRecorder recorder;
    harness.hostBus.connect(harness.itemBus.baseService(), QStringLiteral("/MenuBar"),
                            QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("LayoutUpdated"), &recorder,
                            SLOT(record(QDBusMessage)));
    auto labels = [&] {
        const QDBusMessage reply = harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"),
                                                QStringLiteral("GetLayout"), {0, -1, QStringList{"label"}});
        QStringList texts;
        for (const DBusMenuLayoutItem& child : qdbus_cast<DBusMenuLayoutItem>(reply.arguments().value(1)).children) {
            texts.append(child.properties.value("label").toString());
        }
        return texts;
    };
    UserLocale locale;
    locale.apply(QLocale(QStringLiteral("de_DE")));
    recorder.waitFor(1);
    const QStringList german = labels();
    locale.apply(QLocale(QStringLiteral("en_US")));
    recorder.waitFor(2);
    EXPECT_EQ(german, (QStringList{"Übersicht öffnen", "Verlauf …", "Einstellungen …", "Voltari beenden"}));
    EXPECT_EQ(labels(), (QStringList{"Open Dashboard", "History…", "Settings…", "Quit Voltari"}));
    EXPECT_EQ(recorder.names, (QStringList{"LayoutUpdated", "LayoutUpdated"}));
}

TEST_F(TrayItemTest, ActivateAsksForTheDashboardAndOneImmediateRefresh)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    // As the shell wires it: each appearance of the dashboard refreshes once.
    QObject::connect(harness.item.get(), &TrayItem::activated, harness.monitor, &BatteryMonitor::refreshNow);
    QSignalSpy activated(harness.item.get(), &TrayItem::activated);
    const std::int64_t refreshes = harness.monitor->refreshCount();

    harness.call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                 QStringLiteral("Activate"), {0, 0});
    ASSERT_EQ(activated.count(), 1);
    // (0, 0) is what hosts without a position send: no anchor.
    EXPECT_TRUE(activated.front().front().toRect().isNull());
    EXPECT_EQ(harness.monitor->refreshCount(), refreshes + 1);
}

TEST_F(TrayItemTest, TheHostsActivationTokenGoesToTheNextWindowOnce)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    EXPECT_EQ(harness.item->takeActivationToken(), std::nullopt);
    // As GNOME and Plasma on Wayland send it: the token, then the click.
    harness.call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                 QStringLiteral("ProvideXdgActivationToken"), {QStringLiteral("gnome-shell/voltari/1-0_TIME12")});
    harness.call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                 QStringLiteral("Activate"), {0, 0});
    EXPECT_EQ(harness.item->takeActivationToken(), QStringLiteral("gnome-shell/voltari/1-0_TIME12"));
    EXPECT_EQ(harness.item->takeActivationToken(), std::nullopt);
}

TEST_F(TrayItemTest, SignalsOnlyWhatAVisibleChangeTouches)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    SignalRecorder recorder;
    harness.record(recorder);
    harness.settle();

    // A new reading with the same numbers (only its time differs) shows nothing new.
    harness.monitor->refreshNow();
    harness.settle();
    EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(' ').toStdString();

    // 12.5 W to 13.4 W still reads "13 W".
    harness.registry->setProperties(batteryAt(87, 13'400, 10'000));
    harness.monitor->refreshNow();
    harness.settle();
    EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(' ').toStdString();

    // Another wattage: only the label and the tooltip change.
    harness.registry->setProperties(batteryAt(87, 21'000, 10'000));
    harness.monitor->refreshNow();
    recorder.waitFor(2);
    harness.settle();
    EXPECT_EQ(recorder.names, (QStringList{"NewToolTip", "XAyatanaNewLabel"}));
    ASSERT_FALSE(recorder.messages.isEmpty());
    EXPECT_EQ(recorder.messages.back().arguments(),
              (QVariantList{QString("87% · 21 W") + kFigureSpace + kFigureSpace, QStringLiteral("100% · 000 W")}));

    // 88% moves the glyph into its full step and changes the spoken text too (the icon's
    // description, with NewIcon); the title stays.
    recorder.names.clear();
    harness.registry->setProperties(batteryAt(88, 21'000, 10'000));
    harness.monitor->refreshNow();
    recorder.waitFor(3);
    harness.settle();
    EXPECT_EQ(recorder.names, (QStringList{"NewIcon", "NewToolTip", "XAyatanaNewLabel"}));
}

// An environment variable set for one scope.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_before(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        if (m_wasSet) {
            qputenv(m_name, m_before);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_before;
};

std::optional<ino_t> inodeOf(const QString& path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return info.st_ino;
}

QStringList iconFiles(const QString& themePath)
{
    return QDir(themePath + "/hicolor/scalable/status").entryList(QDir::Files);
}

// Plasma on a scaled screen. The plain run skips it; CTest's TrayItemTests.Scaled runs it under
// QT_SCALE_FACTOR=2.
TEST_F(TrayItemTest, NamesASymbolicIconOfItsOwnThemeWhereTheHostRecoloursAndWritesOnlyNewPictures)
{
    if (QGuiApplication::primaryScreen()->devicePixelRatio() < 1.5) {
        GTEST_SKIP() << "runs at scale 2 (TrayItemTests.Scaled)";
    }
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", "KDE");
    const ScopedEnvironment runtimeDirectory("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);

    QVariantMap properties = harness.itemProperties();
    const QString name = properties.value("IconName").toString();
    const QString themePath = properties.value("IconThemePath").toString();
    EXPECT_TRUE(name.endsWith("-symbolic")) << name.toStdString();
    EXPECT_EQ(themePath, runtime.path() + "/voltari/icons");
    // The pixmaps stay for hosts that do not find the name.
    EXPECT_EQ(demarshalled<StatusNotifierPixmaps>(properties.value("IconPixmap")).size(), 5);
    const QString file = themePath + "/hicolor/scalable/status/" + name + ".svg";
    ASSERT_TRUE(QFile::exists(file)) << file.toStdString();
    EXPECT_TRUE(QSvgRenderer(file).isValid());
    for (const QString& directory : {runtime.path() + "/voltari", themePath, QFileInfo(file).absolutePath()}) {
        EXPECT_EQ(QFileInfo(directory).permissions() & 0x0077, QFile::Permissions()) << directory.toStdString();
    }
    const std::optional<ino_t> written = inodeOf(file);

    // The same picture again: no signal, no file written (a rewrite would be a new inode).
    SignalRecorder recorder;
    harness.record(recorder);
    harness.settle();
    harness.monitor->refreshNow();
    harness.monitor->refreshNow();
    harness.settle();
    EXPECT_TRUE(recorder.names.isEmpty()) << recorder.names.join(' ').toStdString();
    EXPECT_EQ(inodeOf(file), written);
    EXPECT_EQ(iconFiles(themePath), QStringList{name + ".svg"});

    // The full step: one NewIcon, a new name and a second file.
    harness.registry->setProperties(batteryAt(88, 12'500, 10'000));
    harness.monitor->refreshNow();
    recorder.waitFor(3);
    harness.settle();
    EXPECT_EQ(recorder.names.filter("NewIcon"), QStringList{"NewIcon"});
    EXPECT_TRUE(recorder.names.filter("NewIconThemePath").isEmpty());
    const QString fuller = harness.itemProperties().value("IconName").toString();
    EXPECT_NE(fuller, name);
    EXPECT_EQ(iconFiles(themePath).size(), 2);

    // Back to the first picture: its name again, its file as it was.
    harness.registry->setProperties(batteryAt(87, 12'500, 10'000));
    harness.monitor->refreshNow();
    harness.settle();
    EXPECT_EQ(harness.itemProperties().value("IconName").toString(), name);
    EXPECT_EQ(inodeOf(file), written);
}

// Plasma at scale 1 too: its 22 px slot then shows the pixmap drawn pixel for pixel for it.
TEST_F(TrayItemTest, WaybarAndOtherBarsAndPlasmaAtScaleOneGetThePixmapsAlone)
{
    if (QGuiApplication::primaryScreen()->devicePixelRatio() != 1.0) {
        GTEST_SKIP() << "runs at scale 1";
    }
    // waybar scales the largest picture to its 16-px slot: at scale 1 that one alone; Plasma
    // takes the one nearest its slot.
    for (const auto& [name, sides] : std::initializer_list<std::pair<const char*, QList<int>>>{
             {"sway", {16}}, {"KDE", {16, 22, 24, 32, 44}}}) {
        QTemporaryDir runtime;
        const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", name);
        const ScopedEnvironment runtimeDirectory("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        FakeWatcher watcher;
        TrayHarness harness;
        harness.showRegistered(watcher);
        const QVariantMap properties = harness.itemProperties();
        EXPECT_EQ(properties.value("IconName").toString(), "") << name;
        EXPECT_EQ(properties.value("IconThemePath").toString(), "") << name;
        QList<int> widths;
        for (const StatusNotifierPixmap& pixmap : demarshalled<StatusNotifierPixmaps>(properties.value("IconPixmap"))) {
            widths.append(pixmap.width);
        }
        EXPECT_EQ(widths, sides) << name;
        EXPECT_FALSE(QFileInfo::exists(runtime.path() + "/voltari")) << name;
    }
}

TEST_F(TrayItemTest, MenuBarPreferencesChangeTheLabelAtOnce)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    SignalRecorder recorder;
    harness.record(recorder);

    harness.preferences->setShowsPowerUsageInMenuBar(false);
    recorder.waitFor(1);
    harness.settle();
    EXPECT_EQ(recorder.names.filter("XAyatanaNewLabel").size(), 1);
    QVariantMap properties = harness.itemProperties();
    EXPECT_EQ(properties.value("XAyatanaLabel").toString(), QString("87%") + kFigureSpace);
    EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), "100%");

    harness.preferences->setShowsPercentageInMenuBar(false);
    properties = harness.itemProperties();
    EXPECT_EQ(properties.value("XAyatanaLabel").toString(), "");
    EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), "");
    // The tooltip still tells the hover what the panel no longer shows.
    EXPECT_EQ(demarshalled<StatusNotifierToolTip>(properties.value("ToolTip")).title,
              "Battery 87 percent, Charging");
}

TEST_F(TrayItemTest, DrainOnTheAdapterTintsTheGlyphWhileHighlightingIsOn)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.registry->setProperties(batteryAt(60, 30'000, -5'000));
    harness.monitor->refreshNow();
    harness.showRegistered(watcher);

    auto glyphColor = [&] {
        const auto pixmaps =
            demarshalled<StatusNotifierPixmaps>(harness.itemProperties().value("IconPixmap"));
        return pixmaps.isEmpty() ? std::nullopt : firstOpaquePixel(pixmaps.front());
    };
    // The amber that reads on a light panel.
    EXPECT_EQ(glyphColor(), QByteArray("\xff\x9a\x6a\x00", 4));
    harness.preferences->setHighlightsBatteryDrainInMenuBar(false);
    EXPECT_EQ(glyphColor(), QByteArray("\xff\x2e\x34\x36", 4));
}

TEST_F(TrayItemTest, ALowBatteryTurnsTheWholeGlyphRedOnBatteryOnly)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    // The first opaque pixel is the outline's: red outline and all, as the desktops' applets,
    // in the low battery's red for a light panel.
    const QByteArray red = [] {
        const QColor c = lowBatteryColor(panelPalette(PanelShade::Light));
        return QByteArray("\xff", 1) + char(c.red()) + char(c.green()) + char(c.blue());
    }();
    const QByteArray grey("\xff\x2e\x34\x36", 4);
    struct Case {
        std::int64_t level;
        bool connected;
        QByteArray argb;
    };
    const Case cases[] = {
        {9, false, red},  {10, false, red}, {0, false, red},
        {11, false, grey},  // above the warning level
        {9, true, grey},    // on the charger
    };
    for (const Case& c : cases) {
        harness.registry->setProperties(batteryAt(c.level, 9'000, c.connected ? 1'000 : -9'000, c.connected));
        harness.monitor->refreshNow();
        harness.settle();
        const auto pixmaps = demarshalled<StatusNotifierPixmaps>(harness.itemProperties().value("IconPixmap"));
        ASSERT_FALSE(pixmaps.isEmpty());
        for (const StatusNotifierPixmap& pixmap : pixmaps) {
            EXPECT_EQ(firstOpaquePixel(pixmap), std::optional<QByteArray>(c.argb))
                << c.level << (c.connected ? " on the charger at " : " on battery at ") << pixmap.width;
        }
    }
}

TEST_F(TrayItemTest, FollowsADarkPaletteWithAWhiteGlyph)
{
    FakeWatcher watcher;
    TrayHarness harness;
    harness.showRegistered(watcher);
    SignalRecorder recorder;
    harness.record(recorder);

    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(dark);
    recorder.waitFor(1);
    harness.settle();
    const auto pixmaps = demarshalled<StatusNotifierPixmaps>(harness.itemProperties().value("IconPixmap"));
    QGuiApplication::setPalette(original);

    EXPECT_EQ(recorder.names, QStringList{"NewIcon"});
    ASSERT_FALSE(pixmaps.isEmpty());
    EXPECT_EQ(firstOpaquePixel(pixmaps.front()), QByteArray("\xff\xff\xff\xff", 4));
}

// The settings portal's Read: the colour scheme it holds.
class SettingsPortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    explicit SettingsPortal(uint scheme) : m_scheme(scheme) {}

public slots:
    QDBusVariant Read(const QString& group, const QString& key)
    {
        ++reads;
        return group == QLatin1String("org.freedesktop.appearance") && key == QLatin1String("color-scheme")
            ? QDBusVariant(QVariant::fromValue(QDBusVariant(m_scheme)))
            : QDBusVariant();
    }

public:
    int reads = 0;

private:
    uint m_scheme;
};

// The scheme a running portal holds when the item starts decides the glyph's colour.
TEST_F(TrayItemTest, TakesTheDesktopColorSchemeThePortalHoldsAtStart)
{
    const std::pair<uint, QByteArray> cases[] = {{1, QByteArray("\xff\xff\xff\xff", 4)},
                                                 {2, QByteArray("\xff\x2e\x34\x36", 4)}};
    for (const auto& [scheme, pixel] : cases) {
        SCOPED_TRACE(scheme);
        FakeWatcher watcher;
        QDBusConnection portalBus = privateBus().connect();
        SettingsPortal portal(scheme);
        ASSERT_TRUE(portalBus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                             QDBusConnection::ExportAllSlots));
        ASSERT_TRUE(portalBus.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
        TrayHarness harness;
        harness.showRegistered(watcher);
        std::optional<QByteArray> shown;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const auto pixmaps = demarshalled<StatusNotifierPixmaps>(harness.itemProperties().value("IconPixmap"));
            shown = pixmaps.isEmpty() ? std::nullopt : firstOpaquePixel(pixmaps.front());
            return shown == pixel;
        }, 5000));
        EXPECT_EQ(shown, pixel);
        EXPECT_EQ(portal.reads, 1);
        portalBus.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
        QDBusConnection::disconnectFromBus(portalBus.name());
    }
}

// The desktop's colour scheme as the settings portal announces it: dark, then light again.
TEST_F(TrayItemTest, FollowsTheDesktopColorSchemeLive)
{
    FakeWatcher watcher;
    QDBusConnection portal = privateBus().connect();
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    TrayHarness harness;
    harness.showRegistered(watcher);
    SignalRecorder recorder;
    harness.record(recorder);

    auto announce = [&](uint scheme) {
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                                          QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(scheme));
        portal.send(changed);
        recorder.waitFor(recorder.names.size() + 1);
        const auto pixmaps = demarshalled<StatusNotifierPixmaps>(harness.itemProperties().value("IconPixmap"));
        return pixmaps.isEmpty() ? std::nullopt : firstOpaquePixel(pixmaps.front());
    };
    EXPECT_EQ(announce(1), QByteArray("\xff\xff\xff\xff", 4));
    EXPECT_EQ(announce(2), QByteArray("\xff\x2e\x34\x36", 4));
    EXPECT_EQ(recorder.names, (QStringList{"NewIcon", "NewIcon"}));

    portal.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

TEST_F(TrayItemTest, RegistersAgainWhenTheWatcherRestarts)
{
    auto watcher = std::make_unique<FakeWatcher>();
    TrayHarness harness;
    harness.showRegistered(*watcher);
    QSignalSpy hostChanged(harness.item.get(), &TrayItem::hostChanged);

    // The panel goes away: no host (the offscreen platform has no XEmbed tray either).
    watcher.reset();
    ASSERT_TRUE(hostChanged.wait(5000));
    EXPECT_EQ(hostChanged.takeFirst().front().value<TrayItem::Host>(), TrayItem::Host::None);

    // ... and comes back under a new owner: the item registers with it.
    watcher = std::make_unique<FakeWatcher>();
    ASSERT_TRUE(watcher->isOwner());
    ASSERT_TRUE(hostChanged.wait(5000));
    EXPECT_EQ(hostChanged.takeFirst().front().value<TrayItem::Host>(), TrayItem::Host::StatusNotifier);
    ASSERT_EQ(watcher->registrations().size(), 1);
    EXPECT_EQ(watcher->registrations().front().second, harness.itemBus.baseService());
}

// A panel that takes the registration and never answers: the item gives up on it after its
// short timeout (not the bus's 25 s) and says no host shows it.
TEST_F(TrayItemTest, AWatcherThatNeverAnswersCountsAsNoneAfterAShortTimeout)
{
    FakeWatcher watcher;
    watcher.setAnswersRegistrations(false);
    TrayHarness harness;
    QSignalSpy hostChanged(harness.item.get(), &TrayItem::hostChanged);
    harness.item->show();
    ASSERT_TRUE(hostChanged.count() > 0 || hostChanged.wait(10000));
    EXPECT_EQ(hostChanged.front().front().value<TrayItem::Host>(), TrayItem::Host::None);
    EXPECT_EQ(watcher.registrations().size(), 1);
}

// Told on the bus daemon's first answer (no watcher: the registration fails at once), not after
// the fallback's 2 s and without waiting on the UI thread.
TEST_F(TrayItemTest, WithoutAnyHostTheShellIsToldAtOnce)
{
    TrayHarness harness;
    QSignalSpy hostChanged(harness.item.get(), &TrayItem::hostChanged);
    harness.item->show();
    EXPECT_EQ(hostChanged.count(), 0) << "show() waits for nothing";
    ASSERT_TRUE(hostChanged.wait(1000));
    ASSERT_EQ(hostChanged.count(), 1);
    EXPECT_EQ(hostChanged.front().front().value<TrayItem::Host>(), TrayItem::Host::None);
}

TEST(TrayLabelTests, PadsWithFigureSpacesToTheGuide)
{
    struct Case {
        std::optional<QString> status;
        QString guide;
        QString label;
    };
    const Case cases[] = {
        {"5%", "100%", "5%" + kFigureSpace + kFigureSpace},
        {"100%", "100%", "100%"},
        {"87% · 13 W", "100% · 000 W", "87% · 13 W" + kFigureSpace + kFigureSpace},
        // No wattage yet: blank space keeps the width.
        {std::nullopt, "000 W", QString(5, QChar(0x2007))},
        // A level beyond 100 is not cut.
        {"1000%", "100%", "1000%"},
        {std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(paddedTrayLabel(c.status, c.guide), c.label) << c.label.toStdString();
    }
}

// The tooltip (Plasma, XFCE, XEmbed trays) says what the label leaves out: the state and the
// time that applies to it, as H:MM.
TEST(TrayLabelTests, TheTooltipCarriesTheTimeThatApplies)
{
    const auto snapshot = [](bool connected, bool charging, std::optional<std::int64_t> toFull,
                             std::optional<std::int64_t> toEmpty) {
        BatterySnapshot reading;
        reading.level = 73;
        reading.systemWatts = 9.8;
        reading.isConnectedToPower = connected;
        reading.isCharging = charging;
        reading.timeToFullMinutes = toFull;
        reading.timeToEmptyMinutes = toEmpty;
        return reading;
    };
    const struct {
        const char* name;
        BatterySnapshot reading;
        MenuBarPreferences preferences;
        QString title;
        QString description;
    } cases[] = {
        {"on battery", snapshot(false, false, std::nullopt, 232), {true, true, true}, "73% · 10 W", "On battery · 3:52 left"},
        {"on battery, 1:05", snapshot(false, false, std::nullopt, 65), {true, true, true}, "73% · 10 W", "On battery · 1:05 left"},
        {"calculating", snapshot(false, false, std::nullopt, std::nullopt), {true, true, true}, "73% · 10 W", "On battery"},
        {"charging, 0:09", snapshot(true, true, 9, std::nullopt), {true, true, true}, "73% · 10 W", "Charging · 0:09 until full"},
        {"on the adapter", snapshot(true, false, 30, std::nullopt), {true, true, true}, "73% · 10 W", "Power adapter"},
        {"no label shown", snapshot(false, false, std::nullopt, 232), {false, false, true}, "Battery 73 percent, On battery",
         "3:52 left"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PanelTexts panel = panelTexts(c.reading, true, c.preferences);
        const TrayTexts texts{panel.statusText, panel.reservedStatusText, panel.accessibilityText, panel.stateText, panel.timeText};
        const StatusNotifierContent content = statusNotifierContent(texts, {});
        EXPECT_EQ(content.toolTip.title, c.title);
        EXPECT_EQ(content.toolTip.description, c.description);
    }
}

TEST(TrayLabelTests, OnlyGnomeAndUnityHostsDrawTheLabel)
{
    const struct {
        TrayItem::Host host;
        const char* desktop;
        bool draws;
    } cases[] = {
        {TrayItem::Host::StatusNotifier, "ubuntu:GNOME", true},
        {TrayItem::Host::StatusNotifier, "GNOME", true},
        {TrayItem::Host::StatusNotifier, "Unity", true},
        {TrayItem::Host::StatusNotifier, "XFCE", false},
        {TrayItem::Host::StatusNotifier, "KDE", false},
        {TrayItem::Host::StatusNotifier, "sway", false},
        {TrayItem::Host::StatusNotifier, "", false},
        {TrayItem::Host::XEmbed, "GNOME", false},
        {TrayItem::Host::None, "GNOME", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TrayItem::drawsLabel(c.host, QString::fromLatin1(c.desktop)), c.draws) << c.desktop;
    }
}

TEST(TrayLabelTests, SymbolicIconsGoToTheHostsThatRecolourThem)
{
    // Plasma at scale 1 takes the pixmaps drawn pixel for pixel for its slot.
    for (const auto& [desktop, names] : std::initializer_list<std::pair<const char*, bool>>{
             {"GNOME", false}, {"ubuntu:GNOME", false}, {"KDE", true}, {"XFCE", false},
             {"sway", false}, {"Hyprland", false}, {"", false}}) {
        EXPECT_EQ(TrayItem::namesSymbolicIcon(QString::fromLatin1(desktop), 2.0), names) << desktop;
        EXPECT_FALSE(TrayItem::namesSymbolicIcon(QString::fromLatin1(desktop), 1.0)) << desktop;
    }
}

TEST(TrayLabelTests, PanelShadeFollowsTheDesktop)
{
    struct Case {
        PanelShadeInputs inputs;
        PanelShade shade;
    };
    const Case cases[] = {
        // GNOME's top bar is dark whatever the colour scheme says.
        {{"ubuntu:GNOME", 2u, "", 240, std::nullopt}, PanelShade::Dark},
        {{"KDE", 1u, "", 240, std::nullopt}, PanelShade::Dark},
        {{"XFCE", 2u, "Adwaita-dark", 20, std::nullopt}, PanelShade::Light},
        // XFCE's panel has a dark mode of its own, on by default.
        {{"XFCE", 2u, "Adwaita", 240, true}, PanelShade::Dark},
        {{"XFCE", 2u, "Adwaita", 240, false}, PanelShade::Light},
        {{"KDE", 2u, "", 240, true}, PanelShade::Light},
        {{"XFCE", 0u, "Adwaita:dark", 240, std::nullopt}, PanelShade::Dark},
        {{"XFCE", std::nullopt, "", 30, std::nullopt}, PanelShade::Dark},
        {{"XFCE", std::nullopt, "", 239, std::nullopt}, PanelShade::Light},
        {{"", std::nullopt, "", std::nullopt, std::nullopt}, PanelShade::Light},
        // waybar and swaybar are dark by default, whatever the portal says about windows.
        {{"sway", 2u, "", 240, std::nullopt}, PanelShade::Dark},
        {{"Hyprland", std::nullopt, "", std::nullopt, std::nullopt}, PanelShade::Dark},
        // Plasma's panel as its settings files paint it: a dark style over a light scheme,
        // and a light panel although no portal or palette says so.
        {{"KDE", 2u, "", 240, std::nullopt, QColor(252, 252, 252), QColor(42, 46, 50)}, PanelShade::Dark},
        {{"KDE", 1u, "", 20, std::nullopt, QColor(35, 38, 41), QColor(239, 240, 241)}, PanelShade::Light},
        // XFCE's panel as GTK loads its theme: Debian's stock "Xfce" (no GTK 3 theme) is
        // Adwaita's light one though the dark mode is on; a dark theme without the mode is dark.
        {{"XFCE", std::nullopt, "", 240, true, std::nullopt, std::nullopt, std::nullopt, false}, PanelShade::Light},
        {{"XFCE", std::nullopt, "", 240, false, std::nullopt, std::nullopt, std::nullopt, true}, PanelShade::Dark},
        // A colour of the user's own decides over the theme, by the glyph that stands out more.
        {{"XFCE", std::nullopt, "", 240, true, std::nullopt, std::nullopt, QColor(0xf6, 0xf5, 0xf4), true},
         PanelShade::Light},
        {{"XFCE", std::nullopt, "", 240, false, std::nullopt, std::nullopt, QColor(0x20, 0x40, 0x80), false},
         PanelShade::Dark},
        {{"XFCE", std::nullopt, "", 240, false, std::nullopt, std::nullopt, QColor(0x80, 0x80, 0x80), false},
         PanelShade::Light},
        // waybar's tray as its stylesheet paints it: the stock #2980B9 takes black (white has
        // 4.3:1 there), a light bar the dark grey, a dark one white.
        {{"sway", std::nullopt, "", 240, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          std::nullopt, QColor(0x29, 0x80, 0xb9)},
         PanelShade::Light},
        {{"sway", 1u, "", 20, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          QColor(0xf6, 0xf5, 0xf4)},
         PanelShade::Light},
        {{"sway", 2u, "", 240, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
          QColor(0x2b, 0x30, 0x3b)},
         PanelShade::Dark},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panelShade(c.inputs), c.shade) << c.inputs.currentDesktop.toStdString();
        // The glyph takes the panel's own text colour where it is known.
        const QPalette panel = panelPalette(c.inputs);
        const std::optional<QColor> background = c.inputs.xfcePanelBackground ? c.inputs.xfcePanelBackground
                                                                               : c.inputs.barBackground;
        if (!background) {
            EXPECT_EQ(panel.color(QPalette::WindowText),
                      c.inputs.plasmaPanelText.value_or(panelPalette(c.shade).color(QPalette::WindowText)));
        } else {
            EXPECT_GE(contrastRatio(panel.color(QPalette::WindowText), *background), 4.5)
                << background->name().toStdString();
            EXPECT_EQ(panel.color(QPalette::Window), *background);
        }
    }
}

} // namespace
} // namespace voltari

#include "TrayItemTests.moc"

namespace voltari {
namespace {

// A 16 px glyph as rows of '#' (opaque) and ' ' (transparent); '?' for anything between.
std::vector<std::string> inkRows(const QImage& image)
{
    std::vector<std::string> rows;
    for (int y = 0; y < image.height(); ++y) {
        std::string row;
        for (int x = 0; x < image.width(); ++x) {
            const int alpha = qAlpha(image.pixel(x, y));
            row += alpha == 255 ? '#' : alpha == 0 ? ' ' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(TrayGlyphTests, GnomesSixteenPixelsAreCrispWithALegiblePlugOrBoltAndAPixelOfAirBeforeTheLabel)
{
    BatterySnapshot drain;  // on the adapter, still draining: the warning's plug
    drain.level = 60;
    drain.isConnectedToPower = true;
    drain.batteryPowerWatts = -5.0;
    BatterySnapshot charging = drain;
    charging.isCharging = true;
    charging.batteryPowerWatts = 10.0;
    BatterySnapshot onBattery = drain;
    onBattery.isConnectedToPower = false;

    const QRgb warning = qRgb(0xff, 0xd6, 0x0a);
    const QImage drainGlyph = TrayPresenter::renderGlyph(drain, warning, 16);
    // Prongs left, cord right, a transparent ring between plug and fill or outline.
    const std::vector<std::string> plug{
        "                ", "                ", "                ", "                ",
        " ############   ", "#            #  ", "# ######     ## ", "#   ######   ## ",
        "#   ######   ## ", "# ######     ## ", "#            #  ", " ############   ",
        "                ", "                ", "                ", "                ",
    };
    EXPECT_EQ(inkRows(drainGlyph), plug);
    EXPECT_EQ(drainGlyph.pixel(2, 6), QColor(warning).rgba());
    // The bolt reaches past the body at both ends, cut free of outline and fill by its ring.
    const std::vector<std::string> bolt{
        "                ", "                ", "                ", "        ##      ",
        " ####  ##  ##   ", "#     ##     #  ", "# #  ##      ## ", "# # ######   ## ",
        "# #    ##    ## ", "# ##  ##     ## ", "#    ##      #  ", " ## ##  #####   ",
        "    #           ", "                ", "                ", "                ",
    };
    EXPECT_EQ(inkRows(TrayPresenter::renderGlyph(charging, warning, 16)), bolt);

    // Every level and accessory: opaque or empty pixels only, the terminal in column 14, and
    // column 15 empty, the air between glyph and label.
    for (const BatterySnapshot& base : {drain, charging, onBattery}) {
        for (const std::int64_t level : {5, 30, 60, 80, 100}) {
            BatterySnapshot snapshot = base;
            snapshot.level = level;
            const std::vector<std::string> rows = inkRows(TrayPresenter::renderGlyph(snapshot, warning, 16));
            int terminal = 0;
            for (const std::string& row : rows) {
                EXPECT_EQ(row.find('?'), std::string::npos) << level;
                EXPECT_EQ(row[15], ' ') << level;
                terminal += row[14] == '#';
            }
            EXPECT_EQ(terminal, 4) << level;
        }
    }
}

} // namespace
} // namespace voltari

namespace voltari {
namespace {

// Pixels of `image` whose colour is `color` (opaque).
int pixelsOf(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += image.pixel(x, y) == (color | 0xff000000u);
        }
    }
    return count;
}

TEST(TrayGlyphTests, ALowBatteryShowsARedSliverLegibleOnItsPanelAndAnEmptyOneIsNotNoBattery)
{
    struct Case {
        std::int64_t level;
        bool connected;
        bool hasBattery;
        bool red;     // the sliver is the low battery's red
        bool sliver;  // any sliver
    };
    const Case cases[] = {
        {9, false, true, true, true},    {5, false, true, true, true},   {10, false, true, true, true},
        {0, false, true, true, true},    {11, false, true, false, true}, {12, false, true, false, true},
        {9, true, true, false, true},    {13, false, true, false, false}, {50, false, true, false, false},
        {0, false, false, false, false},
    };
    for (const PanelShade shade : {PanelShade::Light, PanelShade::Dark}) {
        const QPalette panel = panelPalette(shade);
        const QRgb glyph = panel.color(QPalette::WindowText).rgb();
        for (const Case& c : cases) {
            BatterySnapshot snapshot;
            snapshot.level = c.level;
            snapshot.isConnectedToPower = c.connected;
            const std::optional<QRgb> sliver = TrayPresenter::sliverColor(snapshot, c.hasBattery, glyph, panel);
            ASSERT_EQ(sliver.has_value(), c.sliver) << c.level;
            if (!sliver) {
                continue;
            }
            EXPECT_EQ(*sliver != glyph, c.red) << c.level;
            if (c.red) {
                EXPECT_GT(qRed(*sliver), 2 * qGreen(*sliver)) << "red, not a grey";
                EXPECT_GE(contrastRatio(QColor::fromRgb(*sliver), panel.color(QPalette::Window)), 4.5);
            }
            if (c.connected) {
                continue;
            }
            for (const int side : {16, 22, 44}) {
                const QImage empty = TrayPresenter::renderGlyph(snapshot, glyph, side);
                const QImage low = TrayPresenter::renderGlyph(snapshot, glyph, side, sliver);
                EXPECT_NE(empty, low) << side;
                // The sliver shows whole pixels of its colour, at 16 px two columns of four.
                EXPECT_GE(pixelsOf(low, *sliver) - (c.red ? 0 : pixelsOf(empty, *sliver)), side == 16 ? 8 : 6)
                    << c.level << " at " << side;
            }
        }
    }
    // A custom panel colour keeps a red at 4.5:1 where one has it; on mid tones (a mid grey,
    // waybar's stock tray) only near-black has 4.5:1, and the red keeps a graphic's 3:1.
    const struct {
        QColor background;
        double contrast;
    } customs[] = {{QColor(0x20, 0x20, 0x20), 4.5}, {QColor(0xf6, 0xf5, 0xf4), 4.5},
                   {QColor(0x80, 0x80, 0x80), 3.0}, {QColor(0x29, 0x80, 0xb9), 3.0}};
    for (const auto& custom : customs) {
        QPalette panel;
        panel.setColor(QPalette::Window, custom.background);
        const QColor red = lowBatteryColor(panel);
        EXPECT_GE(contrastRatio(red, custom.background), custom.contrast) << custom.background.name().toStdString();
        EXPECT_GE(red.red() - std::max(red.green(), red.blue()), 72) << red.name().toStdString() << " is no red";
    }
}

TEST(TrayGlyphTests, ALowBatterysSymbolicIconCarriesItsSliver)
{
    BatterySnapshot low;
    low.level = 7;
    const auto plain = MenuBarBatteryImage::symbolicIcon(low, false, Qt::white);
    const auto red = MenuBarBatteryImage::symbolicIcon(low, false, Qt::white, QColor(0xff, 0x6b, 0x60));
    EXPECT_NE(plain.name, red.name);
    EXPECT_TRUE(red.svg.contains("fill=\"#ff6b60\""));
    EXPECT_FALSE(plain.svg.contains("ff6b60"));
    EXPECT_EQ(red.name.count(QLatin1Char('-')), 1) << red.name.toStdString();
}

} // namespace
} // namespace voltari

namespace voltari {
namespace {

TEST(TrayGlyphTests, XfceAndWaybarGetNoPictureLargerThanTheirSlot)
{
    // xfce4-panel and waybar shrink the largest picture into their slot; elsewhere hosts pick
    // the nearest.
    EXPECT_EQ(TrayItem::pixmapSides("XFCE", 1.0), (QList<int>{16, 22}));
    EXPECT_EQ(TrayItem::pixmapSides("XFCE", 2.0), (QList<int>{16, 22, 44}));
    EXPECT_EQ(TrayItem::pixmapSides("sway", 1.0), (QList<int>{16}));
    EXPECT_EQ(TrayItem::pixmapSides("sway", 2.0), (QList<int>{16, 32}));
    EXPECT_EQ(TrayItem::pixmapSides("GNOME", 1.0), (QList<int>{16, 22, 24, 32, 44}));
    EXPECT_EQ(TrayItem::pixmapSides("KDE", 2.0), (QList<int>{16, 22, 24, 32, 44}));
}

TEST(DesktopStyle, TheWindowsAreDarkWhereTheDesktopSaysSo)
{
    struct Case {
        PanelShadeInputs inputs;
        std::optional<bool> dark;
    };
    const auto inputs = [](const char* desktop, std::optional<uint> scheme, const char* gtkTheme,
                           std::optional<bool> gtkDark) {
        PanelShadeInputs in{desktop, scheme, gtkTheme, 240, std::nullopt};
        in.gtkWindowThemeIsDark = gtkDark;
        return in;
    };
    const Case cases[] = {
        // GNOME's Dark Style and back; "no preference" is GNOME's light default.
        {inputs("GNOME", 1u, "", false), true},
        {inputs("GNOME", 2u, "", false), false},
        {inputs("GNOME", 0u, "", false), false},
        // XFCE: a dark GTK theme (a "-dark" name, or prefer-dark with a theme that has it).
        {inputs("XFCE", std::nullopt, "", true), true},
        {inputs("XFCE", 0u, "", true), true},
        {inputs("XFCE", std::nullopt, "", false), false},
        // GTK_THEME forced on the session decides over the portal.
        {inputs("XFCE", 2u, "Adwaita:dark", true), true},
        // Nothing known: Qt's own palette stays; Plasma's colours reach Qt by themselves.
        {inputs("", std::nullopt, "", std::nullopt), std::nullopt},
        {inputs("KDE", 1u, "", true), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowsAreDark(c.inputs), c.dark) << c.inputs.currentDesktop.toStdString();
    }
}

} // namespace
} // namespace voltari

namespace voltari {
namespace {

TEST(TrayGlyphTests, TheSmallSizesAreCrispAndTheirFillShowsTheLevel)
{
    // 16, 22 and 24 px, the slots hosts use at scale 1: every pixel opaque or clear (the scaled
    // design smeared its outline over two rows at 188–216 of 255), and the fill grows with the level.
    for (const int side : {16, 22, 24}) {
        int previousInk = -1;
        for (const std::int64_t level : {0, 30, 50, 87, 100}) {
            for (const auto& [connected, charging] : {std::pair{false, false}, {true, true}, {true, false}}) {
                BatterySnapshot snapshot;
                snapshot.level = level;
                snapshot.isConnectedToPower = connected;
                snapshot.isCharging = charging;
                const QImage glyph = TrayPresenter::renderGlyph(snapshot, qRgb(0xff, 0xff, 0xff), side);
                ASSERT_EQ(glyph.size(), QSize(side, side));
                int ink = 0;
                for (const std::string& row : inkRows(glyph)) {
                    EXPECT_EQ(row.find('?'), std::string::npos) << side << " px at " << level << ": " << row;
                    ink += int(std::count(row.begin(), row.end(), '#'));
                }
                if (!connected) {
                    EXPECT_GT(ink, previousInk) << side << " px at " << level;
                    previousInk = ink;
                }
            }
        }
    }
}

} // namespace
} // namespace voltari

#include "App/DBusMenu.h"
#include "App/StatusNotifierItem.h"
#include "App/TrayContent.h"
#include "App/TrayItem.h"
#include "Desktop/PreferenceStore.h"
#include "ViewModels/BatteryMonitor.h"

#include "Fakes/FakeApplicationCatalog.h"
#include "Fakes/FakeBatteryRegistry.h"
#include "Fakes/FakeKernelProcessInfo.h"
#include "Fakes/FakeLowPowerModeSystem.h"
#include "Fakes/FakeWallClock.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/ManualDeadlineTimer.h"
#include "Fakes/RecordingSMCDriver.h"

#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

using testing::FakeBatteryRegistry;
using testing::ManualDeadlineTimer;

const QString kFigureSpace = QString(QChar(0x2007));

// A private session bus for the whole program: never the user's, whose watcher name has a
// single owner.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        if (m_daemon.waitForStarted(5000) && m_daemon.waitForReadyRead(5000)) {
            m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        }
    }
    ~PrivateBus()
    {
        m_daemon.kill();
        m_daemon.waitForFinished(2000);
    }

    const QString& address() const { return m_address; }
    QDBusConnection connect(const QString& name) const { return QDBusConnection::connectToBus(m_address, name); }

private:
    QProcess m_daemon;
    QString m_address;
};

PrivateBus& privateBus()
{
    static PrivateBus bus;
    return bus;
}

// Stands in for a panel: owns org.kde.StatusNotifierWatcher, accepts registrations the way the
// real hosts resolve them, and says a host is present.
class FakeWatcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    explicit FakeWatcher(const QString& connectionName)
        : m_connectionName(connectionName), m_connection(privateBus().connect(connectionName))
    {
        m_connection.registerObject(QStringLiteral("/StatusNotifierWatcher"), this,
                                    QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties
                                        | QDBusConnection::ExportAllSignals);
        m_isOwner = m_connection.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
    }
    ~FakeWatcher() override
    {
        m_connection.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        QDBusConnection::disconnectFromBus(m_connectionName);
    }

    bool isOwner() const { return m_isOwner; }
    QStringList registeredItems() const { return m_items; }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    // (sender, argument) of each registration.
    const QList<QPair<QString, QString>>& registrations() const { return m_registrations; }

public slots:
    void RegisterStatusNotifierItem(const QString& serviceOrPath)
    {
        m_registrations.append({message().service(), serviceOrPath});
        const QString item = serviceOrPath.startsWith(QLatin1Char('/')) ? message().service() + serviceOrPath
                                                                        : serviceOrPath + "/StatusNotifierItem";
        m_items.append(item);
        emit StatusNotifierItemRegistered(item);
    }
    void RegisterStatusNotifierHost(const QString&) {}

signals:
    void StatusNotifierItemRegistered(const QString& item);

private:
    QString m_connectionName;
    QDBusConnection m_connection;
    bool m_isOwner = false;
    QStringList m_items;
    QList<QPair<QString, QString>> m_registrations;
};

// Records every signal the item sends, by name.
class SignalRecorder : public QObject {
    Q_OBJECT

public:
    QStringList names;
    QList<QDBusMessage> messages;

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
        testing::ensureGuiApplication();
        BatteryMonitor::Services services;
        auto registryOwned = std::make_unique<FakeBatteryRegistry>(batteryAt(87, 12'500, 10'000));
        registry = registryOwned.get();
        services.batteryReader = std::make_unique<BatteryReader>(
            std::move(registryOwned),
            std::make_unique<testing::RecordingSMCDriver>(std::make_shared<testing::RecordingSMCDriver::State>()));
        services.processEnergyMonitor = std::make_unique<ProcessEnergyMonitor>(
            std::make_unique<testing::FakeKernelProcessInfo>(), std::make_unique<testing::FakeApplicationCatalog>(),
            std::make_unique<testing::FakeWallClock>());
        services.lowPowerModeController = std::make_unique<LowPowerModeController>(
            std::make_unique<testing::FakeLowPowerModeSystem>());
        auto timerOwned = std::make_unique<ManualDeadlineTimer>();
        timer = timerOwned.get();
        services.timer = std::move(timerOwned);
        monitor = std::make_unique<BatteryMonitor>(std::move(services));
        monitor->refreshNow();

        preferences = std::make_unique<PreferenceStore>(
            std::make_unique<QSettings>(settingsDir.filePath("Voltari.conf"), QSettings::IniFormat));
        itemBus = privateBus().connect(QStringLiteral("tray-item-%1").arg(++s_instances));
        hostBus = privateBus().connect(QStringLiteral("tray-host-%1").arg(s_instances));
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

    // A round trip after which every signal sent before it has arrived.
    void settle() { call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping")); }

    static inline int s_instances = 0;
    QTemporaryDir settingsDir;
    FakeBatteryRegistry* registry = nullptr;
    ManualDeadlineTimer* timer = nullptr;
    std::unique_ptr<BatteryMonitor> monitor;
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
        ASSERT_FALSE(privateBus().address().isEmpty()) << "dbus-daemon did not start";
    }
};

TEST_F(TrayItemTest, RegistersByItsUniqueNameAndCarriesWhatEachHostReads)
{
    FakeWatcher watcher(QStringLiteral("watcher-a"));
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
    EXPECT_EQ(properties.value("Title").toString(), "Battery 87 percent, Charging");
    EXPECT_EQ(properties.value("IconAccessibleDesc").toString(), "Battery 87 percent, Charging");
    // 12.5 W rounds half away from zero; two figure spaces make up "100%" over "87%".
    EXPECT_EQ(properties.value("XAyatanaLabel").toString(), QString("87% · 13 W") + kFigureSpace + kFigureSpace);
    EXPECT_EQ(properties.value("XAyatanaLabelGuide").toString(), "100% · 000 W");

    const auto toolTip = demarshalled<StatusNotifierToolTip>(properties.value("ToolTip"));
    EXPECT_EQ(toolTip.title, "87% · 13 W");
    EXPECT_EQ(toolTip.description, "Charging");

    const auto pixmaps = demarshalled<StatusNotifierPixmaps>(properties.value("IconPixmap"));
    ASSERT_EQ(pixmaps.size(), 2);
    for (int index : {0, 1}) {
        const int side = index == 0 ? 22 : 44;
        EXPECT_EQ(pixmaps[index].width, side);
        EXPECT_EQ(pixmaps[index].height, side);
        EXPECT_EQ(pixmaps[index].argbBigEndian.size(), side * side * 4);
    }
    // Alpha first, then red, green, blue: the light panel's dark grey (#2e3436).
    EXPECT_EQ(firstOpaquePixel(pixmaps[0]), QByteArray("\xff\x2e\x34\x36", 4));
}

TEST_F(TrayItemTest, MenuAnswersGetLayoutAndItsEntriesReachTheShell)
{
    FakeWatcher watcher(QStringLiteral("watcher-b"));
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
    EXPECT_EQ(labels, (QStringList{"Open Dashboard", "Settings…", "Quit Voltari"}));

    QSignalSpy dashboard(harness.item.get(), &TrayItem::dashboardRequested);
    QSignalSpy settings(harness.item.get(), &TrayItem::settingsRequested);
    QSignalSpy quit(harness.item.get(), &TrayItem::quitRequested);
    for (int id : {1, 2, 3}) {
        harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                     {id, QStringLiteral("clicked"), QVariant::fromValue(QDBusVariant(QString())), 0u});
    }
    // "opened" on the root is only news, not a choice.
    harness.call(QStringLiteral("/MenuBar"), QStringLiteral("com.canonical.dbusmenu"), QStringLiteral("Event"),
                 {0, QStringLiteral("opened"), QVariant::fromValue(QDBusVariant(QString())), 0u});
    EXPECT_TRUE(quit.count() == 1 || quit.wait(2000));
    EXPECT_EQ(dashboard.count(), 1);
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(quit.count(), 1);
}

TEST_F(TrayItemTest, ActivateAsksForTheDashboardAndOneImmediateRefresh)
{
    FakeWatcher watcher(QStringLiteral("watcher-c"));
    TrayHarness harness;
    harness.showRegistered(watcher);
    // As the shell wires it: each appearance of the dashboard refreshes once.
    QObject::connect(harness.item.get(), &TrayItem::activated, harness.monitor.get(), &BatteryMonitor::refreshNow);
    QSignalSpy activated(harness.item.get(), &TrayItem::activated);
    const std::int64_t refreshes = harness.monitor->refreshCount();

    harness.call(QStringLiteral("/StatusNotifierItem"), QStringLiteral("org.kde.StatusNotifierItem"),
                 QStringLiteral("Activate"), {0, 0});
    ASSERT_EQ(activated.count(), 1);
    // (0, 0) is what hosts without a position send: no anchor.
    EXPECT_TRUE(activated.front().front().toRect().isNull());
    EXPECT_EQ(harness.monitor->refreshCount(), refreshes + 1);
}

TEST_F(TrayItemTest, SignalsOnlyWhatAVisibleChangeTouches)
{
    FakeWatcher watcher(QStringLiteral("watcher-d"));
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
    harness.settle();
    EXPECT_EQ(recorder.names, (QStringList{"NewToolTip", "XAyatanaNewLabel"}));
    ASSERT_FALSE(recorder.messages.isEmpty());
    EXPECT_EQ(recorder.messages.back().arguments(),
              (QVariantList{QString("87% · 21 W") + kFigureSpace + kFigureSpace, QStringLiteral("100% · 000 W")}));

    // 88% moves the glyph into its full step and changes the spoken text too.
    recorder.names.clear();
    harness.registry->setProperties(batteryAt(88, 21'000, 10'000));
    harness.monitor->refreshNow();
    harness.settle();
    EXPECT_EQ(recorder.names, (QStringList{"NewTitle", "NewIcon", "NewToolTip", "XAyatanaNewLabel"}));
}

TEST_F(TrayItemTest, MenuBarPreferencesChangeTheLabelAtOnce)
{
    FakeWatcher watcher(QStringLiteral("watcher-e"));
    TrayHarness harness;
    harness.showRegistered(watcher);
    SignalRecorder recorder;
    harness.record(recorder);

    harness.preferences->setShowsPowerUsageInMenuBar(false);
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
    FakeWatcher watcher(QStringLiteral("watcher-f"));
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

TEST_F(TrayItemTest, FollowsADarkPaletteWithAWhiteGlyph)
{
    FakeWatcher watcher(QStringLiteral("watcher-g"));
    TrayHarness harness;
    harness.showRegistered(watcher);
    SignalRecorder recorder;
    harness.record(recorder);

    const QPalette original = QGuiApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    QGuiApplication::setPalette(dark);
    harness.settle();
    const auto pixmaps = demarshalled<StatusNotifierPixmaps>(harness.itemProperties().value("IconPixmap"));
    QGuiApplication::setPalette(original);

    EXPECT_EQ(recorder.names, QStringList{"NewIcon"});
    ASSERT_FALSE(pixmaps.isEmpty());
    EXPECT_EQ(firstOpaquePixel(pixmaps.front()), QByteArray("\xff\xff\xff\xff", 4));
}

TEST_F(TrayItemTest, RegistersAgainWhenTheWatcherRestarts)
{
    auto watcher = std::make_unique<FakeWatcher>(QStringLiteral("watcher-h1"));
    TrayHarness harness;
    harness.showRegistered(*watcher);
    QSignalSpy hostChanged(harness.item.get(), &TrayItem::hostChanged);

    // The panel goes away: no host (the offscreen platform has no XEmbed tray either).
    watcher.reset();
    ASSERT_TRUE(hostChanged.wait(5000));
    EXPECT_EQ(hostChanged.takeFirst().front().value<TrayItem::Host>(), TrayItem::Host::None);

    // ... and comes back under a new owner: the item registers with it.
    watcher = std::make_unique<FakeWatcher>(QStringLiteral("watcher-h2"));
    ASSERT_TRUE(watcher->isOwner());
    ASSERT_TRUE(hostChanged.wait(5000));
    EXPECT_EQ(hostChanged.takeFirst().front().value<TrayItem::Host>(), TrayItem::Host::StatusNotifier);
    ASSERT_EQ(watcher->registrations().size(), 1);
    EXPECT_EQ(watcher->registrations().front().second, harness.itemBus.baseService());
}

TEST_F(TrayItemTest, WithoutAnyHostTheShellIsToldAtOnce)
{
    TrayHarness harness;
    QSignalSpy hostChanged(harness.item.get(), &TrayItem::hostChanged);
    harness.item->show();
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

TEST(TrayLabelTests, PanelShadeFollowsTheDesktop)
{
    struct Case {
        PanelShadeInputs inputs;
        PanelShade shade;
    };
    const Case cases[] = {
        // GNOME's top bar is dark whatever the colour scheme says.
        {{"ubuntu:GNOME", 2u, "", 240}, PanelShade::Dark},
        {{"KDE", 1u, "", 240}, PanelShade::Dark},
        {{"XFCE", 2u, "Adwaita-dark", 20}, PanelShade::Light},
        {{"XFCE", 0u, "Adwaita:dark", 240}, PanelShade::Dark},
        {{"XFCE", std::nullopt, "", 30}, PanelShade::Dark},
        {{"XFCE", std::nullopt, "", 239}, PanelShade::Light},
        {{"", std::nullopt, "", std::nullopt}, PanelShade::Light},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(panelShade(c.inputs), c.shade) << c.inputs.currentDesktop.toStdString();
    }
}

} // namespace
} // namespace voltari

#include "TrayItemTests.moc"

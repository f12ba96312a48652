// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/VoltariApp.h"

#include "App/AppDelegate.h"
#include "App/DBusMenu.h"
#include "App/DashboardWindow.h"
#include "App/LaunchOptions.h"
#include "Desktop/TextStyles.h"
#include "ViewModels/BatteryMonitor.h"

#include "Fakes/FakeApplicationCatalog.h"
#include "Fakes/FakeBatteryRegistry.h"
#include "Fakes/FakeKernelProcessInfo.h"
#include "Fakes/FakeLoginItemService.h"
#include "Fakes/FakeLowPowerModeSystem.h"
#include "Fakes/FakeWallClock.h"
#include "Fakes/ChildTemporaryDirectories.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/ManualDeadlineTimer.h"
#include "Fakes/PrivateSessionBus.h"
#include "Fakes/FakeStatusNotifierWatcher.h"
#include "Fakes/RecordingSMCDriver.h"
#include "Fakes/ResidentMemory.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

using namespace std::chrono_literals;

// A monitor on fakes, whose loop never ticks by itself, and the application around it on a
// private session bus, with or without a panel on it, or on no bus at all.
struct ShellHarness {
    enum class Bus { withHost, withoutHost, none };

    explicit ShellHarness(bool withHost) : ShellHarness(withHost ? Bus::withHost : Bus::withoutHost) {}
    explicit ShellHarness(Bus kind)
    {
        testing::ensureGuiApplication();
        if (kind != Bus::none) {
            bus.emplace();
            EXPECT_FALSE(bus->address().isEmpty()) << "dbus-daemon is needed for these tests";
        }
        if (kind == Bus::withHost) {
            watcher = std::make_unique<testing::FakeStatusNotifierWatcher>(bus->connect());
        }
        BatteryMonitor::Services services;
        auto registryOwned = std::make_unique<testing::FakeBatteryRegistry>(std::nullopt);
        registry = registryOwned.get();
        services.batteryReader = std::make_unique<BatteryReader>(
            std::move(registryOwned),
            std::make_unique<testing::RecordingSMCDriver>(std::make_shared<testing::RecordingSMCDriver::State>()));
        services.processEnergyMonitor = std::make_unique<ProcessEnergyMonitor>(
            std::make_unique<testing::FakeKernelProcessInfo>(), std::make_unique<testing::FakeApplicationCatalog>(),
            std::make_unique<testing::FakeWallClock>());
        auto lowPowerModeOwned = std::make_unique<testing::FakeLowPowerModeSystem>();
        lowPowerMode = lowPowerModeOwned.get();
        services.lowPowerModeController = std::make_unique<LowPowerModeController>(std::move(lowPowerModeOwned));
        services.timer = std::make_unique<testing::ManualDeadlineTimer>();
        monitor = std::make_unique<BatteryMonitor>(std::move(services));
    }

    ~ShellHarness()
    {
        app.reset();
        lowPowerMode->setGateOpen(true);  // a change held by a test ends before the monitor goes
    }

    std::unique_ptr<VoltariApp> makeApp()
    {
        VoltariApp::Environment environment;
        environment.monitor = monitor.get();
        environment.sessionBus = bus ? bus->connect()
                                     : QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                                     QStringLiteral("no-session-bus"));
        environment.preferences = std::make_unique<PreferenceStore>(
            std::make_unique<QSettings>(settings.filePath(QStringLiteral("Voltari.conf")), QSettings::IniFormat));
        environment.makeLoginItemService = [] { return std::make_unique<FakeLoginItemService>(); };
        environment.machineKind = MachineKind::Other;
        // Long enough for a fake watcher on this thread to answer, short enough for the tests.
        environment.hostGracePeriod = 300ms;
        environment.followsUserLocale = false;
        environment.historyFile = std::filesystem::path();
        return std::make_unique<VoltariApp>(std::move(environment));
    }

    // Launches the application under test.
    void launch(std::vector<std::string> arguments = {"voltari"})
    {
        app = makeApp();
        ASSERT_EQ(app->launch(arguments), std::nullopt);
        if (watcher) {
            // Registering with the watcher takes two round trips.
            ASSERT_TRUE(QTest::qWaitFor([&] { return app->trayItem()->host() != TrayItem::Host::None; }, 5000));
        }
        QCoreApplication::processEvents();  // the loop starts from the event loop
    }

    std::optional<testing::PrivateSessionBus> bus;
    std::unique_ptr<testing::FakeStatusNotifierWatcher> watcher;
    QTemporaryDir settings;
    testing::FakeLowPowerModeSystem* lowPowerMode = nullptr;
    testing::FakeBatteryRegistry* registry = nullptr;  // no battery unless a test gives one
    std::unique_ptr<BatteryMonitor> monitor;
    std::unique_ptr<VoltariApp> app;
};

TEST(VoltariApp, OnlyAnArgumentThatIsExactlyThePreviewOptionCounts)
{
    const struct {
        std::vector<std::string> arguments;
        bool preview;
    } cases[] = {
        {{"voltari"}, false},
        {{"voltari", "--preview-window"}, true},
        {{"voltari", "-x", "--preview-window", "more"}, true},
        {{"--preview-window"}, true},  // the program path counts too
        {{"voltari", "--preview-window=1"}, false},
        {{"voltari", "--Preview-Window"}, false},
        {{"voltari", "--preview-windows"}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hasPreviewWindowOption(c.arguments), c.preview) << c.arguments.back();
    }
}

TEST(VoltariApp, HelpAndVersionAreAnsweredAndEverythingElseLaunches)
{
    const struct {
        std::vector<std::string> arguments;
        const char* startsWith;  // nullptr: a launch
    } cases[] = {
        {{"voltari"}, nullptr},
        {{"voltari", "--preview-window"}, nullptr},
        {{"--help"}, nullptr},  // the program's own name is no option
        {{"voltari", "--version"}, "voltari " VOLTARI_PROJECT_VERSION},
        {{"voltari", "--preview-window", "--help"}, "Usage: voltari [--preview-window]"},
        {{"voltari", "-h"}, "Usage: voltari [--preview-window]"},
        {{"voltari", "--help=1"}, nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<QString> text = informationText(c.arguments);
        ASSERT_EQ(text.has_value(), c.startsWith != nullptr) << c.arguments.back();
        if (text) {
            EXPECT_TRUE(text->startsWith(QLatin1String(c.startsWith))) << text->toStdString();
            EXPECT_TRUE(text->endsWith(QLatin1Char('\n')));
        }
    }
}

TEST(VoltariApp, WithATrayHostNothingOpensAtLaunchAndEachOpeningOfThePopupRefreshesOnce)
{
    ShellHarness h(true);
    h.launch();
    ASSERT_NE(h.app->trayItem()->host(), TrayItem::Host::None);
    EXPECT_TRUE(h.monitor->isRunning()) << "the item's appearance starts the loop";
    EXPECT_EQ(h.app->standaloneWindow(), nullptr);
    const std::int64_t afterStart = h.monitor->refreshCount();

    h.app->toggleDashboard(QRect(600, 10, 22, 22));
    ASSERT_NE(h.app->dashboardPopup(), nullptr);
    EXPECT_TRUE(h.app->dashboardPopup()->isVisible());
    EXPECT_TRUE(h.app->dashboardPopup()->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(h.monitor->refreshCount(), afterStart + 1);
    {
        // A one-pixel edge in the palette's mid colour all round, the dashboard inside it.
        DashboardWindow& popup = *h.app->dashboardPopup();
        const QImage drawn = popup.grab().toImage();
        const QColor mid = popup.palette().color(QPalette::Mid);
        for (const QPoint corner : {QPoint(0, 0), QPoint(drawn.width() - 1, drawn.height() - 1),
                                    QPoint(drawn.width() / 2, 0), QPoint(0, drawn.height() / 2)}) {
            EXPECT_EQ(drawn.pixel(corner), mid.rgb()) << corner.x() << "," << corner.y();
        }
        EXPECT_NE(drawn.pixel(drawn.width() / 2, 1), mid.rgb());
    }

    h.app->toggleDashboard(QRect(600, 10, 22, 22));
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.app->dashboardPopup() == nullptr || !h.app->dashboardPopup()->isVisible());

    QTest::qWait(350);  // past the click that closed it
    h.app->toggleDashboard(QRect());
    EXPECT_TRUE(h.app->dashboardPopup()->isVisible());
    // The host opening the item's menu (GNOME's answer to a second click) closes it too.
    emit h.app->trayItem()->menuOpening();
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.app->dashboardPopup() == nullptr || !h.app->dashboardPopup()->isVisible());
    QTest::qWait(350);
    h.app->toggleDashboard(QRect());
    EXPECT_TRUE(h.app->dashboardPopup()->isVisible());
    EXPECT_EQ(h.monitor->refreshCount(), afterStart + 3);
    EXPECT_TRUE(h.monitor->isRunning());
}

TEST(VoltariApp, OnGnomeTheOverviewAndTheLockScreenCloseThePopup)
{
    const QByteArray desktop = qgetenv("XDG_CURRENT_DESKTOP");
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    ShellHarness h(true);
    QDBusConnection shell = h.bus->connect();
    ASSERT_TRUE(shell.registerService(QStringLiteral("org.gnome.Shell")));
    ASSERT_TRUE(shell.registerService(QStringLiteral("org.gnome.ScreenSaver")));
    h.launch();
    const auto overview = [&](bool active) {
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/gnome/Shell"),
                                                          QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("PropertiesChanged"));
        changed << QStringLiteral("org.gnome.Shell") << QVariantMap{{QStringLiteral("OverviewActive"), active}}
                << QStringList();
        shell.send(changed);
    };
    const auto popupOpen = [&] { return h.app->dashboardPopup() && h.app->dashboardPopup()->isVisible(); };

    h.app->showDashboard(QRect());
    ASSERT_TRUE(popupOpen());
    overview(false);  // the overview leaving: nothing to do
    QTest::qWait(200);
    EXPECT_TRUE(popupOpen());
    overview(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popupOpen(); }, 5000));

    h.app->showDashboard(QRect());
    ASSERT_TRUE(popupOpen());
    QDBusMessage locked = QDBusMessage::createSignal(QStringLiteral("/org/gnome/ScreenSaver"),
                                                     QStringLiteral("org.gnome.ScreenSaver"),
                                                     QStringLiteral("ActiveChanged"));
    locked << true;
    shell.send(locked);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !popupOpen(); }, 5000));
    h.app.reset();
    if (desktop.isNull()) {
        qunsetenv("XDG_CURRENT_DESKTOP");
    } else {
        qputenv("XDG_CURRENT_DESKTOP", desktop);
    }
}

// The clear window that covers the screen around the popup where XWayland hears no click
// outside it (GNOME, Plasma and sway sessions): a press on it closes the popup, and a screen
// reader finds the popup alone, not an empty window beside it.
TEST(VoltariApp, TheClearWindowAroundThePopupClosesItOnAPressAndIsNotInTheAccessibilityTree)
{
    ShellHarness h(true);
    h.launch();
    h.app->showDashboard(QRect());
    DashboardWindow* popup = h.app->dashboardPopup();
    ASSERT_NE(popup, nullptr);
    popup->setCoversScreenWhileOpen(true);
    popup->showAt(QRect(600, 10, 22, 22));
    ASSERT_TRUE(popup->isVisible());
    QPointer<QWindow> catcher;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (window->isVisible() && window != popup->windowHandle()) {
            catcher = window;
        }
    }
    ASSERT_NE(catcher, nullptr) << "no window around the popup";
    EXPECT_TRUE(catcher->geometry().contains(popup->geometry())) << "it covers the screen";

    QAccessibleInterface* application = QAccessible::queryAccessibleInterface(qApp);
    ASSERT_NE(application, nullptr);
    ASSERT_EQ(application->childCount(), 1);
    EXPECT_EQ(application->child(0)->object(), popup);

    QTest::mousePress(catcher, Qt::LeftButton, {}, QPoint(5, 5));
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.app->dashboardPopup() == nullptr || !h.app->dashboardPopup()->isVisible());
    EXPECT_TRUE(catcher.isNull() || !catcher->isVisible()) << "it goes with the popup";
}

TEST(VoltariApp, TheSettingsWindowIsOneWindowBroughtBackWhenOpenedAgain)
{
    ShellHarness h(true);
    h.launch();
    h.app->showDashboard(QRect(600, 10, 22, 22));
    // The dashboard's settings button: the popup makes way for the settings window.
    emit h.app->dashboardPopup()->settingsRequested();
    QCoreApplication::processEvents();
    SettingsView* settings = h.app->settingsWindow();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_TRUE(h.app->dashboardPopup() == nullptr || !h.app->dashboardPopup()->isVisible());

    h.app->openSettings();
    EXPECT_EQ(h.app->settingsWindow(), settings);
    settings->close();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.app->settingsWindow(), nullptr) << "a closed settings window is released with its controller";
    h.app->openSettings();
    EXPECT_TRUE(h.app->settingsWindow()->isVisible());
}

// The item's label as the panel reads it, over the bus.
QString panelLabel(QDBusConnection bus, const QString& item)
{
    QDBusMessage get = QDBusMessage::createMethodCall(item, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("XAyatanaLabel");
    QDBusPendingCall call = bus.asyncCall(get, 5000);
    if (!QTest::qWaitFor([&] { return call.isFinished(); }, 5000)) {
        return QStringLiteral("<no answer>");
    }
    const QDBusMessage reply = call.reply();
    return reply.arguments().isEmpty() ? QString() : qvariant_cast<QDBusVariant>(reply.arguments().front()).variant().toString();
}

TEST(VoltariApp, FlippingAMenuBarSwitchInTheSettingsWindowChangesThePanelAtOnce)
{
    ShellHarness h(true);
    h.registry->setProperties(PropertyMap{{"CurrentCapacity", std::int64_t(64)}, {"ExternalConnected", false}});
    h.launch();
    ASSERT_FALSE(h.watcher->registeredItems().isEmpty());
    const QString item = h.watcher->registeredItems().front().section(QLatin1Char('/'), 0, 0);
    QDBusConnection panel = h.bus->connect();
    const QString before = panelLabel(panel, item);
    ASSERT_TRUE(before.contains(QLatin1String("64%"))) << before.toStdString();
    ASSERT_FALSE(before.isEmpty());

    h.app->openSettings();
    QAbstractButton* percentage = nullptr;
    for (QAbstractButton* button : h.app->settingsWindow()->findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QLatin1String("Show Percentage in Panel")) {
            percentage = button;
        }
    }
    ASSERT_NE(percentage, nullptr);
    percentage->click();
    const QString after = panelLabel(panel, item);
    EXPECT_NE(after, before);
    EXPECT_FALSE(after.contains(QLatin1Char('%'))) << after.toStdString();
}

TEST(VoltariApp, WithoutAHostTheDashboardOpensAsTheWindowVoltariAndClosingItQuits)
{
    ShellHarness h(false);
    h.launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.app->standaloneWindow() != nullptr; }, 5000));
    QCoreApplication::processEvents();
    DashboardWindow* window = h.app->standaloneWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Voltari"));
    EXPECT_EQ(window->size(), QSize(380, 550));
    EXPECT_TRUE(h.monitor->isRunning()) << "no item started the loop: the window does";
    EXPECT_GE(h.monitor->refreshCount(), 1);
    // A click on the item's stand-in asks for the dashboard: the same window.
    h.app->showDashboard(QRect());
    EXPECT_EQ(h.app->standaloneWindow(), window);
    EXPECT_EQ(h.app->dashboardPopup(), nullptr);

    window->close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(h.app->isQuitting());
    EXPECT_FALSE(h.monitor->isRunning());
}

TEST(VoltariApp, APanelAppearingLaterTakesTheItemAndTheWindowThatStoodInClosesWithoutQuitting)
{
    ShellHarness h(false);
    h.launch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.app->standaloneWindow() != nullptr; }, 5000));
    h.watcher = std::make_unique<testing::FakeStatusNotifierWatcher>(h.bus->connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.app->trayItem()->host() != TrayItem::Host::None; }, 5000));

    EXPECT_TRUE(QTest::qWaitFor([&] { return h.app->standaloneWindow() == nullptr; }, 1000));
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.app->isQuitting());
    EXPECT_TRUE(h.monitor->isRunning());
}

TEST(VoltariApp, APanelRestartingOpensNoWindowAndASecondStartOpensThePopupByTheItem)
{
    ShellHarness h(true);
    h.launch();
    // xfce4-panel restarting: its watcher goes, for longer than the grace period, and comes back.
    h.watcher.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.app->trayItem()->host() == TrayItem::Host::None; }, 5000));
    QTest::qWait(600);  // twice the grace period
    EXPECT_EQ(h.app->standaloneWindow(), nullptr);
    EXPECT_FALSE(h.app->isQuitting());
    h.watcher = std::make_unique<testing::FakeStatusNotifierWatcher>(h.bus->connect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.app->trayItem()->host() != TrayItem::Host::None; }, 5000));
    EXPECT_EQ(h.app->standaloneWindow(), nullptr);

    // A second start asks for the dashboard with no click: it opens where the item was last
    // clicked, not at the pointer.
    QCursor::setPos(QPoint(10, 10));
    h.app->toggleDashboard(QRect(QPoint(600, 790), QSize(1, 1)));
    ASSERT_NE(h.app->dashboardPopup(), nullptr);
    const QRect first = h.app->dashboardPopup()->geometry();
    h.app->dashboardPopup()->close();
    QCoreApplication::processEvents();
    QTest::qWait(350);  // past the click-through guard
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), h.bus->address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(VOLTARI_APP_PATH), QStringList());
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.app->dashboardPopup() && h.app->dashboardPopup()->isVisible(); }, 2000));
    EXPECT_EQ(h.app->dashboardPopup()->geometry(), first);
}

TEST(VoltariApp, AWatcherThatNeverAnswersTheRegistrationStillGetsTheWindowAfterTheGracePeriod)
{
    ShellHarness h(false);
    h.watcher = std::make_unique<testing::FakeStatusNotifierWatcher>(h.bus->connect());
    h.watcher->setAnswersRegistrations(false);
    h.app = h.makeApp();
    ASSERT_EQ(h.app->launch({"voltari"}), std::nullopt);
    // Far below the bus's own 25 s timeout, which once held the window back.
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.app->standaloneWindow() != nullptr; }, 1500));
    EXPECT_TRUE(h.app->standaloneWindow()->isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return h.watcher->registrations().size() == 1; }, 1000));
}

// GNOME's Dark Style as the settings portal announces it: the windows turn dark at once and
// light again, and a popup opened meanwhile is dark too.
TEST(VoltariApp, TheWindowsFollowThePortalsColourSchemeLive)
{
    ShellHarness h(true);
    qputenv("XDG_CURRENT_DESKTOP", "GNOME");
    QDBusConnection portal = h.bus->connect();
    ASSERT_TRUE(portal.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
    h.launch();
    const int startLightness = QApplication::palette().color(QPalette::Window).lightness();
    const auto announce = [&](uint scheme) {
        QDBusMessage changed = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                          QStringLiteral("org.freedesktop.portal.Settings"),
                                                          QStringLiteral("SettingChanged"));
        changed << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme")
                << QVariant::fromValue(QDBusVariant(scheme));
        portal.send(changed);
    };
    const auto windowLightness = [] { return QApplication::palette().color(QPalette::Window).lightness(); };
    QTest::qWait(200);  // QtDBus learns the portal's unique name before it passes its signals on
    announce(1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowLightness() < 80; }, 2000)) << windowLightness();
    EXPECT_GE(contrastRatio(QApplication::palette().color(QPalette::WindowText),
                            QApplication::palette().color(QPalette::Window)), 7.0);
    h.app->showDashboard(QRect(QPoint(600, 20), QSize(1, 1)));
    ASSERT_NE(h.app->dashboardPopup(), nullptr);
    EXPECT_LT(h.app->dashboardPopup()->palette().color(QPalette::Window).lightness(), 80);
    announce(2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return windowLightness() == startLightness; }, 2000)) << windowLightness();
    qunsetenv("XDG_CURRENT_DESKTOP");
    portal.unregisterService(QStringLiteral("org.freedesktop.portal.Desktop"));
}

// A click on "Settings…" as xfce4-panel sends it: com.canonical.dbusmenu.EventGroup.
TEST(VoltariApp, TheMenusSettingsEntryClickedAsXfcePanelSendsItOpensTheSettingsWindow)
{
    ShellHarness h(true);
    h.launch();
    const QString item = h.watcher->registeredItems().front().section(QLatin1Char('/'), 0, 0);
    QDBusConnection panel = h.bus->connect();
    QDBusMessage click = QDBusMessage::createMethodCall(item, QStringLiteral("/MenuBar"),
                                                        QStringLiteral("com.canonical.dbusmenu"),
                                                        QStringLiteral("EventGroup"));
    // (id, event, data, timestamp): Settings… is the third entry.
    QDBusArgument events;
    events.beginArray(QMetaType::fromType<DBusMenuEvent>());
    events << DBusMenuEvent{3, QStringLiteral("clicked"), QDBusVariant(QVariant(0)), 1234};
    events.endArray();
    click << QVariant::fromValue(events);
    QDBusPendingCall call = panel.asyncCall(click, 5000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return call.isFinished(); }, 5000));
    ASSERT_FALSE(call.isError()) << call.error().message().toStdString();
    EXPECT_EQ(call.reply().signature(), QStringLiteral("ai"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return h.app->settingsWindow() != nullptr; }, 2000));
    EXPECT_TRUE(h.app->settingsWindow()->isVisible());
}

TEST(VoltariApp, LosingTheSessionBusIsSaidOnStderrAndEndsWithAFailure)
{
    ShellHarness h(true);
    h.launch();
    ::testing::internal::CaptureStderr();
    h.bus->killDaemon();
    QTimer::singleShot(10000, [] { QCoreApplication::exit(99); });
    const int status = QCoreApplication::exec();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(h.app->isQuitting());
    EXPECT_NE(said.find("lost the connection to the session bus"), std::string::npos) << said;
}

TEST(VoltariApp, ThePreviewWindowIsFixedAt380By550BesideTheItemWithOneLoop)
{
    ShellHarness h(true);
    QSignalSpy refreshes(h.monitor.get(), &BatteryMonitor::refreshCountChanged);
    h.launch({"/usr/bin/voltari", "--verbose", "--preview-window"});
    DashboardWindow* preview = h.app->appDelegate().previewWindow();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(preview->windowTitle(), QStringLiteral("Voltari Preview"));
    EXPECT_EQ(preview->size(), QSize(380, 550));
    EXPECT_EQ(preview->minimumSize(), preview->maximumSize()) << "not resizable";
    EXPECT_NE(h.app->trayItem()->host(), TrayItem::Host::None) << "the item is there too";
    // The preview and the item both start the loop; one runs, with one first refresh.
    EXPECT_TRUE(h.monitor->isRunning());
    EXPECT_EQ(refreshes.count(), 1);

    preview->close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.app->isQuitting());
}

TEST(VoltariApp, ASecondStartHandsItsRequestToTheFirstAndEnds)
{
    ShellHarness h(true);
    h.launch();
    ASSERT_EQ(h.app->appDelegate().previewWindow(), nullptr);

    // The real executable as the second start, on the same session bus.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), h.bus->address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(environment);
    second.start(QStringLiteral(VOLTARI_APP_PATH), {QStringLiteral("--preview-window")});
    // It waits for this process's answer, which comes from this thread's events.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    ASSERT_NE(h.app->appDelegate().previewWindow(), nullptr);
    EXPECT_TRUE(h.app->appDelegate().previewWindow()->isVisible());
}

// The real executable: --help and --version print without a display, and a text that cannot be
// written (a full disk, here /dev/full) is status 1, not a silent 0.
TEST(VoltariApp, HelpAndVersionExitOneWhenTheirTextCannotBeWritten)
{
    for (const char* option : {"--help", "--version"}) {
        for (const bool full : {false, true}) {
            QProcess process;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.remove(QStringLiteral("DISPLAY"));
            environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
            process.setProcessEnvironment(environment);
            if (full) {
                process.setStandardOutputFile(QStringLiteral("/dev/full"));
            }
            process.start(QStringLiteral(VOLTARI_APP_PATH), {QString::fromLatin1(option)});
            ASSERT_TRUE(process.waitForFinished(10000)) << option;
            EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << option;
            EXPECT_EQ(process.exitCode(), full ? 1 : 0) << option << (full ? " to /dev/full" : "");
            if (!full) {
                EXPECT_TRUE(process.readAllStandardOutput().startsWith(std::string_view(option) == "--help" ? "Usage: voltari" : "voltari "))
                    << option;
            }
        }
    }
}

// The real executable, on a private bus with a panel: a 4 MB menu request (a million ids) is
// refused, and the app stays on the bus with its name, its memory and its answers.
// Requests far beyond any menu (a million ids, 4 million property names: 4 to 48 MB) are
// refused before the app reads them, whatever path they name: its memory stays put (4 million
// names once took it from 39 to 165 MB for good and stalled its UI 402 ms), it answers the next
// call at once and keeps its name.
TEST(VoltariApp, RequestsOfMillionsOfEntriesAreRefusedUnreadAndTheRunningAppAnswersOn)
{
    testing::ensureGuiApplication();
    testing::PrivateSessionBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    testing::FakeStatusNotifierWatcher watcher(bus.connect());
    QTemporaryDir home;
    QProcess app;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    // The sanitizer build holds freed memory in quarantine (256 MB): what is measured here is
    // what the app keeps, not what the sanitizer does.
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       environment.value(QStringLiteral("ASAN_OPTIONS")) + QStringLiteral(":quarantine_size_mb=4"));
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(QStringLiteral(VOLTARI_APP_PATH), {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !watcher.registeredItems().isEmpty(); }, 10000));
    const QString item = watcher.registeredItems().front().section(QLatin1Char('/'), 0, 0);
    QDBusConnection panel = bus.connect();
    const auto call = [&](const QString& path, const QString& method, const QVariantList& arguments) {
        QDBusMessage message =
            QDBusMessage::createMethodCall(item, path, QStringLiteral("com.canonical.dbusmenu"), method);
        message.setArguments(arguments);
        QDBusPendingCall pending = panel.asyncCall(message, 20000);
        return QTest::qWaitFor([&] { return pending.isFinished(); }, 20000) ? pending.reply() : QDBusMessage();
    };
    const QString menu = QStringLiteral("/MenuBar");
    const QVariantList everything{0, -1, QStringList()};
    ASSERT_EQ(call(menu, QStringLiteral("GetLayout"), everything).type(), QDBusMessage::ReplyMessage);
    const std::optional<long long> start = testing::residentKilobytesOf(QString::number(app.processId()));

    QList<int> ids(1'000'000);
    for (qsizetype index = 0; index < ids.size(); ++index) {
        ids[index] = int(index % 4);
    }
    QStringList names;
    names.reserve(4'000'000);
    const QStringList menuNames{"label", "enabled", "visible", "type"};
    for (int index = 0; index < 4'000'000; ++index) {
        names.append(menuNames[index % 4]);  // shared: the test itself holds 4 million pointers
    }
    const QDBusVariant manyNames{QVariant::fromValue(names)};
    const struct {
        const char* what;
        QString path;
        QString method;
        QVariantList arguments;
    } requests[] = {
        {"GetGroupProperties, a million ids", menu, "GetGroupProperties", {QVariant::fromValue(ids), QStringList()}},
        {"GetLayout, 4 million names", menu, "GetLayout", {0, -1, names}},
        {"GetGroupProperties, 4 million names", menu, "GetGroupProperties", {QVariant::fromValue(QList<int>{1}), names}},
        // A variant is opened as it arrives, whatever it holds.
        {"Event, 4 million names as its data", menu, "Event",
         {42, QStringLiteral("clicked"), QVariant::fromValue(manyNames), 0u}},
        // A path nobody serves is read as fully as the menu's.
        {"GetLayout to another path, 4 million names", "/NoSuchMenu", "GetLayout", {0, -1, names}},
    };
    for (const auto& request : requests) {
        const std::optional<long long> before = testing::residentKilobytesOf(QString::number(app.processId()));
        const QDBusMessage refused = call(request.path, request.method, request.arguments);
        EXPECT_EQ(refused.errorName().toStdString(), "org.freedesktop.DBus.Error.LimitsExceeded")
            << request.what << ": " << refused.errorMessage().toStdString();
        // The UI thread answers the next call at once.
        QElapsedTimer answering;
        answering.start();
        EXPECT_EQ(call(menu, QStringLiteral("GetLayout"), everything).type(), QDBusMessage::ReplyMessage) << request.what;
        const qint64 answeredMs = answering.elapsed();
        const std::optional<long long> after = testing::residentKilobytesOf(QString::number(app.processId()));
        ASSERT_TRUE(before && after);
        std::printf("%-45s %s; RSS %lld -> %lld KB; the next call answered in %lld ms\n", request.what,
                    qPrintable(refused.errorName()), *before, *after, static_cast<long long>(answeredMs));
    }
    EXPECT_TRUE(panel.interface()->isServiceRegistered(QStringLiteral("org.voltari.Voltari")).value());
    EXPECT_EQ(app.state(), QProcess::Running);
    const std::optional<long long> end = testing::residentKilobytesOf(QString::number(app.processId()));
    ASSERT_TRUE(start && end);
    // 180 MB came in, 48 MB at most at a time, held by libdbus until refused.
    EXPECT_LT(*end - *start, 16 * 1024);

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(5000));
}

// A FIFO in place of the preference file once hung every start before it claimed the session.
TEST(VoltariApp, AFifoInPlaceOfThePreferenceFileNeitherHangsTheStartNorLosesTheSession)
{
    testing::ensureGuiApplication();
    testing::PrivateSessionBus bus;
    QTemporaryDir config;
    ASSERT_TRUE(QDir(config.path()).mkpath(QStringLiteral("Voltari")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(config.filePath(QStringLiteral("Voltari/Voltari.conf"))).constData(), 0600), 0);
    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    first.setProcessEnvironment(environment);
    first.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    first.start(QStringLiteral(VOLTARI_APP_PATH), QStringList());
    const QDBusConnection observer = bus.connect();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return observer.interface()->isServiceRegistered(QStringLiteral("org.voltari.Voltari")).value(); },
        10000));
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(5000));
}

TEST(VoltariApp, QuitEndsTheLoopAndTakesTheItemDown)
{
    ShellHarness h(true);
    h.launch();
    h.app->openSettings();
    h.app->quit();
    EXPECT_FALSE(h.monitor->isRunning());
    EXPECT_EQ(h.app->trayItem()->host(), TrayItem::Host::None);
    EXPECT_FALSE(h.app->settingsWindow()->isVisible());
}

// A low power mode change waiting in the system's prompt never ends by itself: quitting must
// not wait for it, in the process's own teardown either.
TEST(VoltariAppDeathTest, QuittingWhileALowPowerModeChangeWaitsEndsTheProcessAtOnce)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const testing::ChildTemporaryDirectories temporary;
    EXPECT_EXIT(
        {
            ::alarm(5);  // a hang ends by SIGALRM, failing the test
            // No bus daemon: a child of this process would keep the test's pipe open.
            ShellHarness h(ShellHarness::Bus::none);
            h.launch();
            h.lowPowerMode->setGateOpen(false);  // the user has not answered the prompt
            h.monitor->setLowPowerMode(true);
            h.lowPowerMode->waitForChangesStarted(1);
            h.app->quit();
            const int status = h.app->finish(0);
            // Only reached when nothing waits; then teardown would join the worker.
            std::exit(status == 0 ? 3 : status);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace voltari


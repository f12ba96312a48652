// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/VoltariApp.h"

#include "History/HistoryClock.h"
#include "ViewModels/HistoryController.h"
#include "ViewModels/Localization.h"

#include "App/AppDelegate.h"
#include "App/DashboardWindow.h"
#include "App/DesktopNotifications.h"
#include "App/LaunchOptions.h"
#include "App/PanelShadeSource.h"
#include "App/PopupPlacement.h"
#include "App/SingleInstance.h"
#include "App/SwayIpc.h"
#include "App/WindowActivation.h"
#include "CompositionRoot.h"
#include "Desktop/DesktopColors.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Desktop/UserLocale.h"
#include "ViewModels/BatteryMonitor.h"
#include "Views/Dashboard/DashboardView.h"
#include "Views/Settings/BatteryCareSection.h"

#include <QApplication>
#include <QCursor>
#include <QScreen>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace voltari {

namespace {

// A click on the item while the popup is open first takes the focus from the popup, which
// closes it; the host's Activate for that same click follows within a few ms. It must not
// open the popup again.
constexpr qint64 kClickThroughMilliseconds = 300;

} // namespace

VoltariApp::VoltariApp()
    : VoltariApp(Environment{})
{
}

VoltariApp::VoltariApp(Environment environment)
    : m_monitor(environment.monitor)
    , m_sessionBus(environment.sessionBus.value_or(QDBusConnection::sessionBus()))
    , m_preferences(environment.preferences ? std::move(environment.preferences) : std::make_unique<PreferenceStore>())
    , m_makeLoginItemService(environment.makeLoginItemService ? std::move(environment.makeLoginItemService)
                                                              : SettingsView::LoginItemServiceFactory(makeLoginItemService))
    , m_machineKind(environment.machineKind)
    , m_powerSettings(environment.powerSettings ? std::move(environment.powerSettings)
                                                : std::make_unique<DesktopPowerSettingsOpener>())
    , m_historyFile(environment.historyFile.value_or(history::defaultHistoryFile()))
{
    if (environment.followsUserLocale) {
        m_userLocale = std::make_unique<UserLocale>();
    }
    // Closing a window never ends Voltari by itself: it lives in the tray.
    QApplication::setQuitOnLastWindowClosed(false);
    m_hostGrace.setSingleShot(true);
    m_hostGrace.setInterval(environment.hostGracePeriod);
    connect(&m_hostGrace, &QTimer::timeout, this, [this] {
        if (!hasHost()) {
            showStandaloneWindow();
            m_standaloneStandsIn = m_standaloneWindow != nullptr;
        }
    });
    m_busCheck.setInterval(environment.busCheckInterval);
    connect(&m_busCheck, &QTimer::timeout, this, [this] {
        if (!m_sessionBus.isConnected() && !m_quitting) {
            std::fputs("voltari: lost the connection to the session bus, and with it the tray item and the "
                       "session's name; ending (start Voltari again)\n",
                       stderr);
            endWith(1);
        }
    });
}

VoltariApp::~VoltariApp()
{
    // The windows go before the monitor and the store they read.
    delete m_popup;
    delete m_standaloneWindow;
    delete m_settingsWindow;
    delete m_historyWindow;
}

std::optional<int> VoltariApp::launch(const std::vector<std::string>& arguments)
{
    const bool wantsPreview = hasPreviewWindowOption(arguments);
    m_singleInstance = std::make_unique<SingleInstance>(m_sessionBus);
    if (m_singleInstance->claim() == SingleInstance::Role::later) {
        if (m_singleInstance->forward(wantsPreview ? SingleInstance::Request::showPreviewWindow
                                                   : SingleInstance::Request::showDashboard)) {
            return 0;
        }
        std::fprintf(stderr, "voltari: %s\n", qPrintable(m_singleInstance->forwardFailure()));
        return 1;
    }
    // Only the session's first start builds the monitor and reads the machine.
    if (!m_monitor) {
        m_monitor = &BatteryMonitor::shared();
    }
    if (!m_machineKind) {
        m_machineKind = readThisMachineKind(MachineRoots{});
    }
    if (!m_historyFile.empty()) {
        m_history = std::make_unique<HistoryController>(*m_monitor, m_historyFile);
        m_history->setRecordingEnabled(m_preferences->recordsHistory());
        connect(m_preferences.get(), &PreferenceStore::recordsHistoryChanged, m_history.get(),
                [this] { m_history->setRecordingEnabled(m_preferences->recordsHistory()); });
    }
    connect(m_singleInstance.get(), &SingleInstance::showDashboardRequested, this,
            [this] { showDashboard(itemAnchor()); });
    if (m_sessionBus.isConnected()) {
        m_notifications = std::make_unique<DesktopNotifications>(*m_monitor, *m_preferences, m_history.get(), m_sessionBus);
        connect(m_notifications.get(), &DesktopNotifications::dashboardRequested, this,
                [this] { showDashboard(itemAnchor()); });
    }
    connect(m_singleInstance.get(), &SingleInstance::showPreviewWindowRequested, this,
            [this] { m_appDelegate->showPreviewWindow(); });

    m_appDelegate = std::make_unique<AppDelegate>(*m_monitor, [this] { return makeDashboard(); });
    connect(m_appDelegate.get(), &AppDelegate::settingsRequested, this, &VoltariApp::openSettings);
    // Queued: a window that announces its closing is still visible.
    connect(m_appDelegate.get(), &AppDelegate::previewWindowClosed, this, &VoltariApp::onLastWindowClosedWithoutHost,
            Qt::QueuedConnection);
    m_appDelegate->applicationDidFinishLaunching(arguments);

    followPlasmaColourScheme();
    followDesktopStyle();
    followShellModes();
    m_trayItem = std::make_unique<TrayItem>(*m_monitor, *m_preferences, m_sessionBus);
    connect(m_trayItem.get(), &TrayItem::activated, this, &VoltariApp::toggleDashboard);
    connect(m_trayItem.get(), &TrayItem::dashboardRequested, this, &VoltariApp::showDashboard);
    connect(m_trayItem.get(), &TrayItem::settingsRequested, this, &VoltariApp::openSettings);
    connect(m_trayItem.get(), &TrayItem::historyRequested, this, &VoltariApp::openHistory);
    connect(m_trayItem.get(), &TrayItem::quitRequested, this, &VoltariApp::quit);
    // A second click on an item whose host opens its menu (GNOME) closes the popup, as a click
    // on any other panel menu would.
    connect(m_trayItem.get(), &TrayItem::menuOpening, this, &VoltariApp::closePopup);
    connect(m_trayItem.get(), &TrayItem::hostChanged, this, &VoltariApp::onHostChanged);
    // Its first hostChanged, none included, decides between the item and the window; a
    // watcher that keeps us waiting for its answer gets the same grace period, no more.
    m_trayItem->show();
    if (!hasHost() && !m_standaloneWindow && !m_hostGrace.isActive()) {
        m_hostGrace.start();
    }
    // Qt keeps a process running when its bus connection drops: without it the item, the menu
    // and the session's name are gone, and a later start would become a second instance.
    if (m_sessionBus.isConnected()) {
        m_busCheck.start();
    }
    return std::nullopt;
}

void VoltariApp::followPlasmaColourScheme()
{
    // Qt's KDE platform theme reads kdeglobals once, at start: a scheme picked later in the
    // system settings would reach the glyph (it follows the panel) but not the windows.
    if (!isPlasmaSession(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        return;
    }
    m_plasmaColors = std::make_unique<PlasmaColorWatcher>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation),
        QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation));
    connect(m_plasmaColors.get(), &PlasmaColorWatcher::changed, this, [this](const PlasmaColors& colors) {
        // The first reading is the scheme Qt started with: its own palette stays.
        if (std::exchange(m_hasReadPlasmaColors, true) && colors.palette) {
            QApplication::setPalette(*colors.palette);
        }
    });
    m_plasmaColors->start();
}

void VoltariApp::followDesktopStyle()
{
    if (isPlasmaSession(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        return;
    }
    m_desktopStyle = std::make_unique<PanelShadeSource>(m_sessionBus);
    connect(m_desktopStyle.get(), &PanelShadeSource::changed, this, [this] {
        const std::optional<bool> dark = windowsAreDark(m_desktopStyle->inputs());
        if (dark == m_windowsAreDark) {
            return;
        }
        m_windowsAreDark = dark;
        if (!m_startPalette) {
            m_startPalette = QApplication::palette();
        }
        // Both windows and the popup repaint at once; the glyph follows its panel, not this.
        QApplication::setPalette(dark == true ? darkGtkPalette() : *m_startPalette);
    });
    m_desktopStyle->start();
}

void VoltariApp::followShellModes()
{
    if (!isGnomeSession(qEnvironmentVariable("XDG_CURRENT_DESKTOP")) || !m_sessionBus.isConnected()) {
        return;
    }
    m_sessionBus.connect(QStringLiteral("org.gnome.Shell"), QStringLiteral("/org/gnome/Shell"),
                         QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"), this,
                         SLOT(onShellPropertiesChanged(QString, QVariantMap, QStringList)));
    m_sessionBus.connect(QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("/org/gnome/ScreenSaver"),
                         QStringLiteral("org.gnome.ScreenSaver"), QStringLiteral("ActiveChanged"), this,
                         SLOT(onScreenSaverActiveChanged(bool)));
}

void VoltariApp::onShellPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList&)
{
    if (interface == QLatin1String("org.gnome.Shell") && changed.value(QStringLiteral("OverviewActive")).toBool()) {
        closePopup();
    }
}

void VoltariApp::onScreenSaverActiveChanged(bool active)
{
    if (active) {
        closePopup();
    }
}

void VoltariApp::closePopup()
{
    if (m_popup && m_popup->isVisible()) {
        m_popup->close();
    }
}

DashboardView* VoltariApp::makeDashboard()
{
    auto* dashboard = new DashboardView(*m_monitor, *m_preferences, *m_machineKind, *m_powerSettings, m_icons);
    connect(dashboard, &DashboardView::historyRequested, this, &VoltariApp::openHistory);
    if (m_history) {
        dashboard->setHistory(*m_history);
    }
    return dashboard;
}

bool VoltariApp::hasHost() const
{
    return m_trayItem && m_trayItem->host() != TrayItem::Host::None;
}

void VoltariApp::onHostChanged(TrayItem::Host host)
{
    if (m_quitting) {
        return;
    }
    if (m_settingsWindow) {
        m_settingsWindow->setPanelDrawsLabel(m_trayItem->drawsLabel());
    }
    if (host != TrayItem::Host::None) {
        m_hostGrace.stop();
        m_hasHadHost = true;
        // The item is back or shown at last: the window that stood in for it goes.
        if (m_standaloneWindow && m_standaloneStandsIn) {
            m_standaloneWindow->close();
        }
        // The item is up: its appearance starts the loop (at once when one runs already).
        QMetaObject::invokeMethod(m_monitor, &BatteryMonitor::run, Qt::QueuedConnection);
        return;
    }
    // A host that showed the item went (xfce4-panel restarting, trayer ending): the item
    // waits for the next one, as every other tray application's does; a window would only
    // stay in the way.
    if (m_hasHadHost) {
        return;
    }
    // Nothing has shown the item since launch: after a grace period for a panel still
    // starting, a window stands in for it, unless the preview window already keeps Voltari on
    // screen.
    if (!m_standaloneWindow && !m_hostGrace.isActive()) {
        m_hostGrace.start();
    }
}

void VoltariApp::showStandaloneWindow()
{
    const DashboardWindow* preview = m_appDelegate ? m_appDelegate->previewWindow() : nullptr;
    if (preview && preview->isVisible()) {
        return;
    }
    if (!m_standaloneWindow) {
        m_standaloneWindow = new DashboardWindow(DashboardWindow::Role::standalone, *m_monitor, makeDashboard());
        m_standaloneWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_standaloneWindow, &DashboardWindow::settingsRequested, this, &VoltariApp::openSettings);
        connect(m_standaloneWindow, &DashboardWindow::closed, this, &VoltariApp::onLastWindowClosedWithoutHost,
                Qt::QueuedConnection);
    }
    m_standaloneWindow->present();
    // No item started the loop: the window does.
    QMetaObject::invokeMethod(m_monitor, &BatteryMonitor::run, Qt::QueuedConnection);
}

void VoltariApp::onLastWindowClosedWithoutHost()
{
    // Without a host, closing the window that stood in for the item would leave an invisible
    // application: Voltari ends instead. With a host, the item stays.
    if (hasHost() || m_quitting) {
        return;
    }
    const DashboardWindow* preview = m_appDelegate->previewWindow();
    const bool previewOpen = preview && preview->isVisible();
    const bool standaloneOpen = m_standaloneWindow && m_standaloneWindow->isVisible();
    if (!previewOpen && !standaloneOpen) {
        quit();
    }
}

QRect VoltariApp::popupAnchor(const QRect& anchor) const
{
    if (!isGnomeSession(qEnvironmentVariable("XDG_CURRENT_DESKTOP"))) {
        return anchor;
    }
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? statusAreaAnchor(screen->geometry(), screen->availableGeometry(),
                                     QGuiApplication::layoutDirection() == Qt::RightToLeft)
                  : anchor;
}

QRect VoltariApp::itemAnchor() const
{
    if (m_trayItem && !m_trayItem->lastAnchor().isNull()) {
        return m_trayItem->lastAnchor();
    }
    if (!m_lastAnchor.isNull()) {
        return m_lastAnchor;
    }
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return {};
    }
    return barEndAnchor(screen->geometry(), screen->availableGeometry(),
                        QGuiApplication::layoutDirection() == Qt::RightToLeft)
        .value_or(QRect());
}

void VoltariApp::toggleDashboard(const QRect& anchor)
{
    if (m_popup && m_popup->isVisible()) {
        if (m_trayItem) {
            m_trayItem->takeActivationToken();  // this click opens nothing
        }
        m_popup->close();
        return;
    }
    if (m_popupClosed.isValid() && m_popupClosed.elapsed() < kClickThroughMilliseconds) {
        return;  // this click already closed it
    }
    showDashboard(anchor);
}

void VoltariApp::showDashboard(const QRect& anchor)
{
    if (m_quitting) {
        return;
    }
    if (!anchor.isNull()) {
        m_lastAnchor = anchor;
    }
    if (!hasHost()) {
        m_hostGrace.stop();
        showStandaloneWindow();
        m_standaloneStandsIn = false;  // asked for: it stays when a host appears
        return;
    }
    if (!m_popup) {
        m_popup = new DashboardWindow(DashboardWindow::Role::popup, *m_monitor, makeDashboard());
        // Rebuilt for each opening: while closed, no dashboard follows the monitor's refreshes.
        m_popup->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_popup, &DashboardWindow::settingsRequested, this, [this] {
            m_popup->close();
            openSettings();
        });
        connect(m_popup, &DashboardWindow::closed, this, [this] { m_popupClosed.start(); });
    }
    placePopup(anchor, m_trayItem ? m_trayItem->takeActivationToken() : std::nullopt);
}

void VoltariApp::placePopup(const QRect& anchor, const std::optional<QString>& activationToken)
{
    // sway sets SWAYSOCK for what it starts, and its IPC tells where the bar is: the click point
    // waybar sends lies within the item. Natively (Voltari's choice there) sway places the
    // popup by the rule we give it; through XWayland we place it, in X11 pixels.
    const QString swaySocket = qEnvironmentVariable("SWAYSOCK");
    const bool isXcb = QGuiApplication::platformName() == QLatin1String("xcb");
    const bool isWayland = QGuiApplication::platformName() == QLatin1String("wayland");
    if (swaySocket.isEmpty() || (!isXcb && !isWayland)) {
        m_popup->showAt(popupAnchor(anchor), activationToken);
        return;
    }
    if (!m_sway) {
        m_sway = std::make_unique<SwayIpc>(swaySocket);
    }
    m_popup->setCoversScreenWhileOpen(isXcb);
    if (m_sway->isQuerying()) {
        return;  // a click while sway is asked for the last one
    }
    m_sway->queryFocusedOutput([this, anchor, activationToken, isWayland](std::optional<OutputArea> area) {
        if (!m_popup || m_quitting) {
            return;
        }
        QRect placed = popupAnchor(anchor);
        const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
        if (isWayland) {
            if (!area) {
                m_popup->showAt(placed, activationToken);
                return;
            }
            // Qt's coordinates on Wayland are sway's layout coordinates (logical pixels).
            placed = barEndAnchor(area->screen, area->available, rightToLeft).value_or(placed);
            m_popup->adjustSize();
            const QPoint position = popupPosition(m_popup->size(), placed, area->available);
            const auto show = [this, placed, activationToken](bool) {
                if (m_popup && !m_quitting) {
                    m_popup->showAt(placed, activationToken);
                }
            };
            // A rule stays with sway for the session, the latest matching one deciding: a new
            // one only where the place changed (another output, bar or popup size).
            if (position == m_swayPlacement) {
                show(true);
                return;
            }
            m_swayPlacement = position;
            m_sway->runCommand(popupPlacementCommand(QCoreApplication::applicationPid(), position, ++m_swayPlacementRules),
                               show);
            return;
        }
        // sway's layout coordinates are XWayland's X11 pixels; Qt's are those over its own
        // scale factor (1 unless QT_SCALE_FACTOR or Xft.dpi asks for more).
        const QScreen* screen = QGuiApplication::primaryScreen();
        const qreal ratio = screen ? screen->devicePixelRatio() : 1.0;
        const auto toQt = [ratio](const QRect& rect) {
            return QRect((QPointF(rect.topLeft()) / ratio).toPoint(), (QSizeF(rect.size()) / ratio).toSize());
        };
        if (area) {
            placed = barEndAnchor(toQt(area->screen), toQt(area->available), rightToLeft).value_or(placed);
        }
        m_popup->showAt(placed, activationToken);
    });
}

void VoltariApp::openSettings()
{
    if (m_quitting) {
        return;
    }
    if (!m_settingsWindow) {
        m_settingsWindow = new SettingsView(*m_preferences, m_makeLoginItemService);
        m_settingsWindow->addSection(new BatteryCareSection(*m_monitor, m_chargeLimit, *m_preferences));
        // Its login item controller lives as long as the window.
        m_settingsWindow->setAttribute(Qt::WA_DeleteOnClose);
        connect(m_settingsWindow, &SettingsView::quitRequested, this, &VoltariApp::quit);
        if (m_history) {
            connect(m_settingsWindow, &SettingsView::clearHistoryRequested, m_history.get(), &HistoryController::clearHistory);
            connect(m_history.get(), &HistoryController::historyCleared, m_settingsWindow, &SettingsView::showHistoryCleared);
        }
        // Placed by the window manager, as the desktop places its own dialogs.
        m_settingsWindow->adjustSize();
    }
    applyActivationToken(*m_settingsWindow, m_trayItem ? m_trayItem->takeActivationToken() : std::nullopt);
    m_settingsWindow->setPanelDrawsLabel(m_trayItem && m_trayItem->drawsLabel());
    m_settingsWindow->present();
}

void VoltariApp::openHistory()
{
    if (m_quitting) {
        return;
    }
    if (!m_history) {
        // Nothing recorded in this run (no history file): an empty window all the same.
        m_history = std::make_unique<HistoryController>(*m_monitor, std::filesystem::path());
    }
    if (!m_historyWindow) {
        m_historyWindow = new HistoryView(*m_history, *m_monitor, m_icons);
        m_historyWindow->setAttribute(Qt::WA_DeleteOnClose);
        m_historyWindow->setWindowTitle(localizedText("Voltari History"));
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (QScreen* shown = screen ? screen : QGuiApplication::primaryScreen()) {
            // No taller than the screen leaves with room for the title bar (a 1366 × 768
            // laptop): the chart gives up the height.
            const int height = std::min(HistoryView::kHeight, shown->availableGeometry().height() - 48);
            m_historyWindow->resize(HistoryView::kWidth, std::max(height, m_historyWindow->minimumSizeHint().height()));
        }
        moveToScreenCentre(*m_historyWindow, screen);
    }
    // The host's token ends the desktop's startup sequence: without it GNOME kept its busy
    // cursor for about 16 s after "History…", though the window was open.
    applyActivationToken(*m_historyWindow, m_trayItem ? m_trayItem->takeActivationToken() : std::nullopt);
    m_historyWindow->show();
    m_historyWindow->raise();
    m_historyWindow->activateWindow();
}

void VoltariApp::quit()
{
    endWith(0);
}

void VoltariApp::endWith(int status)
{
    if (m_quitting) {
        return;
    }
    m_quitting = true;
    m_hostGrace.stop();
    m_busCheck.stop();
    if (m_monitor) {
        m_monitor->cancelRun();
    }
    if (m_trayItem) {
        m_trayItem->hide();
    }
    for (QWidget* window : {static_cast<QWidget*>(m_popup), static_cast<QWidget*>(m_standaloneWindow),
                            static_cast<QWidget*>(m_settingsWindow)}) {
        if (window) {
            window->hide();
        }
    }
    if (m_appDelegate && m_appDelegate->previewWindow()) {
        m_appDelegate->previewWindow()->hide();
    }
    QCoreApplication::exit(status);
}

int VoltariApp::finish(int status)
{
    if (!m_monitor || !m_monitor->isChangingLowPowerMode()) {
        return status;
    }
    std::fflush(nullptr);
    std::_Exit(status);
}

} // namespace voltari

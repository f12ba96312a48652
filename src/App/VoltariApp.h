// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "App/DashboardWindow.h"
#include "App/DesktopNotifications.h"
#include "App/TrayItem.h"
#include "Desktop/ApplicationIconCache.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Models/MachineKind.h"
#include "ViewModels/ChargeLimitController.h"
#include "Views/History/HistoryView.h"
#include "Views/Settings/SettingsView.h"

#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voltari {

class AppDelegate;
class BatteryMonitor;
class HistoryController;
class DashboardView;
class PanelShadeSource;
class PlasmaColorWatcher;
class SingleInstance;
class SwayIpc;
class UserLocale;

// The application: the one shared monitor, the tray item with the dashboard popup it opens, the
// settings window, and the ordinary window "Voltari" that stands in for the item while no tray
// host shows it. Everything runs on the main thread.
class VoltariApp : public QObject {
    Q_OBJECT

public:
    // What the application is built from; the defaults are this machine's.
    struct Environment {
        BatteryMonitor* monitor = nullptr;              // BatteryMonitor::shared() when absent, taken
                                                        // by the session's first start only
        std::optional<QDBusConnection> sessionBus;     // the session bus when absent
        std::unique_ptr<PreferenceStore> preferences;   // the user's store when absent
        SettingsView::LoginItemServiceFactory makeLoginItemService;  // the XDG autostart entry when absent
        std::optional<MachineKind> machineKind;         // read from this machine when absent
        std::unique_ptr<PowerSettingsOpener> powerSettings;  // the desktop's power settings when absent
        // How long the item may wait for a host before the window opens instead: a panel
        // started at login alongside Voltari registers its watcher within about a second.
        std::chrono::milliseconds hostGracePeriod{2000};
        // How often the session bus connection is checked (Qt has no signal for its loss).
        std::chrono::milliseconds busCheckInterval{1000};
        bool followsUserLocale = true;                  // tests keep the process's locale
        // The history file; the user's ($XDG_STATE_HOME/voltari/history.sqlite) when absent,
        // nothing recorded when empty.
        std::optional<std::filesystem::path> historyFile;
    };

    VoltariApp();
    explicit VoltariApp(Environment environment);
    ~VoltariApp() override;

    // The launch: hands over to a Voltari already running in this session (the result is then
    // the exit status of this start), or takes the session's name, opens what the arguments
    // ask for and puts up the tray item (no result: run the event loop).
    std::optional<int> launch(const std::vector<std::string>& arguments);

    // After the event loop has ended: a low power mode change still waiting in the system's
    // authorization prompt cannot be cancelled, and its D-Bus call must not outlive Qt's
    // teardown, so the process then ends at once with `status`, the preferences stored.
    int finish(int status);

    // Set once launch() has taken the session.
    BatteryMonitor& monitor() const { return *m_monitor; }
    PreferenceStore& preferences() const { return *m_preferences; }
    AppDelegate& appDelegate() const { return *m_appDelegate; }
    TrayItem* trayItem() const { return m_trayItem.get(); }
    DashboardWindow* dashboardPopup() const { return m_popup; }
    DashboardWindow* standaloneWindow() const { return m_standaloneWindow; }
    SettingsView* settingsWindow() const { return m_settingsWindow; }
    HistoryView* historyWindow() const { return m_historyWindow; }
    HistoryController* history() const { return m_history.get(); }
    bool isQuitting() const { return m_quitting; }

public slots:
    // A primary click on the tray item: opens the dashboard beside `anchor`, or closes it.
    void toggleDashboard(const QRect& anchor);
    // Opens the dashboard (never closes it): the popup where a host shows the item, else the window.
    void showDashboard(const QRect& anchor);
    // One settings window at a time: opened, or brought to the front when it is open already.
    void openSettings();
    // One history window at a time, like the settings window.
    void openHistory();
    // "Quit Voltari", SIGTERM, SIGINT: ends the loop, takes the item down, ends the event loop.
    void quit();

private slots:
    // GNOME Shell's overview or lock screen came up: the popup closes, as the shell's own menus
    // do; the unmanaged window around a focused popup would stay above them and take their clicks.
    void onShellPropertiesChanged(const QString& interface, const QVariantMap& changed, const QStringList& invalidated);
    void onScreenSaverActiveChanged(bool active);

private:
    void closePopup();
    void followShellModes();
    void onHostChanged(TrayItem::Host host);
    // quit(), ending the event loop with `status`.
    void endWith(int status);
    void showStandaloneWindow();
    void onLastWindowClosedWithoutHost();
    bool hasHost() const;
    DashboardView* makeDashboard();
    void followPlasmaColourScheme();
    // Elsewhere the windows follow the desktop's dark style (the portal, the GTK theme).
    void followDesktopStyle();
    // Where the popup opens for a click at `anchor`: there, except where the host's points are
    // no use (GNOME: the status area's end of the top bar).
    QRect popupAnchor(const QRect& anchor) const;
    // Where the item is for a request that comes with no click (a second start): the last
    // click, the XEmbed icon, else the end of the panel's strip, where trays sit by default.
    QRect itemAnchor() const;
    // Shows the popup at popupAnchor(anchor); on sway first asks sway where its bars are (the
    // end of the bar, see barEndAnchor) and, natively, gives it the rule that puts it there.
    void placePopup(const QRect& anchor, const std::optional<QString>& activationToken);

    BatteryMonitor* m_monitor;
    QDBusConnection m_sessionBus;
    std::unique_ptr<PreferenceStore> m_preferences;
    SettingsView::LoginItemServiceFactory m_makeLoginItemService;
    std::optional<MachineKind> m_machineKind;
    std::unique_ptr<PowerSettingsOpener> m_powerSettings;
    ApplicationIconCache m_icons;  // kept across openings of the dashboard: each icon is looked up once
    std::unique_ptr<UserLocale> m_userLocale;
    std::unique_ptr<SingleInstance> m_singleInstance;
    std::unique_ptr<AppDelegate> m_appDelegate;
    std::unique_ptr<TrayItem> m_trayItem;
    std::unique_ptr<PlasmaColorWatcher> m_plasmaColors;  // on Plasma sessions
    std::unique_ptr<PanelShadeSource> m_desktopStyle;    // elsewhere
    std::optional<QPalette> m_startPalette;              // Qt's own, for a light style again
    std::optional<bool> m_windowsAreDark;
    bool m_hasReadPlasmaColors = false;
    std::filesystem::path m_historyFile;
    std::unique_ptr<HistoryController> m_history;
    // The charge limit's changes outlive the settings window that asked for them.
    ChargeLimitController m_chargeLimit;
    std::unique_ptr<DesktopNotifications> m_notifications;

    QPointer<DashboardWindow> m_popup;
    QPointer<DashboardWindow> m_standaloneWindow;
    QPointer<SettingsView> m_settingsWindow;
    QPointer<HistoryView> m_historyWindow;
    std::unique_ptr<SwayIpc> m_sway;  // on sway sessions
    std::optional<QPoint> m_swayPlacement;  // where sway's latest rule puts the popup (native Wayland)
    int m_swayPlacementRules = 0;

    QRect m_lastAnchor;           // where the item was last clicked, for requests from a second start
    bool m_hasHadHost = false;    // a host has shown the item since launch
    bool m_standaloneStandsIn = false;  // the window opened because no host showed the item
    QElapsedTimer m_popupClosed;  // since the popup last closed
    QTimer m_hostGrace;
    QTimer m_busCheck;
    bool m_quitting = false;
};

} // namespace voltari

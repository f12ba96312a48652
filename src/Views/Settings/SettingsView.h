// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/LoginItemService.h"

#include <QWidget>

#include <functional>
#include <memory>

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QPushButton;

namespace voltari {

class BusyIndicator;
class LaunchAtLoginController;
class PreferenceStore;
class StyledLabel;
class ToggleSwitch;

// The settings window's content, 360 points wide, as tall as its rows: launch at login, the
// panel switches (what the label shows, "No battery" without a battery, the drain warning), the temperature unit, and a footer with the version and Quit.
// Every control shows the stored preference (or its default) and writes a change at once, only
// when the user makes one; every other reader of the store follows through its signals.
// The login item controller is created the first time the view is shown and kept while the view
// lives; each later showing refreshes it, and every showing brings the window to the front.
class SettingsView : public QWidget {
    Q_OBJECT

public:
    using LoginItemServiceFactory = std::function<std::unique_ptr<LoginItemService>()>;

    static constexpr int kWidth = 360;

    SettingsView(PreferenceStore& preferences, LoginItemServiceFactory makeLoginItemService,
                 QWidget* parent = nullptr);
    ~SettingsView() override;

    // For a request to open the window while it is open already: refreshes the login item
    // and brings the window to the front, as a new showing would.
    void present();
    // Whether the panel showing the tray item draws its text beside the icon (GNOME's does; XFCE,
    // Plasma, waybar and XEmbed trays do not). Where it does not, a line under the two switches
    // says so and where the figure is, and the "No battery" switch, which only a label can
    // honour, is hidden. Drawn, until told.
    void setPanelDrawsLabel(bool draws);
    // A further section at the end of the list, after a divider (the battery care section).
    void addSection(QWidget* section);

    // The answer to clearHistoryRequested: a line under the button says how it went.
    void showHistoryCleared(bool cleared);

signals:
    // "Quit Voltari": the shell ends the application.
    void quitRequested();
    // "Clear History…", confirmed by the user.
    void clearHistoryRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeLaunchAtLoginRow();
    QWidget* makeSwitchRow(const QString& title, ToggleSwitch*& toggle);
    QWidget* makeTemperatureUnitRow();
    QWidget* makeHistorySection();
    void confirmClearHistory();
    QWidget* makeFooter();
    void bringToFront();

    void showPreferences();
    void showLaunchAtLogin();

    PreferenceStore& m_preferences;
    LoginItemServiceFactory m_makeLoginItemService;
    std::unique_ptr<LaunchAtLoginController> m_launchAtLogin;

    ToggleSwitch* m_launchAtLoginToggle = nullptr;
    BusyIndicator* m_launchAtLoginBusy = nullptr;
    StyledLabel* m_launchAtLoginCaption = nullptr;
    ToggleSwitch* m_showsPercentage = nullptr;
    ToggleSwitch* m_showsPowerUsage = nullptr;
    StyledLabel* m_noLabelHint = nullptr;
    QWidget* m_noBatteryDivider = nullptr;
    QWidget* m_noBatteryRow = nullptr;
    ToggleSwitch* m_showsNoBattery = nullptr;
    ToggleSwitch* m_highlightsDrain = nullptr;
    QButtonGroup* m_temperatureUnit = nullptr;
    ToggleSwitch* m_recordsHistory = nullptr;
    QPushButton* m_clearHistory = nullptr;
    StyledLabel* m_historyCaption = nullptr;
    StyledLabel* m_version = nullptr;
    QPushButton* m_quit = nullptr;
    QLayout* m_list = nullptr;
};

} // namespace voltari

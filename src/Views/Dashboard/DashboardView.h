// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/MachineKind.h"

#include <QWidget>

class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace voltari {

class ApplicationEnergyList;
class ApplicationIconCache;
class BatteryMonitor;
class BatteryStatusIcon;
class BusyIndicator;
class DashboardRow;
class HistoryController;
class Divider;
class MetricCardRow;
class NumericTextLabel;
class PowerSettingsOpener;
class PreferenceStore;
class StyledLabel;
class ToggleSwitch;

// The dashboard, exactly 380 × 550 points: a header with the glyph, the charge and the time to
// full or, on battery, the time left; a scrolling middle with the "Power" and "Battery" sections and the applications drawing
// the most power; a footer with "Battery Settings" and "Settings".
//
// It reads the monitor and the preference store and holds no state of its own: every draw reads
// them afresh, and its one action on the monitor is setLowPowerMode. It redraws the parts whose
// monitor property announced a change, and the temperature when the unit preference changes.
// While hidden it draws nothing; every show redraws everything from the monitor's current
// state first. Asking the monitor to refresh on show is the shell's part.
class DashboardView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 380;
    static constexpr int kHeight = 550;

    // Everything is borrowed and must outlive the view. `machineKind` titles the system power
    // card; `powerSettings` opens the desktop's power settings; `icons` is the one icon cache.
    DashboardView(BatteryMonitor& monitor, PreferenceStore& preferences, MachineKind machineKind,
                  PowerSettingsOpener& powerSettings, ApplicationIconCache& icons, QWidget* parent = nullptr);
    ~DashboardView() override;

    // Shows a one-line notice above the footer while `history` says recording is paused (a
    // passing fault: the file locked, the disk full); not when it is switched off or another
    // session records, which are choices. Borrowed; must outlive the view.
    void setHistory(const HistoryController& history);

signals:
    // "Settings" was clicked: the dashboard's window has been brought forward; the shell opens
    // the settings window in front.
    void settingsRequested();
    // "History" was clicked: the shell opens the history window.
    void historyRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum class Motion { roll, replace };

    QWidget* makeHeader();
    QWidget* makeMiddle();
    QWidget* makeFooter();

    void retranslate();
    void redrawAll(Motion motion);
    void redrawSnapshot(Motion motion);
    void redrawTemperature();
    void redrawLowPowerMode();
    void redrawApplications();
    void redrawWindowLabel();
    void redrawRecordingNotice();
    void openSettings();

    BatteryMonitor& m_monitor;
    PreferenceStore& m_preferences;
    MachineKind m_machineKind;
    PowerSettingsOpener& m_powerSettings;
    ApplicationIconCache& m_icons;
    const HistoryController* m_history = nullptr;

    BatteryStatusIcon* m_glyph = nullptr;
    NumericTextLabel* m_headline = nullptr;
    StyledLabel* m_state = nullptr;
    StyledLabel* m_chargeTime = nullptr;
    QScrollArea* m_middle = nullptr;
    QVBoxLayout* m_column = nullptr;
    StyledLabel* m_powerTitle = nullptr;
    MetricCardRow* m_systemCard = nullptr;
    QWidget* m_connectedCards = nullptr;
    Divider* m_connectedCardsLeadingDivider = nullptr;
    MetricCardRow* m_flowCard = nullptr;
    MetricCardRow* m_chargerCard = nullptr;
    StyledLabel* m_batteryTitle = nullptr;
    DashboardRow* m_temperatureRow = nullptr;
    Divider* m_temperatureDivider = nullptr;
    StyledLabel* m_temperatureValue = nullptr;
    DashboardRow* m_chargeLimitRow = nullptr;
    Divider* m_chargeLimitDivider = nullptr;
    DashboardRow* m_lowPowerModeRow = nullptr;
    ToggleSwitch* m_lowPowerModeSwitch = nullptr;
    BusyIndicator* m_lowPowerModeSpinner = nullptr;
    StyledLabel* m_applicationsTitle = nullptr;
    StyledLabel* m_windowLabel = nullptr;
    ApplicationEnergyList* m_applications = nullptr;
    StyledLabel* m_recordingNotice = nullptr;
    QPushButton* m_batterySettingsButton = nullptr;
    QPushButton* m_historyButton = nullptr;
    QPushButton* m_settingsButton = nullptr;
};

} // namespace voltari

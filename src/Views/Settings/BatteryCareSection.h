// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace voltari {

class BatteryMonitor;
class BusyIndicator;
class ChargeLimitController;
class Divider;
class PreferenceStore;
class StyledLabel;
class ToggleSwitch;

// The settings window's battery care: "Limit charging to" (Off, or a percentage) on machines
// whose battery has a charge limit, and the three notifications' switches (low battery with its
// level, applications draining the battery, the charge limit reached). It shows the limit the
// firmware keeps, as the monitor reads it; a choice goes to the controller (pkexec, never
// waited for), and its outcome or failure shows in the caption. The switches write the
// preferences at once.
class BatteryCareSection : public QWidget {
    Q_OBJECT

public:
    // Both are borrowed and must outlive the section.
    BatteryCareSection(BatteryMonitor& monitor, ChargeLimitController& chargeLimit, PreferenceStore& preferences,
                       QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void redraw();
    void showNotificationPreferences();

    BatteryMonitor& m_monitor;
    ChargeLimitController& m_chargeLimit;
    PreferenceStore& m_preferences;
    QWidget* m_chargeLimitRow = nullptr;
    QLabel* m_chargeLimitTitle = nullptr;
    QComboBox* m_chargeLimitChoice = nullptr;
    BusyIndicator* m_chargeLimitBusy = nullptr;
    StyledLabel* m_chargeLimitCaption = nullptr;
    QLabel* m_lowBatteryTitle = nullptr;
    QComboBox* m_lowBatteryLevel = nullptr;
    ToggleSwitch* m_lowBattery = nullptr;
    QLabel* m_heavyApplicationsTitle = nullptr;
    ToggleSwitch* m_heavyApplications = nullptr;
    Divider* m_chargeLimitDivider = nullptr;
    Divider* m_chargeLimitReachedDivider = nullptr;
    QWidget* m_chargeLimitReachedRow = nullptr;
    QLabel* m_chargeLimitReachedTitle = nullptr;
    ToggleSwitch* m_chargeLimitReached = nullptr;
};

} // namespace voltari

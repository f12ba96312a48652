// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Services/NotificationRules.h"

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariantMap>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

namespace voltari {

class BatteryMonitor;
class HistoryController;
class PreferenceStore;

namespace history {
struct RangeReport;
}

// The battery's notifications through the desktop's notification server
// (org.freedesktop.Notifications on the session bus): what NotificationRules finds in each
// refresh, in the user's language. Each kind has one slot: a new notification replaces the
// slot's last one while it is shown (replaces_id) instead of stacking, and a slot sends at most
// one a minute. Without a server nothing is shown, and stderr says so once. The heavy
// application's notification has an action that opens the dashboard. Never waits on the bus.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    using Clock = NotificationRules::Clock;
    static constexpr std::chrono::seconds kSlotInterval{60};

    // `history` may be null (no history file): then only the rules' floor decides what is heavy.
    DesktopNotifications(BatteryMonitor& monitor, PreferenceStore& preferences, HistoryController* history,
                         QDBusConnection bus, std::function<Clock::time_point()> now = Clock::now,
                         QObject* parent = nullptr);
    ~DesktopNotifications() override;

    // Reads the applications' usual draw from the history again (also once an hour by itself).
    void refreshUsualWatts();

signals:
    // An action of a notification of ours asks for the dashboard.
    void dashboardRequested();

private slots:
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    enum class Slot { lowBattery, heavyApplication, chargeLimit };
    struct SlotState {
        uint shownId = 0;  // 0: none shown now
        std::optional<Clock::time_point> lastSent;
    };

    void onRefresh();
    void onHistoryRange(std::uint64_t request, const history::RangeReport& report);
    void send(Slot slot, const QString& summary, const QString& body, const QStringList& actions, int urgency);

    BatteryMonitor& m_monitor;
    PreferenceStore& m_preferences;
    HistoryController* m_history;
    QDBusConnection m_bus;
    std::function<Clock::time_point()> m_now;
    NotificationRules m_rules;
    std::map<Slot, SlotState> m_slots;
    QTimer m_historyTimer;
    std::uint64_t m_historyRequest = 0;
    bool m_reportedMissingServer = false;
};

} // namespace voltari

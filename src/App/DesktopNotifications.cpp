// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DesktopNotifications.h"

#include "App/AsyncDBusCall.h"
#include "Desktop/Formatting.h"
#include "Desktop/PreferenceStore.h"
#include "Models/DisplayText.h"
#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/HistoryController.h"
#include "ViewModels/Localization.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusReply>

#include <chrono>
#include <cmath>
#include <cstdio>

namespace voltari {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kOpenDashboard = QStringLiteral("open-dashboard");
// Urgency hint values (Desktop Notifications Specification, "Urgency Levels").
constexpr int kNormal = 1;
constexpr int kCritical = 2;
// The history the usual draw is taken from, and how often it is read again.
constexpr std::chrono::hours kHistorySpan{24 * 7};
constexpr std::chrono::hours kHistoryInterval{1};
// Ours among the history controller's answers (the history window asks with small numbers).
constexpr std::uint64_t kHistoryRequestBase = 0x4E4F544946590000ULL;

} // namespace

DesktopNotifications::DesktopNotifications(BatteryMonitor& monitor, PreferenceStore& preferences, HistoryController* history,
                                           QDBusConnection bus, std::function<Clock::time_point()> now, QObject* parent)
    : QObject(parent)
    , m_monitor(monitor)
    , m_preferences(preferences)
    , m_history(history)
    , m_bus(std::move(bus))
    , m_now(std::move(now))
{
    connect(&m_monitor, &BatteryMonitor::refreshCountChanged, this, &DesktopNotifications::onRefresh);
    // Only from the server's own connection: its name's owner, followed when it changes.
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                  SLOT(onActionInvoked(uint, QString)));
    m_bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                  SLOT(onNotificationClosed(uint, uint)));
    if (m_history != nullptr) {
        connect(m_history, &HistoryController::rangeReady, this, &DesktopNotifications::onHistoryRange);
        m_historyTimer.setInterval(std::chrono::duration_cast<std::chrono::milliseconds>(kHistoryInterval));
        connect(&m_historyTimer, &QTimer::timeout, this, &DesktopNotifications::refreshUsualWatts);
        m_historyTimer.start();
        refreshUsualWatts();
    }
}

DesktopNotifications::~DesktopNotifications() = default;

void DesktopNotifications::refreshUsualWatts()
{
    if (m_history == nullptr) {
        return;
    }
    const auto to = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    const auto from = to - std::chrono::duration_cast<std::chrono::seconds>(kHistorySpan);
    m_historyRequest = kHistoryRequestBase + (m_historyRequest & 0xFFFF) + 1;
    m_history->requestRange(m_historyRequest, from.count(), to.count(), 1);
}

void DesktopNotifications::onHistoryRange(std::uint64_t request, const history::RangeReport& report)
{
    if (request != m_historyRequest || report.summary.recordedSeconds <= 0) {
        return;
    }
    // An application's usual draw: its energy over the week spread over the time recorded.
    std::map<std::string, double> usual;
    for (const history::ApplicationTotal& application : report.applications) {
        if (!application.identity.empty()) {
            usual[application.identity] =
                application.wattHours * 3600.0 / static_cast<double>(report.summary.recordedSeconds);
        }
    }
    m_rules.setUsualWatts(std::move(usual));
}

void DesktopNotifications::onRefresh()
{
    NotificationRules::Settings settings;
    settings.lowBattery = m_preferences.notifiesLowBattery();
    settings.lowBatteryLevel = m_preferences.lowBatteryNotificationLevel();
    settings.heavyApplications = m_preferences.notifiesHeavyApplications();
    settings.chargeLimitReached = m_preferences.notifiesChargeLimitReached();
    const auto notices =
        m_rules.update(m_monitor.snapshot(), m_monitor.hasBattery(), m_monitor.topApplications(), m_now(), settings);
    for (const NotificationRules::Notice& notice : notices) {
        switch (notice.kind) {
        case NotificationRules::Notice::Kind::lowBattery: {
            //: Notification title; %@ is the charge level, such as "10 %".
            const QString summary =
                substitutePlaceholders(localizedText("Battery low: %@"), {{u"%@", formatPercent(notice.level)}});
            const QString body = notice.minutesLeft
                //: Notification text under "Battery low"; %@ is the time left, such as "35 minutes".
                ? substitutePlaceholders(localizedText("About %@ left. Connect the charger soon."),
                                         {{u"%@", formatDuration(*notice.minutesLeft)}})
                //: Notification text under "Battery low" when the time left is not known yet.
                : localizedText("Connect the charger soon.");
            send(Slot::lowBattery, summary, body, {}, kCritical);
            break;
        }
        case NotificationRules::Notice::Kind::heavyApplication: {
            // A name from a process or a desktop entry: one plain line, whatever it holds.
            const QString name = QString::fromStdString(singleLineDisplayText(notice.applicationName));
            //: Notification title: %1 is an application, %2 its average power such as "9 W", %3 the minutes.
            const QString summary = substitutePlaceholders(
                localizedText("%1 has drawn %2 for %3 minutes"),
                {{u"%1", name}, {u"%2", formatWatts(std::round(notice.watts), 0)}, {u"%3", formatDecimal(
                                                                                             static_cast<double>(notice.minutes), 0)}});
            //: Notification text under "Firefox has drawn 9 W for 10 minutes".
            const QString body = localizedText("Far more than it usually draws on battery.");
            //: Notification button: opens Voltari's dashboard with the applications drawing the most power.
            const QString show = localizedText("Show Dashboard");
            send(Slot::heavyApplication, summary, body, {QStringLiteral("default"), show, kOpenDashboard, show}, kNormal);
            break;
        }
        case NotificationRules::Notice::Kind::chargeLimitReached: {
            //: Notification title; %@ is the charge limit, such as "80 %".
            const QString summary =
                substitutePlaceholders(localizedText("Charged to %@"), {{u"%@", formatPercent(notice.limitPercent)}});
            //: Notification text under "Charged to 80 %".
            const QString body = localizedText("Charging stops here to protect the battery.");
            send(Slot::chargeLimit, summary, body, {}, kNormal);
            break;
        }
        }
    }
}

void DesktopNotifications::send(Slot slot, const QString& summary, const QString& body, const QStringList& actions,
                                int urgency)
{
    SlotState& state = m_slots[slot];
    const Clock::time_point now = m_now();
    if (state.lastSent && now - *state.lastSent < kSlotInterval) {
        return;  // no storms, whatever the rules let through
    }
    state.lastSent = now;
    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("voltari")},
                            {QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(urgency))}};
    message << QStringLiteral("Voltari") << state.shownId << QStringLiteral("voltari") << summary << body << actions
            << hints << -1;
    callAsync(m_bus, message, this, [this, slot](const QDBusPendingCall& call) {
        const QDBusReply<uint> reply = call.reply();
        if (!reply.isValid()) {
            if (!m_reportedMissingServer) {
                m_reportedMissingServer = true;
                std::fprintf(stderr, "voltari: no notifications: %s\n", qPrintable(reply.error().message()));
            }
            return;
        }
        m_slots[slot].shownId = reply.value();
    }, 10'000);
}

void DesktopNotifications::onActionInvoked(uint id, const QString& action)
{
    const SlotState& state = m_slots[Slot::heavyApplication];
    if (id != 0 && id == state.shownId && (action == kOpenDashboard || action == QLatin1String("default"))) {
        emit dashboardRequested();
    }
}

void DesktopNotifications::onNotificationClosed(uint id, uint)
{
    for (auto& [slot, state] : m_slots) {
        if (state.shownId == id) {
            state.shownId = 0;  // gone: the next one is new, not a replacement
        }
    }
}

} // namespace voltari

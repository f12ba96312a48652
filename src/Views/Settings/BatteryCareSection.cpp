// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Settings/BatteryCareSection.h"

#include "Desktop/Formatting.h"
#include "Desktop/PreferenceStore.h"
#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/ChargeLimitController.h"
#include "ViewModels/Localization.h"
#include "Views/Dashboard/DashboardWidgets.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace voltari {

namespace {

constexpr int kOff = 100;
// The usual choices: 80 % is what battery makers advise for a laptop that lives on the
// charger, 90 % a milder one; the lower ones suit one that never leaves it. Firmware that
// rounds or takes only some of them keeps what it keeps, and that is shown.
constexpr std::array<int, 7> kChoices = {kOff, 90, 85, 80, 75, 70, 60};
constexpr std::array<int, 6> kLowBatteryLevels = {5, 10, 15, 20, 25, 30};

// A title on the leading side, its controls at the trailing end.
QWidget* makeRow(QWidget* parent, QLabel*& title, std::initializer_list<QWidget*> controls)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    title = new QLabel(row);
    // A long translation wraps rather than being cut.
    title->setWordWrap(true);
    layout->addWidget(title, 1, Qt::AlignVCenter);
    for (QWidget* control : controls) {
        control->setParent(row);
        layout->addWidget(control, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace

BatteryCareSection::BatteryCareSection(BatteryMonitor& monitor, ChargeLimitController& chargeLimit,
                                       PreferenceStore& preferences, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_chargeLimit(chargeLimit)
    , m_preferences(preferences)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(14);

    m_chargeLimitRow = new QWidget(this);
    m_chargeLimitRow->setObjectName(QStringLiteral("chargeLimitRow"));
    auto* rowLayout = new QVBoxLayout(m_chargeLimitRow);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    m_chargeLimitTitle = new QLabel(m_chargeLimitRow);
    line->addWidget(m_chargeLimitTitle, 1, Qt::AlignVCenter);
    m_chargeLimitBusy = new BusyIndicator(m_chargeLimitRow);
    m_chargeLimitBusy->setObjectName(QStringLiteral("chargeLimitBusy"));
    m_chargeLimitBusy->hide();
    line->addWidget(m_chargeLimitBusy, 0, Qt::AlignVCenter);
    m_chargeLimitChoice = new QComboBox(m_chargeLimitRow);
    m_chargeLimitChoice->setObjectName(QStringLiteral("chargeLimitChoice"));
    line->addWidget(m_chargeLimitChoice, 0, Qt::AlignVCenter);
    rowLayout->addLayout(line);
    m_chargeLimitCaption = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, m_chargeLimitRow);
    m_chargeLimitCaption->setObjectName(QStringLiteral("chargeLimitCaption"));
    m_chargeLimitCaption->setWordWrap(true);
    m_chargeLimitCaption->setTextFormat(Qt::PlainText);
    m_chargeLimitCaption->hide();
    rowLayout->addWidget(m_chargeLimitCaption);
    layout->addWidget(m_chargeLimitRow);

    m_lowBatteryLevel = new QComboBox;
    m_lowBatteryLevel->setObjectName(QStringLiteral("lowBatteryLevel"));
    for (const int level : kLowBatteryLevels) {
        m_lowBatteryLevel->addItem(formatPercent(std::int64_t{level}), level);
    }
    m_lowBattery = new ToggleSwitch;
    m_lowBattery->setObjectName(QStringLiteral("notifiesLowBattery"));
    // Rows apart as in the rest of the window.
    m_chargeLimitDivider = new Divider(0, 0, this);
    layout->addWidget(m_chargeLimitDivider);
    layout->addWidget(makeRow(this, m_lowBatteryTitle, {m_lowBatteryLevel, m_lowBattery}));
    layout->addWidget(new Divider(0, 0, this));
    m_heavyApplications = new ToggleSwitch;
    m_heavyApplications->setObjectName(QStringLiteral("notifiesHeavyApplications"));
    layout->addWidget(makeRow(this, m_heavyApplicationsTitle, {m_heavyApplications}));
    m_chargeLimitReachedDivider = new Divider(0, 0, this);
    layout->addWidget(m_chargeLimitReachedDivider);
    m_chargeLimitReached = new ToggleSwitch;
    m_chargeLimitReached->setObjectName(QStringLiteral("notifiesChargeLimitReached"));
    m_chargeLimitReachedRow = makeRow(this, m_chargeLimitReachedTitle, {m_chargeLimitReached});
    layout->addWidget(m_chargeLimitReachedRow);

    connect(m_lowBattery, &QAbstractButton::clicked, &m_preferences, &PreferenceStore::setNotifiesLowBattery);
    connect(m_lowBatteryLevel, &QComboBox::activated, this, [this](int index) {
        m_preferences.setLowBatteryNotificationLevel(m_lowBatteryLevel->itemData(index).toInt());
    });
    connect(m_heavyApplications, &QAbstractButton::clicked, &m_preferences, &PreferenceStore::setNotifiesHeavyApplications);
    connect(m_chargeLimitReached, &QAbstractButton::clicked, &m_preferences,
            &PreferenceStore::setNotifiesChargeLimitReached);
    connect(&m_preferences, &PreferenceStore::notificationPreferencesChanged, this,
            &BatteryCareSection::showNotificationPreferences);
    showNotificationPreferences();

    connect(m_chargeLimitChoice, &QComboBox::activated, this, [this](int index) {
        const int percent = m_chargeLimitChoice->itemData(index).toInt();
        m_chargeLimit.setLimit(percent >= kOff ? std::nullopt : std::optional<std::int64_t>(percent));
        redraw();
    });
    connect(&m_chargeLimit, &ChargeLimitController::isChangingChanged, this, &BatteryCareSection::redraw);
    connect(&m_chargeLimit, &ChargeLimitController::finished, this, [this] {
        m_monitor.refreshNow();  // shows what the firmware kept at once
        redraw();
    });
    connect(&m_monitor, &BatteryMonitor::snapshotChanged, this, &BatteryCareSection::redraw);
    connect(&m_monitor, &BatteryMonitor::hasBatteryChanged, this, &BatteryCareSection::redraw);
    retranslate();
}

void BatteryCareSection::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
    }
}

void BatteryCareSection::retranslate()
{
    //: Settings: a list of percentages (or Off) the battery stops charging at.
    m_chargeLimitTitle->setText(localizedText("Limit charging to"));
    m_chargeLimitChoice->setAccessibleName(localizedText("Limit charging to"));
    m_chargeLimitChoice->clear();  // its texts again in the new language
    //: Settings switch: a notification when the battery runs low, at the level chosen beside it.
    m_lowBatteryTitle->setText(localizedText("Notify when the battery is low"));
    m_lowBattery->setAccessibleName(m_lowBatteryTitle->text());
    m_lowBatteryLevel->setAccessibleName(localizedText("Low battery level"));
    //: Settings switch: a notification naming an application that drains the battery far more than usual.
    m_heavyApplicationsTitle->setText(localizedText("Notify about apps draining the battery"));
    m_heavyApplications->setAccessibleName(m_heavyApplicationsTitle->text());
    //: Settings switch: a notification when charging stops at the charge limit.
    m_chargeLimitReachedTitle->setText(localizedText("Notify when the charge limit is reached"));
    m_chargeLimitReached->setAccessibleName(m_chargeLimitReachedTitle->text());
    redraw();
}

void BatteryCareSection::showNotificationPreferences()
{
    m_lowBattery->setChecked(m_preferences.notifiesLowBattery());
    m_lowBatteryLevel->setEnabled(m_preferences.notifiesLowBattery());
    const int level = m_lowBatteryLevel->findData(m_preferences.lowBatteryNotificationLevel());
    if (level < 0) {
        // A level written elsewhere (within the store's range), offered as it is.
        m_lowBatteryLevel->addItem(formatPercent(std::int64_t{m_preferences.lowBatteryNotificationLevel()}),
                                   m_preferences.lowBatteryNotificationLevel());
    }
    m_lowBatteryLevel->setCurrentIndex(m_lowBatteryLevel->findData(m_preferences.lowBatteryNotificationLevel()));
    m_heavyApplications->setChecked(m_preferences.notifiesHeavyApplications());
    m_chargeLimitReached->setChecked(m_preferences.notifiesChargeLimitReached());
}

void BatteryCareSection::redraw()
{
    const BatterySnapshot& snapshot = m_monitor.snapshot();
    const bool available = m_monitor.hasBattery() && snapshot.chargeLimitPercent.has_value();
    m_chargeLimitRow->setVisible(available);
    m_chargeLimitReachedRow->setVisible(available);
    m_chargeLimitReachedDivider->setVisible(available);
    m_chargeLimitDivider->setVisible(available);
    if (!available) {
        return;
    }
    const int kept = static_cast<int>(*snapshot.chargeLimitPercent);
    // Rebuilt only when the kept limit changes: a refresh must not close an open list.
    if (m_chargeLimitChoice->count() == 0 || m_chargeLimitChoice->currentData().toInt() != kept) {
        const QSignalBlocker quiet(m_chargeLimitChoice);
        m_chargeLimitChoice->clear();
        std::vector<int> choices(kChoices.begin(), kChoices.end());
        // A value set elsewhere (another tool, the firmware's own setup) is offered as it is.
        if (std::find(choices.begin(), choices.end(), kept) == choices.end()) {
            choices.push_back(kept);
            std::sort(choices.begin() + 1, choices.end(), std::greater<>());
        }
        for (const int percent : choices) {
            //: Settings: the charge limit switched off (the battery charges to 100 %).
            m_chargeLimitChoice->addItem(percent == kOff ? localizedText("Off") : formatPercent(std::int64_t{percent}), percent);
        }
        m_chargeLimitChoice->setCurrentIndex(m_chargeLimitChoice->findData(kept));
    }
    const bool changing = m_chargeLimit.isChanging();
    m_chargeLimitBusy->setVisible(changing);
    m_chargeLimitChoice->setEnabled(!changing);

    std::optional<QString> caption;
    if (changing) {
        //: Settings: under the charge limit while the administrator's permission is asked for.
        caption = localizedText("Waiting for permission\u2026");
    } else if (const auto& error = m_chargeLimit.error()) {
        caption = error;
    } else if (snapshot.isChargeLimitIgnored) {
        //: Settings: the firmware took the charge limit but the battery charged past it.
        caption = localizedText("This battery's firmware does not keep to the limit: it charged past it.");
    } else if (kept < kOff) {
        //: Settings: under the charge limit; it is put back at every start and after sleep.
        caption = localizedText("Kept across restarts and sleep. Charging resumes a few percent below.");
    }
    m_chargeLimitCaption->setText(caption.value_or(QString()));
    m_chargeLimitCaption->setVisible(caption.has_value());
}

} // namespace voltari

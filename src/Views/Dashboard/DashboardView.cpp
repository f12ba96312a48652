// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/DashboardView.h"

#include "Desktop/ChargeLimitText.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Models/TextKey.h"
#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/HistoryController.h"
#include "ViewModels/Localization.h"
#include "Views/Dashboard/ApplicationEnergyList.h"
#include "Views/Dashboard/DashboardTexts.h"
#include "Views/Dashboard/DashboardWidgets.h"
#include "Views/Dashboard/MetricCard.h"
#include "Views/Dashboard/ViewAccessibility.h"
#include "Views/MenuBar/BatteryStatusIcon.h"
#include "Views/MenuBar/MenuBarLabel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

namespace voltari {
namespace {

constexpr double kHeaderGlyphWidth = 32;
constexpr int kInsetDividerLeading = 28;
constexpr int kSectionDividerPadding = 4;
// The body's side padding; header and footer line up with it.
constexpr int kSidePadding = 16;
constexpr int kHeaderVerticalPadding = 12;
constexpr int kFooterVerticalPadding = 8;

// A footer button: its symbol and text. Further ones go beside "Settings" at the trailing end.
QPushButton* makeFooterButton(std::string_view symbol, QWidget* parent)
{
    auto* button = new FramedButton(parent);
    button->setIcon(symbolIcon(symbol));
    button->setFont(textStyleFont(TextStyle::caption));
    button->setAutoDefault(false);
    return button;
}

// The scrolling column. Its least height is that of its rows at the width it has: a wrapped
// caption's own least size is measured at a few characters' width, many lines tall, which
// would make the column scroll although everything fits.
class ScrollContent final : public QWidget {
public:
    using QWidget::QWidget;

    QSize minimumSizeHint() const override
    {
        const QSize least = QWidget::minimumSizeHint();
        const int width = std::max(this->width(), least.width());
        return {least.width(), hasHeightForWidth() ? heightForWidth(width) : sizeHint().height()};
    }
};

} // namespace

DashboardView::DashboardView(BatteryMonitor& monitor, PreferenceStore& preferences, MachineKind machineKind,
                             PowerSettingsOpener& powerSettings, ApplicationIconCache& icons, QWidget* parent)
    : QWidget(parent)
    , m_monitor(monitor)
    , m_preferences(preferences)
    , m_machineKind(machineKind)
    , m_powerSettings(powerSettings)
    , m_icons(icons)
{
    installViewAccessibility();
    setFixedSize(kWidth, kHeight);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makeHeader());
    root->addWidget(new Divider(0, 0, this));
    root->addWidget(makeMiddle(), 1);
    root->addWidget(new Divider(0, 0, this));
    m_recordingNotice = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, this);
    m_recordingNotice->setObjectName(QStringLiteral("historyRecordingNotice"));
    m_recordingNotice->setContentsMargins(kSidePadding, 6, kSidePadding, 0);
    m_recordingNotice->hide();
    root->addWidget(m_recordingNotice);
    root->addWidget(makeFooter());
    retranslate();
    redrawAll(Motion::replace);

    // Each part redraws on the announcements of what it shows, and only while it is shown.
    const auto whileShown = [this](void (DashboardView::*redraw)()) {
        return [this, redraw] {
            if (isVisible()) {
                (this->*redraw)();
            }
        };
    };
    connect(&m_monitor, &BatteryMonitor::snapshotChanged, this, [this] {
        if (isVisible()) {
            redrawSnapshot(Motion::roll);
        }
    });
    connect(&m_monitor, &BatteryMonitor::sourcesChanged, this, [this] {
        if (isVisible()) {
            redrawSnapshot(Motion::replace);
        }
    });
    connect(&m_monitor, &BatteryMonitor::hasBatteryChanged, this, [this] {
        if (isVisible()) {
            redrawSnapshot(Motion::replace);
        }
    });
    connect(&m_monitor, &BatteryMonitor::topApplicationsChanged, this, whileShown(&DashboardView::redrawApplications));
    // The window label has no announcement of its own; it follows from the duration.
    connect(&m_monitor, &BatteryMonitor::appEnergyWindowDurationChanged, this,
            whileShown(&DashboardView::redrawWindowLabel));
    for (auto changed : {&BatteryMonitor::isLowPowerModeEnabledChanged, &BatteryMonitor::isChangingLowPowerModeChanged,
                         &BatteryMonitor::lowPowerModeErrorChanged, &BatteryMonitor::isLowPowerModeAvailableChanged}) {
        connect(&m_monitor, changed, this, whileShown(&DashboardView::redrawLowPowerMode));
    }
    connect(&m_preferences, &PreferenceStore::temperatureUnitChanged, this,
            whileShown(&DashboardView::redrawTemperature));
}

DashboardView::~DashboardView() = default;

void DashboardView::setHistory(const HistoryController& history)
{
    m_history = &history;
    connect(&history, &HistoryController::recordingChanged, this, [this] {
        if (isVisible()) {
            redrawRecordingNotice();
        }
    });
    redrawRecordingNotice();
}

void DashboardView::redrawRecordingNotice()
{
    if (!m_history || m_history->recording() != HistoryController::Recording::paused) {
        m_recordingNotice->hide();
        return;
    }
    const QString problem = m_history->problem();
    //: One line in the dashboard while the history cannot be written for now; %1 says why
    //: (the file locked, the disk full). It resumes by itself.
    const QString text = localizedText("History paused: %1").replace(QStringLiteral("%1"), problem);
    // One line at the view's fixed width, the reason without the file's path in front of it (a
    // path under ~/.local/state/ would leave no room for it); the whole text is in the tooltip
    // and for screen readers.
    const qsizetype afterPath = problem.startsWith(QLatin1Char('/')) ? problem.indexOf(QLatin1String(": ")) : -1;
    const QString shown = afterPath < 0 ? text
                                        : localizedText("History paused: %1")
                                              .replace(QStringLiteral("%1"), problem.mid(afterPath + 2));
    const QMargins margins = m_recordingNotice->contentsMargins();
    const int width = kWidth - margins.left() - margins.right();
    m_recordingNotice->setText(m_recordingNotice->fontMetrics().elidedText(shown, Qt::ElideRight, width));
    m_recordingNotice->setToolTip(text);
    m_recordingNotice->setAccessibleName(text);
    m_recordingNotice->show();
}

QWidget* DashboardView::makeHeader()
{
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("header"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kSidePadding, kHeaderVerticalPadding, kSidePadding, kHeaderVerticalPadding);
    row->setSpacing(12);

    m_glyph = new BatteryStatusIcon(m_monitor.snapshot(), kHeaderGlyphWidth, header);
    m_glyph->setObjectName(QStringLiteral("headerGlyph"));
    row->addWidget(m_glyph, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_headline = new NumericTextLabel(TextStyle::headline, StyledLabel::Tone::primary, header);
    m_headline->setObjectName(QStringLiteral("headline"));
    m_state = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, header);
    m_state->setObjectName(QStringLiteral("stateLabel"));
    titles->addWidget(m_headline, 0, Qt::AlignLeading);
    titles->addWidget(m_state, 0, Qt::AlignLeading);
    row->addLayout(titles);
    row->setAlignment(titles, Qt::AlignVCenter);
    row->addStretch(1);

    m_chargeTime = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, header);
    m_chargeTime->setObjectName(QStringLiteral("chargeTimeText"));
    m_chargeTime->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_chargeTime, 0, Qt::AlignVCenter);
    return header;
}

QWidget* DashboardView::makeMiddle()
{
    m_middle = new QScrollArea(this);
    m_middle->setObjectName(QStringLiteral("middle"));
    m_middle->setFrameShape(QFrame::NoFrame);
    // Tab goes to the controls in it, which it scrolls into view; the area itself shows no focus.
    m_middle->setFocusPolicy(Qt::NoFocus);
    m_middle->setWidgetResizable(true);
    m_middle->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Only a content that does not fit (a large desktop font) scrolls; the bar then takes its
    // width from the side padding, so nothing in the column moves when it appears.
    m_middle->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_middle->verticalScrollBar()->installEventFilter(this);

    auto* content = new ScrollContent;
    content->setObjectName(QStringLiteral("middleContent"));
    auto* column = new QVBoxLayout(content);
    m_column = column;
    column->setContentsMargins(kSidePadding, 0, kSidePadding, 0);
    column->setSpacing(0);

    const QString watts = DashboardTexts::wattUnit();
    m_powerTitle = makeSectionTitle(content);
    column->addWidget(m_powerTitle);
    m_systemCard = new MetricCardRow({DashboardTexts::systemPowerTitleKey(m_machineKind), {}, watts, "bolt"}, content);
    m_systemCard->setObjectName(QStringLiteral("systemPowerCard"));
    column->addWidget(m_systemCard);

    // Shown only while connected to power.
    m_connectedCards = new QWidget(content);
    m_connectedCards->setObjectName(QStringLiteral("connectedCards"));
    auto* connected = new QVBoxLayout(m_connectedCards);
    connected->setContentsMargins(0, 0, 0, 0);
    connected->setSpacing(0);
    m_connectedCardsLeadingDivider = new Divider(kInsetDividerLeading, 0, m_connectedCards);
    connected->addWidget(m_connectedCardsLeadingDivider);
    m_flowCard = new MetricCardRow({VOLTARI_TEXT("To battery"), {}, watts, "arrow.down.to.line.compact"}, m_connectedCards);
    m_flowCard->setObjectName(QStringLiteral("batteryFlowCard"));
    connected->addWidget(m_flowCard);
    connected->addWidget(new Divider(kInsetDividerLeading, 0, m_connectedCards));
    m_chargerCard = new MetricCardRow({VOLTARI_TEXT("Charger output"), {}, watts, "powerplug"}, m_connectedCards);
    m_chargerCard->setObjectName(QStringLiteral("chargerCard"));
    connected->addWidget(m_chargerCard);
    column->addWidget(m_connectedCards);

    column->addWidget(new Divider(0, kSectionDividerPadding, content));
    m_batteryTitle = makeSectionTitle(content);
    column->addWidget(m_batteryTitle);

    m_temperatureValue = new StyledLabel(TextStyle::body, StyledLabel::Tone::secondary, true);
    m_temperatureValue->setObjectName(QStringLiteral("temperatureValue"));
    m_temperatureRow = new DashboardRow("thermometer.medium", m_temperatureValue, content);
    m_temperatureRow->setObjectName(QStringLiteral("temperatureRow"));
    column->addWidget(m_temperatureRow);
    m_temperatureDivider = new Divider(kInsetDividerLeading, 0, content);
    m_temperatureDivider->setObjectName(QStringLiteral("temperatureDivider"));
    column->addWidget(m_temperatureDivider);

    // Only under a charge limit: "Limited to 80 %", or that the firmware does not keep to it.
    m_chargeLimitRow = new DashboardRow("battery.75percent", new QWidget, content);
    m_chargeLimitRow->setObjectName(QStringLiteral("chargeLimitRow"));
    column->addWidget(m_chargeLimitRow);
    m_chargeLimitDivider = new Divider(kInsetDividerLeading, 0, content);
    column->addWidget(m_chargeLimitDivider);

    // The switch, or the spinner in its place while a change runs.
    auto* control = new QWidget;
    auto* controlRow = new QHBoxLayout(control);
    controlRow->setContentsMargins(0, 0, 0, 0);
    m_lowPowerModeSwitch = new ToggleSwitch(control);
    m_lowPowerModeSwitch->setObjectName(QStringLiteral("lowPowerModeSwitch"));
    m_lowPowerModeSpinner = new BusyIndicator(control);
    m_lowPowerModeSpinner->setObjectName(QStringLiteral("lowPowerModeSpinner"));
    controlRow->addWidget(m_lowPowerModeSpinner, 0, Qt::AlignVCenter);
    controlRow->addWidget(m_lowPowerModeSwitch, 0, Qt::AlignVCenter);
    m_lowPowerModeRow = new DashboardRow("leaf", control, content);
    m_lowPowerModeRow->setObjectName(QStringLiteral("lowPowerModeRow"));
    column->addWidget(m_lowPowerModeRow);
    connect(m_lowPowerModeSwitch, &ToggleSwitch::clicked, this, [this](bool enabled) {
        m_monitor.setLowPowerMode(enabled);
        redrawLowPowerMode();  // the monitor's state, whatever it made of the request
    });

    column->addWidget(new Divider(0, kSectionDividerPadding, content));
    auto* applicationsTitleRow = new QHBoxLayout;
    m_applicationsTitle = makeSectionTitle(content);
    applicationsTitleRow->addWidget(m_applicationsTitle, 0, Qt::AlignVCenter);
    applicationsTitleRow->addStretch(1);
    m_windowLabel = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, content);
    m_windowLabel->setObjectName(QStringLiteral("appEnergyWindowLabel"));
    // The title's own padding, so that both texts share one line.
    m_windowLabel->setContentsMargins(m_applicationsTitle->contentsMargins());
    applicationsTitleRow->addWidget(m_windowLabel, 0, Qt::AlignVCenter);
    column->addLayout(applicationsTitleRow);

    m_applications = new ApplicationEnergyList(m_icons, content);
    m_applications->setObjectName(QStringLiteral("applicationList"));
    column->addWidget(m_applications);
    column->addStretch(1);

    m_middle->setWidget(content);
    return m_middle;
}

QWidget* DashboardView::makeFooter()
{
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setFont(textStyleFont(TextStyle::caption));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(kSidePadding, kFooterVerticalPadding, kSidePadding, kFooterVerticalPadding);

    m_batterySettingsButton = makeFooterButton("battery.100percent", footer);
    m_batterySettingsButton->setObjectName(QStringLiteral("batterySettingsButton"));
    connect(m_batterySettingsButton, &QPushButton::clicked, this, [this] { m_powerSettings.openPowerSettings(); });
    row->addWidget(m_batterySettingsButton);
    row->addStretch(1);
    m_historyButton = makeFooterButton("chart.xyaxis.line", footer);
    m_historyButton->setObjectName(QStringLiteral("historyButton"));
    connect(m_historyButton, &QPushButton::clicked, this, &DashboardView::historyRequested);
    row->addWidget(m_historyButton);
    m_settingsButton = makeFooterButton("gearshape", footer);
    m_settingsButton->setObjectName(QStringLiteral("settingsButton"));
    connect(m_settingsButton, &QPushButton::clicked, this, &DashboardView::openSettings);
    row->addWidget(m_settingsButton);
    return footer;
}

bool DashboardView::eventFilter(QObject* watched, QEvent* event)
{
    if (m_middle != nullptr && watched == m_middle->verticalScrollBar()
        && (event->type() == QEvent::Show || event->type() == QEvent::Hide)) {
        const int bar = event->type() == QEvent::Show ? m_middle->verticalScrollBar()->width() : 0;
        const QMargins margins = m_column->contentsMargins();
        m_column->setContentsMargins(margins.left(), 0, std::max(0, kSidePadding - bar), 0);
    }
    return QWidget::eventFilter(watched, event);
}

void DashboardView::showEvent(QShowEvent* event)
{
    // Where the desktop has no power settings (or they are not installed), no button that
    // would do nothing.
    m_batterySettingsButton->setVisible(m_powerSettings.isAvailable());
    // Nothing was drawn while hidden: catch up before the first frame, without rolling digits.
    redrawAll(Motion::replace);
    QWidget::showEvent(event);
}

void DashboardView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        retranslate();
        if (isVisible()) {
            redrawAll(Motion::replace);
        }
    }
}

void DashboardView::retranslate()
{
    //: Heads the dashboard section with the power readings.
    m_powerTitle->setText(localizedText("Power"));
    m_batteryTitle->setText(localizedText("Battery"));
    m_applicationsTitle->setText(localizedText("App energy usage"));
    m_temperatureRow->setTitle(localizedText("Temperature"));
    //: The switch for the power profile "power saver".
    m_lowPowerModeRow->setTitle(localizedText("Low Power Mode"));
    m_lowPowerModeSwitch->setAccessibleName(localizedText("Low Power Mode"));
    //: Button: opens the desktop's own power settings.
    m_batterySettingsButton->setText(localizedText("Battery Settings"));
    //: Button: opens Voltari's settings window.
    m_settingsButton->setText(localizedText("Settings"));
    m_historyButton->setText(localizedText("History"));
}

void DashboardView::redrawAll(Motion motion)
{
    redrawSnapshot(motion);
    redrawLowPowerMode();
    redrawApplications();
    redrawWindowLabel();
    redrawRecordingNotice();
}

void DashboardView::redrawSnapshot(Motion motion)
{
    const BatterySnapshot& snapshot = m_monitor.snapshot();
    const bool rolls = motion == Motion::roll;
    const QString watts = DashboardTexts::wattUnit();
    m_glyph->setSnapshot(snapshot);  // repaints only when the picture changes
    if (m_monitor.hasBattery()) {
        m_headline->setText(DashboardTexts::headline(snapshot), rolls);
        m_state->setText(DashboardTexts::stateText(snapshot));
        m_state->setVisible(true);
        m_chargeTime->setText(DashboardTexts::chargeTimeText(snapshot));
        m_glyph->setAccessibleName(MenuBarLabel(snapshot, MenuBarPreferences{}).accessibilityText());
    } else {
        // A desktop or a VM: "Battery — 0%, On battery" would be a reading that was never taken.
        m_headline->setText(localizedText("No battery"), false);
        m_state->setText(QString());
        // Hidden rather than empty, so that the one line centres beside the glyph.
        m_state->setVisible(false);
        m_chargeTime->setText(QString());
        m_glyph->setAccessibleName(localizedText("No battery"));
    }

    const MeasuredSources& sources = m_monitor.sources();
    m_systemCard->setCard({DashboardTexts::systemPowerTitleKey(m_machineKind), snapshot.systemWatts, watts, "bolt",
                           std::nullopt, DashboardTexts::unmeasuredSystemPowerText(m_monitor.hasBattery(), sources)},
                          rolls);
    // No system sensor on the charger: the row would only ever show a dash.
    const bool showsSystemPower = DashboardTexts::showsSystemPower(snapshot, sources);
    m_systemCard->setVisible(showsSystemPower);
    m_connectedCardsLeadingDivider->setVisible(showsSystemPower);
    m_connectedCards->setVisible(snapshot.isConnectedToPower);
    if (snapshot.isConnectedToPower) {
        const DashboardTexts::BatteryFlow flow = DashboardTexts::batteryFlow(snapshot);
        m_flowCard->setCard({flow.titleKey, flow.watts, watts, flow.symbol}, rolls);
        m_chargerCard->setCard({VOLTARI_TEXT("Charger output"), snapshot.adapterWatts, watts, "powerplug",
                                DashboardTexts::adapterCaption(snapshot),
                                DashboardTexts::unmeasuredChargerText(snapshot, sources)},
                               rolls);
    }
    // A machine without any temperature source has no row for it, nor its divider.
    m_temperatureRow->setVisible(sources.temperature);
    m_temperatureDivider->setVisible(sources.temperature);
    const std::optional<QString> chargeLimit = m_monitor.hasBattery() ? chargeLimitText(snapshot) : std::nullopt;
    m_chargeLimitRow->setTitle(chargeLimit.value_or(QString()));
    m_chargeLimitRow->setVisible(chargeLimit.has_value());
    m_chargeLimitDivider->setVisible(chargeLimit.has_value());
    redrawTemperature();
}

void DashboardView::redrawTemperature()
{
    m_temperatureValue->setText(
        DashboardTexts::temperatureText(m_monitor.snapshot(), m_preferences.temperatureUnitText()));
}

void DashboardView::redrawLowPowerMode()
{
    const bool isChanging = m_monitor.isChangingLowPowerMode();
    m_lowPowerModeSpinner->setVisible(isChanging);
    m_lowPowerModeSwitch->setVisible(!isChanging);
    {
        const QSignalBlocker quiet(m_lowPowerModeSwitch);
        m_lowPowerModeSwitch->setChecked(m_monitor.isLowPowerModeEnabled());
    }
    // Without a provider the switch cannot work: disabled, and its caption says what is missing.
    m_lowPowerModeSwitch->setEnabled(m_monitor.isLowPowerModeAvailable());
    const std::optional<QString> caption =
        DashboardTexts::lowPowerModeCaption(m_monitor.lowPowerModeError(), m_monitor.isLowPowerModeAvailable());
    m_lowPowerModeRow->setCaption(caption);
    m_lowPowerModeSwitch->setAccessibleDescription(caption.value_or(QString()));
}

void DashboardView::redrawApplications()
{
    m_applications->setApplications(m_monitor.topApplications());
}

void DashboardView::redrawWindowLabel()
{
    m_windowLabel->setText(m_monitor.appEnergyWindowLabel());
}

void DashboardView::openSettings()
{
    // The dashboard's window first, so the application is in front when the shell opens its
    // settings window.
    window()->raise();
    window()->activateWindow();
    emit settingsRequested();
}

} // namespace voltari

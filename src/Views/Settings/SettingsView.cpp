// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Settings/SettingsView.h"

#include "Desktop/PreferenceStore.h"
#include "Desktop/TextStyles.h"
#include "ViewModels/LaunchAtLoginController.h"
#include "ViewModels/Localization.h"
#include "Views/Dashboard/DashboardWidgets.h"
#include "Views/Dashboard/ViewAccessibility.h"
#include "Views/Settings/VersionText.h"

#include <QKeySequence>
#include <QShortcut>
#include <QAccessible>
#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace voltari {

namespace {

// Points, as the window's layout asks.
constexpr int kListPadding = 20;
constexpr int kListSpacing = 14;
constexpr int kLaunchRowSpacing = 12;
constexpr int kTitleCaptionSpacing = 2;
constexpr int kFooterPadding = 12;

enum TemperatureSegment { celsiusSegment = 0, fahrenheitSegment = 1 };

Divider* makeDivider(QWidget* parent)
{
    return new Divider(0, 0, parent);
}

// A row: its text on the leading side, its control pushed to the trailing side.
QWidget* makeRow(QWidget* parent, QWidget* leading, QWidget* trailing, int spacing = 0)
{
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    layout->addWidget(leading, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(trailing, 0, Qt::AlignVCenter);
    return row;
}

// The toggle's own label stays empty: the row's text is its caption, also for screen readers.
ToggleSwitch* makeToggle(QWidget* parent, const QString& accessibleName)
{
    auto* toggle = new ToggleSwitch(parent);
    toggle->setAccessibleName(accessibleName);
    return toggle;
}

// The place the item lives, in the platform's own word: macOS has a menu bar, a Linux desktop
// a panel (also on Mac hardware).
QString showPercentageTitle()
{
#ifdef Q_OS_MACOS
    //: Switch: the charge level beside the menu bar's battery glyph (macOS).
    return localizedText("Show Percentage in Menu Bar");
#else
    //: Switch: the charge level beside the panel's battery glyph.
    return localizedText("Show Percentage in Panel");
#endif
}

QString showPowerUsageTitle()
{
#ifdef Q_OS_MACOS
    //: Switch: the system's watts beside the menu bar's battery glyph (macOS).
    return localizedText("Show Power Usage in Menu Bar");
#else
    //: Switch: the system's watts beside the panel's battery glyph.
    return localizedText("Show Power Usage in Panel");
#endif
}

} // namespace

SettingsView::SettingsView(PreferenceStore& preferences, LoginItemServiceFactory makeLoginItemService, QWidget* parent)
    : QWidget(parent)
    , m_preferences(preferences)
    , m_makeLoginItemService(std::move(makeLoginItemService))
{
    // Escape closes it, as it closes the desktop's own settings dialogs.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    installViewAccessibility();
    setWindowTitle(localizedText("Voltari Settings"));

    auto* list = new QWidget(this);
    list->setFixedWidth(kWidth);
    auto* listLayout = new QVBoxLayout(list);
    listLayout->setContentsMargins(kListPadding, kListPadding, kListPadding, kListPadding);
    listLayout->setSpacing(kListSpacing);
    listLayout->addWidget(makeLaunchAtLoginRow());
    listLayout->addWidget(makeDivider(list));
    listLayout->addWidget(makeSwitchRow(showPercentageTitle(), m_showsPercentage));
    listLayout->addWidget(makeDivider(list));
    listLayout->addWidget(makeSwitchRow(showPowerUsageTitle(), m_showsPowerUsage));
    m_noLabelHint = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, list);
    m_noLabelHint->setObjectName(QStringLiteral("noLabelHint"));
    m_noLabelHint->setWordWrap(true);
    m_noLabelHint->setTextFormat(Qt::PlainText);
    //: Under the two switches, where the panel draws the tray icon without its text
    //: (XFCE, Plasma, waybar). "voltari-cli --status-line" is a command: keep it as it is.
    m_noLabelHint->setText(localizedText("This panel shows the icon only: see voltari-cli --status-line."));
    m_noLabelHint->setVisible(false);
    listLayout->addWidget(m_noLabelHint);
    listLayout->addWidget(makeDivider(list));
    //: Switch: the panel label turns yellow while the battery drains although the charger is connected.
    listLayout->addWidget(makeSwitchRow(localizedText("Highlight Battery Drain in Yellow"), m_highlightsDrain));
    listLayout->addWidget(makeDivider(list));
    listLayout->addWidget(makeTemperatureUnitRow());
    listLayout->addWidget(makeDivider(list));
    listLayout->addWidget(makeHistorySection());
    m_list = listLayout;

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The width is fixed; the height follows the rows (a wrapped error caption included).
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(list);
    layout->addWidget(makeDivider(this));
    layout->addWidget(makeFooter());

    connect(m_showsPercentage, &QAbstractButton::clicked, &m_preferences, &PreferenceStore::setShowsPercentageInMenuBar);
    connect(m_showsPowerUsage, &QAbstractButton::clicked, &m_preferences, &PreferenceStore::setShowsPowerUsageInMenuBar);
    connect(m_highlightsDrain, &QAbstractButton::clicked, &m_preferences,
            &PreferenceStore::setHighlightsBatteryDrainInMenuBar);
    connect(m_temperatureUnit, &QButtonGroup::idClicked, this, [this](int segment) {
        m_preferences.setTemperatureUnit(segment == fahrenheitSegment ? TemperatureUnitPreference::fahrenheit
                                                                      : TemperatureUnitPreference::celsius);
        showPreferences();  // also when the store already held that unit
    });
    // Writes from anywhere (this window included) come back through the store's signals.
    for (auto changed : {&PreferenceStore::showsPercentageInMenuBarChanged, &PreferenceStore::showsPowerUsageInMenuBarChanged,
                         &PreferenceStore::highlightsBatteryDrainInMenuBarChanged, &PreferenceStore::temperatureUnitChanged}) {
        connect(&m_preferences, changed, this, &SettingsView::showPreferences);
    }
    connect(m_recordsHistory, &QAbstractButton::clicked, &m_preferences, &PreferenceStore::setRecordsHistory);
    connect(&m_preferences, &PreferenceStore::recordsHistoryChanged, this, &SettingsView::showPreferences);
    connect(m_clearHistory, &QPushButton::clicked, this, &SettingsView::confirmClearHistory);
    connect(m_quit, &QPushButton::clicked, this, &SettingsView::quitRequested);

    showPreferences();
}

SettingsView::~SettingsView() = default;

void SettingsView::addSection(QWidget* section)
{
    QWidget* list = m_list->parentWidget();
    m_list->addWidget(makeDivider(list));
    section->setParent(list);
    m_list->addWidget(section);
    // Tab reaches its controls before the footer's Quit, in the order they are shown.
    QWidget* last = nullptr;
    for (QWidget* child : section->findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus) {
            last = child;
        }
    }
    if (last != nullptr) {
        QWidget::setTabOrder(last, m_quit);
    }
}

void SettingsView::setPanelDrawsLabel(bool draws)
{
    m_noLabelHint->setVisible(!draws);
}

QWidget* SettingsView::makeLaunchAtLoginRow()
{
    auto* texts = new QWidget(this);
    auto* textsLayout = new QVBoxLayout(texts);
    textsLayout->setContentsMargins(0, 0, 0, 0);
    textsLayout->setSpacing(kTitleCaptionSpacing);
    const QString title = localizedText("Launch at Login");
    textsLayout->addWidget(new QLabel(title, texts), 0, Qt::AlignLeft);
    m_launchAtLoginCaption = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, texts);
    m_launchAtLoginCaption->setObjectName(QStringLiteral("launchAtLoginCaption"));
    // An error from the system can be long (it names the file it could not write).
    m_launchAtLoginCaption->setWordWrap(true);
    m_launchAtLoginCaption->setTextFormat(Qt::PlainText);
    m_launchAtLoginCaption->hide();
    textsLayout->addWidget(m_launchAtLoginCaption);

    auto* control = new QWidget(this);
    auto* controlLayout = new QHBoxLayout(control);
    controlLayout->setContentsMargins(0, 0, 0, 0);
    m_launchAtLoginToggle = makeToggle(control, title);
    m_launchAtLoginToggle->setObjectName(QStringLiteral("launchAtLoginToggle"));
    m_launchAtLoginBusy = new BusyIndicator(control);
    m_launchAtLoginBusy->setObjectName(QStringLiteral("launchAtLoginBusy"));
    m_launchAtLoginBusy->setAccessibleName(title);
    m_launchAtLoginBusy->hide();
    controlLayout->addWidget(m_launchAtLoginToggle);
    controlLayout->addWidget(m_launchAtLoginBusy);

    connect(m_launchAtLoginToggle, &QAbstractButton::clicked, this, [this](bool enabled) {
        if (!m_launchAtLogin) {
            return;
        }
        m_launchAtLogin->setEnabled(enabled);
        // The toggle shows what the service reports, also when a failed change left the flags alone.
        showLaunchAtLogin();
    });

    QWidget* row = makeRow(this, texts, control, kLaunchRowSpacing);
    // The caption may wrap: the texts take the room the control leaves.
    static_cast<QHBoxLayout*>(row->layout())->setStretch(0, 1);
    static_cast<QHBoxLayout*>(row->layout())->setStretch(1, 0);
    return row;
}

QWidget* SettingsView::makeSwitchRow(const QString& title, ToggleSwitch*& toggle)
{
    toggle = makeToggle(this, title);
    return makeRow(this, new QLabel(title, this), toggle);
}

QWidget* SettingsView::makeTemperatureUnitRow()
{
    const QString title = localizedText("Temperature Unit");
    auto* picker = new QWidget(this);
    picker->setProperty(kAccessibleRoleProperty, static_cast<int>(QAccessible::Grouping));
    picker->setAccessibleName(title);
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    m_temperatureUnit = new QButtonGroup(this);
    // The unit symbols are shown as they are in every language.
    const QString segments[] = {QStringLiteral("°C"), QStringLiteral("°F")};
    for (int segment : {celsiusSegment, fahrenheitSegment}) {
        auto* button = new FramedButton(segments[segment], picker);
        button->setSegment(segment == celsiusSegment ? FramedButton::Segment::first : FramedButton::Segment::last);
        button->setCheckable(true);
        button->setFocusPolicy(Qt::TabFocus);
        m_temperatureUnit->addButton(button, segment);
        pickerLayout->addWidget(button);
    }
    return makeRow(this, new QLabel(title, this), picker);
}

// The history's own section: whether it is recorded, what that means, and deleting it.
QWidget* SettingsView::makeHistorySection()
{
    auto* section = new QWidget(this);
    auto* layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(kTitleCaptionSpacing);
    //: Switch: whether the tray application records the history (the energy each application used, the level and power).
    layout->addWidget(makeSwitchRow(localizedText("Record History"), m_recordsHistory));
    m_historyCaption = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, section);
    m_historyCaption->setObjectName(QStringLiteral("historyCaption"));
    m_historyCaption->setWordWrap(true);
    m_historyCaption->setTextFormat(Qt::PlainText);
    //: Under the Record History switch: what is kept, for how long, and that it stays on this computer.
    m_historyCaption->setText(localizedText("The level, the power and each application's energy, kept on this computer "
                                            "for 30 days."));
    layout->addWidget(m_historyCaption);
    //: Button: deletes everything the history recorded, after asking.
    m_clearHistory = new FramedButton(localizedText("Clear History\u2026"), section);
    m_clearHistory->setObjectName(QStringLiteral("clearHistoryButton"));
    m_clearHistory->setAutoDefault(false);
    layout->addSpacing(kListSpacing);
    layout->addWidget(m_clearHistory, 0, Qt::AlignLeft);
    return section;
}

void SettingsView::confirmClearHistory()
{
    QMessageBox box(QMessageBox::Warning, localizedText("Clear History"),
                    //: The question before the history is deleted.
                    localizedText("Delete everything the history has recorded?"), QMessageBox::NoButton, this);
    //: The confirmation's detail: it cannot be undone.
    box.setInformativeText(localizedText("The energy of every application, the level and the power of the last 30 days "
                                         "are deleted. This cannot be undone."));
    //: The confirmation's button that deletes the history.
    QPushButton* clear = box.addButton(localizedText("Clear History"), QMessageBox::DestructiveRole);
    //: The confirmation's button that keeps the history.
    box.setDefaultButton(box.addButton(localizedText("Cancel"), QMessageBox::RejectRole));
    box.exec();
    if (box.clickedButton() == clear) {
        m_clearHistory->setEnabled(false);
        emit clearHistoryRequested();
    }
}

void SettingsView::showHistoryCleared(bool cleared)
{
    m_clearHistory->setEnabled(true);
    if (cleared) {
        //: Under the Clear History button once the history was deleted.
        m_historyCaption->setText(localizedText("The history was cleared."));
    } else {
        //: Under the Clear History button when the history file could not be written.
        m_historyCaption->setText(localizedText("The history could not be cleared: another session records it, or the "
                                                "file cannot be written now."));
    }
}

QWidget* SettingsView::makeFooter()
{
    auto* footer = new QWidget(this);
    auto* layout = new QHBoxLayout(footer);
    // Its texts line up with the list's.
    layout->setContentsMargins(kListPadding, kFooterPadding, kListPadding, kFooterPadding);
    m_version = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, footer);
    m_version->setText(versionText());
    m_version->setObjectName(QStringLiteral("versionText"));
    auto* quit = new FramedButton(localizedText("Quit Voltari"), footer);
    quit->setDestructive(true);
    m_quit = quit;
    m_quit->setObjectName(QStringLiteral("quitButton"));
    layout->addWidget(m_version, 0, Qt::AlignVCenter);
    layout->addStretch(1);
    layout->addWidget(m_quit, 0, Qt::AlignVCenter);
    return footer;
}

void SettingsView::showPreferences()
{
    const QSignalBlocker blockPercentage(m_showsPercentage);
    const QSignalBlocker blockPowerUsage(m_showsPowerUsage);
    const QSignalBlocker blockDrain(m_highlightsDrain);
    m_showsPercentage->setChecked(m_preferences.showsPercentageInMenuBar());
    m_showsPowerUsage->setChecked(m_preferences.showsPowerUsageInMenuBar());
    m_highlightsDrain->setChecked(m_preferences.highlightsBatteryDrainInMenuBar());
    const QSignalBlocker blockHistory(m_recordsHistory);
    m_recordsHistory->setChecked(m_preferences.recordsHistory());

    // A stored value that is neither unit selects no segment (the dashboard then uses Celsius).
    const std::optional<TemperatureUnitPreference> unit =
        parseTemperatureUnitPreference(m_preferences.temperatureUnitText().toStdString());
    m_temperatureUnit->setExclusive(false);
    m_temperatureUnit->button(celsiusSegment)->setChecked(unit == TemperatureUnitPreference::celsius);
    m_temperatureUnit->button(fahrenheitSegment)->setChecked(unit == TemperatureUnitPreference::fahrenheit);
    m_temperatureUnit->setExclusive(true);
}

void SettingsView::showLaunchAtLogin()
{
    if (!m_launchAtLogin) {
        return;
    }
    const bool changing = m_launchAtLogin->isChanging();
    m_launchAtLoginToggle->setVisible(!changing);
    m_launchAtLoginBusy->setVisible(changing);
    {
        const QSignalBlocker block(m_launchAtLoginToggle);
        m_launchAtLoginToggle->setChecked(m_launchAtLogin->isEnabled());
    }
    // The approval text wins over an error; the error is the system's own, untranslated.
    QString caption;
    if (m_launchAtLogin->requiresApproval()) {
        //: Under "Launch at Login": the system must allow Voltari to start at login first.
        caption = localizedText("Approval required in System Settings");
    } else if (const std::optional<QString>& error = m_launchAtLogin->errorMessage()) {
        caption = *error;
    }
    m_launchAtLoginCaption->setText(caption);
    m_launchAtLoginCaption->setVisible(!caption.isEmpty());
}

void SettingsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_launchAtLogin) {
        // Its creation refreshes it.
        m_launchAtLogin = std::make_unique<LaunchAtLoginController>(m_makeLoginItemService());
        const auto show = [this] { showLaunchAtLogin(); };
        connect(m_launchAtLogin.get(), &LaunchAtLoginController::isEnabledChanged, this, show);
        connect(m_launchAtLogin.get(), &LaunchAtLoginController::requiresApprovalChanged, this, show);
        connect(m_launchAtLogin.get(), &LaunchAtLoginController::isChangingChanged, this, show);
        connect(m_launchAtLogin.get(), &LaunchAtLoginController::errorMessageChanged, this, show);
    } else {
        m_launchAtLogin->refresh();
    }
    showLaunchAtLogin();
    showPreferences();
    bringToFront();
}

void SettingsView::present()
{
    if (!isVisible()) {
        show();  // the show event refreshes and raises
        return;
    }
    if (isMinimized()) {
        showNormal();
    }
    m_launchAtLogin->refresh();
    showLaunchAtLogin();
    bringToFront();
}

void SettingsView::bringToFront()
{
    window()->raise();
    window()->activateWindow();
}

} // namespace voltari

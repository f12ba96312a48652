// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Settings/SettingsView.h"

#include "Desktop/PreferenceStore.h"
#include "Fakes/FakeLoginItemService.h"
#include "Fakes/GuiApplication.h"
#include "ViewModels/LaunchAtLoginController.h"
#include "Views/Settings/VersionText.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <QMessageBox>

#include <QTimer>

#include <QApplication>

#include <gtest/gtest.h>

#include <QTest>

namespace voltari {
namespace {

// The settings view over a store in a temporary INI file and a fake login item it shares with
// the test.
struct SettingsHarness {
    // The factory passed to the view captures this harness and runs only when the view is first
    // shown. Until then loginItem is null, and initialStatus can still be changed. The harness
    // must not move while the view lives.
    SettingsHarness()
    {
        testing::ensureGuiApplication();
        preferences = std::make_unique<PreferenceStore>(
            std::make_unique<QSettings>(settingsPath(), QSettings::IniFormat));
        view = std::make_unique<SettingsView>(*preferences, [this] {
            auto service = std::make_unique<FakeLoginItemService>();
            service->currentStatus = initialStatus;
            // Ownership passes to the caller with the return; this plain pointer lets the test go
            // on steering the fake.
            loginItem = service.get();
            return service;
        });
    }

    QString settingsPath() const { return directory.filePath(QStringLiteral("Voltari.conf")); }
    // Opens the same file a second time. QSettings objects in one process share their data per
    // file, so a key the store has just set shows up here without an explicit sync.
    QStringList storedKeys() const { return QSettings(settingsPath(), QSettings::IniFormat).allKeys(); }

    // Toggles and segments in the order of the rows.
    QList<QAbstractButton*> buttons() const { return view->findChildren<QAbstractButton*>(); }
    // Toggles are found by accessible name, segments by their visible text. Both lookups give the
    // first match, or null when there is none, so a renamed row shows up as a null pointer.
    QAbstractButton* toggle(const char* accessibleName) const
    {
        for (QAbstractButton* button : buttons()) {
            if (button->accessibleName() == QString::fromUtf8(accessibleName)) {
                return button;
            }
        }
        return nullptr;
    }
    QAbstractButton* segment(const char* title) const
    {
        for (QAbstractButton* button : buttons()) {
            if (button->text() == QString::fromUtf8(title)) {
                return button;
            }
        }
        return nullptr;
    }
    QLabel* caption() const { return view->findChild<QLabel*>(QStringLiteral("launchAtLoginCaption")); }
    QAbstractButton* launchToggle() const { return view->findChild<QAbstractButton*>(QStringLiteral("launchAtLoginToggle")); }
    QWidget* spinner() const { return view->findChild<QWidget*>(QStringLiteral("launchAtLoginBusy")); }

    // The member order matters for destruction, which runs backwards: the view goes before the
    // store it refers to, and the store before the directory that holds its file.
    QTemporaryDir directory;
    std::unique_ptr<PreferenceStore> preferences;
    std::unique_ptr<SettingsView> view;
    // Read when the factory runs, so setting it after the first show has no effect; from then on
    // change the fake's currentStatus instead.
    LoginItemStatus initialStatus = LoginItemStatus::notRegistered;
    // Not owned. Valid only while the view keeps the service that its factory made.
    FakeLoginItemService* loginItem = nullptr;
};

TEST(SettingsView, AnEmptyStoreShowsTheDefaultsAndWritesNothingUntilTheUserChangesAControl)
{
    SettingsHarness h;
    h.view->show();
    EXPECT_EQ(h.view->width(), SettingsView::kWidth);
    for (const char* name : {"Show Percentage in Panel", "Show Power Usage in Panel",
                             "Highlight Battery Drain in Yellow"}) {
        ASSERT_NE(h.toggle(name), nullptr) << name;
        EXPECT_TRUE(h.toggle(name)->isChecked()) << name;
    }
    // Without a battery the label hides, as the desktop's own indicator does, until asked.
    ASSERT_NE(h.toggle("Show \u201CNo battery\u201D in Panel"), nullptr);
    EXPECT_FALSE(h.toggle("Show \u201CNo battery\u201D in Panel")->isChecked());
    EXPECT_TRUE(h.segment("°C")->isChecked());
    EXPECT_FALSE(h.segment("°F")->isChecked());
    // Defaults are only read. Showing the view must not write them back, or a later change of a
    // default would never reach users who had merely opened the settings.
    EXPECT_TRUE(h.storedKeys().isEmpty());
}

TEST(SettingsView, WhereThePanelDrawsNoLabelALineUnderTheSwitchesSaysWhereTheFigureIs)
{
    SettingsHarness h;
    h.view->show();
    auto* hint = h.view->findChild<QLabel*>(QStringLiteral("noLabelHint"));
    ASSERT_NE(hint, nullptr);
    // isVisible() is also false for a child of a hidden window, so these checks mean something
    // only because the view was shown first.
    EXPECT_FALSE(hint->isVisible());
    // Taken before the hint appears, so that the comparison below proves the layout grows to make
    // room for it.
    const int heightWithout = h.view->sizeHint().height();
    h.view->setPanelDrawsLabel(false);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QLatin1String("voltari-cli --status-line"))) << hint->text().toStdString();
    EXPECT_GT(h.view->sizeHint().height(), heightWithout);
    // Only a label can say "No battery": the switch is gone where there is none.
    QAbstractButton* noBattery = h.toggle("Show \u201CNo battery\u201D in Panel");
    ASSERT_NE(noBattery, nullptr);
    EXPECT_FALSE(noBattery->isVisible());
    // The setting works both ways: the hint leaves and the switch returns without the view being
    // rebuilt.
    h.view->setPanelDrawsLabel(true);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_TRUE(noBattery->isVisible());
}

TEST(SettingsView, EachSwitchWritesItsOwnKeyAtOnceAndFollowsWritesFromElsewhere)
{
    SettingsHarness h;
    h.view->show();
    // Each row pairs a control with the store's getter and setter for the same preference, as
    // member pointers, so that one loop can drive all four from either side.
    const struct {
        const char* row;
        bool (PreferenceStore::*read)() const;
        void (PreferenceStore::*write)(bool);
        bool byDefault;
    } rows[] = {
        {"Show Percentage in Panel", &PreferenceStore::showsPercentageInMenuBar,
         &PreferenceStore::setShowsPercentageInMenuBar, true},
        {"Show Power Usage in Panel", &PreferenceStore::showsPowerUsageInMenuBar,
         &PreferenceStore::setShowsPowerUsageInMenuBar, true},
        {"Show \u201CNo battery\u201D in Panel", &PreferenceStore::showsNoBatteryInMenuBar,
         &PreferenceStore::setShowsNoBatteryInMenuBar, false},
        {"Highlight Battery Drain in Yellow", &PreferenceStore::highlightsBatteryDrainInMenuBar,
         &PreferenceStore::setHighlightsBatteryDrainInMenuBar, true},
    };
    for (const auto& row : rows) {
        // Made anew for each row, so the count covers this click alone and not the reset that
        // ended the previous pass.
        QSignalSpy menuBarChanged(h.preferences.get(), &PreferenceStore::menuBarPreferencesChanged);
        // A click flips the default: a row that starts on must read false afterwards, and the "No
        // battery" row must read true.
        h.toggle(row.row)->click();
        EXPECT_EQ((h.preferences.get()->*row.read)(), !row.byDefault) << row.row;
        EXPECT_EQ(menuBarChanged.count(), 1) << row.row;
        // Only this row's key was touched.
        int changedRows = 0;
        // Counts the rows that differ from their default. Since each pass ends by restoring its
        // own row, the count must be 1; a switch wired to a second key would make it 2.
        for (const auto& other : rows) {
            changedRows += (h.preferences.get()->*other.read)() != other.byDefault ? 1 : 0;
        }
        EXPECT_EQ(changedRows, 1) << row.row;

        (h.preferences.get()->*row.write)(row.byDefault);
        // The write above went to the store directly, so the toggle is right only if the view
        // listens to the store.
        EXPECT_EQ(h.toggle(row.row)->isChecked(), row.byDefault) << row.row;
    }
}

// With both parts of the label off there is no label to say "No battery" in.
TEST(SettingsView, TheNoBatterySwitchIsOffWhileTheLabelShowsNothing)
{
    SettingsHarness h;
    h.view->show();
    QAbstractButton* noBattery = h.toggle("Show \u201CNo battery\u201D in Panel");
    ASSERT_NE(noBattery, nullptr);
    h.preferences->setShowsPercentageInMenuBar(false);
    // One part is still on, so there is a label for the text to appear in; only turning off the
    // second part disables the switch.
    EXPECT_TRUE(noBattery->isEnabled());
    h.preferences->setShowsPowerUsageInMenuBar(false);
    EXPECT_FALSE(noBattery->isEnabled());
    // Either part is enough to enable the switch again. Power is still off at this point.
    h.preferences->setShowsPercentageInMenuBar(true);
    EXPECT_TRUE(noBattery->isEnabled());
}

TEST(SettingsView, AStoredUnitThatIsNeitherValueSelectsNoSegmentUntilOneIsChosen)
{
    // "Fahrenheit" with a capital letter is not recognised: the match is exact, and an unknown
    // value falls back to no selection rather than to Celsius.
    for (const char* stored : {"Fahrenheit", "kelvin", ""}) {
        SettingsHarness h;
        // Written by its raw key, around the store, to plant text that is not one of the two
        // units. The temporary QSettings is gone before the new store opens the file.
        QSettings(h.settingsPath(), QSettings::IniFormat).setValue(QStringLiteral("temperatureUnit"), QString::fromUtf8(stored));
        h.preferences = std::make_unique<PreferenceStore>(std::make_unique<QSettings>(h.settingsPath(), QSettings::IniFormat));
        // This factory does not report its fake to the harness, so loginItem stays null in this
        // test.
        h.view = std::make_unique<SettingsView>(*h.preferences, [] { return std::make_unique<FakeLoginItemService>(); });
        h.view->show();
        EXPECT_FALSE(h.segment("°C")->isChecked()) << stored;
        EXPECT_FALSE(h.segment("°F")->isChecked()) << stored;

        h.segment("°F")->click();
        // Choosing a segment replaces the unknown text with the lower-case word, and from then on
        // exactly one segment is selected.
        EXPECT_EQ(h.preferences->temperatureUnitText(), QStringLiteral("fahrenheit")) << stored;
        EXPECT_TRUE(h.segment("°F")->isChecked()) << stored;
        h.segment("°C")->click();
        EXPECT_EQ(h.preferences->temperatureUnitText(), QStringLiteral("celsius")) << stored;
        EXPECT_FALSE(h.segment("°F")->isChecked()) << stored;
    }
}

// The table fixes the precedence: an approval that is still needed hides an error that came with
// it. The error text is shown unchanged, and without either the caption is hidden and empty.
TEST(SettingsView, TheLoginCaptionShowsTheApprovalTextBeforeTheSystemsErrorElseNothing)
{
    const struct {
        const char* name;
        LoginItemStatus statusAfterRegister;
        std::optional<LoginItemError> error;
        QString caption;  // empty: hidden
    } cases[] = {
        {"approval and an error", LoginItemStatus::requiresApproval, LoginItemError{"Operation not permitted"},
         QStringLiteral("Approval required in System Settings")},
        {"approval only", LoginItemStatus::requiresApproval, std::nullopt,
         QStringLiteral("Approval required in System Settings")},
        {"error only, exactly as given", LoginItemStatus::enabled, LoginItemError{"Kann nicht schreiben: <~/.config>"},
         QStringLiteral("Kann nicht schreiben: <~/.config>")},
        {"neither", LoginItemStatus::enabled, std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        SettingsHarness h;
        h.view->show();
        // Has to come after show(), because the fake does not exist before that.
        h.loginItem->statusAfterRegister = c.statusAfterRegister;
        h.loginItem->registerError = c.error;
        if (c.error) {
            // A failed registration that still reports a status: the status is what the row shows.
            h.loginItem->currentStatus = c.statusAfterRegister;
        }
        // The caption is checked right after the click, so the whole registration must finish
        // within it.
        h.launchToggle()->click();
        EXPECT_EQ(h.caption()->isVisible(), !c.caption.isEmpty()) << c.name;
        EXPECT_EQ(h.caption()->text(), c.caption) << c.name;
    }
}

TEST(SettingsView, WhileTheLoginItemChangesASpinnerReplacesTheToggleThenTheReportedStateShows)
{
    SettingsHarness h;
    h.view->show();
    bool toggleHidden = false;
    bool spinnerShown = false;
    // Called by the fake in the middle of registering, the only moment when the spinner can be
    // seen. The states are kept in locals and checked after the click returns.
    h.loginItem->onRegister = [&] {
        toggleHidden = !h.launchToggle()->isVisible();
        // The null check turns a missing spinner into a failed expectation instead of a crash.
        spinnerShown = h.spinner() && h.spinner()->isVisible();
    };
    h.loginItem->registerError = LoginItemError{"No space left on device"};
    h.launchToggle()->click();
    EXPECT_TRUE(toggleHidden);
    EXPECT_TRUE(spinnerShown);
    // The change failed: the toggle shows the service's status again, not the flipped state.
    EXPECT_TRUE(h.launchToggle()->isVisible());
    EXPECT_FALSE(h.spinner()->isVisible());
    // The click had flipped the toggle on. The failed registration leaves the status at
    // notRegistered, so it must come back unchecked.
    EXPECT_FALSE(h.launchToggle()->isChecked());
    EXPECT_EQ(h.caption()->text(), QStringLiteral("No space left on device"));

    // With the error cleared, the same click succeeds, and the earlier message must go away with
    // it.
    h.loginItem->registerError.reset();
    h.launchToggle()->click();
    EXPECT_TRUE(h.launchToggle()->isChecked());
    EXPECT_FALSE(h.caption()->isVisible());
}

TEST(SettingsView, EveryShowingRefreshesTheLoginItemSoAnApprovalMadeMeanwhileShows)
{
    SettingsHarness h;
    EXPECT_EQ(h.loginItem, nullptr) << "the controller is made when the view is first shown";
    h.view->show();
    ASSERT_NE(h.loginItem, nullptr);
    // Kept to compare addresses later: a second service would replace loginItem and show up as a
    // different pointer.
    FakeLoginItemService* const first = h.loginItem;
    h.view->hide();
    // Changes the status behind the view's back. The toggle stays unchecked below because nothing
    // refreshes while the view is hidden.
    first->currentStatus = LoginItemStatus::requiresApproval;
    EXPECT_FALSE(h.launchToggle()->isChecked());

    h.view->show();
    EXPECT_EQ(h.loginItem, first) << "one controller while the view lives";
    // An item that waits for approval counts as switched on; the caption tells it apart from an
    // enabled one.
    EXPECT_TRUE(h.launchToggle()->isChecked());
    EXPECT_EQ(h.caption()->text(), QStringLiteral("Approval required in System Settings"));

    // Asked to open while open: refreshed as well.
    first->currentStatus = LoginItemStatus::notRegistered;
    // Showing a window that is already visible sends no show event, so present() has to bring
    // about the refresh itself.
    h.view->present();
    EXPECT_FALSE(h.launchToggle()->isChecked());
    EXPECT_FALSE(h.caption()->isVisible());
}

// An empty string counts as missing for both parts. A missing build drops the parentheses, while a
// missing version leaves a dash, so "27" alone reads "Version — (27)".
TEST(SettingsView, TheVersionTextTakesTheBuildInParenthesesOnlyWhenThereIsOne)
{
    const struct {
        std::optional<std::string_view> version;
        std::optional<std::string_view> build;
        const char* expected;
    } cases[] = {
        {"0.1.0", "27", "Version 0.1.0 (27)"},
        {"1.4", "", "Version 1.4"},
        {"1.4", std::nullopt, "Version 1.4"},
        {std::nullopt, "27", "Version \u2014 (27)"},
        {"", std::nullopt, "Version \u2014"},
    };
    // The table runs before a harness exists, so the application object is set up here.
    testing::ensureGuiApplication();
    for (const auto& c : cases) {
        EXPECT_EQ(versionText(c.version, c.build), QString::fromUtf8(c.expected)) << c.expected;
    }
    SettingsHarness h;
    EXPECT_EQ(h.view->findChild<QLabel*>(QStringLiteral("versionText"))->text(), versionText());
    // The dash stands in for a missing version, so finding one here would mean that the build
    // passed none in.
    EXPECT_FALSE(versionText().contains(QChar(0x2014))) << "the project version reaches the footer";
}

// The view only emits the signal and leaves the quitting to its receiver. A button can be clicked
// in code while hidden, so the view is never shown.
TEST(SettingsView, QuitAsksTheShellToEndTheApplication)
{
    SettingsHarness h;
    QSignalSpy quit(h.view.get(), &SettingsView::quitRequested);
    h.view->findChild<QAbstractButton*>(QStringLiteral("quitButton"))->click();
    EXPECT_EQ(quit.count(), 1);
}

// Record History is on by default and writes its own key; Clear History asks first, and only
// "Clear History" in that question asks the shell to delete it.
TEST(SettingsView, RecordHistorySwitchesAndClearHistoryAsksFirst)
{
    SettingsHarness h;
    h.view->show();
    QAbstractButton* record = h.toggle("Record History");
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isChecked());
    record->click();
    EXPECT_FALSE(h.preferences->recordsHistory());
    // The file started empty, so a single key proves that the click wrote nothing else.
    EXPECT_EQ(h.storedKeys(), QStringList{QStringLiteral("recordsHistory")});
    h.preferences->setRecordsHistory(true);
    EXPECT_TRUE(record->isChecked());

    QSignalSpy requested(h.view.get(), &SettingsView::clearHistoryRequested);
    auto* clear = h.view->findChild<QAbstractButton*>(QStringLiteral("clearHistoryButton"));
    ASSERT_TRUE(clear);
    for (const char* answer : {"Cancel", "Clear History"}) {
        // Queued before the click because the question blocks: clear->click() returns only once
        // the box is answered. The timer fires inside the box's own event loop and presses the
        // button with the wanted text.
        QTimer::singleShot(0, [answer] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_TRUE(box);
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == QLatin1String(answer)) {
                    button->click();
                }
            }
        });
        clear->click();
    }
    // Both answers were given, so one signal in total means that "Cancel" sent none.
    EXPECT_EQ(requested.count(), 1);
    // The button stays off after a confirmed request until showHistoryCleared() reports the
    // outcome, which prevents a second request in between.
    EXPECT_FALSE(clear->isEnabled());
    h.view->showHistoryCleared(true);
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_EQ(h.view->findChild<QLabel*>(QStringLiteral("historyCaption"))->text(), QStringLiteral("The history was cleared."));
}

} // namespace
} // namespace voltari

namespace voltari {
namespace {

TEST(SettingsView, EscapeClosesIt)
{
    SettingsHarness h;
    h.view->show();
    h.view->activateWindow();
    // The key is sent only after the window system has exposed the window, so that the view is
    // really open when Escape arrives.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(h.view.get()));
    QTest::keyClick(h.view.get(), Qt::Key_Escape);
    EXPECT_FALSE(h.view->isVisible());
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Settings/BatteryCareSection.h"

#include "Desktop/PreferenceStore.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "ViewModels/ChargeLimitController.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// Runs the battery care section against a harness monitor, a preference file in a temporary
// directory and a ChargeLimitController whose programs do not exist. Battery properties go in
// through the harness, a refresh reads them, and the section's widgets, found by object name, are
// read back. In the other direction, clicks and combo box signals drive the controller or the
// preferences. The GUI application has to exist before any widget is built, and the section has to
// be shown before visibility is checked, since isVisible() is false for a child of a hidden
// window.
PropertyMap limitedTo(std::int64_t percent)
{
    return PropertyMap{{"CurrentCapacity", 70},
                       {"ExternalConnected", true},
                       {"ChargeLimit", PropertyMap{{"EndThreshold", percent}, {"StartThreshold", 0}}}};
}

// Reads the item texts in box order, so a comparison with the joined list checks the order as well
// as the contents.
QStringList choices(const QComboBox& box)
{
    QStringList texts;
    for (int i = 0; i < box.count(); ++i) {
        texts << box.itemText(i);
    }
    return texts;
}

TEST(BatteryCareSectionTests, OffersTheLimitWhereTheBatteryHasOneAndShowsWhatItKeeps)
{
    testing::ensureGuiApplication();
    struct Case {
        const char* name;
        // An empty optional stands for a machine without a battery, unlike a map that merely lacks
        // "ChargeLimit".
        std::optional<PropertyMap> battery;
        bool shown;
        const char* current;
        // Null, like the list below, where the row is hidden; read only when shown is true.
        const char* choices;
    };
    const Case cases[] = {
        {"off", limitedTo(100), true, "Off", "Off 90% 85% 80% 75% 70% 60%"},
        {"80", limitedTo(80), true, "80%", "Off 90% 85% 80% 75% 70% 60%"},
        // Set elsewhere to a value of its own: offered as it is, in order.
        {"set elsewhere", limitedTo(55), true, "55%", "Off 90% 85% 80% 75% 70% 60% 55%"},
        {"no such control", PropertyMap{{"CurrentCapacity", 70}}, false, nullptr, nullptr},
        {"no battery", std::nullopt, false, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing::MonitorHarness fakes(c.battery);
        ChargeLimitController controller({QStringLiteral("/nonexistent/pkexec"), QStringLiteral("/nonexistent/helper")});
        // Declared before the store, so it is destroyed after it and the directory outlasts the
        // store using it.
        QTemporaryDir directory;
        PreferenceStore preferences(directory.filePath(QStringLiteral("preferences.ini")));
        BatteryCareSection section(*fakes.monitor, controller, preferences);
        fakes.monitor->refreshNow();
        section.show();
        auto* row = section.findChild<QWidget*>(QStringLiteral("chargeLimitRow"));
        auto* box = section.findChild<QComboBox*>(QStringLiteral("chargeLimitChoice"));
        // Both widgets must exist in the hidden cases too: the section hides the row rather than
        // leaving it out.
        ASSERT_TRUE(row != nullptr && box != nullptr);
        EXPECT_EQ(row->isVisible(), c.shown);
        // Guards the null expectations: comparing a std::string with a null pointer would be
        // undefined.
        if (c.shown) {
            EXPECT_EQ(box->currentText().toStdString(), c.current);
            EXPECT_EQ(choices(*box).join(QLatin1Char(' ')).toStdString(), c.choices);
        }
    }
}

TEST(BatteryCareSectionTests, AChoiceGoesToTheHelperAndItsFailureShows)
{
    testing::ensureGuiApplication();
    testing::MonitorHarness fakes(limitedTo(100));
    ChargeLimitController controller({QStringLiteral("/nonexistent/pkexec"), QStringLiteral("/nonexistent/helper")});
    QTemporaryDir directory;
    PreferenceStore preferences(directory.filePath(QStringLiteral("preferences.ini")));
    BatteryCareSection section(*fakes.monitor, controller, preferences);
    fakes.monitor->refreshNow();
    section.show();
    auto* box = section.findChild<QComboBox*>(QStringLiteral("chargeLimitChoice"));
    auto* caption = section.findChild<QLabel*>(QStringLiteral("chargeLimitCaption"));
    QSignalSpy finished(&controller, &ChargeLimitController::finished);
    // Looked up by the item's data, the number 80, not by its text "80%".
    box->setCurrentIndex(box->findData(80));
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it itself.
    emit box->activated(box->currentIndex());
    // The failure may be reported during the emit above. wait() counts only signals that come
    // after it starts, so without the count check it would sit out the ten seconds and fail.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10'000));
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text().toStdString(), "Cannot ask for permission: pkexec is not installed");
    // Still what the firmware keeps, not the choice that failed.
    EXPECT_EQ(box->currentText().toStdString(), "Off");
    // A failed request must leave the box usable for another try.
    EXPECT_TRUE(box->isEnabled());
}

TEST(BatteryCareSectionTests, TheNotificationSwitchesWriteThePreferences)
{
    testing::ensureGuiApplication();
    // No "ChargeLimit" here, which is what keeps the charge limit switch hidden below.
    testing::MonitorHarness fakes(PropertyMap{{"CurrentCapacity", 70}});
    ChargeLimitController controller({QStringLiteral("/nonexistent/pkexec"), QStringLiteral("/nonexistent/helper")});
    QTemporaryDir directory;
    PreferenceStore preferences(directory.filePath(QStringLiteral("preferences.ini")));
    BatteryCareSection section(*fakes.monitor, controller, preferences);
    fakes.monitor->refreshNow();
    section.show();
    auto* low = section.findChild<QAbstractButton*>(QStringLiteral("notifiesLowBattery"));
    auto* level = section.findChild<QComboBox*>(QStringLiteral("lowBatteryLevel"));
    auto* heavy = section.findChild<QAbstractButton*>(QStringLiteral("notifiesHeavyApplications"));
    // findChild also finds hidden widgets, so the pointer is valid although the switch is not
    // visible.
    auto* reached = section.findChild<QAbstractButton*>(QStringLiteral("notifiesChargeLimitReached"));
    ASSERT_TRUE(low && level && heavy && reached);
    // The defaults: all on, at 10 %; no charge limit here, so no switch for it.
    EXPECT_TRUE(low->isChecked() && heavy->isChecked());
    EXPECT_EQ(level->currentText().toStdString(), "10%");
    EXPECT_FALSE(reached->isVisible());
    // Both start checked, so one click turns each off, and the preference must have changed by the
    // time click() returns.
    low->click();
    heavy->click();
    EXPECT_FALSE(preferences.notifiesLowBattery());
    EXPECT_FALSE(preferences.notifiesHeavyApplications());
    // The level has no use while the low battery notification is off, so its box is disabled with
    // it.
    EXPECT_FALSE(level->isEnabled());
    preferences.setNotifiesLowBattery(true);  // from elsewhere: followed
    EXPECT_TRUE(low->isChecked());
    // From the default of 10 to 20, so the checks below cannot pass on the default value.
    level->setCurrentIndex(level->findData(20));
    emit level->activated(level->currentIndex());
    EXPECT_EQ(preferences.lowBatteryNotificationLevel(), 20);
    // Kept in the file for the next start.
    EXPECT_EQ(PreferenceStore(directory.filePath(QStringLiteral("preferences.ini"))).lowBatteryNotificationLevel(), 20);
}

} // namespace
} // namespace voltari

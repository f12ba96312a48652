// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Settings/BatteryCareSection.h"

#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "ViewModels/ChargeLimitController.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace voltari {
namespace {

PropertyMap limitedTo(std::int64_t percent)
{
    return PropertyMap{{"CurrentCapacity", 70},
                       {"ExternalConnected", true},
                       {"ChargeLimit", PropertyMap{{"EndThreshold", percent}, {"StartThreshold", 0}}}};
}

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
        std::optional<PropertyMap> battery;
        bool shown;
        const char* current;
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
        BatteryCareSection section(*fakes.monitor, controller);
        fakes.monitor->refreshNow();
        section.show();
        auto* row = section.findChild<QWidget*>(QStringLiteral("chargeLimitRow"));
        auto* box = section.findChild<QComboBox*>(QStringLiteral("chargeLimitChoice"));
        ASSERT_TRUE(row != nullptr && box != nullptr);
        EXPECT_EQ(row->isVisible(), c.shown);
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
    BatteryCareSection section(*fakes.monitor, controller);
    fakes.monitor->refreshNow();
    section.show();
    auto* box = section.findChild<QComboBox*>(QStringLiteral("chargeLimitChoice"));
    auto* caption = section.findChild<QLabel*>(QStringLiteral("chargeLimitCaption"));
    QSignalSpy finished(&controller, &ChargeLimitController::finished);
    box->setCurrentIndex(box->findData(80));
    emit box->activated(box->currentIndex());
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10'000));
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(caption->text().toStdString(), "Cannot ask for permission: pkexec is not installed");
    // Still what the firmware keeps, not the choice that failed.
    EXPECT_EQ(box->currentText().toStdString(), "Off");
    EXPECT_TRUE(box->isEnabled());
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DBusMenuModel.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

const DBusMenuModel kMenu({QStringLiteral("Open Dashboard"), QStringLiteral("Settings…"), QStringLiteral("Q_uit")});

QList<int> idsOf(const DBusMenuItemPropertiesList& items)
{
    QList<int> ids;
    for (const DBusMenuItemProperties& item : items) {
        ids.append(item.id);
    }
    return ids;
}

TEST(DBusMenuModel, LayoutHasTheRootOverTheEntriesWithTheNamesAskedFor)
{
    const std::optional<DBusMenuLayoutItem> all = kMenu.layout(0, -1, {});
    ASSERT_TRUE(all);
    EXPECT_EQ(all->properties.value("children-display").toString(), "submenu");
    ASSERT_EQ(all->children.size(), 3);
    EXPECT_EQ(all->children[0].id, 1);
    // A literal underscore is doubled: a single one marks a mnemonic.
    EXPECT_EQ(all->children[2].properties.value("label").toString(), "Q__uit");
    EXPECT_EQ(all->children[1].properties.keys(), (QStringList{"enabled", "label", "visible"}));

    EXPECT_EQ(kMenu.layout(0, -1, {"label", "nonsense"})->children[1].properties.keys(), QStringList{"label"});
    EXPECT_TRUE(kMenu.layout(0, 0, {})->children.isEmpty());
    EXPECT_TRUE(kMenu.layout(2, -1, {})->children.isEmpty());
    EXPECT_FALSE(kMenu.layout(4, -1, {}));
    EXPECT_FALSE(kMenu.layout(-1, -1, {}));
}

TEST(DBusMenuModel, EveryAnswerHoldsEachKnownIdOnceWhateverTheRequestRepeats)
{
    const struct {
        QList<int> ids;
        QList<int> answered;    // GetGroupProperties
        QList<int> idErrors;    // AboutToShowGroup
    } cases[] = {
        {{}, {}, {}},
        {{2}, {2}, {}},
        {{3, 1, 3, 3, 1}, {3, 1}, {}},
        {{0, 9, -5, 9, 1}, {0, 1}, {9, -5}},
        {{std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}, {},
         {std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(kMenu.groupProperties(c.ids, {})), c.answered);
        const DBusMenuModel::AboutToShowOutcome shown = kMenu.aboutToShow(c.ids);
        EXPECT_TRUE(shown.updatesNeeded.isEmpty());
        EXPECT_EQ(shown.idErrors, c.idErrors);
    }
    // 100,000 copies of the same ids answer as one of each.
    QList<int> flood;
    for (int i = 0; i < 100'000; ++i) {
        flood.append(i % 4);
    }
    EXPECT_EQ(idsOf(kMenu.groupProperties(flood, {"label"})), (QList<int>{0, 1, 2, 3}));
}

TEST(DBusMenuModel, OnlyAClickOnAnEntryChoosesItAndOnlyOncePerCall)
{
    const struct {
        std::vector<DBusMenuEventRequest> events;
        std::vector<int> chosen;
        QList<int> idErrors;
    } cases[] = {
        {{{2, "clicked"}}, {1}, {}},                       // Settings…, as xfce4-panel sends it
        {{{0, "opened"}, {1, "hovered"}, {0, "closed"}}, {}, {}},
        {{{0, "clicked"}}, {}, {}},                        // the root is no entry
        {{{3, "clicked"}, {3, "clicked"}, {1, "clicked"}}, {2, 0}, {}},
        {{{7, "clicked"}, {2, "CLICKED"}, {7, "opened"}, {-1, "clicked"}}, {}, {7, -1}},
    };
    for (const auto& c : cases) {
        const DBusMenuModel::EventsOutcome outcome = kMenu.events(c.events);
        EXPECT_EQ(outcome.chosen, c.chosen);
        EXPECT_EQ(outcome.idErrors, c.idErrors);
    }
}

TEST(DBusMenuModel, PropertiesAndLimits)
{
    EXPECT_EQ(kMenu.property(1, "label"), QVariant("Open Dashboard"));
    EXPECT_EQ(kMenu.property(2, "enabled"), QVariant(true));
    EXPECT_EQ(kMenu.property(0, "label"), std::nullopt);
    EXPECT_EQ(kMenu.property(5, "label"), std::nullopt);
    EXPECT_EQ(kMenu.property(1, ""), std::nullopt);

    EXPECT_TRUE(DBusMenuModel::isWithinLimits(0));
    EXPECT_TRUE(DBusMenuModel::isWithinLimits(DBusMenuModel::kMaxRequestEntries));
    EXPECT_FALSE(DBusMenuModel::isWithinLimits(DBusMenuModel::kMaxRequestEntries + 1));
    EXPECT_FALSE(DBusMenuModel::isWithinLimits(-1));
}

} // namespace
} // namespace voltari

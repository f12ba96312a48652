// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/NotificationRules.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

using Kind = NotificationRules::Notice::Kind;
using namespace std::chrono_literals;

BatterySnapshot onBattery(std::int64_t level, std::optional<std::int64_t> minutesLeft = std::nullopt)
{
    BatterySnapshot snapshot;
    snapshot.level = level;
    snapshot.timeToEmptyMinutes = minutesLeft;
    return snapshot;
}

BatterySnapshot onCharger(std::int64_t level, bool held = false, std::optional<std::int64_t> limit = std::nullopt)
{
    BatterySnapshot snapshot;
    snapshot.level = level;
    snapshot.isConnectedToPower = true;
    snapshot.isCharging = !held;
    snapshot.isHeldAtChargeLimit = held;
    snapshot.chargeLimitPercent = limit;
    return snapshot;
}

// Refreshes 2 s apart, as the monitor runs.
struct Timeline {
    NotificationRules rules;
    NotificationRules::Settings settings;
    NotificationRules::Clock::time_point now{};

    std::vector<NotificationRules::Notice> step(const BatterySnapshot& snapshot, const std::vector<AppEnergy>& apps = {})
    {
        now += 2s;
        return rules.update(snapshot, true, apps, now, settings);
    }
    // Every notice over `span` of identical refreshes.
    std::vector<NotificationRules::Notice> run(std::chrono::seconds span, const BatterySnapshot& snapshot,
                                               const std::vector<AppEnergy>& apps = {})
    {
        std::vector<NotificationRules::Notice> all;
        for (auto elapsed = 0s; elapsed < span; elapsed += 2s) {
            for (auto& notice : step(snapshot, apps)) {
                all.push_back(std::move(notice));
            }
        }
        return all;
    }
};

TEST(NotificationRulesTests, LowBatteryOncePerDischargeAtTheChosenLevel)
{
    Timeline timeline;
    EXPECT_TRUE(timeline.step(onBattery(11, 40)).empty());
    const auto notices = timeline.step(onBattery(10, 36));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, Kind::lowBattery);
    EXPECT_EQ(notices[0].level, 10);
    EXPECT_EQ(notices[0].minutesLeft, 36);
    EXPECT_TRUE(timeline.run(60s, onBattery(9, 30)).empty()) << "once per discharge";
    // Plugged in and out again: a new discharge.
    timeline.step(onCharger(9));
    EXPECT_EQ(timeline.step(onBattery(9)).size(), 1u);

    // Another level; switched off: nothing.
    Timeline chosen;
    chosen.settings.lowBatteryLevel = 20;
    EXPECT_EQ(chosen.step(onBattery(20)).size(), 1u);
    Timeline off;
    off.settings.lowBattery = false;
    EXPECT_TRUE(off.step(onBattery(3)).empty());
}

TEST(NotificationRulesTests, ChargeLimitReachedOncePerTimeOnTheCharger)
{
    Timeline timeline;
    EXPECT_TRUE(timeline.run(10s, onCharger(78, false, 80)).empty());
    const auto notices = timeline.step(onCharger(80, true, 80));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, Kind::chargeLimitReached);
    EXPECT_EQ(notices[0].limitPercent, 80);
    // Charging resumes below the start threshold and stops again: still once.
    timeline.run(10s, onCharger(76, false, 80));
    EXPECT_TRUE(timeline.run(10s, onCharger(80, true, 80)).empty());
    timeline.step(onBattery(80));
    EXPECT_EQ(timeline.run(10s, onCharger(80, true, 80)).size(), 1u);
    Timeline off;
    off.settings.chargeLimitReached = false;
    EXPECT_TRUE(off.run(10s, onCharger(80, true, 80)).empty());
}

TEST(NotificationRulesTests, AnApplicationFarAboveItsUsualDrawOnBatteryForTenMinutes)
{
    const AppEnergy browser{"firefox", "Firefox", 9.0, {}};
    const AppEnergy editor{"code", "Code", 4.0, {}};
    struct Case {
        const char* name;
        std::map<std::string, double> usual;
        std::vector<AppEnergy> apps;
        std::chrono::seconds span;
        std::vector<std::string> notified;
    };
    const Case cases[] = {
        {"9 W for ten minutes, usually 1 W", {{"firefox", 1.0}}, {browser, editor}, 10min + 2s, {"firefox"}},
        {"not yet ten minutes", {{"firefox", 1.0}}, {browser}, 9min, {}},
        // Its usual 4 W times three is 12 W: 9 W is its normal.
        {"usually this heavy", {{"firefox", 4.0}}, {browser}, 11min, {}},
        // Below the floor whatever its history: 4 W is no culprit.
        {"never heard of, but small", {}, {editor}, 11min, {}},
        {"never heard of, heavy", {}, {browser}, 11min, {"firefox"}},
        {"once an hour at most", {}, {browser}, 65min, {"firefox"}},
        {"again after the hour", {}, {browser}, 71min, {"firefox", "firefox"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Timeline timeline;
        timeline.rules.setUsualWatts(c.usual);
        std::vector<std::string> notified;
        for (const auto& notice : timeline.run(c.span, onBattery(60), c.apps)) {
            EXPECT_EQ(notice.kind, Kind::heavyApplication);
            notified.push_back(notice.applicationId);
            if (notice.applicationId == "firefox") {
                EXPECT_EQ(notice.applicationName, "Firefox");
                EXPECT_DOUBLE_EQ(notice.watts, 9.0);
                EXPECT_EQ(notice.minutes, 10);
            }
        }
        EXPECT_EQ(notified, c.notified);
    }

    // Only a window wholly on battery counts: the charger in between starts it again, and an
    // application that drops out of the ranking counts 0 W meanwhile.
    Timeline interrupted;
    interrupted.run(6min, onBattery(60), {browser});
    interrupted.step(onCharger(60));
    EXPECT_TRUE(interrupted.run(9min, onBattery(60), {browser}).empty());
    Timeline intermittent;
    for (int i = 0; i < 6; ++i) {
        intermittent.run(1min, onBattery(60), {browser});
        EXPECT_TRUE(intermittent.run(1min, onBattery(60), {}).empty());
    }
    Timeline off;
    off.settings.heavyApplications = false;
    EXPECT_TRUE(off.run(11min, onBattery(60), {browser}).empty());
}

} // namespace
} // namespace voltari

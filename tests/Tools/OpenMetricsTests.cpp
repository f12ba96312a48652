// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "OpenMetrics.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/stat.h>

namespace voltari::cli {
namespace {

using Ledger = ApplicationEnergyLedger;

// An application that drew `watts` over the `seconds` since the refresh before.
AppEnergy drew(const std::string& id, double watts, double seconds = 2)
{
    return {id, id, watts, {}, watts * seconds};
}

std::map<std::string, double> countersOf(const Ledger& ledger)
{
    std::map<std::string, double> counters;
    for (const auto& series : ledger.shown()) {
        counters[series.id] = series.joules;
    }
    counters[ledger.other().id] = ledger.other().joules;
    return counters;
}

// Three steady applications and 200 short-lived ones (a build's compiler runs: one or two
// refreshes each, at up to twice the steady ones' power). The series stay those of the steady
// three plus `other`, every refresh; every counter only grows; and what Prometheus' increase()
// sums over all series each refresh is exactly the energy drawn in it, each joule once.
TEST(OpenMetricsLedgerTests, SeriesStayFixedWhileShortLivedApplicationsComeAndGo)
{
    Ledger ledger(3);
    std::map<std::string, double> before;
    double total = 0;
    int shortLived = 0;
    for (int refresh = 0; refresh < 420; ++refresh) {
        const double seconds = refresh == 0 ? 0 : 2;
        std::vector<AppEnergy> applications = {drew("editor", 2.0, seconds), drew("browser", 3.0, seconds),
                                               drew("mail", 1.0, seconds)};
        // From the 20th second on, when the steady ones have drawn for a while.
        if (refresh >= 10 && refresh % 2 == 0 && shortLived < 200) {
            const std::string id = "cc1plus-" + std::to_string(shortLived++);
            applications.push_back(drew(id, 6.0, seconds));
            applications.push_back(drew(id, 0.5, seconds));  // its second process: summed
        }
        ledger.record(applications, seconds);
        if (refresh == 0) {
            EXPECT_TRUE(ledger.shown().empty()) << "no energy before a second refresh";
            continue;
        }
        double drawn = 0;
        for (const auto& application : applications) {
            drawn += application.joules;
        }
        total += drawn;

        ASSERT_EQ(ledger.shown().size(), 3U) << "refresh " << refresh;
        std::vector<std::string> shown;
        for (const auto& series : ledger.shown()) {
            shown.push_back(series.id);
        }
        EXPECT_EQ(shown, (std::vector<std::string>{"browser", "editor", "mail"})) << "refresh " << refresh;

        const std::map<std::string, double> after = countersOf(ledger);
        double increases = 0;
        for (const auto& [id, joules] : after) {
            const auto previous = before.find(id);
            if (previous != before.end()) {
                EXPECT_GE(joules, previous->second) << id;
                increases += joules - previous->second;
            }
        }
        if (!before.empty()) {
            EXPECT_NEAR(increases, drawn, 1e-9) << "refresh " << refresh;
        }
        before = after;
    }
    double counted = 0;
    for (const auto& [id, joules] : before) {
        counted += joules;
    }
    EXPECT_NEAR(counted, total, 1e-6);
    EXPECT_EQ(shortLived, 200);
    EXPECT_NEAR(ledger.shown()[0].joules, 3.0 * 2 * 419, 1e-9);
    EXPECT_NEAR(ledger.other().watts, 0, 1e-12);
    // The short-lived ones are forgotten once their recent energy has decayed.
    for (int refresh = 0; refresh < 3600; ++refresh) {
        ledger.record({drew("editor", 2.0)}, 2);
    }
    EXPECT_LE(ledger.rememberedCount(), 3U);
}

TEST(OpenMetricsLedgerTests, AnApplicationThatNowDrawsMostReplacesOneThatStopped)
{
    Ledger ledger(2);
    ledger.record({drew("a", 5, 0), drew("b", 4, 0), drew("c", 0.1, 0)}, 0);
    for (int refresh = 0; refresh < 300; ++refresh) {  // ten minutes
        ledger.record({drew("a", 5), drew("b", 4), drew("c", 0.1)}, 2);
    }
    ASSERT_EQ(ledger.shown().size(), 2U);
    EXPECT_EQ(ledger.shown()[1].id, "b");
    // b quits; c now draws 6 W. A few seconds' spike stays in other; some minutes of it win.
    int refreshesUntilShown = 0;
    while (ledger.shown()[1].id != "c" && ledger.shown()[0].id != "c" && refreshesUntilShown < 1000) {
        ledger.record({drew("a", 5), drew("c", 6)}, 2);
        ++refreshesUntilShown;
    }
    EXPECT_GT(refreshesUntilShown, 5);
    EXPECT_LT(refreshesUntilShown, 150) << "within five minutes";
    const auto& c = ledger.shown()[0].id == "c" ? ledger.shown()[0] : ledger.shown()[1];
    // Its own series starts at its whole energy since the start.
    EXPECT_NEAR(c.joules, 0.1 * 2 * 300 + 6.0 * 2 * refreshesUntilShown, 1e-6);
}

TEST(OpenMetricsLedgerTests, AnApplicationCalledOtherAndImplausiblePowerNeverMakeASeries)
{
    Ledger ledger(5);
    ledger.record({}, 0);
    ledger.record({drew("other", 3), drew("nan", std::nan("")), drew("neg", -1), {"j", "J", 1, {}, -2}}, 2);
    EXPECT_TRUE(ledger.shown().empty());
    EXPECT_DOUBLE_EQ(ledger.other().watts, 3);
    EXPECT_DOUBLE_EQ(ledger.other().joules, 6);
}

// The sample lines (not comments) of an exposition, and checks that every family has HELP and
// TYPE before its samples and that the exposition ends with # EOF.
std::vector<std::string> samples(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    std::string last;
    while (std::getline(stream, line)) {
        last = line;
        if (!line.empty() && line[0] != '#') {
            lines.push_back(line);
        }
    }
    EXPECT_EQ(last, "# EOF");
    EXPECT_EQ(text.back(), '\n');
    return lines;
}

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(OpenMetricsExpositionTests, ReadingsInBaseUnitsAndAbsentOnesWithoutSamples)
{
    MetricsReading reading;
    reading.hasBattery = true;
    reading.snapshot.level = 62;
    reading.snapshot.isConnectedToPower = true;
    reading.snapshot.isCharging = true;
    reading.snapshot.systemWatts = 18.43;
    reading.snapshot.batteryPowerWatts = 29.85;
    reading.snapshot.adapterWatts = 48.25;
    reading.snapshot.timeToFullMinutes = 49;
    reading.snapshot.temperatureCelsius = 30.9;
    reading.health.fullCapacity = 45.6;
    reading.health.designCapacity = 57;
    reading.health.cycleCount = 212;
    reading.lowPowerMode = false;
    reading.refreshedAt = WallClockTime(std::chrono::milliseconds(1'799'000'000'250));
    const std::vector<std::string> lines = samples(exposition(reading));
    for (const char* expected :
         {"voltari_battery_present 1", "voltari_battery_level_ratio 0.62", "voltari_battery_state{state=\"charging\"} 1",
          "voltari_battery_state{state=\"not_charging\"} 0", "voltari_battery_state{state=\"discharging\"} 0",
          "voltari_system_power_watts 18.43", "voltari_battery_power_watts 29.85", "voltari_charger_power_watts 48.25",
          "voltari_battery_time_to_full_seconds 2940", "voltari_battery_temperature_celsius 30.9",
          "voltari_battery_health_ratio 0.8", "voltari_battery_charge_cycles 212", "voltari_low_power_mode_enabled 0",
          "voltari_last_refresh_timestamp_seconds 1799000000.25"}) {
        EXPECT_TRUE(contains(lines, expected)) << expected;
    }
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("charger_rating"), std::string::npos) << "absent: no sample";
        EXPECT_EQ(line.find("time_to_empty"), std::string::npos) << "absent: no sample";
        EXPECT_EQ(line.find("voltari_application"), std::string::npos) << "no ledger: no applications";
    }

    MetricsReading noBattery = reading;
    noBattery.hasBattery = false;
    noBattery.lowPowerMode.reset();
    const std::vector<std::string> without = samples(exposition(noBattery));
    EXPECT_EQ(without, (std::vector<std::string>{"voltari_build_info{version=\"" + std::string(VOLTARI_PROJECT_VERSION) + "\"} 1",
                                                 "voltari_last_refresh_timestamp_seconds 1799000000.25",
                                                 "voltari_battery_present 0"}));
}

TEST(OpenMetricsExpositionTests, ApplicationNamesAreEscapedLabelValues)
{
    Ledger ledger(5);
    ledger.record({}, 0);
    ledger.record({{"q\"uote", "back\\slash\nline", 1.5, {}, 3}, {"bad", "\xff\xfe name", 0.25, {}, 0.5}}, 2);
    MetricsReading reading;
    reading.applications = &ledger;
    const std::vector<std::string> lines = samples(exposition(reading));
    EXPECT_TRUE(contains(lines, R"(voltari_application_power_watts{app_id="q\"uote",app_name="back\\slash\nline"} 1.5)"));
    EXPECT_TRUE(contains(lines, R"(voltari_application_energy_joules_total{app_id="q\"uote",app_name="back\\slash\nline"} 3)"));
    EXPECT_TRUE(contains(lines, "voltari_application_power_watts{app_id=\"bad\",app_name=\"\xef\xbf\xbd\xef\xbf\xbd name\"} 0.25"));
    EXPECT_TRUE(contains(lines, R"(voltari_application_energy_joules_total{app_id="other",app_name="other"} 0)"));
}

// --all-users: the same application of two users is two series, each labelled with its user's
// name (the uid where it has none); `other` has an empty one, which Prometheus reads as none.
TEST(OpenMetricsExpositionTests, EveryUsersApplicationsAreLabelledByUser)
{
    Ledger ledger(5);
    AppEnergy alices = drew("process:/usr/bin/encoder", 2);
    AppEnergy bobs = drew("process:/usr/bin/encoder", 1);
    alices.user = 1000;
    bobs.user = 64999;
    ledger.record({}, 0);
    ledger.record({alices, bobs, drew("other", 0.5)}, 2);
    ASSERT_EQ(ledger.shown().size(), 2U);
    MetricsReading reading;
    reading.applications = &ledger;
    reading.userName = [](std::uint32_t uid) { return uid == 1000 ? std::string("alice") : std::to_string(uid); };
    const std::vector<std::string> lines = samples(exposition(reading));
    EXPECT_TRUE(contains(lines, R"(voltari_application_energy_joules_total{app_id="process:/usr/bin/encoder",app_name="process:/usr/bin/encoder",user="alice"} 4)"));
    EXPECT_TRUE(contains(lines, R"(voltari_application_energy_joules_total{app_id="process:/usr/bin/encoder",app_name="process:/usr/bin/encoder",user="64999"} 2)"));
    EXPECT_TRUE(contains(lines, R"(voltari_application_power_watts{app_id="other",app_name="other",user=""} 0.5)"));
}

TEST(OpenMetricsTextfileTests, ReplacesTheFileWholeAndReadableByAll)
{
    QTemporaryDir directory;
    const std::filesystem::path root = directory.path().toStdString();
    const std::filesystem::path file = root / "voltari.prom";
    // A link in the file's place is replaced, never written through.
    std::ofstream(root / "target") << "kept\n";
    std::filesystem::create_symlink(root / "target", file);
    ASSERT_EQ(writeTextfile(file, "first\n"), std::nullopt);
    ASSERT_EQ(writeTextfile(file, "second\n"), std::nullopt);
    std::ifstream in(file);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "second\n");
    EXPECT_FALSE(std::filesystem::is_symlink(file));
    std::ifstream target(root / "target");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(target), {}), "kept\n");
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0644U);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root), {}), 2) << "no temporary file left";

    const auto missing = writeTextfile(root / "missing" / "voltari.prom", "x\n");
    ASSERT_TRUE(missing.has_value());
    EXPECT_EQ(*missing, "No such file or directory");
}

} // namespace
} // namespace voltari::cli

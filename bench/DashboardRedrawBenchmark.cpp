// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// What a refresh costs the dashboard: the same refresh (a new reading, five ranked
// applications) with no dashboard, with it hidden, and with it shown on the offscreen platform,
// where Qt paints into an image as it would into a window.
//
//   build/<dir>/bench/DashboardRedrawBenchmark
//
// "shown" is the refresh and the repaint it causes; "shown, digits rolling" adds the roll of
// the changed digits to its end (18 frames of 16 ms on a stepped animation clock, as at 60 Hz).
// Counters: widgets painted per refresh. Hidden must cost what no dashboard costs.

#include "Desktop/ApplicationIconCache.h"
#include "Desktop/PowerSettingsOpener.h"
#include "Desktop/PreferenceStore.h"
#include "Fakes/MonitorHarness.h"
#include "Views/Dashboard/DashboardView.h"

#include <QAbstractAnimation>
#include <QAnimationDriver>
#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

using namespace voltari;

// Animations advance only when the benchmark steps this clock.
class SteppedAnimationDriver final : public QAnimationDriver {
public:
    qint64 elapsed() const override { return m_elapsedMilliseconds; }
    void step(qint64 milliseconds)
    {
        m_elapsedMilliseconds += milliseconds;
        advance();
    }

private:
    qint64 m_elapsedMilliseconds = 0;
};

class PaintCounter final : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return QObject::eventFilter(watched, event);
    }
    long long paints = 0;
};

class NoPowerSettings final : public PowerSettingsOpener {
public:
    void openPowerSettings() override {}
};

PropertyMap charging(std::int64_t level, std::int64_t systemMilliwatts)
{
    return PropertyMap{
        {"CurrentCapacity", level},
        {"ExternalConnected", true},
        {"IsCharging", true},
        {"AvgTimeToFull", 90 - level},
        {"AdapterDetails", PropertyMap{{"Watts", 96}}},
        {"PowerTelemetryData", PropertyMap{{"SystemLoad", systemMilliwatts}, {"BatteryPower", 29900},
                                           {"SystemPowerIn", systemMilliwatts + 29900}}},
        {"Temperature", 3043.9}};
}

enum class Dashboard { none, hidden, shown, shownRolling };

struct Scene {
    explicit Scene(Dashboard dashboard)
        : preferences(std::make_unique<QSettings>(directory.filePath(QStringLiteral("p.ini")), QSettings::IniFormat))
    {
        for (std::int32_t pid = 100; pid < 105; ++pid) {
            fakes.addApplication(pid, "app" + std::to_string(pid), "Application " + std::to_string(pid));
        }
        if (dashboard != Dashboard::none) {
            view.emplace(*fakes.monitor, preferences, MachineKind::Other, powerSettings, icons);
            if (dashboard != Dashboard::hidden) {
                view->show();
            }
        }
        // Fill the energy window, so that every refresh ranks five applications.
        for (int i = 0; i < 12; ++i) {
            refresh();
        }
    }

    // One refresh with a new reading: the level, the system power and every estimate move.
    void refresh()
    {
        ++count;
        fakes.registry->setProperties(charging(60 + count % 2, 12'000 + 100 * (count % 7)));
        std::map<std::int32_t, double> joules;
        for (std::int32_t pid = 100; pid < 105; ++pid) {
            // Each estimate moves a little; the ranking keeps its order, as it mostly does.
            joules[pid] = 2.0 * (105 - pid) + 0.05 * ((pid + count) % 3);
        }
        fakes.refreshAfterTwoSeconds(joules);
        QCoreApplication::processEvents();  // layouts and the repaint of what changed
    }

    testing::MonitorHarness fakes;
    QTemporaryDir directory;
    PreferenceStore preferences;
    NoPowerSettings powerSettings;
    ApplicationIconCache icons;
    std::optional<DashboardView> view;
    int count = 0;
};

SteppedAnimationDriver* g_animationDriver = nullptr;

void refreshBenchmark(benchmark::State& state, Dashboard dashboard)
{
    Scene scene(dashboard);
    PaintCounter counter;
    qApp->installEventFilter(&counter);
    for (auto _ : state) {
        scene.refresh();
        if (dashboard == Dashboard::shownRolling) {
            for (int frame = 0; frame < 18; ++frame) {
                g_animationDriver->step(16);
                QCoreApplication::processEvents();
            }
        }
    }
    qApp->removeEventFilter(&counter);
    state.counters["paints/refresh"] =
        benchmark::Counter(static_cast<double>(counter.paints), benchmark::Counter::kAvgIterations);
}

BENCHMARK_CAPTURE(refreshBenchmark, no_dashboard, Dashboard::none)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(refreshBenchmark, hidden, Dashboard::hidden)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(refreshBenchmark, shown, Dashboard::shown)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(refreshBenchmark, shown_digits_rolling, Dashboard::shownRolling)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication application(argc, argv);
    SteppedAnimationDriver driver;
    driver.install();
    g_animationDriver = &driver;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

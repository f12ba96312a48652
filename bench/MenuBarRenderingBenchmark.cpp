// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// What the tray item pays per redraw: the glyph as a pixmap and the whole label as an image.
//   build/default/bench/MenuBarRenderingBenchmark
#include "Views/MenuBar/MenuBarBatteryImage.h"
#include "Views/MenuBar/MenuBarLabel.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

namespace {

voltari::BatterySnapshot chargingSnapshot()
{
    voltari::BatterySnapshot snapshot;
    snapshot.level = 87;
    snapshot.systemWatts = 12.5;
    snapshot.batteryPowerWatts = 20.0;
    snapshot.isConnectedToPower = true;
    snapshot.isCharging = true;
    return snapshot;
}

void glyphAt2x(benchmark::State& state)
{
    const voltari::BatterySnapshot snapshot = chargingSnapshot();
    for (auto _ : state) {
        benchmark::DoNotOptimize(voltari::MenuBarBatteryImage::render(snapshot, 22, 2, Qt::black));
    }
}
BENCHMARK(glyphAt2x);

void symbolLookup(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(voltari::symbolImage("battery.75percent", 15));
        benchmark::DoNotOptimize(voltari::symbolImage("bolt.fill", 15, voltari::SymbolWeight::bold));
    }
}
BENCHMARK(symbolLookup);

void labelAt2x(benchmark::State& state)
{
    const voltari::MenuBarLabel label(chargingSnapshot(), voltari::MenuBarPreferences{});
    const QPalette palette;
    const QFont font = QGuiApplication::font();
    for (auto _ : state) {
        benchmark::DoNotOptimize(label.render(2, palette, font));
    }
}
BENCHMARK(labelAt2x);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

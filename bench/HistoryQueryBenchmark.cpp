// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The history's queries as the window and the command line run them, over a scripted week
// (the per-application table, the whole range report), a scripted month (30 days and their
// sleeps' drains) and over a month of 5,000 distinct applications a day (the size bound's
// worst case); and one five-minute batch written.
#include "History/HistoryRecorder.h"
#include "History/HistoryStore.h"
#include "History/SleepDrain.h"
#include "ScriptedWeek.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

namespace {

using namespace voltari::history;

struct Fixture {
    std::filesystem::path directory;
    std::unique_ptr<HistoryStore> store;
    UnixSeconds end = 0;

    explicit Fixture(bool crowded, int days = 7)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "voltari-history-bench-XXXXXX").string();
        directory = ::mkdtemp(pattern.data());
        store = std::move(HistoryStore::open(directory / "history.sqlite", HistoryStore::Mode::writer).store);
        end = unixSeconds(std::chrono::system_clock::now()) / 3600 * 3600;
        if (!crowded) {
            recordScriptedWeek(*store, end, days);
            return;
        }
        std::uint32_t random = 12345;
        const auto next = [&random] { return random = random * 1664525u + 1013904223u; };
        const UnixSeconds start = end - 31 * 86400;
        for (UnixSeconds batchStart = start; batchStart < end; batchStart += 300) {
            Batch batch;
            for (UnixSeconds minute = batchStart; minute < batchStart + 300; minute += 60) {
                for (int sample = 1; sample <= 6; ++sample) {
                    batch.samples.push_back({minute + sample * 10, 10, 50, PowerState::onBattery, 9000, -9000, std::nullopt, 10, 25000});
                }
                for (int application = 0; application < 80; ++application) {
                    const std::string id = "app." + std::to_string((minute - start) / 86400) + "." + std::to_string((next() >> 12) % 5000);
                    batch.applicationMinutes.push_back({minute, id, id, static_cast<std::int64_t>((next() >> 12) % 20000 + 1)});
                }
            }
            store->append(batch);
            if (batchStart % 3600 == 3300) {
                store->maintain(batchStart + 300);
            }
        }
    }
    ~Fixture()
    {
        store.reset();
        std::error_code error;
        std::filesystem::remove_all(directory, error);
    }
};

Fixture& week()
{
    static Fixture fixture(false);
    return fixture;
}

Fixture& scriptedMonth()
{
    static Fixture fixture(false, 30);
    return fixture;
}

Fixture& crowdedMonth()
{
    static Fixture fixture(true);
    return fixture;
}

void BM_WeekApplicationTable(benchmark::State& state)
{
    Fixture& fixture = state.range(0) ? crowdedMonth() : week();
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.store->applicationTotals(fixture.end - 7 * 86400, fixture.end));
    }
}
BENCHMARK(BM_WeekApplicationTable)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_WindowRange(benchmark::State& state)
{
    Fixture& fixture = state.range(0) ? crowdedMonth() : week();
    const UnixSeconds span = state.range(1);
    for (auto _ : state) {
        benchmark::DoNotOptimize(fixture.store->range(fixture.end - span, fixture.end, 250));
    }
}
BENCHMARK(BM_WindowRange)
    ->Args({0, 3600})->Args({0, 86400})->Args({0, 7 * 86400})->Args({1, 7 * 86400})
    ->Unit(benchmark::kMillisecond);

// The window's 30 days: the range report, then each sleep's drain from the rows around it.
void BM_MonthWithSleepDrains(benchmark::State& state)
{
    Fixture& fixture = scriptedMonth();
    for (auto _ : state) {
        RangeReport report = fixture.store->range(fixture.end - 30 * 86400, fixture.end, 250);
        if (state.range(0) != 0) {
            report.sleepDrains = querySleepDrains(*fixture.store, report.gaps);
        }
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_MonthWithSleepDrains)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The desktop application catalog: the one-off scan of every desktop entry, and a lookup for a
// process the rules have not seen before (one cgroup file read plus index lookups).
#include "Platform/Linux/DesktopApplicationCatalog.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(__FILE__).parent_path().parent_path() / "tests" / "fixtures";

// A data directory with `count` entries, each with a few dozen translations, as a desktop
// installation has; Exec names programs in /usr/bin, mostly absent.
fs::path makeDataDirectory(int count)
{
    std::string pattern = (fs::temp_directory_path() / "voltari-desktop-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        return {};
    }
    const fs::path root(pattern);
    fs::create_directories(root / "applications");
    for (int i = 0; i < count; ++i) {
        std::ofstream file(root / "applications" / ("org.example.App" + std::to_string(i) + ".desktop"));
        file << "[Desktop Entry]\nType=Application\nName=App " << i << "\n";
        for (const char* locale : {"de", "fr", "es", "it", "pt_BR", "ru", "ja", "zh_CN", "zh_TW", "ko", "pl",
                                   "nl", "sv", "fi", "cs", "hu", "tr", "uk", "el", "he", "ar", "sr@latin"}) {
            file << "Name[" << locale << "]=App " << i << " (" << locale << ")\n";
            file << "Comment[" << locale << "]=Does things (" << locale << ")\n";
        }
        file << "Exec=example-app-" << i << " %U\nIcon=org.example.App" << i << "\nCategories=Utility;\n";
    }
    return root;
}

void BM_FirstLookupScans300Entries(benchmark::State& state)
{
    const fs::path dataDirectory = makeDataDirectory(300);
    for (auto _ : state) {
        voltari::DesktopApplicationCatalog catalog({dataDirectory}, {"/usr/local/bin", "/usr/bin", "/bin"}, "de_DE.UTF-8",
                                                   kFixtures / "proc-cgroup");
        benchmark::DoNotOptimize(catalog.desktopApplication(1001, std::nullopt));
    }
    std::error_code error;
    fs::remove_all(dataDirectory, error);
}
BENCHMARK(BM_FirstLookupScans300Entries)->Unit(benchmark::kMillisecond);

void lookUp(benchmark::State& state, std::int32_t pid, const std::optional<std::string>& executable)
{
    voltari::DesktopApplicationCatalog catalog({kFixtures / "applications" / "system"}, {"/usr/bin"}, "",
                                               kFixtures / "proc-cgroup");
    catalog.desktopApplication(pid, executable);
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.desktopApplication(pid, executable));
    }
}

// Named by its unit: one small file read.
void BM_LookupByUnit(benchmark::State& state)
{
    lookUp(state, 1001, std::nullopt);
}
BENCHMARK(BM_LookupByUnit);

// A shell in a scope of its own: file read, no unit match, executable lookup.
void BM_LookupMiss(benchmark::State& state)
{
    lookUp(state, 1006, std::string("/usr/bin/dash"));
}
BENCHMARK(BM_LookupMiss);

// This machine's entries and own process.
void BM_ThisMachine(benchmark::State& state)
{
    voltari::DesktopApplicationCatalog catalog(voltari::xdgDataDirectoriesFromEnvironment(),
                                               voltari::executableSearchPathFromEnvironment(),
                                               voltari::messagesLocaleFromEnvironment());
    const std::int32_t pid = static_cast<std::int32_t>(::getpid());
    std::error_code error;
    const fs::path executable = fs::read_symlink("/proc/self/exe", error);
    for (auto _ : state) {
        benchmark::DoNotOptimize(catalog.desktopApplication(pid, executable.string()));
    }
}
BENCHMARK(BM_ThisMachine);

} // namespace

BENCHMARK_MAIN();

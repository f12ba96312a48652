// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.

// How much of each workload's CPU time the ranking places, against the truth: every workload
// runs in a cgroup v2 of its own, whose cpu.stat usage_usec counts every task that ever ran in
// it. The ranking runs in this process over the real /proc, every 2 s, with every application
// reported; a workload's share is what the ranking showed for it at each refresh over 1.56 W
// times the CPU its cgroup used in that refresh's 20-s window, summed over the refreshes after
// the workloads settled (each weighted by its interval). No measured system power, so no
// calibration: raw estimates.
//
// Needs write access to a cgroup v2 tree (root, or a delegated subtree given with --cgroup).
// Usage: AttributionHarness [--seconds N] [--settle N] [--phase rows|desktop|both]
//                           [--scopes] [--cgroup DIR]
// --scopes names each workload's cgroup as a desktop would (app-<name>-<n>.scope), so that
// the ranking can take a workload's CPU time from its cgroup.
#include "Platform/ApplicationCatalog.h"
#include "Platform/Linux/CpuTimeEnergyModel.h"
#include "Platform/Linux/ProcKernelProcessInfo.h"
#include "Platform/Linux/ProcessLimits.h"
#include "Platform/WallClock.h"
#include "Services/ProcessEnergyMonitor.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace voltari;
using Clock = std::chrono::steady_clock;

constexpr const char* kPython = "/usr/bin/python3";
// Burns the CPU time given in seconds (its first argument), then exits.
constexpr const char* kBurn = "import sys, time\n"
                              "end = time.process_time() + float(sys.argv[1])\n"
                              "while time.process_time() < end: pass\n";

struct Workload {
    std::string name;                // the row
    std::vector<std::string> argv;   // started in the workload's directory
    bool claimed = true;             // its root is an application, as a terminal or IDE would be
    std::vector<std::string> parts;  // shown separately, each with an equal share of the truth
    std::string cgroup;              // filled in when started
    pid_t pid = 0;
    std::vector<double> usage;       // CPU seconds of its cgroup at every refresh
    double trueJoules = 0;           // over the measured span, each refresh's window alike
    double cpuSeconds = 0;
    std::map<std::string, double> joules;  // by part ("" for the whole), over the measured span
    std::map<std::string, double> shownAs;  // names the ranking showed, with their joules
};

Workload workload(std::string name, std::vector<std::string> argv, bool claimed = true,
                  std::vector<std::string> parts = {})
{
    Workload made;
    made.name = std::move(name);
    made.argv = std::move(argv);
    made.claimed = claimed;
    made.parts = std::move(parts);
    return made;
}

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeText(const std::string& path, const std::string& text)
{
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out.flush());
}

std::optional<double> cgroupCpuSeconds(const std::string& cgroup)
{
    std::istringstream in(readText(cgroup + "/cpu.stat"));
    std::string key;
    unsigned long long value = 0;
    while (in >> key >> value) {
        if (key == "usage_usec") {
            return static_cast<double>(value) / 1e6;
        }
    }
    return std::nullopt;
}

std::string cgroupRoot()
{
    for (const char* candidate : {"/sys/fs/cgroup", "/sys/fs/cgroup/unified"}) {
        struct stat status{};
        if (::stat((std::string(candidate) + "/cgroup.controllers").c_str(), &status) == 0) {
            return candidate;
        }
    }
    return {};
}

// Every workload's root is a desktop application of its own, as a terminal would be for what
// runs in it; the rest of its processes reach it by the walk up their parents.
class HarnessCatalog final : public ApplicationCatalog {
public:
    explicit HarnessCatalog(const std::vector<Workload>& workloads) : m_workloads(workloads) {}
    std::optional<ApplicationBundle> openBundle(const std::string&) override { return std::nullopt; }
    IconRef fileIcon(const std::string&) override { return {}; }
    IconRef runningApplicationIcon(std::int32_t) override { return {}; }
    std::optional<DesktopApplication> desktopApplication(std::int32_t pid, const std::optional<std::string>&) override
    {
        for (const Workload& workload : m_workloads) {
            if (workload.claimed && workload.pid == pid) {
                return DesktopApplication{"harness:" + workload.name, workload.name, {}};
            }
        }
        return std::nullopt;
    }

private:
    const std::vector<Workload>& m_workloads;
};

void writeWorkloadFiles(const std::string& directory, int files)
{
    ::mkdir((directory + "/build").c_str(), 0755);
    std::string objects;
    for (int index = 0; index < files; ++index) {
        const std::string name = "unit" + std::to_string(index);
        writeText(directory + "/build/" + name + ".c",
                  "int " + name + "(int x) { int s = 0; for (int i = 0; i < x; ++i) s += i * " + std::to_string(index)
                      + "; return s; }\n");
        objects += " " + name + ".o";
    }
    writeText(directory + "/build/Makefile", "all:" + objects + "\n%.o: %.c\n\tgcc -O1 -c $< -o $@\n");
    ::mkdir((directory + "/scripts").c_str(), 0755);
    // Two scripts of one interpreter, each busy for a share of every 100 ms.
    for (const auto& [name, busy] : {std::pair{"sync_photos.py", "0.03"}, std::pair{"backup_mail.py", "0.06"}}) {
        writeText(directory + "/scripts/" + name,
                  std::string("import time\nwhile True:\n    end = time.process_time() + ") + busy
                      + "\n    while time.process_time() < end: pass\n    time.sleep(0.1 - " + busy + ")\n");
    }
    // The exec chain: two programs (copies of the interpreter), 3 s of CPU each, each
    // replacing itself with the other.
    for (const char* program : {"chain-a", "chain-b"}) {
        const std::string target = directory + "/" + program;
        writeText(target, readText("/usr/bin/python3"));
        ::chmod(target.c_str(), 0755);
    }
}

std::vector<Workload> workloadsOf(const std::string& phase, const std::string& directory)
{
    const std::string burn = kBurn;
    const auto loop = [&](const std::string& seconds) {
        return std::vector<std::string>{"/bin/sh", "-c",
                                        std::string("while :; do ") + kPython + " -c \"$0\" " + seconds + "; done",
                                        burn};
    };
    std::vector<Workload> rows;
    if (phase == "rows") {
        rows.push_back(workload("short jobs (40 ms)", loop("0.04")));
        rows.push_back(workload("make -j4, 481 files",
                        {"/bin/sh", "-c", "cd build && while :; do make -s -B -j4 >/dev/null 2>&1; done"}));
        rows.push_back(workload("children of 1 s", loop("1")));
        rows.push_back(workload("children of 3 s", loop("3")));
        rows.push_back(workload("children of 10 s", loop("10")));
        rows.push_back(workload("passing threads",
                        {kPython, "-c",
                         "import threading, time\n"
                         "def work():\n"
                         "    end = time.thread_time() + 0.05\n"
                         "    while time.thread_time() < end: pass\n"
                         "while True:\n"
                         "    t = threading.Thread(target=work); t.start(); time.sleep(0.2); t.join()\n"}));
        rows.push_back(workload("exec chain (3 s each)",
                        {directory + "/chain-a", "-c",
                         "import os, sys, time\n"
                         "end = time.process_time() + 3\n"
                         "while time.process_time() < end: pass\n"
                         "me = sys.executable\n"
                         "other = me[:-1] + ('b' if me.endswith('a') else 'a')\n"
                         "os.execv(other, [other, '-c', open('/proc/self/cmdline').read().split('\\0')[2]])\n"},
                        false,
                        {"chain-a", "chain-b"}));
        rows.push_back(workload("two scripts, one interpreter", {kPython, directory + "/scripts/sync_photos.py"}, false,
                        {"sync_photos.py"}));
        rows.push_back(workload("(second script)", {kPython, directory + "/scripts/backup_mail.py"}, false,
                        {"backup_mail.py"}));
        rows.push_back(workload("steady burner", {kPython, "-c", "while True: pass"}));
        rows.push_back(workload("children never waited for",
                        {"/bin/sh", "-c",
                         std::string("while :; do (") + kPython + " -c \"$0\" 0.3 &); sleep 0.5; done", burn}));
    } else {
        rows.push_back(workload("editor", {kPython, "-c",
                                   "import time\nwhile True:\n"
                                   "    end = time.process_time() + 0.004\n"
                                   "    while time.process_time() < end: pass\n    time.sleep(0.1)\n"}));
        rows.push_back(workload("browser", {kPython, "-c",
                                    "import threading, time\n"
                                    "def tab():\n"
                                    "    while True:\n"
                                    "        end = time.thread_time() + 0.01\n"
                                    "        while time.thread_time() < end: pass\n"
                                    "        time.sleep(0.09)\n"
                                    "for _ in range(4): threading.Thread(target=tab, daemon=True).start()\n"
                                    "while True: time.sleep(1)\n"}));
        rows.push_back(workload("builds", {"/bin/sh", "-c", "cd build && while :; do make -s -B -j4 >/dev/null 2>&1; done"}));
        rows.push_back(workload("tests", {kPython, "-c",
                                  "import subprocess, sys\n"
                                  "while True: subprocess.run([sys.executable, '-c', sys.argv[1], '0.08'])\n",
                                  burn}));
    }
    return rows;
}

pid_t start(Workload& workload, const std::string& directory)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        writeText(workload.cgroup + "/cgroup.procs", "0");
        if (::chdir(directory.c_str()) != 0) {
            _exit(127);
        }
        std::vector<char*> argv;
        for (std::string& argument : workload.argv) {
            argv.push_back(argument.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

// Which workload (and part) an application the ranking showed belongs to.
std::optional<std::pair<std::size_t, std::string>> ownerOf(const std::vector<Workload>& workloads,
                                                            const AppEnergy& application)
{
    for (std::size_t index = 0; index < workloads.size(); ++index) {
        const Workload& workload = workloads[index];
        if (workload.claimed && application.id == "harness:" + workload.name) {
            return std::pair{index, std::string()};
        }
        for (const std::string& part : workload.parts) {
            if (application.id.find("/" + part) != std::string::npos) {
                return std::pair{index, part};
            }
        }
    }
    // An interpreter's scripts that share one entry are named after one of them.
    for (std::size_t index = 0; index < workloads.size(); ++index) {
        for (const std::string& part : workloads[index].parts) {
            if (application.name == part) {
                return std::pair{index, part};
            }
        }
    }
    return std::nullopt;
}

std::string percent(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %%", value * 100);
    return text;
}

int runPhase(const std::string& phase, double seconds, double settle, bool scopes, const std::string& parent)
{
    char pattern[] = "/tmp/voltari-attribution-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (made == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string directory = made;
    writeWorkloadFiles(directory, 481);
    std::vector<Workload> workloads = workloadsOf(phase, directory);
    const std::string group = parent + "/voltari-attribution-" + std::to_string(::getpid()) + "-" + phase;
    if (::mkdir(group.c_str(), 0755) != 0) {
        std::perror(group.c_str());
        return 1;
    }
    for (std::size_t index = 0; index < workloads.size(); ++index) {
        workloads[index].cgroup = group + (scopes ? "/app-harness" + std::to_string(index) + "-"
                                                        + std::to_string(::getpid()) + ".scope"
                                                  : "/row" + std::to_string(index));
        ::mkdir(workloads[index].cgroup.c_str(), 0755);
    }

    ProcessEnergyMonitor monitor(std::make_unique<ProcKernelProcessInfo>("/proc", ProcKernelProcessInfo::kMaximumKeptProcesses,
                                                                         ProcKernelProcessInfo::Owners::requested,
                                                                         ProcKernelProcessInfo::kCgroupRoot),
                                 std::make_unique<HarnessCatalog>(workloads), std::make_unique<SystemWallClock>());
    monitor.setReportsEveryApplication(true);
    monitor.sample(std::nullopt);
    for (Workload& workload : workloads) {
        workload.pid = start(workload, directory);
    }
    const Clock::time_point begin = Clock::now();
    Clock::time_point last = begin;
    std::vector<Clock::time_point> dates{begin};
    for (Workload& workload : workloads) {
        workload.usage.push_back(cgroupCpuSeconds(workload.cgroup).value_or(0));
    }
    // The ranking's figure at a refresh is its window's: each refresh is compared with what
    // the workload's cgroup used in the same 20 s.
    constexpr std::size_t kWindowRefreshes = 10;
    for (int refresh = 1;; ++refresh) {
        std::this_thread::sleep_until(begin + std::chrono::seconds(2 * refresh));
        const ProcessEnergyMonitor::Report report = monitor.sample(std::nullopt);
        const Clock::time_point now = Clock::now();
        dates.push_back(now);
        for (Workload& workload : workloads) {
            workload.usage.push_back(cgroupCpuSeconds(workload.cgroup).value_or(0));
        }
        const double elapsed = std::chrono::duration<double>(now - begin).count();
        const double interval = std::chrono::duration<double>(now - last).count();
        last = now;
        if (elapsed + 1 >= settle && dates.size() > kWindowRefreshes) {
            const std::size_t from = dates.size() - 1 - kWindowRefreshes;
            const double window = std::chrono::duration<double>(now - dates[from]).count();
            for (Workload& workload : workloads) {
                const double cores = (workload.usage.back() - workload.usage[from]) / window;
                workload.cpuSeconds += cores * interval;
                workload.trueJoules += cores * CpuTimeEnergyModel::kWattsPerBusyCPU * interval;
            }
            for (const AppEnergy& application : report.everyApplication) {
                if (const auto owner = ownerOf(workloads, application)) {
                    workloads[owner->first].joules[owner->second] += application.watts * interval;
                    workloads[owner->first].shownAs[application.name] += application.watts * interval;
                }
            }
        }
        if (elapsed + 1 >= settle + seconds) {
            break;
        }
    }
    const double span = std::chrono::duration<double>(last - begin).count() - settle;

    for (Workload& workload : workloads) {
        if (!writeText(workload.cgroup + "/cgroup.kill", "1")) {
            ::kill(workload.pid, SIGKILL);
        }
    }
    for (Workload& workload : workloads) {
        ::waitpid(workload.pid, nullptr, 0);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (const Workload& workload : workloads) {
        ::rmdir(workload.cgroup.c_str());
    }
    ::rmdir(group.c_str());
    std::system(("rm -rf '" + directory + "'").c_str());

    std::printf("\n%s, %.0f s measured after %.0f s, %s:\n", phase.c_str(), span, settle,
                scopes ? "each workload in an app scope" : "each workload in a plain cgroup");
    std::printf("| workload | true CPU (cores) | captured | shown as |\n|---|---|---|---|\n");
    double trueTotal = 0;
    double shownTotal = 0;
    std::vector<std::pair<double, std::string>> trueOrder;
    std::vector<std::pair<double, std::string>> shownOrder;
    for (const Workload& workload : workloads) {
        const double cpu = workload.cpuSeconds;
        const double trueJoules = workload.trueJoules;
        std::string shownAs;
        std::vector<std::pair<double, std::string>> names;
        for (const auto& [name, joules] : workload.shownAs) {
            names.emplace_back(joules, name);
        }
        std::sort(names.rbegin(), names.rend());
        for (const auto& [joules, name] : names) {
            shownAs += (shownAs.empty() ? "" : ", ") + name + " " + percent(trueJoules > 0 ? joules / trueJoules : 0);
        }
        double shown = 0;
        for (const auto& [part, joules] : workload.joules) {
            shown += joules;
        }
        std::string captured = percent(trueJoules > 0 ? shown / trueJoules : 0);
        if (!workload.parts.empty() && workload.parts.size() > 1) {
            captured += " (";
            for (const std::string& part : workload.parts) {
                const auto found = workload.joules.find(part);
                const double partShare = found == workload.joules.end() ? 0 : found->second;
                captured += (part == workload.parts.front() ? "" : " : ") + part + " "
                    + percent(trueJoules > 0 ? partShare / trueJoules : 0);
            }
            captured += " of the truth, each 50 %)";
        }
        std::printf("| %s | %.2f | %s | %s |\n", workload.name.c_str(), span > 0 ? cpu / span : 0,
                    captured.c_str(), shownAs.empty() ? "(nothing)" : shownAs.c_str());
        trueTotal += trueJoules;
        shownTotal += shown;
        trueOrder.emplace_back(trueJoules, workload.name);
        shownOrder.emplace_back(shown, workload.name);
    }
    if (phase == "desktop") {
        std::sort(trueOrder.rbegin(), trueOrder.rend());
        std::sort(shownOrder.rbegin(), shownOrder.rend());
        std::printf("\n| | true share | shown share |\n|---|---|---|\n");
        for (const Workload& workload : workloads) {
            const double cpu = workload.trueJoules;
            double shown = 0;
            for (const auto& [part, joules] : workload.joules) {
                shown += joules;
            }
            std::printf("| %s | %s | %s |\n", workload.name.c_str(), percent(trueTotal > 0 ? cpu / trueTotal : 0).c_str(),
                        percent(shownTotal > 0 ? shown / shownTotal : 0).c_str());
        }
        std::string truth;
        std::string shown;
        for (std::size_t index = 0; index < trueOrder.size(); ++index) {
            truth += (index ? " > " : "") + trueOrder[index].second;
            shown += (index ? " > " : "") + shownOrder[index].second;
        }
        std::printf("true order:  %s\nshown order: %s (%s)\n", truth.c_str(), shown.c_str(),
                    truth == shown ? "the same" : "differs");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    double seconds = 40;
    double settle = 22;
    std::string phase = "both";
    bool scopes = false;
    std::string parent = cgroupRoot();
    for (int index = 1; index < argc; ++index) {
        const std::string argument = argv[index];
        const bool hasValue = index + 1 < argc;
        if (argument == "--seconds" && hasValue) {
            seconds = std::atof(argv[++index]);
        } else if (argument == "--settle" && hasValue) {
            settle = std::atof(argv[++index]);
        } else if (argument == "--phase" && hasValue) {
            phase = argv[++index];
        } else if (argument == "--cgroup" && hasValue) {
            parent = argv[++index];
        } else if (argument == "--scopes") {
            scopes = true;
        } else {
            std::fprintf(stderr, "usage: %s [--seconds N] [--settle N] [--phase rows|desktop|both] [--scopes] "
                                 "[--cgroup DIR]\n",
                         argv[0]);
            return 2;
        }
    }
    if (parent.empty()) {
        std::fprintf(stderr, "no cgroup v2 tree found; give one with --cgroup\n");
        return 1;
    }
    raiseOpenFileLimit();
    int status = 0;
    for (const std::string& one : {std::string("rows"), std::string("desktop")}) {
        if (phase == one || phase == "both") {
            status |= runPhase(one, seconds, settle, scopes, parent);
        }
    }
    return status;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ScriptedWeek.h"

#include "History/HistoryRecorder.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace voltari::history {

namespace {

// Simulates a laptop's use in fixed time steps and feeds the readings to a recorder that writes
// into the caller's store. At each step the clock hour and day number decide whether the machine
// is asleep, Voltari is quit or a reading is taken. A reading adds up the draw of the applications
// in the table, moves the battery level by the resulting energy and goes to the recorder. Level
// and the two uptime counters carry over between steps, also across a recorder restart. Nothing is
// random, so the same end and day count give the same readings.
struct Application {
    const char* identity;
    const char* name;
    double busyWatts;  // while in use
    double idleWatts;
    const char* icon = "";
};

// The switch in recordScriptedWeek picks usage by position here, so reordering rows or inserting
// one means renumbering its cases. A row without a case stays at its idle draw.
const Application kApplications[] = {
    {"firefox", "Firefox", 4.5, 0.6, "firefox"},
    {"org.gnome.TextEditor", "Text Editor", 0.8, 0.05, "accessories-text-editor"},
    {"org.gnome.Terminal", "Terminal", 0.6, 0.05, "utilities-terminal"},
    {"code", "Visual Studio Code", 2.2, 0.3, "applications-development"},
    {"cc1plus", "cc1plus", 9.0, 0},
    {"org.videolan.VLC", "VLC media player", 3.1, 0, "vlc"},
    {"thunderbird", "Thunderbird", 0.7, 0.2, "internet-mail"},
    {"org.gnome.Nautilus", "Files", 0.3, 0.02, "system-file-manager"},
    {"signal-desktop", "Signal", 0.5, 0.15, "internet-chat"},
    {"spotify", "Spotify", 1.1, 0, "multimedia-audio-player"},
    {"org.gnome.Calculator", "Calculator", 0.1, 0, "accessories-calculator"},
    {"gnome-shell", "GNOME Shell", 1.4, 0.4, "preferences-desktop"},
    {"org.inkscape.Inkscape", "Inkscape", 2.8, 0, "applications-graphics"},
    {"com.obsproject.Studio", "OBS Studio", 6.0, 0, "camera-video"},
};

// Deterministic noise in -1...1.
double wobble(double t, double seed)
{
    // The weights 0.6 and 0.4 add up to 1, which keeps the sum within the promised range.
    return std::sin(t / 97.0 + seed) * 0.6 + std::sin(t / 23.0 + seed * 3.1) * 0.4;
}

} // namespace

void recordScriptedWeek(HistoryStore& store, UnixSeconds end, int days)
{
    const UnixSeconds start = (end - days * 86400) / 3600 * 3600;
    constexpr double kStep = 10;
    double level = 85;
    double boot = 5000, monotonic = 4000;
    auto recorder = std::make_unique<HistoryRecorder>(store);
    recorder->start(start);
    bool running = true;
    bool asleep = false;
    // Voltari is quit once, from the first 13:00 UTC of the fourth day from the end for 2.5 h:
    // one absence, whatever hour the week starts at (an hour of day within the fourth day
    // gave two when the week started between 13:00 and 15:30).
    const UnixSeconds fourthDay = start + static_cast<UnixSeconds>(days - 4) * 86400;
    const UnixSeconds quitFrom = (fourthDay - 13 * 3600 + 86400 - 1) / 86400 * 86400 + 13 * 3600;
    const UnixSeconds quitUntil = quitFrom + 9000;
    for (double t = static_cast<double>(start); t < static_cast<double>(end); t += kStep) {
        const auto now = static_cast<UnixSeconds>(t);
        const int day = static_cast<int>((now - start) / 86400);
        const double hour = std::fmod(static_cast<double>(now % 86400) / 3600.0 + 24, 24);  // UTC hour of day
        // Nights asleep from 23:30 to 07:00.
        const bool sleeping = hour >= 23.5 || hour < 7.0;
        const bool quit = days >= 4 && now >= quitFrom && now < quitUntil;
        if (quit) {
            if (running) {
                recorder->stop(now);
                recorder.reset();
                running = false;
            }
            boot += kStep;
            monotonic += kStep;
            continue;
        }
        if (!running) {
            recorder = std::make_unique<HistoryRecorder>(store);
            recorder->start(now);
            running = true;
        }
        // Every other night unplugged from 22:30 to 8:30; the night before the last but one
        // (the end's day less two) drains 2 % an hour asleep (a device keeping it awake), the others 0.3 %.
        const UnixSeconds date = now / 86400;  // the UTC day, for the nights
        const UnixSeconds night = hour >= 23.5 ? date : date - 1;
        if (sleeping) {
            boot += kStep;  // monotonic time stands still
            asleep = true;
            level = std::max(5.0, level - (night == end / 86400 - 2 ? 2.0 : 0.3) * kStep / 3600);
            continue;
        }
        boot += kStep;
        monotonic += kStep;
        asleep = false;

        const bool working = hour >= 8.5 && hour < 17.5;
        const bool evening = hour >= 19 && hour < 23;
        // On the charger in the morning before 8:30, over lunch, and in the evening (but for the
        // nights unplugged); or when low.
        const bool lunch = hour >= 12.0 && hour < 12.75;
        const bool unplugged = (hour >= 22.5 && date % 2 == 0) || (hour < 8.5 && (date - 1) % 2 == 0);
        const bool charger = (!working && !unplugged) || lunch || level < 15;
        std::vector<RefreshInput::Application> applications;
        double total = 0;
        for (std::size_t index = 0; index < std::size(kApplications); ++index) {
            const Application& application = kApplications[index];
            const double seed = static_cast<double>(index) * 1.7 + day;
            bool inUse = false;
            switch (index) {
            case 0: inUse = working || evening; break;
            case 1: case 2: case 3: inUse = working; break;
            case 4: inUse = working && std::fmod(hour, 2.0) < 0.35; break;
            case 5: inUse = evening && hour >= 20.5; break;
            case 6: case 7: case 8: case 11: inUse = true; break;
            case 9: inUse = working && hour >= 14; break;
            case 10: inUse = working && std::fmod(hour, 3.0) < 0.05; break;
            case 12: inUse = working && day % 3 == 1 && hour >= 15; break;
            case 13: inUse = day == 2 && hour >= 16 && hour < 17; break;
            }
            const double watts = inUse ? application.busyWatts * (1 + 0.35 * wobble(t, seed)) : application.idleWatts;
            if (watts > 0.01) {
                applications.push_back({application.identity, application.name, watts, application.icon});
                total += watts;
            }
        }
        const double system = total + 3.2 + 0.4 * wobble(t, 11);  // display, radios, the rest
        RefreshInput input;
        input.wallTime = std::chrono::system_clock::time_point(std::chrono::seconds(now));
        input.bootSeconds = boot;
        input.monotonicSeconds = monotonic;
        input.systemWatts = system;
        input.isConnectedToPower = charger;
        if (charger) {
            const double charge = level < 80 ? 35.0 : level < 99.5 ? 8.0 : 0;
            input.isCharging = charge > 0;
            input.batteryWatts = charge;
            input.chargerWatts = system + charge;
            level = std::min(100.0, level + charge * kStep / 3600 / 52 * 100);
        } else {
            input.batteryWatts = -system;
            level = std::max(1.0, level - system * kStep / 3600 / 52 * 100);
        }
        input.level = std::lround(level);
        input.applications = std::move(applications);
        recorder->record(input);
        recorder->recordHealth({52.3 - 0.02 * day, 57.0, true, 212 + day}, now);
    }
    (void)asleep;
    if (recorder) {
        recorder->stop(end);
    }
    store.maintain(end);
}

} // namespace voltari::history

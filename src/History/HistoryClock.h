// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <time.h>

#include <chrono>
#include <filesystem>

namespace voltari::history {

// The three clocks the recorder needs, behind a port so that tests can script them.
class HistoryClock {
public:
    virtual ~HistoryClock() = default;
    virtual std::chrono::system_clock::time_point wallTime() = 0;
    // Seconds; boot time keeps counting through a sleep, monotonic time does not.
    virtual double bootSeconds() = 0;
    virtual double monotonicSeconds() = 0;
};

class SystemHistoryClock final : public HistoryClock {
public:
    std::chrono::system_clock::time_point wallTime() override { return std::chrono::system_clock::now(); }
    double bootSeconds() override { return seconds(CLOCK_BOOTTIME); }
    double monotonicSeconds() override { return seconds(CLOCK_MONOTONIC); }

private:
    static double seconds(clockid_t clock)
    {
        timespec value{};
        clock_gettime(clock, &value);
        return static_cast<double>(value.tv_sec) + static_cast<double>(value.tv_nsec) / 1e9;
    }
};

// $XDG_STATE_HOME/voltari/history.sqlite, or ~/.local/state/voltari/history.sqlite when the
// variable is unset or not absolute; empty when neither it nor HOME says where.
std::filesystem::path defaultHistoryFile();

} // namespace voltari::history

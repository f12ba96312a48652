// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

// The root helper behind the charge limit: runs as root through pkexec (or the boot unit), so
// it trusts nothing its caller passes. It takes percentages and battery names only, finds the
// batteries itself under <sysfs>/class/power_supply, never follows a link out of the sysfs
// tree, and writes nothing but the two charge_control_*_threshold attributes and its own
// record of the chosen limit in <config>/charge-limit. Standard C++ and POSIX, no Qt.
namespace voltari::chargelimit {

// Where it works: "/sys" and "/etc/voltari", fixed when it is built (the tests' build points
// them at a fixture tree).
struct Roots {
    std::filesystem::path sysfs;
    std::filesystem::path config;
};

// The thresholds one battery is to keep, in percent.
struct Thresholds {
    std::int64_t end = 100;
    std::optional<std::int64_t> start;  // absent: the battery has no start threshold
};

enum class Attribute { start, end };

// The order firmware accepts: some drivers refuse a start at or above the end, so a limit
// that rises writes the end first and one that falls writes the start first. `currentEnd`
// absent (unreadable): the end first.
std::vector<Attribute> writeOrder(std::optional<std::int64_t> currentEnd, const Thresholds& wanted);

// A percentage as the helper accepts it: 1 to 3 ASCII digits, 0...100, nothing else.
std::optional<std::int64_t> parsePercent(std::string_view text);
// A power-supply name as the kernel makes them ("BAT0", "macsmc-battery", "hid-…-battery"):
// 1 to 64 of [A-Za-z0-9_.:-], not starting with '.' or '-'. A syntax check only: the name must
// also be one the helper finds itself.
bool isPlausibleSupplyName(std::string_view name);

// One run: the arguments after the program's name. Messages for people go to `errors`; what
// the firmware kept goes to `output`, one line per battery: "BAT0 end=80 start=75" (no
// "start=" where the battery has none). Exit status: 0 done, 2 bad arguments, 3 nothing to
// do it on (no such battery, no charge control), 4 the firmware refused a value.
//   set --end N [--start N] [BATTERY...]   limit the charge (every battery with the control
//                                          when none is named); start defaults to end - 5
//   off [BATTERY...]                       charge to 100 % again
//   restore                                apply <config>/charge-limit (the boot unit)
//   show                                   what each battery keeps now
int run(const Roots& roots, const std::vector<std::string>& arguments, std::ostream& output, std::ostream& errors);

} // namespace voltari::chargelimit

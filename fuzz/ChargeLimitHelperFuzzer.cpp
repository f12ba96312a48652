// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The charge limit's root helper: its arguments (NUL-separated) and, when the input starts with
// "R", its record file, over a sysfs tree of one battery in a temporary directory. Whatever it is
// given, it writes nothing but the two thresholds (each a percentage) and its record.
#include "ChargeLimitHelper.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Made once: <dir>/sys with BAT0 and AC, <dir>/etc, and <dir>/outside that must never change.
const fs::path& machine()
{
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "voltari-fuzz-charge-limit-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        const fs::path root = pattern;
        const fs::path battery = root / "sys" / "devices" / "BAT0";
        fs::create_directories(battery);
        fs::create_directories(root / "sys" / "class" / "power_supply");
        fs::create_directories(root / "etc");
        fs::create_directories(root / "outside");
        std::ofstream(battery / "type") << "Battery\n";
        std::ofstream(root / "outside" / "charge_control_end_threshold") << "100\n";
        fs::create_directory_symlink(battery, root / "sys" / "class" / "power_supply" / "BAT0");
        fs::create_directory_symlink(root / "outside", root / "sys" / "class" / "power_supply" / "EVIL");
        return root;
    }();
    return dir;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path& root = machine();
    const fs::path battery = root / "sys" / "devices" / "BAT0";
    std::ofstream(battery / "charge_control_end_threshold") << "100\n";
    std::ofstream(battery / "charge_control_start_threshold") << "0\n";
    std::string input(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> arguments;
    if (!input.empty() && input.front() == 'R') {
        fs::create_directories(root / "etc" / "voltari");
        std::ofstream(root / "etc" / "voltari" / "charge-limit") << input.substr(1);
        arguments = {"restore"};
    } else {
        std::string argument;
        for (const char c : input) {
            if (c == '\0') {
                arguments.push_back(argument);
                argument.clear();
            } else {
                argument += c;
            }
        }
        arguments.push_back(argument);
    }
    std::ostringstream output, errors;
    voltari::chargelimit::run({root / "sys", root / "etc" / "voltari"}, arguments, output, errors);
    for (const char* name : {"charge_control_end_threshold", "charge_control_start_threshold"}) {
        const std::string kept = readFile(battery / name);
        if (!voltari::chargelimit::parsePercent(kept.substr(0, kept.find('\n')))) {
            std::abort();  // something other than a percentage was written
        }
    }
    if (readFile(root / "outside" / "charge_control_end_threshold") != "100\n"
        || std::distance(fs::directory_iterator(root / "outside"), fs::directory_iterator()) != 1
        || std::distance(fs::directory_iterator(battery), fs::directory_iterator()) != 3) {
        std::abort();  // written outside the two attributes
    }
    return 0;
}

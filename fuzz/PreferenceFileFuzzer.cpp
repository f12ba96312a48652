// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The preference file: parsed, and what it parsed to written (alone, and over the text it came
// from) and parsed back unchanged.
#include "Models/Preferences.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto parsed = voltari::parsePreferenceFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (parsed && voltari::parsePreferenceFile(voltari::preferenceFileText(*parsed)) != parsed) {
        std::abort();
    }
    // Written over the file it came from: the same values back, whatever else the file held.
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (parsed && voltari::parsePreferenceFile(voltari::preferenceFileText(*parsed, text)) != parsed) {
        std::abort();
    }
    return 0;
}

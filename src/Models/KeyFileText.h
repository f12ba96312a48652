// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <string_view>

namespace voltari {

// A line, key or value of a key=value file (desktop entries, icon theme indexes, the preference
// file) without the spaces, tabs and carriage returns around it: files edited on other systems
// end their lines in "\r\n".
inline std::string_view trimmedKeyFileText(std::string_view text)
{
    constexpr std::string_view kWhitespace = " \t\r";
    const std::size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = text.find_last_not_of(kWhitespace);
    return text.substr(first, last - first + 1);
}

} // namespace voltari

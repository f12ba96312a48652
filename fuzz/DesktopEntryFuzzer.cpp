// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// A desktop file's text, as the application catalog parses it, with the name locales of a
// German user.
#include "Platform/Linux/DesktopEntry.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::vector<std::string> locales = voltari::nameLocaleKeys("de_DE.UTF-8@euro");
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (const auto entry = voltari::parseDesktopEntry(text, locales); entry && entry->exec) {
        (void)voltari::execArguments(*entry->exec);
    }
    // The first line as a locale name too ("lang_COUNTRY.ENCODING@MODIFIER").
    (void)voltari::nameLocaleKeys(text.substr(0, text.find('\n')));
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// An Exec value: its string escapes decoded, then split into arguments.
#include "Platform/Linux/DesktopEntry.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto arguments =
        voltari::execArguments(voltari::decodeDesktopEntryString(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (arguments && arguments->empty()) {
        std::abort();  // documented: none rather than no argument
    }
    return 0;
}

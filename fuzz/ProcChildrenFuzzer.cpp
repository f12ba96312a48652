// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// /proc/PID/task/TID/children as the process adapter parses it.
#include "Platform/Linux/ProcCounterParsing.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::int32_t> pids;
    (void)voltari::parseProcChildren(std::string_view(reinterpret_cast<const char*>(data), size), pids);
    return 0;
}

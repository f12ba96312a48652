// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

// What the files of the /proc adapter (ProcKernelProcessInfo*.cpp, ProcProcess*.cpp,
// ProcKeptDescriptors.cpp) share: constants and small helpers, internal to the adapter.

#include "Platform/Linux/ProcCounterParsing.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace voltari::procdetail {
inline constexpr std::size_t kDirectoryBufferSize = 32 * 1024;
// Another user's process is checked again every this many listings (16 s at the 2 s
// refresh), so one that became the user's moves over then.
inline constexpr std::uint64_t kOwnerRecheckPeriod = 8;
// A process counted from stat whose ticks stand still has io and schedstat read again after at
// most this many listings (I/O or wakeups in under one tick of CPU time).
inline constexpr std::uint64_t kRunCountRefreshPeriod = 4;
inline constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
inline constexpr int kInstanceGone = 1;
inline constexpr int kKernelThread = 2;
// Identities handed out for instances first seen without their start time: above every start
// time (ticks fit 48 bits for 89,000 years at 100 Hz), below the exec count's bits.
inline constexpr std::uint64_t kListedIdentityBit = 1ull << 63;
inline constexpr std::string_view kDeletedSuffix = " (deleted)";

template <typename Integer>
bool parseWhole(std::string_view text, Integer& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

inline std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > kMax - b ? kMax : a + b;
}

inline constexpr std::uint32_t kKernelThreadFlag = 0x00200000;  // PF_KTHREAD, include/linux/sched.h

// Where a program's code and stack are: new with every exec. 0 or 1 each when hidden from us
// (a process that is not dumpable) or gone (a zombie has no address space).
inline std::uint64_t execMarkOf(const ProcStatCounters& stat)
{
    if (stat.startCode <= 1 && stat.endCode <= 1 && stat.startStack <= 1) {
        return 0;
    }
    return (stat.startCode * 0x9E3779B97F4A7C15ull) ^ (stat.endCode * 0xC2B2AE3D27D4EB4Full) ^ stat.startStack;
}

} // namespace voltari::procdetail

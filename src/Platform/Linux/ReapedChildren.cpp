// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ReapedChildren.h"

#include <algorithm>
#include <limits>

namespace voltari {

namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > kMax - b ? kMax : a + b;
}

} // namespace

void ReapedChildrenLedger::observe(std::uint64_t reapedChildrenNanoseconds)
{
    if (based && reapedChildrenNanoseconds > last) {
        grown = saturatingAdd(grown, reapedChildrenNanoseconds - last);
    } else if (!based) {
        credited = 0;
    }
    based = true;
    last = reapedChildrenNanoseconds;
    charged = std::max(charged, grown > credited ? grown - credited : 0);
}

void ReapedChildrenLedger::startFromZero()
{
    if (!based) {
        based = true;
        last = 0;
    }
}

void ReapedChildrenLedger::credit(std::uint64_t nanoseconds)
{
    credited = saturatingAdd(credited, nanoseconds);
}

} // namespace voltari

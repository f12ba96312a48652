// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>

namespace voltari {

// The CPU time of a process's reaped children that no refresh saw them use: a pure ledger,
// fed with the parent's cutime + cstime (stat fields 16-17) and with what was handed out for
// each of its children while they were seen alive.
//
// When a child is reaped its whole CPU time (its own and its reaped children's) joins the
// parent's cutime + cstime. A child that lived through two refreshes was already counted for
// that part of its life, so it is credited here when it leaves the listing; what is left is
// the time of the children too short-lived to be seen, and the first and last moments of the
// others. The result only grows: a credit that arrives after the growth it matches (the child
// left the listing a refresh after its parent's stat showed the reap) is taken from the next
// growth instead.
struct ReapedChildrenLedger {
    // The parent's cutime + cstime now, ns. The first reading is the base: what its children
    // used before the parent was first read is not ours to count, and credits that came
    // before it are dropped (the base holds those children). A reading below the last one
    // (another process behind the pid) starts from it again without counting.
    void observe(std::uint64_t reapedChildrenNanoseconds);
    // For a parent that started after the listing began: its base is 0, whenever its first
    // reading comes, and the credits before it stand; all its children did was watched.
    void startFromZero();
    // A child of this parent left the listing, having been handed out `nanoseconds` more than
    // at its first reading.
    void credit(std::uint64_t nanoseconds);
    // The unseen reaped time so far, ns; never goes back.
    std::uint64_t unseenNanoseconds() const { return charged; }
    bool hasBase() const { return based; }

    std::uint64_t last = 0;
    std::uint64_t grown = 0;     // growth since the base
    std::uint64_t credited = 0;  // children's time already handed out
    std::uint64_t charged = 0;
    bool based = false;
};

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>

namespace voltari {

// Raises this process's soft limit on open descriptors to its hard limit (the kernel's
// nr_open default, 2^20, when the hard limit is unlimited) and returns the soft limit in
// force afterwards. A process-wide decision: each executable makes it once at start, before
// building the monitor; the /proc adapter keeps descriptors within whatever limit it finds.
std::uint64_t raiseOpenFileLimit();

// The soft limit on open descriptors now (2^20 when unlimited).
std::uint64_t openFileLimit();

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace voltari {

// An application's icon as the platform names it: a freedesktop icon theme name, or an
// absolute path to an image file. Immutable; shared between copies by reference.
struct Icon {
    std::string source;
};
using IconRef = std::shared_ptr<const Icon>;

// One application's estimated power draw. Identified by id alone: no equality of its own.
struct AppEnergy {
    std::string id;
    std::string name;
    double watts = 0;
    IconRef icon;  // may be null
    // In the list of every application: the energy charged since the refresh before, J
    // (voltari-cli's energy counters sum it). 0 in the ranking.
    double joules = 0;
    // With users kept apart (voltari-cli --all-users): whose processes these are, a uid.
    std::optional<std::uint32_t> user{};
};

} // namespace voltari

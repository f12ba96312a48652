// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <chrono>

namespace voltari {

// The ranges every rule accepts a reading in; a value outside becomes absent, never clamped.
// Each holds for every source (registry, SMC, estimates), so the rules share one copy.
namespace plausibility {

// Any power figure, battery power in magnitude; inclusive.
inline constexpr double kMaximumWatts = 250.0;

// Any temperature, inclusive, degrees Celsius.
inline constexpr double kMinimumCelsius = -10.0;
inline constexpr double kMaximumCelsius = 80.0;

// How old a reading may be and still count toward the application ranking: the rolling
// window of process samples and system power readings, and the cap of the span it reports;
// also the span the time left on battery averages the battery's power over.
inline constexpr std::chrono::seconds kWindowDuration{20};

// Written so that NaN, which compares false, fails too (the infinities lie outside).
constexpr bool isPlausibleCelsius(double celsius)
{
    return celsius >= kMinimumCelsius && celsius <= kMaximumCelsius;
}
// A power figure that cannot be negative: 0...250 W.
constexpr bool isPlausibleWatts(double watts)
{
    return watts >= 0.0 && watts <= kMaximumWatts;
}

} // namespace plausibility
} // namespace voltari

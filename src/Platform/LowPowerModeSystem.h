// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/LowPowerModeError.h"

#include <optional>

namespace voltari {

// One read of the low power mode.
struct LowPowerModeReading {
    std::optional<bool> enabled;  // absent when it could not be read
    // Nothing on this system provides the mode (no service to ask): a change cannot work.
    // False when the mode was read, or the provider exists but did not answer in time.
    bool unavailable = false;

    friend bool operator==(const LowPowerModeReading&, const LowPowerModeReading&) = default;
};

// The operating system's low power mode: read it, change it. Every call blocks until the
// system has answered.
class LowPowerModeSystem {
public:
    virtual ~LowPowerModeSystem() = default;

    // Absent when the mode cannot be read.
    virtual std::optional<bool> currentValue() = 0;
    // The mode and whether anything provides it; a system that cannot tell says available.
    virtual LowPowerModeReading read() { return {currentValue(), false}; }
    // No value on success.
    virtual std::optional<LowPowerModeError> setEnabled(bool enabled) = 0;
};

} // namespace voltari

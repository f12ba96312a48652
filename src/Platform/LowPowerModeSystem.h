// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/LowPowerModeError.h"

#include <optional>

namespace voltari {

// The operating system's low power mode: read it, change it. Both calls block until the
// system has answered.
class LowPowerModeSystem {
public:
    virtual ~LowPowerModeSystem() = default;

    // Absent when the mode cannot be read.
    virtual std::optional<bool> currentValue() = 0;
    // No value on success.
    virtual std::optional<LowPowerModeError> setEnabled(bool enabled) = 0;
};

} // namespace voltari

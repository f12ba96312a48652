// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/BatterySnapshot.h"

#include <QString>

#include <optional>

namespace voltari {

// The charge limit's texts, for the dashboard, the tray and voltari-cli alike.

// The power state: "Held at 80 % to protect the battery" while the firmware holds the charge
// at its limit, else the snapshot's own state ("Charging", "Power adapter", "On battery").
QString powerStateText(const BatterySnapshot& snapshot);

// "Limited to 80 %" under a limit below 100 %; "Limit of 80 % not kept by the firmware" where
// the firmware charges past it; absent without a limit.
std::optional<QString> chargeLimitText(const BatterySnapshot& snapshot);

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "ViewModels/BatteryMonitor.h"

#include <QString>

namespace voltari::cli {

// What one refresh of the monitor shows, as the terminal text and as one JSON line.
QString refreshText(const BatteryMonitor& monitor);
QString refreshJson(const BatteryMonitor& monitor);

} // namespace voltari::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryTypes.h"

#include <QString>

namespace voltari {

// An energy with the digits it needs: "413.0 Wh", "4.52 Wh", below 1 Wh in mWh ("230 mWh",
// "4.2 mWh"), so that a short range's small figures never read "0.00 Wh".
QString formatEnergy(double wattHours);

// What a sleep cost: "1.9% · 0.97 Wh · 0.3%/h", "on the charger", or empty when unknown.
QString sleepDrainText(const history::SleepDrain& drain);

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryStore.h"
#include "History/HistoryTypes.h"

namespace voltari::history {

// A plausible week of a laptop, recorded through the real recorder into `store`, ending at
// `end`: working days on battery with a browser, an editor, builds and calls; evenings on the
// charger with video; nights asleep; one afternoon with Voltari not running. Refreshes 10 s
// apart (the recorder takes any cadence). For screenshots, the documentation's figures and tests.
void recordScriptedWeek(HistoryStore& store, UnixSeconds end, int days = 7);

} // namespace voltari::history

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

// `value` to a hundredth as ICU rounds the text: the shortest decimal that reads back as the
// double, rounded half to even. 9.845 W (9845 mW / 1000, stored a hair above) is "9.84 W" in
// the text and 9.84 in the JSON, where round(value × 100) would give 9.85.
double hundredthsAsShown(double value);

// The columns a text takes in a terminal: two for East Asian wide and full-width characters,
// none for combining marks and format characters, one for the rest. Tables line up by this,
// not by UTF-16 length, in every language.
int terminalWidth(const QString& text);
// `text` with spaces after it (padEnd) or before it (padStart) up to `width` columns; a wider
// text is kept whole.
QString padEnd(const QString& text, int width);
QString padStart(const QString& text, int width);
// `text` cut to at most `width` columns, its end replaced by "…" when cut.
QString elide(const QString& text, int width);

} // namespace voltari::cli

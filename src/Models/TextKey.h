// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

// Marks a string-table key where it is written, in code that does not look it up itself (plain
// C++ without Qt, tables of keys). Expands to the literal; `lupdate` is told to read it as
// QT_TRID_NOOP (scripts/update-translations.sh), so every key reaches the German table.
// Code that looks a literal up at once writes localizedText("...") instead, which lupdate also finds.
#define VOLTARI_TEXT(key) key

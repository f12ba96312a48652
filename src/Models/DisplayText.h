// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <string>
#include <string_view>

namespace voltari {

// A name from outside (a process's command name, a desktop entry's Name) made safe to show on
// one line, in a terminal or a label. Standard C++ only, so the terminal output and the
// dashboard share the one rule.
//
// - C0 controls, DEL and C1 controls (U+0080-U+009F, which terminals also obey, e.g. U+009B
//   is CSI) become visible escapes: "\n", "\r", "\t" for those three, "\x1b" for the other
//   C0 controls and DEL, "\u009b" for C1. The line and paragraph separators U+2028/U+2029,
//   which text layouts break lines at, become "\u2028"/"\u2029".
// - A byte that is not part of well-formed UTF-8 (a stray continuation byte, a truncated or
//   overlong sequence, a surrogate, a code point above U+10FFFF) becomes U+FFFD, one per
//   maximal invalid subpart as Unicode recommends.
// - Everything else, backslashes included, passes through unchanged.
//
// The result never contains a control character or a line break, and is valid UTF-8.
std::string singleLineDisplayText(std::string_view utf8);

} // namespace voltari

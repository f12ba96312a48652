// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace voltari {

// "--preview-window" counts when any argument, the program path included, is exactly that:
// no prefix, no "=value" form, case-sensitive. Every other argument is ignored.
bool hasPreviewWindowOption(const std::vector<std::string>& arguments);

// The text for --help (or -h) and --version, answered without a display; none for a launch.
// `arguments` starts with the program's name.
std::optional<QString> informationText(const std::vector<std::string>& arguments);

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/LaunchOptions.h"

#include <algorithm>

namespace voltari {

bool hasPreviewWindowOption(const std::vector<std::string>& arguments)
{
    return std::find(arguments.begin(), arguments.end(), "--preview-window") != arguments.end();
}

} // namespace voltari

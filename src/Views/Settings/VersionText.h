// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QString>

#include <optional>
#include <string_view>

namespace voltari {

// The settings window's footer: the localised word "Version", a space and the short version,
// then " (build)" when there is a build: "Version 0.1.0 (27)". A missing or empty short version
// shows as "—"; an empty build counts as none, so no empty parentheses.
QString versionText(std::optional<std::string_view> shortVersion, std::optional<std::string_view> build);
// This build's: the project version and the VOLTARI_BUILD_NUMBER it was configured with.
QString versionText();

} // namespace voltari

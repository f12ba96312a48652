// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"

#include <QIcon>

#include <string>
#include <unordered_map>

namespace voltari {

// Application icons by the name or path their desktop entry gives, each looked up once: the
// theme search walks several directories and parses index files, which a 2-second refresh
// must not repeat. Lives as long as the dashboard; main thread only.
class ApplicationIconCache {
public:
    // A theme name through the icon theme (the current one, its parents, hicolor, then the
    // unthemed pixmaps), or an absolute path to an image file. A null icon when there is none.
    QIcon icon(const IconRef& icon);

    std::size_t lookups() const { return m_icons.size(); }

private:
    static QIcon lookUp(const std::string& source);

    std::unordered_map<std::string, QIcon> m_icons;
};

} // namespace voltari

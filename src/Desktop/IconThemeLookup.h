// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace voltari {

// Where to look for an application's icon: the icon theme and its search directories, as the
// desktop sets them (QIcon::themeName, QIcon::themeSearchPaths), and the unthemed directories
// (QIcon::fallbackSearchPaths, /usr/share/pixmaps).
struct IconSearchPaths {
    std::string themeName;
    std::vector<std::string> themeDirectories;
    std::vector<std::string> pixmapDirectories;
};

// The image file a desktop entry's Icon value names, for drawing at `size` pixels, or none.
// An absolute path is taken as it is; a name is looked up in the theme, the themes it
// inherits and hicolor (the directory nearest `size` wins), then in the pixmap directories;
// a name ending in .png, .svg or .xpm (older entries) is looked up as its stem too. A name
// holding a "/" is neither and names nothing. Every file is opened through the adapters'
// file module: only a regular file counts (a FIFO or a device in its place is passed over,
// without blocking). Reads only small index files; for a worker thread, as it touches the disk.
std::optional<std::string> resolveIconFile(std::string_view source, const IconSearchPaths& paths, int size);

} // namespace voltari

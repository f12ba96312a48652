// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Desktop/IconThemeLookup.h"

#include "Models/KeyFileText.h"
#include "Platform/Linux/FileDescriptor.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <set>

#include <fcntl.h>

namespace voltari {

namespace {

constexpr std::size_t kMaximumIndexBytes = 512 * 1024;  // hicolor's index.theme is 30 KB
// Counted from 0 at the starting theme, so a chain may reach eight parents deep. Loops are stopped
// by the visited set, not by this.
constexpr int kMaximumInheritanceDepth = 8;
// In order of preference: where one directory holds the same icon in several formats, the PNG
// wins.
constexpr std::string_view kExtensions[] = {".png", ".svg", ".xpm"};

// One size section of an index.theme. A size of 0 means the key was absent or unusable;
// sizeDistance then falls back from the minimum and maximum to `size`.
struct ThemeDirectory {
    std::string path;  // relative to the theme
    int size = 0;
    int minimumSize = 0;
    int maximumSize = 0;
    int threshold = 2;
    enum class Type { fixed, scalable, threshold } type = Type::threshold;
};

// `directories` keeps the order of the sections in the file, which decides between directories
// equally far from the wanted size.
struct Theme {
    std::vector<std::string> inherits;
    std::vector<ThemeDirectory> directories;
};

// Drops empty items, so "a,,b," gives just "a" and "b".
std::vector<std::string> commaList(std::string_view text)
{
    std::vector<std::string> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = trimmedKeyFileText(text.substr(0, comma));
        if (!item.empty()) {
            items.emplace_back(item);
        }
        text.remove_prefix(comma == std::string_view::npos ? text.size() : comma + 1);
    }
    return items;
}

// Accepts 1 to 4096 and turns anything else, unparsable text included, into `fallback`. The upper
// bound also keeps the sums and differences in sizeDistance small.
int number(std::string_view text, int fallback)
{
    const auto value = parseNumber<int>(trimmedKeyFileText(text));
    return value && *value > 0 && *value <= 4096 ? *value : fallback;
}

bool isRegularFile(const std::string& path)
{
    return openRegularFile(AT_FDCWD, path.c_str()).valid();
}

// A theme and its directories, from the first index.theme found under the search directories.
std::optional<Theme> readTheme(const std::string& name, const IconSearchPaths& paths)
{
    for (const std::string& base : paths.themeDirectories) {
        const auto text = readWholeFile(AT_FDCWD, (base + "/" + name + "/index.theme").c_str(), kMaximumIndexBytes);
        // Without a readable index here, the next search directory gets its turn; the first one
        // read settles the theme, and later ones are not merged into it.
        if (!text) {
            continue;
        }
        Theme theme;
        std::vector<std::string> listed;
        // A view into `text`, which must outlive the loop; whatever is kept from it is copied into
        // strings.
        std::string_view rest = *text;
        std::string group;
        ThemeDirectory* current = nullptr;
        std::vector<ThemeDirectory> sections;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const std::string_view line = trimmedKeyFileText(rest.substr(0, end));
            rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
            if (line.empty() || line.front() == '#') {
                continue;
            }
            // A lone "[" fails the second test, so a matching line has at least two characters and
            // the subtraction below cannot wrap.
            if (line.front() == '[' && line.back() == ']') {
                group = std::string(line.substr(1, line.size() - 2));
                current = nullptr;
                if (group != "Icon Theme") {
                    // Growing the vector can move its elements, so `current` is valid only until
                    // the next section is added, and is set afresh at each header.
                    current = &sections.emplace_back();
                    current->path = group;
                }
                continue;
            }
            const std::size_t equals = line.find('=');
            if (equals == std::string_view::npos) {
                continue;
            }
            const std::string_view key = trimmedKeyFileText(line.substr(0, equals));
            const std::string_view value = trimmedKeyFileText(line.substr(equals + 1));
            if (group == "Icon Theme") {
                if (key == "Inherits") {
                    theme.inherits = commaList(value);
                } else if (key == "Directories" || key == "ScaledDirectories") {
                    // Both keys add to one list, in whichever order they come, whereas a repeated
                    // Inherits replaces the earlier one.
                    for (std::string& directory : commaList(value)) {
                        listed.push_back(std::move(directory));
                    }
                }
            } else if (current) {
                if (key == "Size") {
                    current->size = number(value, 0);
                } else if (key == "MinSize") {
                    current->minimumSize = number(value, 0);
                } else if (key == "MaxSize") {
                    current->maximumSize = number(value, 0);
                } else if (key == "Threshold") {
                    current->threshold = number(value, 2);
                } else if (key == "Type") {
                    // An unknown type is treated as threshold, the same as a section with no Type
                    // at all.
                    current->type = value == "Fixed"      ? ThemeDirectory::Type::fixed
                        : value == "Scalable"             ? ThemeDirectory::Type::scalable
                                                          : ThemeDirectory::Type::threshold;
                }
            }
        }
        // Filtering waits until the whole file is read, because a section may come before the list
        // that names it.
        for (ThemeDirectory& section : sections) {
            // Only listed directories count, and a directory without a size is no icon size.
            if (section.size > 0 && std::find(listed.begin(), listed.end(), section.path) != listed.end()
                && section.path.find("..") == std::string::npos) {
                theme.directories.push_back(std::move(section));
            }
        }
        return theme;
    }
    return std::nullopt;
}

// How far a directory's sizes are from `size`, 0 when it serves it (the icon theme rules).
int sizeDistance(const ThemeDirectory& directory, int size)
{
    // A missing bound becomes the nominal size, so a scalable directory with only Size=48 serves
    // exactly 48.
    const int minimum = directory.minimumSize > 0 ? directory.minimumSize : directory.size;
    const int maximum = directory.maximumSize > 0 ? directory.maximumSize : directory.size;
    switch (directory.type) {
    case ThemeDirectory::Type::fixed:
        return std::abs(directory.size - size);
    case ThemeDirectory::Type::scalable:
        // With MinSize=16 and MaxSize=256, a wanted 22 gives 0 and 300 gives 44.
        return size < minimum ? minimum - size : size > maximum ? size - maximum : 0;
    case ThemeDirectory::Type::threshold:
        break;
    }
    // With Size=32, Threshold=2 and no bounds of its own, 30 to 34 give 0. A wanted 36 gives 4, as
    // the distance is measured from 32 and not from the edge of the range.
    const int low = directory.size - directory.threshold;
    const int high = directory.size + directory.threshold;
    return size < low ? minimum - size : size > high ? size - maximum : 0;
}

// Finds the icon in the closest-sized directory of this theme, and turns to the inherited themes
// only if it has none in any size. A poor fit here therefore beats an exact one in a parent.
std::optional<std::string> lookUpInTheme(const std::string& themeName, std::string_view name,
                                         const IconSearchPaths& paths, int size, std::set<std::string>& visited,
                                         int depth)
{
    // The depth is tested first, so a theme cut off for depth is not marked as visited and can
    // still be reached by a shorter way. Marking the others keeps cyclic or shared parents from
    // being searched twice.
    if (depth > kMaximumInheritanceDepth || !visited.insert(themeName).second) {
        return std::nullopt;
    }
    const std::optional<Theme> theme = readTheme(themeName, paths);
    if (!theme) {
        return std::nullopt;
    }
    std::optional<std::string> best;
    int bestDistance = std::numeric_limits<int>::max();
    for (const ThemeDirectory& directory : theme->directories) {
        const int distance = sizeDistance(directory, size);
        // Only a strictly closer directory is worth the file checks, so on a tie the earlier one
        // stays.
        if (distance >= bestDistance) {
            continue;
        }
        // The theme's files may be spread over several search directories, so each is tried, not
        // just the one that held the index.
        for (const std::string& base : paths.themeDirectories) {
            for (const std::string_view extension : kExtensions) {
                std::string path = base + "/" + themeName + "/" + directory.path + "/";
                path.append(name).append(extension);
                if (isRegularFile(path)) {
                    best = std::move(path);
                    bestDistance = distance;
                    break;
                }
            }
            // Equal only after a hit, since farther or equal directories were skipped above; it
            // carries the inner break out to this loop.
            if (distance == bestDistance) {
                break;
            }
        }
        // Nothing can be closer than 0, so the remaining directories are not looked at.
        if (bestDistance == 0) {
            break;
        }
    }
    if (best) {
        return best;
    }
    // Depth first, in the order listed: the first parent's whole ancestry is searched before the
    // second parent.
    for (const std::string& parent : theme->inherits) {
        if (auto found = lookUpInTheme(parent, name, paths, size, visited, depth + 1)) {
            return found;
        }
    }
    return std::nullopt;
}

// Tries the user's theme with its parents, then hicolor, then the pixmap directories, where the
// size plays no part.
std::optional<std::string> lookUpName(std::string_view name, const IconSearchPaths& paths, int size)
{
    // Shared by both theme searches, so hicolor is not searched again if the user's theme already
    // inherited it.
    std::set<std::string> visited;
    if (!paths.themeName.empty()) {
        if (auto found = lookUpInTheme(paths.themeName, name, paths, size, visited, 0)) {
            return found;
        }
    }
    if (auto found = lookUpInTheme("hicolor", name, paths, size, visited, 0)) {
        return found;
    }
    for (const std::string& base : paths.pixmapDirectories) {
        for (const std::string_view extension : kExtensions) {
            std::string path = base + "/";
            path.append(name).append(extension);
            if (isRegularFile(path)) {
                return path;
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Turns an icon entry, either an absolute path or a bare name, into an existing file. A path is
// taken as it stands, without regard to `size` or the theme; a name goes through the themes and
// pixmap directories.
std::optional<std::string> resolveIconFile(std::string_view source, const IconSearchPaths& paths, int size)
{
    // An embedded null would cut the path short when it is passed on as a C string, so that
    // another file than the one named would be tested.
    if (source.empty() || source.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }
    if (source.front() == '/') {
        return isRegularFile(std::string(source)) ? std::optional<std::string>(source) : std::nullopt;
    }
    // A name becomes part of a file path below, so it may not bring in directories of its own.
    if (source.find('/') != std::string_view::npos || source == "." || source == "..") {
        return std::nullopt;
    }
    // The name is tried whole first, as an icon's name may itself end in something like an
    // extension; "foo.png" is looked for here as "foo.png.png" and so on.
    if (auto found = lookUpName(source, paths, size)) {
        return found;
    }
    // Older entries name a file in the pixmap directories, extension included ("foo.png").
    for (const std::string_view extension : kExtensions) {
        // The size test leaves out a name that is nothing but an extension, whose stem would be
        // empty.
        if (source.size() > extension.size() && source.ends_with(extension)) {
            const std::string_view stem = source.substr(0, source.size() - extension.size());
            for (const std::string& base : paths.pixmapDirectories) {
                const std::string path = base + "/" + std::string(source);
                if (isRegularFile(path)) {
                    return path;
                }
            }
            // As a last try, "foo.png" is looked up as "foo", so a themed icon of any format can
            // stand in. Returning at once is enough, because a name can end in only one of the
            // extensions.
            return lookUpName(stem, paths, size);
        }
    }
    return std::nullopt;
}

} // namespace voltari

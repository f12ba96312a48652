// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace voltari {

// The keys of a desktop file's [Desktop Entry] group that name and find an application.
struct DesktopEntry {
    std::string type;
    std::optional<std::string> name;     // the best localized Name, escapes decoded
    std::optional<std::string> icon;     // a theme icon name or an absolute path
    std::optional<std::string> exec;     // escapes decoded, still quoted as Exec quotes
    std::optional<std::string> tryExec;  // escapes decoded
    bool noDisplay = false;
    bool hidden = false;                 // "deleted" at this level
    bool autostartEnabled = true;        // false: X-GNOME-Autostart-enabled=false, an autostart entry switched off
    bool terminal = false;
};

// The localized key suffixes to try for `locale` ("lang_COUNTRY.ENCODING@MODIFIER"), best
// first: lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER, lang. Empty for "C", "POSIX"
// and the empty locale.
std::vector<std::string> nameLocaleKeys(std::string_view locale);

// The [Desktop Entry] group of a desktop file's text, or none when the text has none. Name
// takes the value of the first key of `nameLocales` present, else the plain Name.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::span<const std::string> nameLocales);

// Decodes the escapes of a string value: \s \n \t \r \\. Others stay as they are.
std::string decodeDesktopEntryString(std::string_view value);

// The arguments of an Exec value (string escapes already decoded): split at spaces, double
// quotes grouping, \" \` \$ \\ escaped inside quotes. None when a quote is left open or
// there is no argument. Field codes (%f, %U, ...) come back as they are.
std::optional<std::vector<std::string>> execArguments(std::string_view exec);

} // namespace voltari

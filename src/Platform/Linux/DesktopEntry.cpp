// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/DesktopEntry.h"

#include "Models/KeyFileText.h"

namespace voltari {

namespace {

// Reads desktop entry text in two stages: parseDesktopEntry() picks the known keys out of the
// [Desktop Entry] group and decodes string escapes, then execArguments() splits a decoded Exec
// value into arguments. The order matters, since Exec has quoting of its own inside the escaped
// string. nameLocaleKeys() supplies the ranked locale list by which the parser chooses among
// translated names. For the fields set through setOnce() the first occurrence wins, even if its
// value is empty. Nothing here touches the disk or keeps state between calls.
void setOnce(std::optional<std::string>& field, std::string value)
{
    if (!field) {
        field = std::move(value);
    }
}

// "1" beside "true": GLib's key file reader, which GNOME's session and launchers use, takes both.
bool isTrue(std::string_view value)
{
    return value == "true" || value == "1";
}

bool isFalse(std::string_view value)
{
    return value == "false" || value == "0";
}

} // namespace

// Lists the locales to try for a translated Name, most specific first. "sr_RS.UTF-8@latin" gives
// "sr_RS@latin", "sr_RS", "sr@latin" and "sr"; the encoding is dropped. "C.UTF-8", "POSIX" and an
// empty locale give no keys, so only the plain Name can match.
std::vector<std::string> nameLocaleKeys(std::string_view locale)
{
    const std::size_t langEnd = locale.find_first_of("_.@");
    const std::string_view lang = locale.substr(0, langEnd);
    if (lang.empty() || lang == "C" || lang == "POSIX") {
        return {};
    }
    std::string_view country;
    std::string_view modifier;
    if (const std::size_t at = locale.find('@'); at != std::string_view::npos) {
        modifier = locale.substr(at + 1);
    }
    // A country is taken only when the underscore directly ends the language, so in "sr@latin"
    // nothing after the @ can be mistaken for one.
    if (langEnd != std::string_view::npos && locale[langEnd] == '_') {
        const std::string_view rest = locale.substr(langEnd + 1);
        country = rest.substr(0, rest.find_first_of(".@"));
    }

    std::vector<std::string> keys;
    const std::string langCountry = std::string(lang) + "_" + std::string(country);
    if (!country.empty() && !modifier.empty()) {
        keys.push_back(langCountry + "@" + std::string(modifier));
    }
    if (!country.empty()) {
        keys.push_back(langCountry);
    }
    if (!modifier.empty()) {
        keys.push_back(std::string(lang) + "@" + std::string(modifier));
    }
    keys.emplace_back(lang);
    return keys;
}

std::string decodeDesktopEntryString(std::string_view value)
{
    std::string text;
    text.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            text.push_back(value[i]);
            continue;
        }
        switch (value[i + 1]) {
        case 's': text.push_back(' '); break;
        case 'n': text.push_back('\n'); break;
        case 't': text.push_back('\t'); break;
        case 'r': text.push_back('\r'); break;
        case '\\': text.push_back('\\'); break;
        default:
            // An unknown escape keeps its backslash. For Exec this leaves sequences such as \"
            // intact for execArguments(), which gives them their meaning inside quotes.
            text.push_back('\\');
            text.push_back(value[i + 1]);
            break;
        }
        // Skips the character after the backslash; the loop's own increment passes the backslash.
        ++i;
    }
    return text;
}

// Returns nothing only when the group is missing. Required keys aren't checked, so type may be
// empty and name unset, and the caller has to test them as scan() does.
std::optional<DesktopEntry> parseDesktopEntry(std::string_view text, std::span<const std::string> nameLocales)
{
    DesktopEntry entry;
    bool inGroup = false;
    bool foundGroup = false;
    // With the locales "de_DE" and "de" this starts at 3. A plain Name lowers it to 2, Name[de] to
    // 1 and Name[de_DE] to 0, and a name is stored only when it lowers the rank. The order of the
    // lines in the file therefore doesn't matter, and a repeated key keeps its first value.
    std::size_t nameRank = nameLocales.size() + 1;  // lower is better; plain Name ranks last
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = trimmedKeyFileText(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);

        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            if (inGroup) {
                break;  // actions and other groups follow; none of their keys matter
            }
            inGroup = line == "[Desktop Entry]";
            foundGroup = foundGroup || inGroup;
            continue;
        }
        if (!inGroup) {
            continue;
        }
        // Only the first equals sign separates, so "Exec=env A=b app" keeps "env A=b app" as its
        // value.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            continue;
        }
        const std::string_view key = trimmedKeyFileText(line.substr(0, equals));
        const std::string_view value = trimmedKeyFileText(line.substr(equals + 1));

        if (key == "Name") {
            if (nameRank > nameLocales.size()) {
                entry.name = decodeDesktopEntryString(value);
                nameRank = nameLocales.size();
            }
        } else if (key.starts_with("Name[") && key.ends_with(']')) {
            // Cuts off the five characters of "Name[" and the closing bracket: "Name[de]" has 8
            // characters, leaving 2. The tests above guarantee at least 6, so the length can't
            // wrap below zero.
            const std::string_view locale = key.substr(5, key.size() - 6);
            for (std::size_t rank = 0; rank < nameRank && rank < nameLocales.size(); ++rank) {
                if (nameLocales[rank] == locale) {
                    entry.name = decodeDesktopEntryString(value);
                    nameRank = rank;
                    break;
                }
            }
        } else if (key == "Type") {
            // The first non-empty Type is kept, without escape decoding.
            if (entry.type.empty()) {
                entry.type = std::string(value);
            }
        } else if (key == "Icon") {
            setOnce(entry.icon, decodeDesktopEntryString(value));
        } else if (key == "Exec") {
            setOnce(entry.exec, decodeDesktopEntryString(value));
        } else if (key == "TryExec") {
            setOnce(entry.tryExec, decodeDesktopEntryString(value));
        } else if (key == "NoDisplay") {
            // The boolean keys are simply assigned, so here the last occurrence wins, unlike the
            // string keys.
            entry.noDisplay = isTrue(value);
        } else if (key == "Hidden") {
            entry.hidden = isTrue(value);
        } else if (key == "X-GNOME-Autostart-enabled") {
            // GNOME's session reads a value that is not a boolean as the default, enabled.
            entry.autostartEnabled = !isFalse(value);
        } else if (key == "Terminal") {
            entry.terminal = isTrue(value);
        }
    }
    if (!foundGroup) {
        return std::nullopt;
    }
    return entry;
}

// Splits on spaces and tabs outside double quotes. Quotes may begin in the middle of a word, so
// a"b c"d becomes the single argument "ab cd", and a bare "" gives an empty argument. Field codes
// such as %U are left in place. A returned list has at least one element, which lets callers use
// front() directly.
std::optional<std::vector<std::string>> execArguments(std::string_view exec)
{
    std::vector<std::string> arguments;
    std::size_t i = 0;
    while (i < exec.size()) {
        if (exec[i] == ' ' || exec[i] == '\t') {
            ++i;
            continue;
        }
        std::string argument;
        while (i < exec.size() && exec[i] != ' ' && exec[i] != '\t') {
            if (exec[i] != '"') {
                argument.push_back(exec[i++]);
                continue;
            }
            ++i;
            bool closed = false;
            while (i < exec.size()) {
                const char c = exec[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                // Inside quotes a backslash escapes only these four characters; before others it
                // stays in the argument. Outside quotes it is always literal. The text \$ thus
                // gives $ here, while in the file it is written \\$ because string decoding takes
                // one backslash first.
                if (c == '\\' && i < exec.size()
                    && (exec[i] == '"' || exec[i] == '`' || exec[i] == '$' || exec[i] == '\\')) {
                    argument.push_back(exec[i++]);
                } else {
                    argument.push_back(c);
                }
            }
            // The text ended within quotes, so where the argument stops is unknown and the whole
            // line is rejected rather than split by guess.
            if (!closed) {
                return std::nullopt;
            }
        }
        arguments.push_back(std::move(argument));
    }
    if (arguments.empty()) {
        return std::nullopt;
    }
    return arguments;
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/SystemdUnitName.h"

namespace voltari {

namespace {

// Turns systemd unit names, alone or within a cgroup path, into candidate desktop file ids. A
// cgroup path is walked from its last component outwards, and each component considered goes
// through the unit name parser, which picks a form by prefix and then by suffix. Names are split
// on raw separators first and unescaped afterwards, so an escaped '-' never divides a name. The
// functions share no state, and a name that fits no form yields an empty list.
bool isAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Empty text counts as a word, so callers that need a character must check the length themselves.
bool isAlnumWord(std::string_view text)
{
    for (char c : text) {
        if (!isAsciiAlnum(c)) {
            return false;
        }
    }
    return true;
}

int hexDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Checks only the 8-4-4-4-12 layout and hex digits of either case, not the version or variant
// bits.
bool isUuid(std::string_view text)
{
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool dashPosition = i == 8 || i == 13 || i == 18 || i == 23;
        if (dashPosition ? text[i] != '-' : hexDigitValue(text[i]) < 0) {
            return false;
        }
    }
    return true;
}

// Changes `text` only on a match, so callers can try one suffix after another on the same view.
bool consumeSuffix(std::string_view& text, std::string_view suffix)
{
    if (!text.ends_with(suffix)) {
        return false;
    }
    text.remove_suffix(suffix.size());
    return true;
}

std::string withoutDesktopSuffix(std::string id)
{
    constexpr std::string_view suffix = ".desktop";
    // The strict comparison keeps an id that is nothing but ".desktop" from becoming empty.
    if (id.size() > suffix.size() && id.ends_with(suffix)) {
        id.resize(id.size() - suffix.size());
    }
    return id;
}

// "<launcher>-<id>" or "<id>": the id without the first segment when that segment could be a
// launcher, then the whole.
std::vector<std::string> candidatesFromIdPart(std::string_view idPart)
{
    std::vector<std::string> ids;
    if (idPart.empty()) {
        return ids;
    }
    // "flatpak-org.example.App" gives "org.example.App", then "flatpak-org.example.App". A first
    // segment holding an escape or a dot is no launcher, so only the whole is returned.
    const std::size_t dash = idPart.find('-');
    if (dash != std::string_view::npos && dash > 0 && dash + 1 < idPart.size()
        && isAlnumWord(idPart.substr(0, dash))) {
        ids.push_back(withoutDesktopSuffix(unescapeUnitName(idPart.substr(dash + 1))));
    }
    ids.push_back(withoutDesktopSuffix(unescapeUnitName(idPart)));
    return ids;
}

std::vector<std::string> snapIds(std::string_view body)
{
    // body: "<snap>.<app>-<uuid>"; snap and app names hold letters, digits and '-' only.
    const std::size_t dot = body.find('.');
    if (dot == std::string_view::npos || dot == 0) {
        return {};
    }
    const std::string_view snap = body.substr(0, dot);
    std::string_view app = body.substr(dot + 1);
    // 37 is the separator plus the 36 characters of a UUID; requiring more leaves at least one
    // character of app name. This test must precede the fallback, which cuts at the last '-' and
    // would leave most of a UUID attached to the name.
    if (app.size() > 37 && (app[app.size() - 37] == '-' || app[app.size() - 37] == '.')
        && isUuid(app.substr(app.size() - 36))) {
        app.remove_suffix(37);
    } else {
        const std::size_t dash = app.rfind('-');
        if (dash == std::string_view::npos || !isAlnumWord(app.substr(dash + 1))) {
            return {};
        }
        app = app.substr(0, dash);
    }
    // "hook.<name>" scopes run snap hooks, not applications.
    if (app.empty() || app.find('.') != std::string_view::npos) {
        return {};
    }
    std::string id;
    id.reserve(snap.size() + 1 + app.size());
    id.append(snap).append("_").append(app);
    return {std::move(id)};
}

} // namespace

// The result is a view into `cgroupFile`, so it is valid only as long as that text.
std::optional<std::string_view> unifiedCgroupPath(std::string_view cgroupFile)
{
    while (!cgroupFile.empty()) {
        const std::size_t end = cgroupFile.find('\n');
        const std::string_view line = cgroupFile.substr(0, end);
        if (line.starts_with("0::")) {
            return line.substr(3);
        }
        if (end == std::string_view::npos) {
            break;
        }
        cgroupFile.remove_prefix(end + 1);
    }
    return std::nullopt;
}

std::string unescapeUnitName(std::string_view escaped)
{
    std::string text;
    text.reserve(escaped.size());
    for (std::size_t i = 0; i < escaped.size(); ++i) {
        // All four characters must be present: "\x2d" becomes 2 * 16 + 13 = 45, which is '-'.
        // Decoded bytes are not scanned again, so "\x5cx2d" yields the literal text "\x2d".
        if (escaped[i] == '\\' && i + 3 < escaped.size() && escaped[i + 1] == 'x') {
            const int high = hexDigitValue(escaped[i + 2]);
            const int low = hexDigitValue(escaped[i + 3]);
            if (high >= 0 && low >= 0) {
                text.push_back(static_cast<char>(high * 16 + low));
                i += 3;
                continue;
            }
        }
        text.push_back(escaped[i]);
    }
    return text;
}

std::vector<std::string> applicationIdsFromUnitName(std::string_view unitName)
{
    std::string_view body = unitName;
    if (body.starts_with("snap.")) {
        body.remove_prefix(5);
        return consumeSuffix(body, ".scope") ? snapIds(body) : std::vector<std::string>{};
    }
    if (!body.starts_with("app-")) {
        return {};
    }
    body.remove_prefix(4);
    if (consumeSuffix(body, ".scope")) {
        const std::size_t dash = body.rfind('-');
        // A scope must carry a final "-<random>" part; without one nothing is returned, since
        // cutting would damage the id.
        if (dash == std::string_view::npos || !isAlnumWord(body.substr(dash + 1))) {
            return {};
        }
        return candidatesFromIdPart(body.substr(0, dash));
    }
    if (consumeSuffix(body, ".service")) {
        const std::size_t at = body.rfind('@');
        // "@autostart" passes as a word too, so it is dropped just like a random instance.
        if (at != std::string_view::npos && isAlnumWord(body.substr(at + 1))) {
            body = body.substr(0, at);
        } else {
            consumeSuffix(body, "-autostart");
        }
        return candidatesFromIdPart(body);
    }
    if (consumeSuffix(body, ".slice")) {
        return candidatesFromIdPart(body);
    }
    return {};
}

std::vector<std::string> applicationIdsFromCgroupPath(std::string_view cgroupPath)
{
    // Without this, a trailing '/' would make the leaf an empty component. The root path "/"
    // becomes empty and gives no ids.
    while (cgroupPath.ends_with('/')) {
        cgroupPath.remove_suffix(1);
    }
    std::vector<std::string> ids;
    bool leaf = true;
    while (!cgroupPath.empty()) {
        const std::size_t slash = cgroupPath.rfind('/');
        const std::string_view component = slash == std::string_view::npos ? cgroupPath : cgroupPath.substr(slash + 1);
        // Outer scopes and services are skipped; only the leaf may be of any form. Ids found at
        // several levels are kept as duplicates.
        if (leaf || (component.starts_with("app-") && component.ends_with(".slice"))) {
            for (std::string& id : applicationIdsFromUnitName(component)) {
                ids.push_back(std::move(id));
            }
        }
        leaf = false;
        if (slash == std::string_view::npos) {
            break;
        }
        cgroupPath = cgroupPath.substr(0, slash);
    }
    return ids;
}

} // namespace voltari

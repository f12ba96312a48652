// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ProcCounterParsing.h"

#include <algorithm>
#include <charconv>
#include <cstddef>

namespace voltari {

namespace {

template <typename Integer>
bool parseWhole(std::string_view text, Integer& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

// A signed decimal; a negative one as 0.
bool parseClampedAtZero(std::string_view text, std::uint64_t& value)
{
    std::int64_t signedValue = 0;
    if (!parseWhole(text, signedValue)) {
        return false;
    }
    value = signedValue < 0 ? 0 : static_cast<std::uint64_t>(signedValue);
    return true;
}

// The next blank-separated token, or empty at the end. `cut` is set when the token runs
// into the end of the text: the read may have stopped inside it.
std::string_view nextToken(std::string_view& text, bool& cut)
{
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
    const std::size_t end = text.find_first_of(" \n");
    cut = end == std::string_view::npos;
    const std::string_view token = text.substr(0, cut ? text.size() : end);
    text.remove_prefix(token.size());
    return token;
}

} // namespace

std::optional<ProcStatCounters> parseProcStat(std::string_view text)
{
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open) {
        return std::nullopt;
    }
    ProcStatCounters out;
    out.name = text.substr(open + 1, close - open - 1);
    text.remove_prefix(close + 1);
    for (int field = 3; field <= 28; ++field) {
        bool cut = false;
        const std::string_view token = nextToken(text, cut);
        if (token.empty() || cut) {
            // A field cut short by the end of what was read: fatal up to the start time,
            // the code and stack fields only tell an exec apart.
            if (field <= 22) {
                return std::nullopt;
            }
            out.startCode = out.endCode = out.startStack = 0;
            break;
        }
        bool ok = true;
        switch (field) {
        case 4: ok = parseWhole(token, out.parentPID); break;
        case 9: ok = parseWhole(token, out.flags); break;
        case 14: ok = parseWhole(token, out.userTicks); break;
        case 15: ok = parseWhole(token, out.systemTicks); break;
        case 16: ok = parseClampedAtZero(token, out.reapedChildrenUserTicks); break;
        case 17: ok = parseClampedAtZero(token, out.reapedChildrenSystemTicks); break;
        case 20: ok = parseWhole(token, out.threads); break;
        case 22: ok = parseWhole(token, out.startTicks); break;
        case 26: ok = parseWhole(token, out.startCode); break;
        case 27: ok = parseWhole(token, out.endCode); break;
        case 28: ok = parseWhole(token, out.startStack); break;
        default: break;
        }
        if (!ok) {
            if (field <= 22) {
                return std::nullopt;
            }
            out.startCode = out.endCode = out.startStack = 0;
            break;
        }
    }
    return out;
}

std::optional<std::uint64_t> parseCgroupCpuUsageMicroseconds(std::string_view text)
{
    constexpr std::string_view kKey = "usage_usec ";
    while (!text.empty()) {
        const std::size_t lineEnd = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(std::min(lineEnd + 1, text.size()));
        std::uint64_t value = 0;
        if (line.starts_with(kKey) && parseWhole(line.substr(kKey.size()), value)) {
            return value;
        }
    }
    return std::nullopt;
}

std::optional<ProcIOCounters> parseProcIO(std::string_view text)
{
    ProcIOCounters out;
    bool haveRead = false;
    bool haveWritten = false;
    while (!text.empty()) {
        const std::size_t lineEnd = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, lineEnd);
        text.remove_prefix(std::min(lineEnd + 1, text.size()));
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = line.substr(0, colon);
        std::string_view value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') {
            value.remove_prefix(1);
        }
        if (key == "read_bytes") {
            haveRead = parseWhole(value, out.readBytes);
        } else if (key == "write_bytes") {
            haveWritten = parseWhole(value, out.writtenBytes);
        } else if (key == "syscr") {
            if (!parseWhole(value, out.readCalls)) {
                out.readCalls = 0;
            }
        } else if (key == "syscw") {
            if (!parseWhole(value, out.writeCalls)) {
                out.writeCalls = 0;
            }
        }
    }
    if (!haveRead || !haveWritten) {
        return std::nullopt;
    }
    return out;
}

std::optional<ProcSchedstatCounters> parseProcSchedstat(std::string_view text)
{
    ProcSchedstatCounters out;
    std::uint64_t* const fields[] = {&out.runNanoseconds, &out.waitNanoseconds, &out.runCount};
    for (std::uint64_t* field : fields) {
        bool cut = false;  // the whole file is a few dozen bytes: never cut short
        if (!parseWhole(nextToken(text, cut), *field)) {
            return std::nullopt;
        }
    }
    return out;
}

bool parseProcChildren(std::string_view text, std::vector<std::int32_t>& pids)
{
    pids.clear();
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.remove_suffix(1);
    }
    while (!text.empty()) {
        const std::size_t space = text.find(' ');
        std::int32_t pid = 0;
        if (!parseWhole(text.substr(0, space), pid) || pid <= 0) {
            pids.clear();
            return false;
        }
        pids.push_back(pid);
        text.remove_prefix(space == std::string_view::npos ? text.size() : space + 1);
    }
    std::sort(pids.begin(), pids.end());
    return true;
}

} // namespace voltari

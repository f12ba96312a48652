// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/PmsetLowPowerMode.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace voltari {

namespace {

// Calls `visit(codePoint, begin, end)` for each code point with its byte range; false when
// `text` is not well-formed UTF-8 (overlong forms, surrogates and truncated sequences included).
template <typename Visit>
bool forEachCodePoint(std::string_view text, Visit&& visit)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    const auto length = static_cast<std::int32_t>(text.size());
    std::int32_t offset = 0;
    while (offset < length) {
        const std::int32_t begin = offset;
        UChar32 codePoint = 0;
        U8_NEXT(bytes, offset, length, codePoint);
        if (codePoint < 0) {
            return false;
        }
        visit(codePoint, static_cast<std::size_t>(begin), static_cast<std::size_t>(offset));
    }
    return true;
}

bool isWellFormedUtf8(std::string_view text)
{
    return forEachCodePoint(text, [](UChar32, std::size_t, std::size_t) {});
}

// The last run of non-whitespace in a well-formed line; empty when the line is all whitespace.
std::string_view lastToken(std::string_view line)
{
    std::size_t tokenBegin = 0;
    std::size_t tokenEnd = 0;
    bool inToken = false;
    forEachCodePoint(line, [&](UChar32 codePoint, std::size_t begin, std::size_t end) {
        if (u_isUWhiteSpace(codePoint)) {
            inToken = false;
            return;
        }
        if (!inToken) {
            tokenBegin = begin;
            inToken = true;
        }
        tokenEnd = end;
    });
    return line.substr(tokenBegin, tokenEnd - tokenBegin);
}

// Without leading and trailing whitespace and line breaks, in the Unicode sense.
std::string trimmed(std::string_view text)
{
    std::size_t first = text.size();
    std::size_t last = 0;
    forEachCodePoint(text, [&](UChar32 codePoint, std::size_t begin, std::size_t end) {
        if (!u_isUWhiteSpace(codePoint)) {
            first = std::min(first, begin);
            last = end;
        }
    });
    return first < last ? std::string(text.substr(first, last - first)) : std::string();
}

// Case-insensitive under full case folding. Folding differs between locales only for the
// Turkic dotted and dotless i, which "cancel" does not contain.
bool mentionsCancel(std::string_view text)
{
    icu::UnicodeString folded = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    return folded.indexOf(icu::UnicodeString(u"cancel")) >= 0;
}

} // namespace

PmsetLowPowerMode::PmsetLowPowerMode(std::unique_ptr<CommandRunner> runner)
    : m_runner(std::move(runner))
{
}

std::optional<bool> PmsetLowPowerMode::currentValue()
{
    const auto result = m_runner->run(kPmsetPath, {"-g", "custom"});
    if (!result || !result->exitedWith(0)) {
        return std::nullopt;
    }
    return parseCustomSettings(result->standardOutput);
}

std::optional<LowPowerModeError> PmsetLowPowerMode::setEnabled(bool enabled)
{
    const auto result = m_runner->run(kOsascriptPath, {"-e", changeScript(enabled)});
    if (!result) {
        return LowPowerModeError::launchFailed();
    }
    return changeOutcome(*result);
}

std::optional<bool> PmsetLowPowerMode::parseCustomSettings(std::string_view output)
{
    if (!isWellFormedUtf8(output)) {
        return std::nullopt;
    }
    while (!output.empty()) {
        const std::size_t lineEnd = output.find('\n');
        const std::string_view line = output.substr(0, lineEnd);
        output.remove_prefix(lineEnd == std::string_view::npos ? output.size() : lineEnd + 1);
        if (line.find("lowpowermode") == std::string_view::npos) {
            continue;
        }
        // The line holds at least the token containing the name, so it always decides.
        return lastToken(line) == "1";
    }
    return std::nullopt;
}

std::string PmsetLowPowerMode::changeScript(bool enabled)
{
    std::string script = "do shell script \"/usr/bin/pmset -a lowpowermode ";
    script += enabled ? '1' : '0';
    script += "\" with administrator privileges";
    return script;
}

std::optional<LowPowerModeError> PmsetLowPowerMode::changeOutcome(const CommandResult& result)
{
    if (result.exitedWith(0)) {
        return std::nullopt;
    }
    // A run killed by a signal has no status; it counts among the other failures.
    const std::string_view errorText = isWellFormedUtf8(result.standardError)
        ? std::string_view(result.standardError)
        : std::string_view();
    if (result.exitedWith(1) || mentionsCancel(errorText)) {
        return LowPowerModeError::cancelled();
    }
    return LowPowerModeError::commandFailed(trimmed(errorText));
}

} // namespace voltari

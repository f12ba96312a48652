// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Models/DisplayText.h"

#include <cstdint>

namespace voltari {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

constexpr char kHexDigits[] = "0123456789abcdef";

void appendHex(std::string& out, std::uint32_t value, int digits)
{
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kHexDigits[(value >> shift) & 0xF];
    }
}

// The length of the well-formed UTF-8 sequence at the start of `text` and its code point, or
// length 0 when the sequence is ill-formed, with `invalidLength` the bytes to replace by one
// U+FFFD (the maximal subpart of a valid sequence, at least 1).
struct Decoded {
    std::size_t length = 0;
    std::size_t invalidLength = 1;
    std::uint32_t codePoint = 0;
};

Decoded decode(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        return {1, 0, lead};
    }
    std::size_t length = 0;
    std::uint32_t codePoint = 0;
    // The allowed range of the second byte excludes overlongs, surrogates and > U+10FFFF.
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char low = i == 1 ? secondLow : 0x80;
        const unsigned char high = i == 1 ? secondHigh : 0xBF;
        if (i >= text.size() || byte(i) < low || byte(i) > high) {
            return {0, i, 0};
        }
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    return {length, 0, codePoint};
}

} // namespace

std::string singleLineDisplayText(std::string_view utf8)
{
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const Decoded decoded = decode(utf8);
        if (decoded.length == 0) {
            out += kReplacement;
            utf8.remove_prefix(decoded.invalidLength);
            continue;
        }
        const std::uint32_t c = decoded.codePoint;
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            appendHex(out, c, 2);
        } else if ((c >= 0x80 && c <= 0x9F) || c == 0x2028 || c == 0x2029) {
            out += "\\u";
            appendHex(out, c, 4);
        } else {
            out.append(utf8.substr(0, decoded.length));
        }
        utf8.remove_prefix(decoded.length);
    }
    return out;
}

} // namespace voltari

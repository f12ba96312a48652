// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Models/DisplayText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace voltari {
namespace {

TEST(DisplayTextTests, ControlsBecomeVisibleEscapesOnOneLine)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"Firefox", "Firefox"},
        {"caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x8B", "caf\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x94\x8B"},
        {"C:\\x1b", "C:\\x1b"},  // a literal backslash stays
        {"\x1b[2J\x1b]0;owned\x07", "\\x1b[2J\\x1b]0;owned\\x07"},
        {"two\nlines\r\tend", "two\\nlines\\r\\tend"},
        {std::string("nul\0byte", 8), "nul\\x00byte"},
        {"del\x7f", "del\\x7f"},
        {"csi\xC2\x9B" "31m", "csi\\u009b31m"},    // U+009B, the one-character CSI
        {"nel\xC2\x85", "nel\\u0085"},
        {"sep\xE2\x80\xA8para\xE2\x80\xA9", "sep\\u2028para\\u2029"},
        {"\xC2\xA0nbsp", "\xC2\xA0nbsp"},            // U+00A0 is printable
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(singleLineDisplayText(testCase.input), testCase.expected) << testCase.input;
    }
}

TEST(DisplayTextTests, IllFormedUtf8BecomesReplacementCharacters)
{
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        std::string input;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a\x80" "b", "a" + fffd + "b"},                     // stray continuation byte
        {"\xC0\xAF", fffd + fffd},                           // overlong '/'
        {"\xE0\x80\xAF", fffd + fffd + fffd},                // overlong, three bytes
        {"\xED\xA0\x80", fffd + fffd + fffd},                // a surrogate
        {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},     // above U+10FFFF
        {"\xE6\x97" "x", fffd + "x"},                        // truncated: one U+FFFD for the subpart
        {"end\xF0\x9F\x94", "end" + fffd},                   // truncated at the end
        {"\xFF\xFE", fffd + fffd},
        {"\xC2\x1b", fffd + "\\x1b"},                        // the control after a broken lead is still escaped
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(singleLineDisplayText(testCase.input), testCase.expected) << testCase.input;
    }
}

} // namespace
} // namespace voltari

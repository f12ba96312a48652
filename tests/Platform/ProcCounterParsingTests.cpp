// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ProcCounterParsing.h"

#include <gtest/gtest.h>

#include <utility>

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace voltari {
namespace {

// A stat line as the kernel writes it, with the fields that matter given; the rest as a
// sleeping single-threaded process shows them.
std::string statLine(const std::string& name, const std::string& parent, const std::string& flags,
                     const std::string& user, const std::string& system, const std::string& threads,
                     const std::string& start, const std::string& tail)
{
    // Counting the process id as field 1, the arguments land on name 2, parent 4, flags 9, user
    // 14, system 15, threads 20 and start 22, and the tail begins at field 26. The values are
    // strings so that a row can put in "x" or "-5"; adding or removing a number here shifts every
    // field after it.
    return "4242 (" + name + ") S " + parent + " 4242 4242 34816 4242 " + flags + " 2210 0 0 0 " + user + " "
        + system + " 0 0 20 0 " + threads + " 0 " + start + " 9056256 1329 18446744073709551615 " + tail;
}

// The first three numbers are the code start, code end and stack start that the full rows expect
// back.
const std::string kTail = "94000000000000 94000000100000 140700000000000 0 0 0 65536 3670020 1266777851 1 0 0 17 1 0 0\n";

// cutime and cstime (fields 16 and 17) are printed signed: a negative one reads as 0.
TEST(ProcCounterParsingTest, ReapedChildrenTimesAreFields16And17)
{
    // The user time 5 and the start time 77 stand on either side of the two varied fields, so a
    // parser that is off by one place shows up in the checks below.
    const auto line = [](const std::string& cutime, const std::string& cstime) {
        return "4242 (make) S 1 4242 4242 0 -1 4194304 0 0 0 0 5 1 " + cutime + " " + cstime + " 20 0 1 0 77 " + kTail;
    };
    struct Case {
        const char* cutime;
        const char* cstime;
        std::optional<std::pair<std::uint64_t, std::uint64_t>> expected;
    };
    // A negative count is clamped to 0 and the rest of the line kept, but a count that is no
    // number makes the whole line unreadable.
    const Case cases[] = {
        {"1200", "300", std::pair{1200u, 300u}},
        {"-1", "4", std::pair{0u, 4u}},
        {"x", "4", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.cutime);
        const auto parsed = parseProcStat(line(row.cutime, row.cstime));
        // An assertion that ends the test, because the lines below read through both optionals and
        // must not run when one of them is empty.
        ASSERT_EQ(parsed.has_value(), row.expected.has_value());
        if (parsed) {
            EXPECT_EQ(std::pair(parsed->reapedChildrenUserTicks, parsed->reapedChildrenSystemTicks), *row.expected);
            EXPECT_EQ(parsed->userTicks, 5u);
            EXPECT_EQ(parsed->startTicks, 77u);
        }
    }
}

TEST(ProcCounterParsingTest, StatFieldsAreCountedFromAfterTheLastParenthesis)
{
    using Fields = std::tuple<std::int32_t, std::uint32_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t,
                              std::uint64_t, std::uint64_t, std::uint64_t>;
    // For a line that must be refused the name is left empty; it is not compared, since there is
    // no parsed result to hold against it.
    struct Case {
        const char* what;
        std::string text;
        std::string name;
        std::optional<Fields> fields;  // parent, flags, user, system, threads, start, code, end, stack
    };
    // The name "a) (b) c" contains both a closing parenthesis and spaces, so splitting at the
    // first one would take part of the name for fields. After the start time the three addresses
    // count as a set: when the second is cut to "9400" all three read as 0. A start time of 77 at
    // the very end of the text is refused, because it could be the beginning of a longer number.
    const Case cases[] = {
        {"plain", statLine("bash", "999", "4194304", "250", "50", "1", "123456", kTail),
         "bash", Fields{999, 4194304, 250, 50, 1, 123456, 94000000000000, 94000000100000, 140700000000000}},
        {"spaces and parentheses in the name", statLine("a) (b) c", "1", "0", "7", "3", "12", "200000", kTail),
         "a) (b) c", Fields{1, 0, 7, 3, 12, 200000, 94000000000000, 94000000100000, 140700000000000}},
        {"a kernel thread", statLine("kthreadd", "0", "2129984", "0", "3", "1", "1", "0 0 0 0 0 0 0\n"),
         "kthreadd", Fields{0, 2129984, 0, 3, 1, 1, 0, 0, 0}},
        {"code and stack hidden from the reader", statLine("setuid", "1", "0", "1", "1", "1", "5", "1 1 0 0\n"),
         "setuid", Fields{1, 0, 1, 1, 1, 5, 1, 1, 0}},
        {"cut short after the start time: counters kept, no exec mark",
         statLine("cut", "1", "0", "5", "5", "1", "77", "94000000000000 9400"), "cut", Fields{1, 0, 5, 5, 1, 77, 0, 0, 0}},
        {"cut short before the start time", "1006 (cut) S 1 1006 1006 0 -1 4194304 10 0 0 0 5 5 0 0 20 0", "", std::nullopt},
        {"start time is the last byte read", "4242 (cut) S 1 4242 4242 34816 4242 0 2210 0 0 0 5 5 0 0 20 0 1 0 77",
         "", std::nullopt},
        {"a field that is not a number", statLine("bad", "x", "0", "5", "5", "1", "77", kTail), "", std::nullopt},
        {"a negative CPU time", statLine("bad", "1", "0", "-5", "5", "1", "77", kTail), "", std::nullopt},
        {"no closing parenthesis", "4242 (name S 1 2 3", "", std::nullopt},
        {"empty", "", "", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const auto parsed = parseProcStat(row.text);
        ASSERT_EQ(parsed.has_value(), row.fields.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->name, row.name);
            // Compared as one tuple, so a swap between neighbouring counters of the same type
            // cannot go unnoticed; the order here must match the one in the table.
            EXPECT_EQ((Fields{parsed->parentPID, parsed->flags, parsed->userTicks, parsed->systemTicks, parsed->threads,
                              parsed->startTicks, parsed->startCode, parsed->endCode, parsed->startStack}),
                      *row.fields);
        }
    }
}

TEST(ProcCounterParsingTest, IOTakesTheByteAndCallCountsByKey)
{
    using Fields = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>;
    struct Case {
        const char* what;
        const char* text;
        std::optional<Fields> fields;  // read bytes, written bytes, read calls, write calls
    };
    // The two byte counts are required and the two call counts are not: without write_bytes there
    // is no result, while a missing or unreadable syscw reads as 0. Keys have to match whole, or
    // the 4096 of cancelled_write_bytes would replace the 8192 of write_bytes.
    // 18446744073709551616 is one more than 64 bits can hold and is refused rather than wrapped to
    // 0.
    const Case cases[] = {
        {"as the kernel writes it",
         "rchar: 12299\nwchar: 16391\nsyscr: 120\nsyscw: 45\nread_bytes: 4096\nwrite_bytes: 8192\n"
         "cancelled_write_bytes: 4096\n",
         Fields{4096, 8192, 120, 45}},
        {"any order, no final newline", "write_bytes: 2\nread_bytes: 1", Fields{1, 2, 0, 0}},
        {"largest counters", "read_bytes: 18446744073709551615\nwrite_bytes: 0\nsyscr: 18446744073709551615\n",
         Fields{18446744073709551615u, 0, 18446744073709551615u, 0}},
        {"a call count that is not a number counts as none", "read_bytes: 1\nwrite_bytes: 2\nsyscw: x\n",
         Fields{1, 2, 0, 0}},
        {"no write_bytes", "rchar: 1\nread_bytes: 1\n", std::nullopt},
        {"a byte count past 64 bits", "read_bytes: 18446744073709551616\nwrite_bytes: 0\n", std::nullopt},
        {"a line without a colon is passed over", "junk\nread_bytes: 3\nwrite_bytes: 4\n", Fields{3, 4, 0, 0}},
        {"empty", "", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        const auto parsed = parseProcIO(row.text);
        ASSERT_EQ(parsed.has_value(), row.fields.has_value());
        if (parsed) {
            EXPECT_EQ((Fields{parsed->readBytes, parsed->writtenBytes, parsed->readCalls, parsed->writeCalls}),
                      *row.fields);
        }
    }
}

TEST(ProcCounterParsingTest, SchedstatIsRunTimeWaitTimeAndRunCount)
{
    using Fields = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;
    struct Case {
        const char* text;
        std::optional<Fields> fields;
    };
    // Exactly these three unsigned numbers are needed, with or without a final newline. Three
    // zeros are still a reading and not a failure, and 9000000000 would be cut off if a counter
    // were held in 32 bits.
    const Case cases[] = {
        {"123456789 2345678 777\n", Fields{123456789, 2345678, 777}},
        {"9000000000 4000000 123456", Fields{9000000000u, 4000000, 123456}},
        {"0 0 0\n", Fields{0, 0, 0}},  // what a kernel without scheduler statistics printed
        {"18446744073709551615 1 2\n", Fields{18446744073709551615u, 1, 2}},
        {"1 2\n", std::nullopt},
        {"1 x 3\n", std::nullopt},
        {"-1 2 3\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const auto parsed = parseProcSchedstat(row.text);
        ASSERT_EQ(parsed.has_value(), row.fields.has_value());
        if (parsed) {
            EXPECT_EQ((Fields{parsed->runNanoseconds, parsed->waitNanoseconds, parsed->runCount}), *row.fields);
        }
    }
}

TEST(ProcCounterParsingTest, ChildrenAreSortedPidsOrNothing)
{
    struct Case {
        const char* text;
        std::optional<std::vector<std::int32_t>> pids;
    };
    // An empty text is a valid answer, a process without children, and differs from a refusal. The
    // order is numeric: sorted as text, 1200 would come before 3. A doubled space, a zero, a
    // negative number and one too large for 32 bits each refuse the whole list, even after a good
    // first entry.
    const Case cases[] = {
        {"3 4 5 ", std::vector<std::int32_t>{3, 4, 5}},
        {"40 3 1200 \n", std::vector<std::int32_t>{3, 40, 1200}},  // no promised order
        {"", std::vector<std::int32_t>{}},
        {"3  4 ", std::nullopt},
        {"3 x ", std::nullopt},
        {"3 -4 ", std::nullopt},
        {"0 ", std::nullopt},
        {"99999999999 ", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        // The list starts with a stale entry that appears in no row, to show that the parser
        // replaces the caller's content instead of adding to it.
        std::vector<std::int32_t> pids{7};
        EXPECT_EQ(parseProcChildren(row.text, pids), row.pids.has_value());
        // On a refusal the list must be empty as well: neither the old 7 nor the 3 read before the
        // bad entry in "3 x " may remain for a caller who reuses the vector.
        EXPECT_EQ(pids, row.pids.value_or(std::vector<std::int32_t>{}));
    }
}

} // namespace
} // namespace voltari

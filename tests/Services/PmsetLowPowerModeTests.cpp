// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/PmsetLowPowerMode.h"

#include "Fakes/RecordingCommandRunner.h"

#include <gtest/gtest.h>

#include <csignal>

namespace voltari {
namespace {

using testing::RecordingCommandRunner;

// One table row for the parser. An expected value of `false` means a mode line was found but its
// last token is not exactly "1"; `nullopt` means that no line matched or that the output could not
// be decoded, so the two must not be merged.
struct ParseCase {
    const char* name;
    std::string output;
    std::optional<bool> expected;
};

// The parser takes the first line that contains `lowpowermode` as a case-sensitive substring,
// splits it at whitespace and compares the last token with "1". For "lowpowermode 01" the last
// token is "01", which gives `false` rather than an error. Later matching lines have no say, even
// when they disagree.
TEST(PmsetLowPowerModeParsing, FirstLowPowerModeLineDecidesByItsLastToken)
{
    // Some rows pin rules that are easy to break. A bad byte rejects the whole output, even when
    // it sits on a line after a valid mode line. Whitespace includes Unicode separators, so a
    // no-break space splits name and digit. In the typical listing the battery section comes
    // first, so its 1 wins over the 0 under AC power.
    const ParseCase cases[] = {
        {"on", "lowpowermode 1\n", true},
        {"off", "lowpowermode 0\n", false},
        {"first such line wins", " lowpowermode 1\n lowpowermode 0\n", true},
        {"first such line wins when off", " lowpowermode 0\n lowpowermode 1\n", false},
        {"leading zero is not 1", "lowpowermode 01\n", false},
        {"word is not 1", "lowpowermode on\n", false},
        {"trailing spaces and tabs", "lowpowermode\t 1 \t \n", true},
        {"name alone", "lowpowermode\n", false},
        {"no final line feed", "standby 1\nlowpowermode 1", true},
        {"carriage return is whitespace", "lowpowermode 1\r\n", true},
        {"no-break space separates", "lowpowermode\u00a01\n", true},
        {"ideographic space and line separator", "lowpowermode\u30001\u2028\n", true},
        {"1 glued to the name", "lowpowermode1\n", false},
        {"substring of a longer word", "xlowpowermodex 1\n", true},
        {"case sensitive name", "LowPowerMode 1\n", std::nullopt},
        {"case sensitive name, later match", "LowPowerMode 0\nlowpowermode 1\n", true},
        {"no such line", "standby 1\nhibernatemode 3\n", std::nullopt},
        {"empty output", "", std::nullopt},
        {"only line feeds", "\n\n\n", std::nullopt},
        {"empty lines are skipped", "\n\n  lowpowermode     1\n\n", true},
        {"not UTF-8", "lowpowermode 1\n\xff\n", std::nullopt},
        {"overlong encoding is not UTF-8", "lowpowermode 1 \xc0\xaf\n", std::nullopt},
        {"typical listing",
         "Battery Power:\n Sleep On Power Button 1\n lowpowermode         1\n standby              1\n"
         "AC Power:\n lowpowermode         0\n standby              1\n",
         true},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PmsetLowPowerMode::parseCustomSettings(c.output), c.expected);
    }
}

// The listing counts only when the command ran and exited with status 0, and only its standard
// output is parsed. In the other cases the mode is unknown (`nullopt`), which is distinct from
// off.
TEST(PmsetLowPowerMode, ReadsTheModeOnlyFromASuccessfulListing)
{
    struct Case {
        const char* name;
        // `nullopt` here makes the recorder answer as if the tool could not be started, unlike a
        // result that carries a failing status or a signal.
        std::optional<CommandResult> result;
        std::optional<bool> expected;
    };
    const Case cases[] = {
        {"status 0", RecordingCommandRunner::exited(0, " lowpowermode 1\n"), true},
        {"status 0, off", RecordingCommandRunner::exited(0, " lowpowermode 0\n"), false},
        {"status 1 ignores the output", RecordingCommandRunner::exited(1, " lowpowermode 1\n"), std::nullopt},
        {"killed", RecordingCommandRunner::signalled(SIGKILL), std::nullopt},
        {"standard error is not read", RecordingCommandRunner::exited(0, "", "lowpowermode 1\n"), std::nullopt},
        {"tool missing", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own runner, so the call list checked below holds the calls of this
        // case alone.
        auto runner = std::make_unique<RecordingCommandRunner>();
        // The reference is taken before the move. Moving the `unique_ptr` passes on ownership but
        // leaves the object where it is, so the recorder can still be queried while `mode` holds
        // it.
        RecordingCommandRunner& recorder = *runner;
        recorder.setResult("/usr/bin/pmset", c.result);
        PmsetLowPowerMode mode(std::move(runner));

        EXPECT_EQ(mode.currentValue(), c.expected);
        // Comparing the whole list also proves that one read starts exactly one command, with "-g"
        // and "custom" passed as separate arguments.
        EXPECT_EQ(recorder.calls(),
                  (std::vector<RecordingCommandRunner::Call>{{"/usr/bin/pmset", {"-g", "custom"}}}));
    }
}

// Both directions are compared as complete scripts, so a change to the quoting, the tool path or
// the privileges clause fails here as well as a wrong digit.
TEST(PmsetLowPowerMode, ChangeRunsTheConfirmedScriptWithOnlyTheDigitVarying)
{
    auto runner = std::make_unique<RecordingCommandRunner>();
    RecordingCommandRunner& recorder = *runner;
    recorder.setResult("/usr/bin/osascript", RecordingCommandRunner::exited(0));
    PmsetLowPowerMode mode(std::move(runner));

    EXPECT_EQ(mode.setEnabled(true), std::nullopt);
    EXPECT_EQ(mode.setEnabled(false), std::nullopt);

    using Call = RecordingCommandRunner::Call;
    // The calls are compared in order: 1 for the change to `true`, then 0 for the change to
    // `false`.
    EXPECT_EQ(recorder.calls(),
              (std::vector<Call>{
                  {"/usr/bin/osascript",
                   {"-e", "do shell script \"/usr/bin/pmset -a lowpowermode 1\" with administrator privileges"}},
                  {"/usr/bin/osascript",
                   {"-e", "do shell script \"/usr/bin/pmset -a lowpowermode 0\" with administrator privileges"}},
              }));
}

// Status 0 is success whatever was written to standard error. Status 1 counts as cancelled
// whatever the text; for other statuses "cancel" is searched in standard error regardless of case.
// What remains is a failed command carrying the trimmed error text, and a runner that never
// started is a launch failure.
TEST(PmsetLowPowerMode, MapsTheScriptRunnersEndToTheChangesOutcome)
{
    struct Case {
        const char* name;
        std::optional<CommandResult> result;
        std::optional<LowPowerModeError> expected;
    };
    // Decoding comes before the search for "cancel": the text "cancel \xff" is not valid UTF-8,
    // counts as empty and therefore ends as a failed command, not as a cancellation. Trimming
    // touches only the ends, so "one\ntwo\n" keeps its inner line break.
    const Case cases[] = {
        {"status 0", RecordingCommandRunner::exited(0), std::nullopt},
        {"status 0 with error text", RecordingCommandRunner::exited(0, "", "warning\n"), std::nullopt},
        {"status 1, no text", RecordingCommandRunner::exited(1), LowPowerModeError::cancelled()},
        {"status 1, other text", RecordingCommandRunner::exited(1, "", "boom"), LowPowerModeError::cancelled()},
        {"cancel in capitals", RecordingCommandRunner::exited(2, "", "USER CANCELED (-128)"),
         LowPowerModeError::cancelled()},
        {"cancel inside a word", RecordingCommandRunner::exited(3, "", "execution error: Cancellation (-128)\n"),
         LowPowerModeError::cancelled()},
        {"cancel on standard output only", RecordingCommandRunner::exited(2, "cancel", "failed"),
         LowPowerModeError::commandFailed("failed")},
        {"message is trimmed", RecordingCommandRunner::exited(2, "", "  execution error: nope (-60005)  \n"),
         LowPowerModeError::commandFailed("execution error: nope (-60005)")},
        {"Unicode whitespace is trimmed", RecordingCommandRunner::exited(2, "", "\u00a0\tfailed\u2028\r\n"),
         LowPowerModeError::commandFailed("failed")},
        {"inner line breaks stay", RecordingCommandRunner::exited(2, "", "one\ntwo\n"),
         LowPowerModeError::commandFailed("one\ntwo")},
        {"empty text", RecordingCommandRunner::exited(2), LowPowerModeError::commandFailed("")},
        {"undecodable text counts as empty", RecordingCommandRunner::exited(2, "", "cancel \xff"),
         LowPowerModeError::commandFailed("")},
        {"killed by a signal", RecordingCommandRunner::signalled(SIGTERM, "terminated\n"),
         LowPowerModeError::commandFailed("terminated")},
        {"script runner missing", std::nullopt, LowPowerModeError::launchFailed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto runner = std::make_unique<RecordingCommandRunner>();
        runner->setResult("/usr/bin/osascript", c.result);
        PmsetLowPowerMode mode(std::move(runner));
        // An expected `nullopt` means success here, whereas in the reading tests it means that the
        // mode is unknown.
        EXPECT_EQ(mode.setEnabled(true), c.expected);
    }

    // An empty command message falls back to the fixed text, looked up in the string table.
    const LowPowerModeError empty = LowPowerModeError::commandFailed("");
    // The error keeps the empty text it was built with, as the table above shows; the fallback
    // appears when `message()` is asked for.
    EXPECT_EQ(empty.message(), "Could not change mode");
    EXPECT_TRUE(empty.isStringTableKey());
}

} // namespace
} // namespace voltari

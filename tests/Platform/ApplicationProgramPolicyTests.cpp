// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ApplicationProgramPolicy.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace voltari {
namespace {

TEST(ApplicationProgramPolicyTests, WrapperPrograms)
{
    for (const char* wrapper : {"sh", "bash", "dash", "env", "python3", "python3.11", "perl", "flatpak", "snap",
                                "kioclient5", "wine64", "gjs-console", "xdg-open"}) {
        EXPECT_TRUE(isWrapperProgram(wrapper)) << wrapper;
    }
    for (const char* application : {"konsole", "browser", "firefox-esr", "python-tool", "shell", "x264", ""}) {
        EXPECT_FALSE(isWrapperProgram(application)) << application;
    }
}

TEST(ApplicationProgramPolicyTests, ClaimRankOrdersEntriesForTheSameProgram)
{
    struct Case {
        const char* name;
        bool noDisplay;
        bool hidden;
        bool terminal;
        std::optional<std::vector<std::string>> arguments;
        std::optional<int> rank;
    };
    const std::vector<std::string> plain = {"browser", "%u"};
    const std::vector<std::string> webApp = {"browser", "--app=https://mail.example", "%u"};
    const Case cases[] = {
        {"shown, field codes only", false, false, false, plain, 0},
        {"shown, with arguments", false, false, false, webApp, 1},
        {"NoDisplay", true, false, false, plain, 2},
        {"NoDisplay, with arguments", true, false, false, webApp, 3},
        {"no Exec (TryExec only)", false, false, false, std::nullopt, 0},
        {"Hidden claims nothing", false, true, false, plain, std::nullopt},
        {"Terminal claims nothing", false, false, true, plain, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        DesktopEntry entry;
        entry.type = "Application";
        entry.noDisplay = row.noDisplay;
        entry.hidden = row.hidden;
        entry.terminal = row.terminal;
        EXPECT_EQ(programClaimRank(entry, row.arguments), row.rank);
    }
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ApplicationProgramPolicy.h"

#include <algorithm>
#include <iterator>

namespace voltari {

namespace {

// Programs that run another program named by their arguments, so the process that runs
// them tells nothing about the entry: shells, script and bytecode interpreters, sandbox and
// privilege launchers, and "open this" helpers.
constexpr std::string_view kWrapperPrograms[] = {
    "sh", "bash", "dash", "zsh", "ksh", "mksh", "fish", "csh", "tcsh", "busybox",
    "env", "nohup", "nice", "ionice", "taskset", "sudo", "pkexec", "systemd-run", "uwsm",
    "flatpak", "snap", "bwrap", "firejail",
    "python", "pypy", "perl", "ruby", "node", "nodejs", "java", "mono", "dotnet", "lua", "luajit", "php",
    "tclsh", "wish", "gjs", "gjs-console", "electron", "wine",
    "xdg-open", "gio", "gtk-launch", "gapplication", "kioclient", "exo-open", "kde-open",
};

bool isFieldCode(std::string_view argument)
{
    return argument.size() == 2 && argument[0] == '%';
}

} // namespace

bool isWrapperProgram(std::string_view fileName)
{
    while (!fileName.empty() && ((fileName.back() >= '0' && fileName.back() <= '9') || fileName.back() == '.')) {
        fileName.remove_suffix(1);
    }
    return std::find(std::begin(kWrapperPrograms), std::end(kWrapperPrograms), fileName) != std::end(kWrapperPrograms);
}

std::optional<int> programClaimRank(const DesktopEntry& entry,
                                    const std::optional<std::vector<std::string>>& execArguments)
{
    if (entry.hidden || entry.terminal) {
        return std::nullopt;
    }
    int rank = entry.noDisplay ? 2 : 0;
    if (execArguments && std::any_of(execArguments->begin() + 1, execArguments->end(),
                                     [](const std::string& argument) { return !isFieldCode(argument); })) {
        rank += 1;
    }
    return rank;
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ProcessNaming.h"

#include <algorithm>
#include <array>

namespace voltari {

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string_view fileName(std::string_view path)
{
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const std::size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The executable's file name when it names a file on disk: not a memfd ("/memfd:name
// (deleted)"), not an unlinked binary, not a relative or empty link.
std::optional<std::string_view> executableName(std::string_view exeLink)
{
    if (exeLink.empty() || exeLink.front() != '/' || exeLink.ends_with(kDeletedSuffix)
        || exeLink.starts_with("/memfd:")) {
        return std::nullopt;
    }
    const std::string_view name = fileName(exeLink);
    return name.empty() ? std::nullopt : std::optional<std::string_view>(name);
}

// "python3.11" is "python" with a version: the digits and dots after a known stem.
bool isInterpreter(std::string_view name)
{
    static constexpr std::array<std::string_view, 9> kVersioned = {"python", "perl", "ruby", "lua", "php",
                                                                   "tclsh",  "node", "pypy", "wish"};
    static constexpr std::array<std::string_view, 13> kPlain = {"nodejs", "sh",  "bash", "dash", "zsh",
                                                                "ksh",    "mksh", "fish", "tcsh", "csh",
                                                                "luajit", "gjs", "Rscript"};
    if (std::find(kPlain.begin(), kPlain.end(), name) != kPlain.end()) {
        return true;
    }
    return std::any_of(kVersioned.begin(), kVersioned.end(), [name](std::string_view stem) {
        return name.starts_with(stem)
            && name.substr(stem.size()).find_first_not_of("0123456789.") == std::string_view::npos;
    });
}

// The script an interpreter runs: the first argument after argv[0] that is not an option.
// "-m module" runs a module; "-c" and "-e" run code given inline, so there is no script.
// The few options that take a separate value skip it.
bool isShell(std::string_view name)
{
    static constexpr std::array<std::string_view, 9> kShells = {"sh",   "bash", "dash", "zsh", "ksh",
                                                                "mksh", "fish", "tcsh", "csh"};
    return std::find(kShells.begin(), kShells.end(), name) != kShells.end();
}

std::optional<std::string_view> scriptName(std::string_view commandLine, bool shell)
{
    static constexpr std::array<std::string_view, 6> kInlineCode = {"-c", "-e", "-E", "--eval", "-p", "--print"};
    static constexpr std::array<std::string_view, 6> kTakesValue = {"-W", "-X", "-r", "--require", "--import",
                                                                    "--loader"};
    bool first = true;
    bool skipValue = false;
    bool module = false;
    bool optionsEnded = false;
    while (!commandLine.empty()) {
        const std::size_t end = std::min(commandLine.find('\0'), commandLine.size());
        const std::string_view argument = commandLine.substr(0, end);
        commandLine.remove_prefix(std::min(end + 1, commandLine.size()));
        if (first) {
            first = false;  // the interpreter itself
            continue;
        }
        if (skipValue) {
            skipValue = false;
            continue;
        }
        if (module) {
            return argument.empty() ? std::nullopt : std::optional<std::string_view>(argument);
        }
        // A shell's options: only -c brings inline code (-e is "exit on error", -p "privileged"),
        // -o and +o take an option's name, and +x style options switch one off.
        if (shell && !optionsEnded && argument.size() > 1 && (argument.front() == '-' || argument.front() == '+')) {
            if (argument == "--") {
                optionsEnded = true;
            } else if (argument.front() == '-' && argument.find('c') != std::string_view::npos
                       && argument.substr(0, 2) != "--") {
                return std::nullopt;
            } else if (argument == "-o" || argument == "+o" || argument == "-O" || argument == "+O") {
                skipValue = true;
            }
            continue;
        }
        if (!optionsEnded && argument.size() > 1 && argument.front() == '-') {
            if (argument == "--") {
                optionsEnded = true;
            } else if (std::find(kInlineCode.begin(), kInlineCode.end(), argument) != kInlineCode.end()) {
                return std::nullopt;
            } else if (argument == "-m") {
                module = true;
            } else if (std::find(kTakesValue.begin(), kTakesValue.end(), argument) != kTakesValue.end()) {
                skipValue = true;
            }
            continue;
        }
        // A script read through a descriptor (`bash <(...)` runs "/dev/fd/63", a pipe
        // "/dev/stdin" or "/proc/self/fd/0") is named after the descriptor: "63" names nothing.
        if (argument.starts_with("/dev/") || argument.starts_with("/proc/")) {
            return std::nullopt;
        }
        const std::string_view name = fileName(argument);
        return name.empty() || argument == "-" ? std::nullopt : std::optional<std::string_view>(name);
    }
    return std::nullopt;
}

} // namespace

bool processNameNeedsCommandLine(std::string_view exeLink)
{
    const auto name = executableName(exeLink);
    return name ? isInterpreter(*name) : exeLink.starts_with("/memfd:");
}

std::optional<std::string> processDisplayName(std::optional<std::string_view> exeLink,
                                              std::optional<std::string_view> kernelName,
                                              std::optional<std::string_view> commandLine)
{
    constexpr std::size_t kKernelNameLimit = 15;  // TASK_COMM_LEN - 1
    if (kernelName && kernelName->empty()) {
        kernelName.reset();
    }
    if (const auto executable = exeLink ? executableName(*exeLink) : std::nullopt) {
        if (isInterpreter(*executable) && commandLine) {
            if (const auto script = scriptName(*commandLine, isShell(*executable))) {
                return std::string(*script);
            }
        }
        if (kernelName && kernelName->size() < kKernelNameLimit) {
            return std::string(*kernelName);
        }
        return std::string(*executable);
    }
    if (kernelName && kernelName->starts_with("memfd:") && commandLine) {
        const std::string_view first = commandLine->substr(0, commandLine->find('\0'));
        if (const std::string_view name = fileName(first); !name.empty()) {
            return std::string(name);
        }
    }
    if (kernelName) {
        return std::string(*kernelName);
    }
    return std::nullopt;
}

} // namespace voltari

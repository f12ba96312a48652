// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ProcessNaming.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <span>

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
    static constexpr std::array<std::string_view, 14> kPlain = {"nodejs", "sh",   "bash",   "dash", "zsh",
                                                                "ksh",    "mksh", "fish",   "tcsh", "csh",
                                                                "luajit", "gjs",  "Rscript", "java"};
    if (std::find(kPlain.begin(), kPlain.end(), name) != kPlain.end()) {
        return true;
    }
    return std::any_of(kVersioned.begin(), kVersioned.end(), [name](std::string_view stem) {
        return name.starts_with(stem)
            && name.substr(stem.size()).find_first_not_of("0123456789.") == std::string_view::npos;
    });
}

bool isShell(std::string_view name)
{
    static constexpr std::array<std::string_view, 9> kShells = {"sh",   "bash", "dash", "zsh", "ksh",
                                                                "mksh", "fish", "tcsh", "csh"};
    return std::find(kShells.begin(), kShells.end(), name) != kShells.end();
}

// How one family of interpreters reads its options: which bring code inline (no script),
// which name a module to run, which take the next argument as their value.
struct OptionRules {
    std::span<const std::string_view> inlineCode;
    std::span<const std::string_view> module;
    std::span<const std::string_view> takesValue;
};

OptionRules optionRulesOf(std::string_view name)
{
    using Options = std::span<const std::string_view>;
    static constexpr std::string_view kPythonInline[] = {"-c"};
    static constexpr std::string_view kPythonModule[] = {"-m"};
    static constexpr std::string_view kPythonValue[] = {"-W", "-X", "--check-hash-based-pycs"};
    static constexpr std::string_view kPerlInline[] = {"-e", "-E"};
    static constexpr std::string_view kRubyInline[] = {"-e"};
    static constexpr std::string_view kRubyValue[] = {"-r", "-I", "-C", "-E", "-F", "--encoding"};
    static constexpr std::string_view kNodeInline[] = {"-e", "--eval", "-p", "--print"};
    static constexpr std::string_view kNodeValue[] = {"-r", "--require", "--import", "--loader",
                                                      "--experimental-loader", "--input-type", "-C", "--conditions"};
    static constexpr std::string_view kJavaModule[] = {"-m", "--module"};
    static constexpr std::string_view kJavaValue[] = {"-cp", "-classpath", "--class-path", "-p", "--module-path",
                                                      "--add-modules", "--enable-native-access"};
    static constexpr std::string_view kOtherInline[] = {"-e", "-r"};  // lua, Rscript, gjs; php -r
    if (name.starts_with("python") || name.starts_with("pypy")) {
        return {Options(kPythonInline), Options(kPythonModule), Options(kPythonValue)};
    }
    if (name.starts_with("perl")) {
        return {Options(kPerlInline), {}, {}};
    }
    if (name.starts_with("ruby")) {
        return {Options(kRubyInline), {}, Options(kRubyValue)};
    }
    if (name.starts_with("node")) {
        return {Options(kNodeInline), {}, Options(kNodeValue)};
    }
    if (name == "java") {
        return {{}, Options(kJavaModule), Options(kJavaValue)};
    }
    return {Options(kOtherInline), {}, {}};
}

bool among(std::span<const std::string_view> options, std::string_view argument)
{
    return std::find(options.begin(), options.end(), argument) != options.end();
}

// The script an interpreter runs, as its command line gives it: the first argument after
// argv[0] that is not an option or an option's value ("java -jar app.jar": the jar). None
// for code given inline ("-c", "-e") or read from standard input ("-") or a descriptor.
struct Script {
    std::string_view argument;
    bool module = false;  // "-m module": a name, not a path
};

std::optional<Script> interpreterScript(std::string_view interpreter, std::string_view commandLine)
{
    const bool shell = isShell(interpreter);
    const OptionRules rules = optionRulesOf(interpreter);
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
            return argument.empty() ? std::nullopt : std::optional<Script>(Script{argument, true});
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
            } else if (among(rules.inlineCode, argument)) {
                return std::nullopt;
            } else if (among(rules.module, argument)) {
                module = true;
            } else if (argument == "-jar" && interpreter == "java") {
                optionsEnded = true;  // the jar follows
            } else if (among(rules.takesValue, argument)) {
                skipValue = true;
            }
            continue;
        }
        // A script read through a descriptor (`bash <(...)` runs "/dev/fd/63", a pipe
        // "/dev/stdin" or "/proc/self/fd/0") is named after the descriptor: "63" names nothing.
        if (argument == "-" || argument.empty() || argument.starts_with("/dev/") || argument.starts_with("/proc/")) {
            return std::nullopt;
        }
        return Script{argument, false};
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
            if (const auto script = interpreterScript(*executable, *commandLine)) {
                const std::string_view name = script->module ? script->argument : fileName(script->argument);
                if (!name.empty()) {
                    return std::string(name);
                }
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

std::optional<std::string> scriptIdentity(std::string_view exeLink, std::string_view commandLine,
                                          std::optional<std::string_view> workingDirectory)
{
    const auto interpreter = executableName(exeLink);
    if (!interpreter || !isInterpreter(*interpreter)) {
        return std::nullopt;
    }
    const std::optional<Script> script = interpreterScript(*interpreter, commandLine);
    if (!script) {
        return std::nullopt;
    }
    if (script->module) {
        return std::string(exeLink) + " -m " + std::string(script->argument);
    }
    const std::filesystem::path argument(script->argument);
    if (argument.is_absolute()) {
        return argument.lexically_normal().string();
    }
    if (workingDirectory && workingDirectory->starts_with('/') && !workingDirectory->ends_with(kDeletedSuffix)) {
        return (std::filesystem::path(*workingDirectory) / argument).lexically_normal().string();
    }
    return std::string(exeLink) + " " + std::string(script->argument);
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace voltari {

// The name a process is known by when no desktop entry names it, from what /proc gives:
// `exeLink` the raw target of /proc/PID/exe (" (deleted)" and all; absent when unreadable),
// `kernelName` its comm (the file name it was started by, at most 15 bytes, cut without a
// mark), `commandLine` its cmdline (arguments each ending in NUL). In order:
// - an interpreter (python3, node, perl, sh, bash, ...) running a script: the script's file
//   name ("python3 -m pkg" gives "pkg"; "sh -c ..." has none and keeps the kernel's name);
// - an executable with a path on disk: the kernel's name when it is whole (under 15 bytes:
//   "sh" started as /bin/sh, not the "dash" the link resolves to, "python3" not
//   "python3.11"), else the executable's file name in full;
// - an executable in memory (memfd:) or deleted, or none readable: the kernel's name, or for
//   a memfd one that the kernel named "memfd:...", the file name of the command's argv[0].
// Absent when none of these is known.
std::optional<std::string> processDisplayName(std::optional<std::string_view> exeLink,
                                              std::optional<std::string_view> kernelName,
                                              std::optional<std::string_view> commandLine);

// What a script run by an interpreter (python3, perl, ruby, node, bash, sh, java -jar, ...) is
// told apart by, so that two scripts are two applications and one script run twice is one: the
// script's absolute path (a relative one taken from `workingDirectory`, the target of
// /proc/PID/cwd, when readable), or for "-m module" the interpreter's path, " -m " and the
// module. Absent for anything but an interpreter running a script: code given inline ("-c",
// "-e"), a script read from standard input ("-") or a descriptor, another program.
std::optional<std::string> scriptIdentity(std::string_view exeLink, std::string_view commandLine,
                                          std::optional<std::string_view> workingDirectory);

// Whether processDisplayName can use the command line of a process with this exe link, so
// that a reader fetches it only then.
bool processNameNeedsCommandLine(std::string_view exeLink);

} // namespace voltari

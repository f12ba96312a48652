// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace voltari {

// How a finished command ended and what it wrote.
struct CommandResult {
    enum class Termination { exited, signalled };

    Termination termination = Termination::exited;
    int exitStatus = 0;          // exited only: the status passed to exit(), 0 to 255
    int terminatingSignal = 0;   // signalled only: the signal number
    std::string standardOutput;  // every byte written, undecoded
    std::string standardError;

    bool exitedWith(int status) const { return termination == Termination::exited && exitStatus == status; }
};

// Runs an executable to completion: no shell, no search path, standard output and standard
// error each on its own pipe, standard input empty. Implementations may be called from several
// threads at once.
class CommandRunner {
public:
    virtual ~CommandRunner() = default;

    // Blocks until the command has exited and both pipes are read to their end. Absent when
    // the command could not be started (missing or not executable file, relative path, no
    // resources), or in the rare case that its end could not be collected.
    virtual std::optional<CommandResult> run(const std::string& executablePath,
                                             const std::vector<std::string>& arguments) = 0;
};

} // namespace voltari

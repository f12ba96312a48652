// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/CommandRunner.h"

namespace voltari {

// Starts commands with posix_spawn. Holds no state, so any number of threads may run
// commands through one instance at once.
class PosixCommandRunner final : public CommandRunner {
public:
    // `arguments` follow the executable; the child sees `executablePath` as argv[0]. It inherits
    // the environment and the working directory, and no descriptor but its three standard ones.
    std::optional<CommandResult> run(const std::string& executablePath,
                                     const std::vector<std::string>& arguments) override;
};

} // namespace voltari

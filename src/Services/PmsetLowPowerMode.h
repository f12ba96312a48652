// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/CommandRunner.h"
#include "Platform/LowPowerModeSystem.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace voltari {

// The low power mode through the system's power management tool: read with
// `/usr/bin/pmset -g custom`, changed with pmset run by `/usr/bin/osascript` with administrator
// privileges, so that the system asks the user to confirm. Holds nothing but the runner, so a
// read and a change may run at the same time on different threads when the runner allows it.
class PmsetLowPowerMode final : public LowPowerModeSystem {
public:
    static constexpr const char* kPmsetPath = "/usr/bin/pmset";
    static constexpr const char* kOsascriptPath = "/usr/bin/osascript";

    explicit PmsetLowPowerMode(std::unique_ptr<CommandRunner> runner);

    std::optional<bool> currentValue() override;
    std::optional<LowPowerModeError> setEnabled(bool enabled) override;

    // The mode in the tool's settings listing: the first line containing "lowpowermode" decides,
    // true when its last whitespace-separated token is exactly "1". Absent when no line names
    // the setting or the text is not UTF-8.
    static std::optional<bool> parseCustomSettings(std::string_view output);

    // The script handed to osascript; only the digit differs between the two states.
    static std::string changeScript(bool enabled);

    // How a finished osascript run maps to the change's outcome (no value: success).
    static std::optional<LowPowerModeError> changeOutcome(const CommandResult& result);

private:
    std::unique_ptr<CommandRunner> m_runner;
};

} // namespace voltari

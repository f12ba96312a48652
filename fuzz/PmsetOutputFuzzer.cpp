// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The power management tool's settings listing, and the outcome of a change by its exit and output.
#include "Services/PmsetLowPowerMode.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    voltari::CommandResult result;
    result.termination = input.ConsumeBool() ? voltari::CommandResult::Termination::exited
                                             : voltari::CommandResult::Termination::signalled;
    result.exitStatus = input.ConsumeIntegral<int>();
    result.terminatingSignal = input.ConsumeIntegral<int>();
    result.standardError = input.ConsumeRandomLengthString();
    result.standardOutput = input.ConsumeRemainingBytesAsString();
    (void)voltari::PmsetLowPowerMode::parseCustomSettings(result.standardOutput);
    (void)voltari::PmsetLowPowerMode::changeOutcome(result);
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/CommandRunner.h"

#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace voltari::testing {

// Records every command it is asked to run and answers with the result the test set for
// that executable; absent (a failed start) for any other.
class RecordingCommandRunner final : public CommandRunner {
public:
    struct Call {
        std::string executablePath;
        std::vector<std::string> arguments;

        friend bool operator==(const Call&, const Call&) = default;
    };

    std::optional<CommandResult> run(const std::string& executablePath,
                                     const std::vector<std::string>& arguments) override
    {
        const std::lock_guard lock(m_mutex);
        m_calls.push_back({executablePath, arguments});
        for (const auto& [path, result] : m_results) {
            if (path == executablePath) {
                return result;
            }
        }
        return std::nullopt;
    }

    void setResult(const std::string& executablePath, std::optional<CommandResult> result)
    {
        const std::lock_guard lock(m_mutex);
        for (auto& entry : m_results) {
            if (entry.first == executablePath) {
                entry.second = std::move(result);
                return;
            }
        }
        m_results.emplace_back(executablePath, std::move(result));
    }

    std::vector<Call> calls() const
    {
        const std::lock_guard lock(m_mutex);
        return m_calls;
    }

    static CommandResult exited(int status, std::string standardOutput = {}, std::string standardError = {})
    {
        CommandResult result;
        result.termination = CommandResult::Termination::exited;
        result.exitStatus = status;
        result.standardOutput = std::move(standardOutput);
        result.standardError = std::move(standardError);
        return result;
    }

    static CommandResult signalled(int signal, std::string standardError = {})
    {
        CommandResult result;
        result.termination = CommandResult::Termination::signalled;
        result.terminatingSignal = signal;
        result.standardError = std::move(standardError);
        return result;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::vector<std::pair<std::string, std::optional<CommandResult>>> m_results;
};

} // namespace voltari::testing

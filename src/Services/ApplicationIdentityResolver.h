// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"
#include "Platform/ApplicationCatalog.h"
#include "Services/ProcessSampler.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voltari {

// What an application entry is called and how it looks.
struct ApplicationIdentity {
    std::string id;    // processes with equal id are summed into one entry
    std::string name;
    IconRef icon;      // may be null
    std::optional<std::uint32_t> user{};  // with users kept apart: the processes' owner
};
// Shared by every process charged to the application, and by the ranking's sums.
using ApplicationIdentityRef = std::shared_ptr<const ApplicationIdentity>;

// Decides which application a process is charged to: the outermost application bundle that
// holds its executable or an ancestor's, else the desktop application it or an ancestor
// belongs to, walking up to 16 processes up the parent chain; else the process itself.
// Remembers the answer per process instance and per bundle.
class ApplicationIdentityResolver {
public:
    explicit ApplicationIdentityResolver(std::unique_ptr<ApplicationCatalog> catalog);

    // The application of process `pid` among the sampler's records of this refresh, reading
    // the metadata of the process and its ancestors where not yet read. Never fails: a process
    // without a record or readable metadata is "pid:" and its identifier.
    ApplicationIdentityRef applicationIdentity(std::int32_t pid, ProcessSampler& sampler);

    // The directory nearest the root above `executablePath` whose name ends in ".app" (in any
    // letter case); absent when there is none. A view into `executablePath`.
    static std::optional<std::string_view> outermostApplicationURL(std::string_view executablePath);

    // Forgets the identities of processes not in `records`, or left out of them; bundles stay
    // known.
    void prune(const ProcessRecordMap& records);

    // The identity remembered for process `pid`; null when there is none.
    const ApplicationIdentity* cachedIdentity(std::int32_t pid) const;
    // The identity remembered for the instance of `pid` that started at `processStartTime`.
    ApplicationIdentityRef cachedIdentity(std::int32_t pid, std::uint64_t processStartTime) const;

private:
    struct StringHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
    };

    struct CachedIdentity {
        std::uint64_t processStartTime = 0;
        ApplicationIdentityRef identity;
        bool ofApplication = false;  // found in a bundle or desktop entry, not the process's own
    };

    // The application at a bundle directory, opened once per path.
    ApplicationIdentityRef identity(std::string_view bundlePath);
    ApplicationIdentityRef standaloneIdentity(std::int32_t pid, ProcessSampler& sampler);

    std::unique_ptr<ApplicationCatalog> m_catalog;
    const std::size_t m_maximumParentDepth = 16;
    std::unordered_map<std::int32_t, CachedIdentity> m_identityCache;
    std::unordered_map<std::string, ApplicationIdentityRef, StringHash, std::equal_to<>> m_applicationCache;
    std::vector<std::int32_t> m_walkChain;  // reused by every walk
};

} // namespace voltari

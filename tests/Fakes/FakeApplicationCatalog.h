// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/ApplicationCatalog.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace voltari::testing {

// Bundles, desktop applications and icons as a test declares them, with a record of what
// was asked. A directory that was not declared is not a bundle.
class FakeApplicationCatalog final : public ApplicationCatalog {
public:
    struct DesktopCall {
        std::int32_t pid = 0;
        std::optional<std::string> executablePath;
    };

    std::map<std::string, ApplicationBundle> bundles;                 // by directory
    std::map<std::int32_t, DesktopApplication> desktopApplicationsByPID;
    std::map<std::string, DesktopApplication> desktopApplicationsByPath;  // by executable path
    std::map<std::int32_t, IconRef> runningApplicationIcons;

    std::vector<std::string> openedBundles;
    std::vector<std::string> fileIconRequests;
    std::vector<DesktopCall> desktopCalls;

    // A bundle with an identifier and the given information keys.
    ApplicationBundle& addBundle(const std::string& directory, std::optional<std::string> identifier,
                                 PropertyMap info = {})
    {
        ApplicationBundle& bundle = bundles[directory];
        bundle.bundleIdentifier = std::move(identifier);
        bundle.infoDictionary = std::move(info);
        return bundle;
    }

    // The icon fileIcon() hands out for a path: its source is the path.
    static IconRef iconFor(const std::string& path) { return std::make_shared<const Icon>(Icon{path}); }

    std::optional<ApplicationBundle> openBundle(const std::string& directory) override
    {
        openedBundles.push_back(directory);
        const auto found = bundles.find(directory);
        if (found == bundles.end()) {
            return std::nullopt;
        }
        return found->second;
    }

    IconRef fileIcon(const std::string& path) override
    {
        fileIconRequests.push_back(path);
        return iconFor(path);
    }

    IconRef runningApplicationIcon(std::int32_t pid) override
    {
        const auto found = runningApplicationIcons.find(pid);
        return found == runningApplicationIcons.end() ? nullptr : found->second;
    }

    std::optional<DesktopApplication> desktopApplication(std::int32_t pid,
                                                         const std::optional<std::string>& executablePath) override
    {
        desktopCalls.push_back({pid, executablePath});
        if (const auto found = desktopApplicationsByPID.find(pid); found != desktopApplicationsByPID.end()) {
            return found->second;
        }
        if (executablePath) {
            if (const auto found = desktopApplicationsByPath.find(*executablePath);
                found != desktopApplicationsByPath.end()) {
                return found->second;
            }
        }
        return std::nullopt;
    }
};

} // namespace voltari::testing

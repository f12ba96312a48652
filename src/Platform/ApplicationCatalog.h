// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"
#include "Models/PropertyValue.h"

#include <cstdint>
#include <optional>
#include <string>

namespace voltari {

// An opened application bundle: its identifier and its information dictionary.
struct ApplicationBundle {
    std::optional<std::string> bundleIdentifier;
    PropertyMap infoDictionary;  // "CFBundleDisplayName", "CFBundleName", ...
};

// An installed application as a desktop environment lists it (a desktop entry on Linux).
struct DesktopApplication {
    std::string id;    // desktop file id, e.g. "org.gnome.Terminal.desktop"
    std::string name;  // localized display name
    IconRef icon;      // may be null
};

// Application bundles, desktop entries and their icons.
class ApplicationCatalog {
public:
    virtual ~ApplicationCatalog() = default;

    // None when the directory is not a bundle.
    virtual std::optional<ApplicationBundle> openBundle(const std::string& directory) = 0;
    virtual IconRef fileIcon(const std::string& path) = 0;
    // Null when no running application has that process identifier, or it has no icon.
    virtual IconRef runningApplicationIcon(std::int32_t pid) = 0;

    // The desktop application that process `pid` (running `executablePath`, when known)
    // belongs to, or none. Stands beside the bundle rule where applications are not bundles.
    virtual std::optional<DesktopApplication> desktopApplication(std::int32_t pid,
                                                                 const std::optional<std::string>& executablePath) = 0;
};

} // namespace voltari

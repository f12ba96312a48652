// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/ApplicationCatalog.h"
#include "Platform/Linux/FileDescriptor.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace voltari {

// The installed desktop entries (<data dir>/applications/**.desktop) as applications, and
// which of them a running process belongs to: the one its systemd app unit names, else the
// one whose Exec or TryExec program is its executable.
class DesktopApplicationCatalog final : public ApplicationCatalog {
public:
    // Installs show up within this long: one stat() per applications directory at most this
    // often, and a burst of files written by a package manager costs at most one rescan per
    // interval.
    static constexpr std::chrono::milliseconds kDefaultRescanInterval{5000};

    // `dataDirectories` most important first (see xdgDataDirectories); `executableSearchPath`
    // resolves an Exec program given without a '/'; `messagesLocale` picks the localized Name
    // ("de_DE.UTF-8", "sr_RS@latin", "" for none).
    DesktopApplicationCatalog(std::vector<std::filesystem::path> dataDirectories,
                              std::vector<std::filesystem::path> executableSearchPath, std::string messagesLocale,
                              std::filesystem::path procRoot = "/proc",
                              std::chrono::milliseconds rescanInterval = kDefaultRescanInterval);

    // Linux has no application bundles to speak of: always none.
    std::optional<ApplicationBundle> openBundle(const std::string& directory) override;
    // The theme's generic "application-x-executable", one icon for every path.
    IconRef fileIcon(const std::string& path) override;
    // Null: Linux keeps no registry of running applications' icons.
    IconRef runningApplicationIcon(std::int32_t pid) override;

    std::optional<DesktopApplication> desktopApplication(std::int32_t pid,
                                                         const std::optional<std::string>& executablePath) override;

private:
    struct DirectoryStamp {
        std::filesystem::path path;
        bool exists = false;
        std::int64_t modifiedSeconds = 0;
        std::int64_t modifiedNanoseconds = 0;
    };

    void scanIfStale();
    void scan();
    bool directoriesChanged() const;
    std::optional<std::string> resolveProgram(const std::string& program) const;
    const DesktopApplication* applicationForProgram(std::string_view executablePath) const;

    std::vector<std::filesystem::path> m_dataDirectories;
    std::vector<std::filesystem::path> m_executableSearchPath;
    std::vector<std::string> m_nameLocaleKeys;
    std::filesystem::path m_procRoot;
    FileDescriptor m_procRootFd;  // opened on first use; PID/cgroup is read relative to it
    std::chrono::milliseconds m_rescanInterval;

    bool m_scanned = false;
    std::chrono::steady_clock::time_point m_lastCheck{};
    std::vector<DirectoryStamp> m_directoryStamps;
    std::vector<DesktopApplication> m_applications;
    std::unordered_map<std::string, std::size_t> m_applicationByID;       // "org.gnome.Terminal.desktop"
    std::unordered_map<std::string, std::size_t> m_applicationByProgram;  // canonical executable path
    IconRef m_genericApplicationIcon;
};

// The XDG data directories, most important first: $XDG_DATA_HOME, else $HOME/.local/share;
// then each of $XDG_DATA_DIRS, else /usr/local/share and /usr/share. Relative entries are
// ignored, as the base directory rules require; duplicates keep their first place.
std::vector<std::filesystem::path> xdgDataDirectories(const std::optional<std::string>& dataHome,
                                                      const std::optional<std::string>& home,
                                                      const std::optional<std::string>& dataDirs);
std::vector<std::filesystem::path> xdgDataDirectoriesFromEnvironment();

// The absolute directories of a PATH value in order; unset means /usr/local/bin:/usr/bin:/bin.
std::vector<std::filesystem::path> executableSearchPath(const std::optional<std::string>& pathVariable);
std::vector<std::filesystem::path> executableSearchPathFromEnvironment();

// The locale that messages follow: the first non-empty of LC_ALL, LC_MESSAGES, LANG; "" when
// none is set.
std::string messagesLocale(const std::optional<std::string>& lcAll, const std::optional<std::string>& lcMessages,
                           const std::optional<std::string>& lang);
std::string messagesLocaleFromEnvironment();

} // namespace voltari

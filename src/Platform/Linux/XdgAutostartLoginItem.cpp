// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/XdgAutostartLoginItem.h"

#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/FileDescriptor.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {

namespace {

constexpr std::string_view kDesktopEntryGroup = "Desktop Entry";
constexpr std::string_view kApplicationName = "Voltari";
constexpr std::string_view kIconName = "voltari";  // the installed hicolor icon

// "<path>: <the system's text for errno>", as the C library words it for the current locale.
LoginItemError systemError(int errorNumber, const std::filesystem::path& path)
{
    char buffer[256];
    const char* text = ::strerror_r(errorNumber, buffer, sizeof buffer);  // glibc's variant
    return LoginItemError{path.string() + ": " + text};
}

// Creates `directory` and any missing parents with mode 0700, as the base directory rules ask.
std::optional<LoginItemError> makeDirectory(const std::filesystem::path& directory)
{
    if (::mkdir(directory.c_str(), 0700) == 0) {
        return std::nullopt;
    }
    const int mkdirError = errno;
    if (mkdirError == EEXIST) {
        struct stat info {};
        if (::stat(directory.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
            return std::nullopt;
        }
        return systemError(ENOTDIR, directory);
    }
    const std::filesystem::path parent = directory.parent_path();
    if (mkdirError == ENOENT && !parent.empty() && parent != directory) {
        if (auto error = makeDirectory(parent)) {
            return error;
        }
        if (::mkdir(directory.c_str(), 0700) == 0 || errno == EEXIST) {
            return std::nullopt;
        }
        return systemError(errno, directory);
    }
    return systemError(mkdirError, directory);
}

bool writeAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t written = ::write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A desktop entry is a few hundred bytes; a file far beyond that is not one we wrote.
constexpr std::size_t kMaximumEntryBytes = 1 << 20;

bool isReservedInExec(char c)
{
    switch (c) {
    case ' ': case '\t': case '\n': case '"': case '\'': case '\\': case '>': case '<': case '~':
    case '|': case '&': case ';': case '$': case '*': case '?': case '#': case '(': case ')': case '`':
        return true;
    default:
        return false;
    }
}

// A string value as written in the file: backslash and control characters escaped.
std::string escapedString(std::string_view text)
{
    std::string value;
    value.reserve(text.size() + 8);
    for (char c : text) {
        switch (c) {
        case '\\': value += "\\\\"; break;
        case '\n': value += "\\n"; break;
        case '\t': value += "\\t"; break;
        case '\r': value += "\\r"; break;
        default: value += c; break;
        }
    }
    return value;
}

} // namespace

std::string desktopEntryExecValue(const std::string& executablePath)
{
    // Command line level: an argument with a reserved character is double-quoted, with
    // " ` $ \ backslash-escaped inside; % is a field code everywhere, so a literal one is %%.
    bool quote = executablePath.empty();
    for (char c : executablePath) {
        quote = quote || isReservedInExec(c);
    }
    std::string argument;
    argument.reserve(executablePath.size() + 8);
    if (quote) {
        argument += '"';
    }
    for (char c : executablePath) {
        if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) {
            argument += '\\';
        } else if (c == '%') {
            argument += '%';
        }
        argument += c;
    }
    if (quote) {
        argument += '"';
    }

    // String level, undone by the reader first: a literal backslash ends up as four.
    return escapedString(argument);
}

std::filesystem::path xdgConfigHome(const char* xdgConfigHomeVariable, const char* homeVariable)
{
    // Relative values are invalid and ignored, as the base directory rules say.
    if (xdgConfigHomeVariable != nullptr && xdgConfigHomeVariable[0] == '/') {
        return xdgConfigHomeVariable;
    }
    if (homeVariable != nullptr && homeVariable[0] == '/') {
        return std::filesystem::path(homeVariable) / ".config";
    }
    return {};
}

std::filesystem::path xdgConfigHomeFromEnvironment()
{
    return xdgConfigHome(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

XdgAutostartLoginItem::XdgAutostartLoginItem(std::filesystem::path configHome, std::string desktopId,
                                             std::filesystem::path executablePath)
    : m_configHome(std::move(configHome))
    , m_autostartDirectory(m_configHome / "autostart")
    , m_entryPath(m_autostartDirectory / (desktopId + ".desktop"))
    , m_executablePath(std::move(executablePath))
{
}

LoginItemStatus XdgAutostartLoginItem::status()
{
    if (!m_configHome.is_absolute()) {
        return LoginItemStatus::notRegistered;
    }
    // Enabled only when the session will start it: an entry it cannot read, one without a
    // [Desktop Entry] group or a usable Exec, and one switched off do not start.
    const std::optional<std::string> contents = readWholeFile(AT_FDCWD, m_entryPath.c_str(), kMaximumEntryBytes);
    const std::optional<DesktopEntry> entry = contents ? parseDesktopEntry(*contents, {}) : std::nullopt;
    if (!entry || entry->hidden || !entry->autostartEnabled || !entry->exec || !execArguments(*entry->exec)) {
        return LoginItemStatus::notRegistered;
    }
    return LoginItemStatus::enabled;
}

std::optional<LoginItemError> XdgAutostartLoginItem::registerItem()
{
    if (!m_configHome.is_absolute()) {
        return systemError(ENOENT, "$XDG_CONFIG_HOME");
    }
    if (auto error = makeDirectory(m_autostartDirectory)) {
        return error;
    }

    std::string contents;
    contents.reserve(128);
    contents.append("[").append(kDesktopEntryGroup).append("]\n");
    contents.append("Type=Application\n");
    contents.append("Name=").append(kApplicationName).append("\n");
    contents.append("Exec=").append(desktopEntryExecValue(m_executablePath.string())).append("\n");
    // Once the program is gone (uninstalled, a build tree removed) the session skips the entry
    // instead of failing to start it at every login.
    contents.append("TryExec=").append(escapedString(m_executablePath.string())).append("\n");
    contents.append("Icon=").append(kIconName).append("\n");

    // A temporary file beside the entry, flushed, then renamed over it: a reader sees the old
    // entry or the whole new one, also after a crash. A leftover temporary does not end in
    // ".desktop", so the session never starts it.
    std::string temporaryPath = (m_autostartDirectory / ("." + m_entryPath.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkostemp(temporaryPath.data(), O_CLOEXEC);
    if (fd < 0) {
        return systemError(errno, m_autostartDirectory);
    }
    const auto discard = [&](int errorNumber) {
        ::unlink(temporaryPath.c_str());
        return systemError(errorNumber, m_entryPath);
    };
    // mkostemp creates 0600; an autostart entry is an ordinary, readable configuration file.
    ::fchmod(fd, 0644);
    if (!writeAll(fd, contents) || ::fsync(fd) != 0) {
        const int writeError = errno;
        ::close(fd);
        return discard(writeError);
    }
    if (::close(fd) != 0 && errno != EINTR) {
        return discard(errno);
    }
    if (::rename(temporaryPath.c_str(), m_entryPath.c_str()) != 0) {
        return discard(errno);
    }
    // Makes the rename itself durable; the entry is already in place, so a failure here is not one.
    const int directoryFd = ::open(m_autostartDirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        ::fsync(directoryFd);
        ::close(directoryFd);
    }
    return std::nullopt;
}

std::optional<LoginItemError> XdgAutostartLoginItem::unregisterItem()
{
    if (!m_configHome.is_absolute()) {
        return std::nullopt;
    }
    // ENOTDIR: a path component is no directory, so there is no entry either.
    if (::unlink(m_entryPath.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
        return systemError(errno, m_entryPath);
    }
    return std::nullopt;
}

} // namespace voltari

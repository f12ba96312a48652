// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <dirent.h>

namespace voltari {

// An owned descriptor, closed when it goes out of scope.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { reset(); }
    FileDescriptor(FileDescriptor&& other) noexcept : m_fd(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Gives up ownership: the caller closes it.
    int release()
    {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    void reset(int fd = -1);

private:
    int m_fd = -1;
};

// The names in a directory, "." and ".." and hidden entries left out.
class DirectoryListing {
public:
    // Takes ownership of `directory` (from openDirectory); invalid when it is.
    explicit DirectoryListing(FileDescriptor directory);
    ~DirectoryListing();
    DirectoryListing(const DirectoryListing&) = delete;
    DirectoryListing& operator=(const DirectoryListing&) = delete;

    bool valid() const { return m_dir != nullptr; }
    // The directory's descriptor, to open its entries relative to.
    int fd() const { return ::dirfd(m_dir); }
    // The next entry's name; null at the end.
    const char* next();

private:
    DIR* m_dir = nullptr;
};

// Something that keeps descriptors open as a cache (the /proc adapter's kept files) and can
// close some of them when the process runs out. Registered caches are asked, in turn, when
// an open in this module fails with EMFILE or ENFILE; the open is then tried again, so that
// running out never reads as a missing file while a cache still holds any.
class DescriptorCache {
public:
    // Closes some kept descriptors and keeps fewer from now on; false when it holds none.
    virtual bool releaseDescriptors() = 0;

protected:
    ~DescriptorCache() = default;
};
void registerDescriptorCache(DescriptorCache* cache);
void unregisterDescriptorCache(DescriptorCache* cache);

// Every adapter file is opened here: O_NONBLOCK, so that a FIFO in place of an attribute
// neither blocks the open nor the read; O_CLOEXEC and O_NOCTTY; and only a regular file is
// accepted (sysfs and procfs attributes are regular files). `path` is relative to
// `directoryFd` (AT_FDCWD, or any directory when `path` is absolute). Invalid on failure,
// with errno set (ENXIO for a file that is not regular).
FileDescriptor openRegularFile(int directoryFd, const char* path);
// A directory to open files relative to or to list.
FileDescriptor openDirectory(int directoryFd, const char* path);
// openat() with the same retry after releasing cached descriptors; for callers that need
// other flags (O_PATH, a write with O_NOFOLLOW). The flags are used as given.
int openWithRetry(int directoryFd, const char* path, int flags);

// One read from offset 0. sysfs and procfs produce an attribute whole on the first read, so a
// read that fills `buffer` may have been cut short and counts as unreadable. Absent on error.
std::optional<std::size_t> readFromStart(int fd, std::span<char> buffer);

// A small file's bytes in `buffer` (one read, as readFromStart); absent when it cannot be
// opened or read, or does not fit.
std::optional<std::size_t> readSmallFile(int directoryFd, const char* path, std::span<char> buffer);

// A one-line attribute without its trailing newline (other blanks kept: SMC types end in a
// space). Absent when readSmallFile is.
std::optional<std::string_view> readLine(int directoryFd, const char* path, std::span<char> buffer);

// An attribute with surrounding blanks trimmed; absent when unreadable or empty.
std::optional<std::string_view> readTrimmed(int directoryFd, const char* path, std::span<char> buffer);

// A whole regular file of at most `maximumBytes`, read until its end; absent when it cannot
// be opened or read, or is longer.
std::optional<std::string> readWholeFile(int directoryFd, const char* path, std::size_t maximumBytes);

// "PID/leaf": a process's file relative to a /proc root (the /proc adapter's and the
// catalog's cgroup reads go through the same root). `leaf` is cut at 16 characters.
class ProcessFilePath {
public:
    ProcessFilePath(std::int32_t pid, std::string_view leaf);
    const char* c_str() const { return m_text; }

private:
    char m_text[32];
};

// The whole of `text` as a decimal number; absent when anything else is there.
template <typename Number>
std::optional<Number> parseNumber(std::string_view text)
{
    Number value{};
    const char* end = text.data() + text.size();
    const auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// A decimal attribute (blanks around it allowed); absent when unreadable or not a number
// that fits `Number`.
template <typename Number>
std::optional<Number> readNumber(int directoryFd, const char* path)
{
    char buffer[64];
    const auto text = readTrimmed(directoryFd, path, buffer);
    return text ? parseNumber<Number>(*text) : std::nullopt;
}

} // namespace voltari

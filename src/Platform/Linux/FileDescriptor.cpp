// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/FileDescriptor.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <cerrno>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {

namespace {

// A function-local static is built on first use, so a cache that registers while another file's
// statics are still being initialised finds the mutex ready.
std::mutex& cacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Holds plain pointers and owns none of them, so a cache has to unregister before it is destroyed.
// Touch the list only with cacheMutex() held.
std::vector<DescriptorCache*>& caches()
{
    static std::vector<DescriptorCache*> registered;
    return registered;
}

// Asks the registered caches for descriptors until one gives some back. Runs only when the
// process is out of descriptors, where UBSan's vptr check cannot work (it probes the object's
// memory through a pipe) and would report every cache as invalid; hence not instrumented.
__attribute__((no_sanitize("vptr"))) bool releaseCachedDescriptors()
{
    // Held across the releaseDescriptors() calls, so unregisterDescriptorCache() waits for a
    // release in progress. The mutex is not recursive: a cache must not register or unregister
    // from inside releaseDescriptors().
    const std::lock_guard lock(cacheMutex());
    for (DescriptorCache* cache : caches()) {
        if (cache->releaseDescriptors()) {
            return true;
        }
    }
    return false;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

} // namespace

void FileDescriptor::reset(int fd)
{
    // Closes the old descriptor before storing the new one, so `fd` must not be the one already
    // held.
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = fd;
}

DirectoryListing::DirectoryListing(FileDescriptor directory)
{
    if (directory.valid()) {
        m_dir = ::fdopendir(directory.get());
        if (m_dir != nullptr) {
            // On success the stream owns the descriptor and closedir() closes it. On failure
            // `directory` keeps it and closes it when destroyed.
            directory.release();
        }
    }
}

DirectoryListing::~DirectoryListing()
{
    if (m_dir != nullptr) {
        ::closedir(m_dir);
    }
}

const char* DirectoryListing::next()
{
    // Needs a valid() listing. The name lives in the stream's storage, and a later call may
    // overwrite it.
    while (const dirent* entry = ::readdir(m_dir)) {
        if (entry->d_name[0] != '.') {
            return entry->d_name;
        }
    }
    return nullptr;
}

ProcessFilePath::ProcessFilePath(std::int32_t pid, std::string_view leaf)
{
    auto [end, error] = std::to_chars(m_text, m_text + 12, pid);
    (void)error;  // 12 characters hold any int32
    *end++ = '/';
    // Keeps one byte for the terminator. With pid 1234, "1234/" takes 5 of the 32 bytes, which
    // leaves room for 26 characters of `leaf`.
    const std::size_t length = std::min(leaf.size(), static_cast<std::size_t>(m_text + sizeof m_text - 1 - end));
    std::memcpy(end, leaf.data(), length);
    end[length] = '\0';
}

void registerDescriptorCache(DescriptorCache* cache)
{
    const std::lock_guard lock(cacheMutex());
    caches().push_back(cache);
}

void unregisterDescriptorCache(DescriptorCache* cache)
{
    const std::lock_guard lock(cacheMutex());
    std::erase(caches(), cache);
}

int openWithRetry(int directoryFd, const char* path, int flags)
{
    // Loops instead of retrying once, because another thread may take the freed descriptor first.
    // It ends when the open succeeds, fails for another reason, or no cache gives anything back.
    for (;;) {
        const int fd = ::openat(directoryFd, path, flags);
        if (fd >= 0 || (errno != EMFILE && errno != ENFILE)) {
            return fd;
        }
        // Closing cached descriptors can change errno, and the caller should see why the open
        // failed.
        const int error = errno;
        if (!releaseCachedDescriptors()) {
            errno = error;
            return -1;
        }
    }
}

FileDescriptor openRegularFile(int directoryFd, const char* path)
{
    FileDescriptor file(openWithRetry(directoryFd, path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid()) {
        return file;
    }
    struct stat status {};
    // Checks the opened descriptor, not the path, so the file tested is the file later read.
    if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        file.reset();
        // Set after reset(), whose close() could overwrite errno.
        errno = ENXIO;
    }
    return file;
}

FileDescriptor openDirectory(int directoryFd, const char* path)
{
    return FileDescriptor(openWithRetry(directoryFd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

std::optional<std::size_t> readFromStart(int fd, std::span<char> buffer)
{
    ssize_t count = 0;
    do {
        // pread leaves the file offset alone, so a descriptor kept open can be read again from the
        // start.
        count = ::pread(fd, buffer.data(), buffer.size(), 0);
    } while (count < 0 && errno == EINTR);
    // A 64-byte buffer therefore accepts at most 63 bytes, and an empty buffer always gives
    // absent.
    if (count < 0 || static_cast<std::size_t>(count) >= buffer.size()) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(count);
}

std::optional<std::size_t> readSmallFile(int directoryFd, const char* path, std::span<char> buffer)
{
    const FileDescriptor file = openRegularFile(directoryFd, path);
    if (!file.valid()) {
        return std::nullopt;
    }
    return readFromStart(file.get(), buffer);
}

std::optional<std::string_view> readLine(int directoryFd, const char* path, std::span<char> buffer)
{
    const auto size = readSmallFile(directoryFd, path, buffer);
    if (!size) {
        return std::nullopt;
    }
    // The view points into the caller's `buffer` and lasts only until that is reused.
    std::string_view text(buffer.data(), *size);
    // Removes one newline only: "ab \n" gives "ab ", and a lone "\n" gives an empty view, not an
    // absent one.
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<std::string_view> readTrimmed(int directoryFd, const char* path, std::span<char> buffer)
{
    const auto size = readSmallFile(directoryFd, path, buffer);
    if (!size) {
        return std::nullopt;
    }
    std::string_view text(buffer.data(), *size);
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (text.empty()) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> readWholeFile(int directoryFd, const char* path, std::size_t maximumBytes)
{
    const FileDescriptor file = openRegularFile(directoryFd, path);
    if (!file.valid()) {
        return std::nullopt;
    }
    std::string contents;
    std::array<char, 4096> buffer;
    for (;;) {
        const ssize_t count = ::read(file.get(), buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            return contents;
        }
        // Checked before appending, so `contents` never exceeds the limit. With a maximum of 5000
        // and 4096 bytes held, 904 more fit and 905 give absent.
        if (contents.size() + static_cast<std::size_t>(count) > maximumBytes) {
            return std::nullopt;
        }
        contents.append(buffer.data(), static_cast<std::size_t>(count));
    }
}

} // namespace voltari

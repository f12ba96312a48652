// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/FileDescriptor.h"

#include "Platform/InChildProcess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

namespace fs = std::filesystem;
using testing::inChildProcess;

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        std::string pattern = (fs::temp_directory_path() / "voltari-files-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "mkdtemp failed";
        }
        m_root = pattern;
    }
    ~ScratchDirectory() { fs::remove_all(m_root); }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    std::string path(const std::string& name) const { return (m_root / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(m_root / name) << text; }

private:
    fs::path m_root;
};

TEST(FileDescriptorTest, ReadsRegularFilesOnlyAndNeverBlocks)
{
    ScratchDirectory dir;
    dir.write("number", "42\n");
    dir.write("padded", "  -7 \n");
    dir.write("type", "flt \n");
    dir.write("empty", "");
    dir.write("long", std::string(100, '1'));
    dir.write("word", "Charging\n");
    ASSERT_EQ(::mkfifo(dir.path("fifo").c_str(), 0600), 0);
    fs::create_directory(dir.path("directory"));
    fs::create_symlink(dir.path("number"), dir.path("link"));
    fs::create_symlink(dir.path("gone"), dir.path("dangling"));

    // In a child: before the module, the FIFO's open blocked for good.
    EXPECT_TRUE(inChildProcess([&] {
        char buffer[64];
        const auto line = [&](const char* name) { return readLine(AT_FDCWD, dir.path(name).c_str(), buffer); };
        return readNumber<int>(AT_FDCWD, dir.path("number").c_str()) == 42
            && readNumber<int>(AT_FDCWD, dir.path("padded").c_str()) == -7
            && readNumber<int>(AT_FDCWD, dir.path("link").c_str()) == 42
            && readNumber<int>(AT_FDCWD, dir.path("word").c_str()) == std::nullopt
            && readNumber<int>(AT_FDCWD, dir.path("long").c_str()) == std::nullopt
            && readNumber<int>(AT_FDCWD, dir.path("fifo").c_str()) == std::nullopt
            && readNumber<int>(AT_FDCWD, dir.path("directory").c_str()) == std::nullopt
            && readNumber<int>(AT_FDCWD, dir.path("dangling").c_str()) == std::nullopt
            && readNumber<int>(AT_FDCWD, dir.path("empty").c_str()) == std::nullopt
            && line("type") == "flt " && line("empty") == "" && line("fifo") == std::nullopt
            && readWholeFile(AT_FDCWD, dir.path("fifo").c_str(), 1024) == std::nullopt;
    }));
}

TEST(FileDescriptorTest, ReadsAWholeFileUpToItsLimit)
{
    ScratchDirectory dir;
    const std::string text(10000, 'x');
    dir.write("big", text);
    EXPECT_EQ(readWholeFile(AT_FDCWD, dir.path("big").c_str(), 10000), text);
    EXPECT_EQ(readWholeFile(AT_FDCWD, dir.path("big").c_str(), 9999), std::nullopt);
    EXPECT_EQ(readWholeFile(AT_FDCWD, dir.path("missing").c_str(), 9999), std::nullopt);
}

// Gives back, one at a time, the descriptors that use up the limit. They live outside it:
// while the process is out of descriptors UBSan's vptr check cannot probe memory (it needs a
// pipe), so nothing here touches the cache object then but releaseDescriptors.
class FillerCache final : public DescriptorCache {
public:
    explicit FillerCache(std::vector<int>& fillers) : m_fillers(fillers) {}
    __attribute__((no_sanitize("vptr"))) bool releaseDescriptors() override
    {
        if (m_fillers.empty()) {
            return false;
        }
        ::close(m_fillers.back());
        m_fillers.pop_back();
        return true;
    }

private:
    std::vector<int>& m_fillers;
};

// Out of descriptors, an open asks the caches to give some back and tries again; without a
// cache that can, it fails with EMFILE rather than hiding the cause.
TEST(FileDescriptorTest, OutOfDescriptorsTheCachesGiveSomeBack)
{
    ScratchDirectory dir;
    dir.write("number", "5\n");
    EXPECT_TRUE(inChildProcess([&] {
        rlimit limit{};
        ::getrlimit(RLIMIT_NOFILE, &limit);
        limit.rlim_cur = 64;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            return false;
        }
        std::vector<int> fillers;
        fillers.reserve(64);
        FillerCache cache(fillers);
        for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) {
            fillers.push_back(fd);
        }
        const bool failsWithoutCache = !openRegularFile(AT_FDCWD, dir.path("number").c_str()).valid() && errno == EMFILE;
        registerDescriptorCache(&cache);
        const bool readsWithCache = readNumber<int>(AT_FDCWD, dir.path("number").c_str()) == 5;
        unregisterDescriptorCache(&cache);
        return failsWithoutCache && readsWithCache;
    }));
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/ProcessNaming.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace voltari {
namespace {

using namespace std::string_view_literals;

TEST(ProcessNamingTest, NamesAProcessAsItsUsersKnowIt)
{
    struct Case {
        std::optional<std::string_view> exeLink;
        std::optional<std::string_view> kernelName;
        std::optional<std::string_view> commandLine;  // arguments each ending in NUL
        std::optional<std::string> shown;
        bool readsCommandLine;
    };
    const Case cases[] = {
        // a long executable name, which the kernel cuts at 15 bytes
        {"/usr/libexec/voltari-dashboard", "voltari-dashboa", std::nullopt, "voltari-dashboard", false},
        {"/opt/Tricky App/bin/gnome-calculator-search-provider", "gnome-calculato", std::nullopt,
         "gnome-calculator-search-provider", false},
        // a whole kernel name is the name it was started by, not the link's target
        {"/usr/bin/dash", "sh", "sh\0-c\0sleep 5\0"sv, "sh", true},
        {"/usr/bin/python3.11", "python3", "python3\0"sv, "python3", true},
        {"/usr/bin/firefox-esr", "Web Content", std::nullopt, "Web Content", false},
        // interpreters running a script: the script's file name
        {"/usr/bin/python3.11", "python3", "/usr/bin/python3\0/usr/bin/update-manager\0--no-focus\0"sv,
         "update-manager", true},
        {"/usr/bin/python3.11", "python3", "python3\0-u\0-W\0ignore\0./sync_photos.py\0"sv, "sync_photos.py", true},
        {"/usr/bin/python3.11", "python3", "python3\0-m\0http.server\0""8000\0"sv, "http.server", true},
        {"/usr/bin/python3.11", "python3", "python3\0-c\0print(1)\0"sv, "python3", true},
        {"/usr/bin/nodejs", "node", "node\0--inspect\0/home/ana/app/server.js\0"sv, "server.js", true},
        {"/usr/bin/node", "node", "node\0-r\0ts-node/register\0main.ts\0"sv, "main.ts", true},
        {"/usr/bin/perl", "perl", "/usr/bin/perl\0-w\0/usr/sbin/deluser\0ana\0"sv, "deluser", true},
        {"/usr/bin/perl", "perl", "perl\0-e\0sleep 9\0"sv, "perl", true},
        {"/usr/bin/bash", "bash", "/bin/bash\0/home/ana/bin/backup-everything-nightly.sh\0"sv,
         "backup-everything-nightly.sh", true},
        {"/usr/bin/bash", "bash", "-bash\0"sv, "bash", true},                 // a login shell
        {"/usr/bin/bash", "bash", "bash\0--\0run.sh\0"sv, "run.sh", true},
        // A shell's own options: -e and -x are switches, -o takes a name, only -c is inline code.
        {"/usr/bin/bash", "bash", "bash\0-e\0-x\0build.sh\0"sv, "build.sh", true},
        {"/usr/bin/bash", "bash", "bash\0-o\0pipefail\0+x\0deploy.sh\0"sv, "deploy.sh", true},
        {"/usr/bin/dash", "sh", "sh\0-ec\0make all\0"sv, "sh", true},
        {"/usr/bin/bash", "bash", std::nullopt, "bash", true},                 // cmdline unreadable
        {"/usr/bin/ruby3.1", "ruby", "ruby\0/usr/bin/jekyll\0serve\0"sv, "jekyll", true},
        // a script read through a descriptor (bash <(...), a pipe) has no name of its own: not "3"
        {"/usr/bin/bash", "bash", "bash\0/dev/fd/3\0"sv, "bash", true},
        {"/usr/bin/bash", "bash", "bash\0/proc/self/fd/63\0"sv, "bash", true},
        {"/usr/bin/python3.11", "python3", "python3\0/dev/stdin\0"sv, "python3", true},
        // in memory, or deleted: the kernel's name
        {"/memfd:rust-analyzer (deleted)", "rust-analyzer", "rust-analyzer\0"sv, "rust-analyzer", true},
        {"/memfd:sealed-execution (deleted)", "memfd:sealed-e5", "/usr/lib/systemd/systemd-executor\0"sv,
         "systemd-executor", true},
        {"/memfd:sealed-execution (deleted)", "memfd:sealed-e5", std::nullopt, "memfd:sealed-e5", true},
        {"/usr/lib/firefox/firefox-bin-for-testing (deleted)", "firefox-bin-for", std::nullopt, "firefox-bin-for",
         false},
        // not readable (another user's, not dumpable, a kernel thread)
        {std::nullopt, "kworker/0:2-mm_", std::nullopt, "kworker/0:2-mm_", false},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt, false},
        {std::nullopt, "", std::nullopt, std::nullopt, false},
        {"relative/link", "odd", std::nullopt, "odd", false},
        {"/usr/bin/no-kernel-name", std::nullopt, std::nullopt, "no-kernel-name", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.exeLink.value_or("(none)")) + " / " + std::string(row.kernelName.value_or("(none)")));
        EXPECT_EQ(processDisplayName(row.exeLink, row.kernelName, row.commandLine), row.shown);
        if (row.exeLink) {
            EXPECT_EQ(processNameNeedsCommandLine(*row.exeLink), row.readsCommandLine);
        }
    }
}

// What tells a script apart, so that two scripts of one interpreter are two applications and
// one script run twice is one; interpreter options read as what they mean.
TEST(ProcessNamingTest, AScriptIsToldApartByItsOwnPath)
{
    using namespace std::string_view_literals;
    struct Case {
        std::string_view exeLink;
        std::string_view commandLine;
        std::optional<std::string_view> workingDirectory;
        std::optional<std::string> identity;
    };
    const Case cases[] = {
        {"/usr/bin/python3.11", "python3\0/home/ana/bin/sync_photos.py\0"sv, "/", "/home/ana/bin/sync_photos.py"},
        {"/usr/bin/python3.11", "python3\0backup_mail.py\0--all\0"sv, "/home/ana/bin", "/home/ana/bin/backup_mail.py"},
        {"/usr/bin/python3.11", "python3\0./tools/../bin/x.py\0"sv, "/home/ana", "/home/ana/bin/x.py"},
        {"/usr/bin/python3.11", "python3\0-X\0dev\0-W\0error\0/srv/app.py\0"sv, "/", "/srv/app.py"},
        {"/usr/bin/python3.11", "python3\0-Xdev\0-u\0-E\0/srv/app.py\0"sv, "/", "/srv/app.py"},
        {"/usr/bin/python3.11", "python3\0-m\0http.server\0""8000\0"sv, "/", "/usr/bin/python3.11 -m http.server"},
        {"/usr/bin/python3.11", "python3\0-\0"sv, "/", std::nullopt},
        {"/usr/bin/python3.11", "python3\0-c\0import x\0"sv, "/", std::nullopt},
        {"/usr/bin/python3.11", "python3\0"sv, "/", std::nullopt},
        {"/usr/bin/python3.11", "python3\0rel.py\0"sv, std::nullopt, "/usr/bin/python3.11 rel.py"},
        {"/usr/bin/perl", "perl\0-w\0/usr/sbin/deluser\0ana\0"sv, "/", "/usr/sbin/deluser"},
        {"/usr/bin/perl", "perl\0-E\0say 1\0"sv, "/", std::nullopt},
        {"/usr/bin/ruby3.1", "ruby\0-E\0UTF-8\0/usr/bin/jekyll\0"sv, "/", "/usr/bin/jekyll"},
        {"/usr/bin/node", "node\0-r\0ts-node/register\0main.ts\0"sv, "/srv", "/srv/main.ts"},
        {"/usr/bin/node", "node\0--eval\0x\0"sv, "/", std::nullopt},
        {"/usr/bin/bash", "bash\0-e\0build.sh\0"sv, "/src", "/src/build.sh"},
        {"/usr/bin/dash", "sh\0-c\0make\0"sv, "/", std::nullopt},
        {"/usr/bin/bash", "bash\0/dev/fd/63\0"sv, "/", std::nullopt},
        {"/usr/lib/jvm/java-17-openjdk-amd64/bin/java", "java\0-Xmx1g\0-cp\0lib/*\0-jar\0/opt/app/app.jar\0"sv,
         "/", "/opt/app/app.jar"},
        {"/usr/bin/make", "make\0-j4\0all\0"sv, "/", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.commandLine.substr(0, row.commandLine.find('\0', 9))));
        EXPECT_EQ(scriptIdentity(row.exeLink, row.commandLine, row.workingDirectory), row.identity);
    }
}

} // namespace
} // namespace voltari

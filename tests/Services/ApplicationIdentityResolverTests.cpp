// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Services/ApplicationIdentityResolver.h"
#include "Services/MonitorHarness.h"

#include <gtest/gtest.h>

namespace voltari {
namespace {

using testing::findApplication;
using testing::MonitorHarness;

// The first directory on the path whose name ends in .app is returned, whatever the case of the
// extension and with its spelling kept, so Outer.app wins over the Inner.app below it. The last
// component is the executable and never a candidate, which is why /opt/Example.app gives nothing.
TEST(ApplicationIdentityResolverTests, FindsTheOutermostApplicationDirectory)
{
    const struct {
        const char* path;
        std::optional<std::string> expected;
    } cases[] = {
        {"/Applications/Example.app/Contents/MacOS/example", "/Applications/Example.app"},
        {"/Applications/Outer.app/Contents/Support/Inner.app/Contents/MacOS/inner", "/Applications/Outer.app"},
        {"/Volumes/Tools/Big.APP/bin/tool", "/Volumes/Tools/Big.APP"},
        {"/opt/Mixed.App/run", "/opt/Mixed.App"},
        {"/usr/bin/zsh", std::nullopt},
        {"/opt/apps/application/run", std::nullopt},  // "app" inside a name is no extension
        {"/opt/Example.app", std::nullopt},           // the executable's own name does not count
        {"/opt/.app/run", std::nullopt},              // a hidden name has no extension
        {"/zsh", std::nullopt},
        {"zsh", std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.path);
        EXPECT_EQ(ApplicationIdentityResolver::outermostApplicationURL(testCase.path), testCase.expected);
    }
}

// A harness whose processes all used energy between its two refreshes.
struct WalkHarness : MonitorHarness {
    // The processes must already be in the kernel fake: the first refresh takes their starting
    // energy, and only what they burn before the second shows in the report. Processes left out of
    // busy are not resolved for their own sake, so a cache entry for one of them must come from
    // another's walk.
    ProcessEnergyMonitor::Report resolveAll(std::initializer_list<std::int32_t> busy)
    {
        sample();
        for (const std::int32_t pid : busy) {
            burn(pid, 1);
        }
        return sampleAfter(2);
    }

    // A process without an entry gives "(none)", which lets a test assert that a walk stored
    // nothing for it.
    std::string cachedID(std::int32_t pid) const
    {
        const ApplicationIdentity* identity = cachedIdentity(pid);
        return identity ? identity->id : "(none)";
    }
};

TEST(ApplicationIdentityResolverTests, NestedBundlesAreChargedToTheOuterOne)
{
    WalkHarness harness;
    harness.catalog->addBundle("/Applications/Outer.app", "com.example.outer",
                               {{"CFBundleDisplayName", "Outer Suite"}, {"CFBundleName", "Outer"}});
    harness.catalog->addBundle("/Applications/Outer.app/Contents/Support/Inner.app", "com.example.inner");
    harness.kernel->addProcess(30, "/Applications/Outer.app/Contents/Support/Inner.app/Contents/MacOS/inner");
    const auto report = harness.resolveAll({30});

    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_EQ(report.applications[0].id, "com.example.outer");
    EXPECT_EQ(report.applications[0].name, "Outer Suite");
    EXPECT_EQ(report.applications[0].icon->source, "/Applications/Outer.app");
    EXPECT_TRUE(harness.catalog->desktopCalls.empty());  // the bundle answered first
}

// Only the compiler, pid 102, is busy. Its walk goes 102, 101, 100: neither cc nor zsh lies in a
// bundle or is known to the desktop catalog, so the terminal's bundle two steps up answers.
TEST(ApplicationIdentityResolverTests, CommandsAreChargedToTheTerminalThatStartedThem)
{
    WalkHarness harness;
    harness.catalog->addBundle("/Applications/Terminal.app", "com.example.terminal", {{"CFBundleName", "Terminal"}});
    harness.kernel->addProcess(100, "/Applications/Terminal.app/Contents/MacOS/Terminal");
    harness.kernel->addProcess(101, "/bin/zsh", 100);
    harness.kernel->addProcess(102, "/usr/bin/cc", 101);
    const auto report = harness.resolveAll({102});

    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_EQ(report.applications[0].id, "com.example.terminal");
    // An application found at the end of a walk is stored for each process passed on the way, so
    // the idle shell and terminal have entries too.
    for (const std::int32_t pid : {100, 101, 102}) {
        EXPECT_EQ(harness.cachedID(pid), "com.example.terminal") << pid;
    }
    ASSERT_EQ(harness.catalog->desktopCalls.size(), 2u);  // cc and zsh, not the bundled terminal
    EXPECT_EQ(harness.catalog->desktopCalls[0].pid, 102);
    EXPECT_EQ(harness.catalog->desktopCalls[0].executablePath, "/usr/bin/cc");
    EXPECT_EQ(harness.catalog->desktopCalls[1].pid, 101);
}

// The chain 203, 202, 201, 200 holds no bundle, so the walk goes on until the desktop catalog
// knows the path of pid 200. Pid 204 has the same terminal as its parent, but its own bundle wins
// before a parent is considered.
TEST(ApplicationIdentityResolverTests, DesktopApplicationsStandWhereBundlesAreMissing)
{
    WalkHarness harness;
    const IconRef terminalIcon = std::make_shared<const Icon>(Icon{"utilities-terminal"});
    harness.catalog->desktopApplicationsByPath["/usr/libexec/gnome-terminal-server"] = {"org.gnome.Terminal.desktop",
                                                                                       "Terminal", terminalIcon};
    harness.kernel->addProcess(200, "/usr/libexec/gnome-terminal-server");
    harness.kernel->addProcess(201, "/usr/bin/bash", 200);
    harness.kernel->addProcess(202, "/usr/bin/make", 201);
    harness.kernel->addProcess(203, "/usr/bin/cc", 202);
    // A bundled program whose parent is a desktop application is still charged to its bundle.
    harness.catalog->addBundle("/home/u/Tool.app", "com.example.tool");
    harness.kernel->addProcess(204, "/home/u/Tool.app/tool", 200);
    const auto report = harness.resolveAll({203, 204});

    ASSERT_EQ(report.applications.size(), 2u);
    const AppEnergy* terminal = findApplication(report, "org.gnome.Terminal.desktop");
    ASSERT_TRUE(terminal);
    EXPECT_EQ(terminal->name, "Terminal");
    EXPECT_EQ(terminal->icon, terminalIcon);
    EXPECT_TRUE(findApplication(report, "com.example.tool"));
    for (const std::int32_t pid : {200, 201, 202, 203}) {
        EXPECT_EQ(harness.cachedID(pid), "org.gnome.Terminal.desktop") << pid;
    }
    // The bundle of pid 204 is found from its path, so the desktop catalog must not have been
    // asked about it.
    for (const auto& call : harness.catalog->desktopCalls) {
        EXPECT_NE(call.pid, 204);
    }
}

// For each process the walk tries the bundle, then the desktop catalog, then the parent. Pid 301
// has no path to find a bundle in, yet the catalog knows its pid, so the bundled launcher above it
// must play no part.
TEST(ApplicationIdentityResolverTests, ADesktopAnswerEndsTheWalkBeforeTheParent)
{
    WalkHarness harness;
    harness.catalog->addBundle("/Applications/Launcher.app", "com.example.launcher");
    harness.kernel->addProcess(300, "/Applications/Launcher.app/launcher");
    auto& editor = harness.kernel->addProcess(301, "/opt/editor/editor", 300);
    editor.path.reset();  // unreadable path: asked by identifier alone
    harness.catalog->desktopApplicationsByPID[301] = {"org.example.Editor.desktop", "Editor", nullptr};
    const auto report = harness.resolveAll({301});

    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_EQ(report.applications[0].id, "org.example.Editor.desktop");
    ASSERT_EQ(harness.catalog->desktopCalls.size(), 1u);
    // The missing path is handed on as absent, not as an empty string.
    EXPECT_EQ(harness.catalog->desktopCalls[0].executablePath, std::nullopt);
    EXPECT_TRUE(harness.catalog->openedBundles.empty());
    EXPECT_EQ(harness.cachedID(300), "(none)");  // the walk never reached it
}

// Without an application the identity is built from the process itself: "process:" and its path,
// else "process:" and its name, else "pid:" and its number. The name shown for /usr/bin/xterm is
// its last component.
TEST(ApplicationIdentityResolverTests, ProcessesOutsideAnyApplicationStandAlone)
{
    WalkHarness harness;
    const IconRef windowIcon = std::make_shared<const Icon>(Icon{"xterm-color"});
    harness.catalog->runningApplicationIcons[400] = windowIcon;
    harness.kernel->addProcess(400, "/usr/bin/xterm", 1);
    // Even when the first process is listed and known, the walk does not go on to it.
    harness.kernel->addProcess(1, "/sbin/init", 0);
    // If the walk reached pid 1, pid 400 would be charged to init.desktop and the lookup of
    // process:/usr/bin/xterm below would fail.
    harness.catalog->desktopApplicationsByPID[1] = {"init.desktop", "Init", nullptr};
    auto& nameless = harness.kernel->addProcess(401, "/usr/bin/unused", 0);
    nameless.path.reset();
    nameless.name = "kthreadish";
    harness.kernel->addProcess(402, "/usr/bin/orphan", 9999);  // parent of another user: no record
    const auto report = harness.resolveAll({400, 401, 402});

    const AppEnergy* xterm = findApplication(report, "process:/usr/bin/xterm");
    ASSERT_TRUE(xterm);
    EXPECT_EQ(xterm->name, "xterm");
    EXPECT_EQ(xterm->icon, windowIcon);
    const AppEnergy* byName = findApplication(report, "process:kthreadish");
    ASSERT_TRUE(byName);
    EXPECT_EQ(byName->name, "kthreadish");
    EXPECT_EQ(byName->icon, nullptr);
    EXPECT_TRUE(findApplication(report, "process:/usr/bin/orphan"));

    // An identifier missing from the refresh's records.
    ApplicationIdentityResolver resolver(std::make_unique<testing::FakeApplicationCatalog>());
    ProcessSampler noRecords(std::make_unique<testing::FakeKernelProcessInfo>());
    // Nothing was sampled here, so 5150 has neither path, name nor parent and the last fallback
    // applies.
    const ApplicationIdentity missing = *resolver.applicationIdentity(5150, noRecords);
    EXPECT_EQ(missing.id, "pid:5150");
    EXPECT_EQ(missing.name, "PID 5150");
    EXPECT_EQ(missing.icon, nullptr);
}

// Pid 500 is its own parent, and 510, 511, 512 lead back to 510. The walk has to notice that it
// has been somewhere before and then fall back to the process it started from, not the last one
// visited.
TEST(ApplicationIdentityResolverTests, WalksThatLoopEndInTheStartingProcess)
{
    WalkHarness harness;
    harness.kernel->addProcess(500, "/usr/bin/self", 500);
    harness.kernel->addProcess(510, "/usr/bin/ping", 511);
    harness.kernel->addProcess(511, "/usr/bin/pong", 512);
    harness.kernel->addProcess(512, "/usr/bin/pang", 510);
    const auto report = harness.resolveAll({500, 510});

    EXPECT_TRUE(findApplication(report, "process:/usr/bin/self"));
    EXPECT_TRUE(findApplication(report, "process:/usr/bin/ping"));
    EXPECT_EQ(harness.catalog->desktopCalls.size(), 4u);  // self once, each of the cycle once
    EXPECT_EQ(harness.cachedID(510), "process:/usr/bin/ping");
    EXPECT_EQ(harness.cachedID(511), "(none)");  // its own identity is not ping's
}

// The limit counts the starting process. With length 16 the bundle is pid 1015, the sixteenth
// process from pid 1000, and is still found. With length 17 it is pid 1016, one step too far, and
// pid 1000 stands alone.
TEST(ApplicationIdentityResolverTests, WalksStopAfterSixteenProcesses)
{
    for (const int chainLength : {16, 17}) {
        SCOPED_TRACE(chainLength);
        // A new harness for each length keeps entries stored by the first walk from answering the
        // second.
        WalkHarness harness;
        // pid 1000 is the process asked about; its ancestors climb to the bundled one.
        const std::int32_t bundled = 1000 + chainLength - 1;
        harness.catalog->addBundle("/opt/Root.app", "com.example.root");
        harness.kernel->addProcess(bundled, "/opt/Root.app/root");
        for (std::int32_t pid = bundled - 1; pid >= 1000; --pid) {
            harness.kernel->addProcess(pid, "/usr/bin/link" + std::to_string(pid), static_cast<std::uint32_t>(pid + 1));
        }
        const auto report = harness.resolveAll({1000});
        ASSERT_EQ(report.applications.size(), 1u);
        EXPECT_EQ(report.applications[0].id, chainLength == 16 ? "com.example.root" : "process:/usr/bin/link1000");
    }
}

// The walk of pid 602 passes 601 and ends at 600, leaving an entry for all three. The next report
// then needs pid 603, which has no entry but has 601 as its parent, and pid 601 itself.
TEST(ApplicationIdentityResolverTests, LaterProcessesAnswerFromTheApplicationsFoundByEarlierWalks)
{
    WalkHarness harness;
    harness.catalog->addBundle("/Applications/Terminal.app", "com.example.terminal");
    harness.kernel->addProcess(600, "/Applications/Terminal.app/Terminal");
    harness.kernel->addProcess(601, "/bin/zsh", 600);
    harness.kernel->addProcess(602, "/usr/bin/cc", 601);
    harness.kernel->addProcess(603, "/usr/bin/ld", 601);
    harness.resolveAll({602});
    const std::size_t walkCalls = harness.catalog->desktopCalls.size();

    harness.burn(603, 1);
    harness.burn(601, 1);
    const auto report = harness.sampleAfter(2);

    // ld stops at the shell's entry: asked about itself only, the bundle not opened again;
    // the shell answers from its own entry.
    EXPECT_EQ(harness.catalog->desktopCalls.size(), walkCalls + 1);
    EXPECT_EQ(harness.catalog->desktopCalls.back().pid, 603);
    // Still one after both reports: the bundle and its icon come from the first walk.
    EXPECT_EQ(harness.catalog->openedBundles.size(), 1u);
    EXPECT_EQ(harness.catalog->fileIconRequests.size(), 1u);
    EXPECT_EQ(harness.cachedID(603), "com.example.terminal");
    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_EQ(report.applications[0].id, "com.example.terminal");
}

// A found application may be stored for the whole chain, but a process that stands alone speaks
// only for itself. If the walk of pid 901 stored its result for 900 as well, wireplumber would be
// charged to pipewire through their shared parent.
TEST(ApplicationIdentityResolverTests, ProcessesUnderASharedParentOutsideApplicationsKeepTheirOwnNames)
{
    WalkHarness harness;
    // Services of the user's service manager, and commands of one shell, outside any application.
    harness.kernel->addProcess(900, "/usr/lib/systemd/systemd", 1);
    harness.kernel->addProcess(901, "/usr/bin/pipewire", 900);
    harness.kernel->addProcess(902, "/usr/bin/wireplumber", 900);
    harness.kernel->addProcess(910, "/usr/bin/bash", 900);
    harness.kernel->addProcess(911, "/usr/bin/yes", 910);
    harness.kernel->addProcess(912, "/usr/bin/top", 910);
    harness.resolveAll({901, 911});

    for (const std::int32_t pid : {902, 912, 910, 900}) {
        harness.burn(pid, 1);
    }
    const auto report = harness.sampleAfter(2);
    for (const char* id : {"process:/usr/bin/wireplumber", "process:/usr/bin/top", "process:/usr/bin/bash",
                           "process:/usr/lib/systemd/systemd"}) {
        EXPECT_TRUE(findApplication(report, id)) << id;
    }

    // A parent known to stand alone ends the walk: nothing above it is asked about again.
    harness.kernel->addProcess(913, "/usr/bin/du", 910);
    // Pid 913 needs a refresh before it burns energy, as its use is measured against that earlier
    // reading.
    harness.sampleAfter(2);
    const std::size_t walkCalls = harness.catalog->desktopCalls.size();
    harness.burn(913, 1);
    // The report is a temporary, so the pointer found in it is only tested here and not kept.
    EXPECT_TRUE(findApplication(harness.sampleAfter(2), "process:/usr/bin/du"));
    ASSERT_EQ(harness.catalog->desktopCalls.size(), walkCalls + 1);
    EXPECT_EQ(harness.catalog->desktopCalls.back().pid, 913);
}

// The new process has the same pid but another path, and its last argument is 2 instead of 1. The
// old entry must not outlive its process, or /usr/bin/new would be charged to com.example.old.
TEST(ApplicationIdentityResolverTests, AReusedIdentifierIsResolvedAfresh)
{
    WalkHarness harness;
    harness.catalog->addBundle("/Applications/Old.app", "com.example.old");
    harness.kernel->addProcess(700, "/Applications/Old.app/old", 1, 1);
    harness.resolveAll({700});
    EXPECT_EQ(harness.cachedID(700), "com.example.old");

    harness.kernel->addProcess(700, "/usr/bin/new", 1, 2);
    // This refresh meets the new process and takes its starting energy; only the next one can
    // report what it burned.
    harness.sampleAfter(2);
    harness.burn(700, 1);
    const auto report = harness.sampleAfter(2);
    ASSERT_EQ(report.applications.size(), 1u);
    EXPECT_EQ(report.applications[0].id, "process:/usr/bin/new");
}

// The id is the bundle's identifier, else its path. The name is CFBundleDisplayName, else
// CFBundleName, else the directory's name without its last extension, so My.Example.app becomes
// My.Example.
TEST(ApplicationIdentityResolverTests, BundlesAreNamedFromTheirKeysThenTheirDirectory)
{
    const struct {
        const char* label;
        // False leaves the bundle out of the catalog: the path still ends in .app, but nothing can
        // be opened there.
        bool opens;
        std::optional<std::string> identifier;
        PropertyMap info;
        std::string expectedID;
        std::string expectedName;
    } cases[] = {
        {"display name first", true, "com.a", {{"CFBundleDisplayName", "Shown"}, {"CFBundleName", "Plain"}}, "com.a",
         "Shown"},
        {"bundle name next", true, "com.a", {{"CFBundleName", "Plain"}}, "com.a", "Plain"},
        {"a name that is no text is missing", true, "com.a",
         {{"CFBundleDisplayName", std::int64_t{7}}, {"CFBundleName", "Plain"}}, "com.a", "Plain"},
        {"an empty name is a name", true, "com.a", {{"CFBundleDisplayName", ""}, {"CFBundleName", "Plain"}}, "com.a",
         ""},
        {"no names: the directory", true, "com.a", {}, "com.a", "My.Example"},
        {"no identifier: the path", true, std::nullopt, {{"CFBundleName", "Plain"}}, "/opt/My.Example.app", "Plain"},
        {"not a bundle", false, std::nullopt, {}, "/opt/My.Example.app", "My.Example"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.label);
        WalkHarness harness;
        if (testCase.opens) {
            harness.catalog->addBundle("/opt/My.Example.app", testCase.identifier, testCase.info);
        }
        harness.kernel->addProcess(800, "/opt/My.Example.app/Contents/MacOS/example");
        harness.kernel->addProcess(801, "/opt/My.Example.app/Contents/MacOS/helper", 1);
        const auto report = harness.resolveAll({800, 801});

        ASSERT_EQ(report.applications.size(), 1u);  // both processes, one bundle
        EXPECT_EQ(report.applications[0].id, testCase.expectedID);
        EXPECT_EQ(report.applications[0].name, testCase.expectedName);
        // Each process contributes 1 W, so a lost or doubly counted one would show.
        EXPECT_NEAR(report.applications[0].watts, 2, 1e-9);
        EXPECT_EQ(report.applications[0].icon->source, "/opt/My.Example.app");
        // The fake records attempts, so the count is 1 for the case that does not open as well: a
        // failure is remembered and not tried again for pid 801.
        EXPECT_EQ(harness.catalog->openedBundles.size(), 1u);  // once per bundle path
    }
}

} // namespace
} // namespace voltari

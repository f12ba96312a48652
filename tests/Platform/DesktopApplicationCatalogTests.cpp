// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/DesktopApplicationCatalog.h"
#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/SystemdUnitName.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace voltari {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;
using Paths = std::vector<fs::path>;

// The build supplies the macro. Below this directory, applications/home and applications/system
// are copied into a fresh temporary root for each fixture test, while proc-cgroup is handed to the
// catalog where it stands. The process ids in the tables further down therefore refer to data kept
// there, not to live processes.
const fs::path kFixtures = VOLTARI_FIXTURES_DIR;
// The prefix holds two slices and a service of its own. The rows below that expect no ids also
// prove that none of these enclosing units is ever taken for an application.
const std::string kUserManager = "/user.slice/user-1000.slice/user@1000.service";

// ---- unit names -------------------------------------------------------------------------

TEST(SystemdUnitNameTests, UnitNamesGiveApplicationIDs)
{
    // The ids are candidates in order of preference, and comparing vectors checks that order too.
    // An empty list means the unit does not name an application.
    struct Case {
        std::string unit;
        Strings ids;
    };
    // Take app-gnome-org.gnome.Terminal-1234.scope: without the app- prefix, the .scope suffix and
    // the final -1234, gnome-org.gnome.Terminal remains. Its first dash may end a launcher name,
    // so the part after it comes first and the whole string second. The kde4 row expects a single
    // id: an escaped dash treated as a separator would add a wrong candidate, okular. A doubled
    // backslash in these literals is one backslash in the unit name.
    const std::vector<Case> cases = {
        // GNOME: launcher "gnome", pid; the launcher cannot be told from an id's first word
        {"app-gnome-org.gnome.Terminal-1234.scope", {"org.gnome.Terminal", "gnome-org.gnome.Terminal"}},
        {"app-gnome-org.gnome.Nautilus.desktop-77.scope", {"org.gnome.Nautilus", "gnome-org.gnome.Nautilus"}},
        // KDE: no launcher, 128-bit hex random
        {"app-org.kde.konsole@0123456789abcdef0123456789abcdef.service", {"org.kde.konsole"}},
        {"app-org.kde.konsole-0123456789abcdef0123456789abcdef.scope", {"org.kde.konsole"}},
        {"app-firefox.service", {"firefox"}},
        {"app-flatpak-org.flatpak.Example-4321.scope", {"org.flatpak.Example", "flatpak-org.flatpak.Example"}},
        {"snap.notes.notes-6c8a3e2f-7b1d-4e5a-9f0c-2d4b6a8e1c3f.scope", {"notes_notes"}},
        {"snap.my-snap.my-app-6c8a3e2f-7b1d-4e5a-9f0c-2d4b6a8e1c3f.scope", {"my-snap_my-app"}},
        {"snap.notes.hook.configure-6c8a3e2f-7b1d-4e5a-9f0c-2d4b6a8e1c3f.scope", {}},
        // \x2d is an escaped '-' inside the id, never a separator
        {"app-gnome-org.example.dash\\x2dapp-999.scope", {"org.example.dash-app", "gnome-org.example.dash-app"}},
        {"app-kde4\\x2dokular@abc123.service", {"kde4-okular"}},
        {"app-org.example.Sync@autostart.service", {"org.example.Sync"}},
        {"app-org.example.Sync-autostart.service", {"org.example.Sync"}},
        // a launcher that does not escape
        {"app-code-insiders-55.scope", {"insiders", "code-insiders"}},
        {"app-org.gnome.Terminal.slice", {"org.gnome.Terminal"}},
        // not application units
        {"session.slice", {}},
        {"app.slice", {}},
        {"vte-spawn-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0.scope", {}},
        {"gnome-terminal-server.service", {}},
        {"org.gnome.Shell@wayland.service", {}},
        {"init.scope", {}},
        {"app-foo.scope", {}},             // a scope always ends in a random part
        {"app--1234.scope", {}},           // no id
        {"app-foo-bar_baz.scope", {}},     // the random part is alphanumeric
        {"snap.notes.scope", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applicationIdsFromUnitName(c.unit), c.ids) << c.unit;
    }
}

TEST(SystemdUnitNameTests, CgroupPathsGiveLeafThenEnclosingAppSlices)
{
    struct Case {
        std::string path;
        Strings ids;
    };
    // The ids run from the leaf outwards, so Inner precedes Outer. A leaf such as
    // vte-spawn-5a6b7c8d.scope gives nothing by itself, and the id then comes from the app- slice
    // around it. The same kind of leaf under session.slice has no such slice and yields an empty
    // list.
    const std::vector<Case> cases = {
        {kUserManager + "/app.slice/app-org.kde.konsole@0123456789abcdef.service", {"org.kde.konsole"}},
        {kUserManager + "/app.slice/app-org.gnome.Terminal.slice/vte-spawn-5a6b7c8d.scope", {"org.gnome.Terminal"}},
        {kUserManager + "/app.slice/app-org.gnome.Terminal.slice/gnome-terminal-server.service", {"org.gnome.Terminal"}},
        {kUserManager + "/app.slice/app-org.example.Outer.slice/app-org.example.Inner-12.scope",
         {"org.example.Inner", "org.example.Outer"}},
        {kUserManager + "/session.slice/vte-spawn-0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0.scope", {}},
        {kUserManager + "/init.scope", {}},
        {"/user.slice/user-1000.slice/session-2.scope", {}},
        {"/", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(applicationIdsFromCgroupPath(c.path), c.ids) << c.path;
    }
}

TEST(SystemdUnitNameTests, UnifiedCgroupPathIsTheZeroLine)
{
    // Each line has the form hierarchy:controllers:path, and the unified hierarchy is the one
    // numbered 0 with no controllers. It may stand anywhere in the text, and the newline is not
    // part of the result. A file with only numbered v1 lines gives nullopt, which stays distinct
    // from the valid root path "/".
    EXPECT_EQ(unifiedCgroupPath("0::/user.slice/a.scope\n"), "/user.slice/a.scope");
    EXPECT_EQ(unifiedCgroupPath("12:pids:/x\n1:name=systemd:/y\n0::/z\n"), "/z");
    EXPECT_EQ(unifiedCgroupPath("0::/"), "/");
    EXPECT_EQ(unifiedCgroupPath("12:pids:/x\n1:name=systemd:/y\n"), std::nullopt);
    EXPECT_EQ(unifiedCgroupPath(""), std::nullopt);
}

TEST(SystemdUnitNameTests, UnescapeDecodesHexBytesOnly)
{
    // The input holds a literal backslash, x and two hex digits, in either letter case. Decoding
    // works byte by byte, so the three escapes in the second check join into one UTF-8 character.
    // A sequence cut short or with non-hex digits is kept unchanged, as is \n, which is not an
    // escape here.
    EXPECT_EQ(unescapeUnitName("a\\x2db\\x2Fc"), "a-b/c");
    EXPECT_EQ(unescapeUnitName("\\xe2\\x82\\xac"), "\xe2\x82\xac");
    EXPECT_EQ(unescapeUnitName("a\\x2"), "a\\x2");
    EXPECT_EQ(unescapeUnitName("a\\xzz\\n"), "a\\xzz\\n");
}

// ---- desktop entry text -----------------------------------------------------------------

TEST(DesktopEntryTests, LocalizedNameFollowsTheLocaleOrder)
{
    // Name[sr] comes before both the plain Name and the more specific keys. Taking the first
    // acceptable line would therefore give sr for sr_RS, and letting a later plain Name overwrite
    // a translation would give plain for sr. The Name in the action group must not replace either.
    const std::string text = "[Desktop Entry]\n"
                             "Name[sr]=sr\n"
                             "Name=plain\n"
                             "Name[sr@latin]=sr@latin\n"
                             "Name[sr_RS]=sr_RS\n"
                             "Name[sr_RS@latin]=sr_RS@latin\n"
                             "Name[de_AT]=de_AT\n"
                             "Type=Application\n"
                             "[Desktop Action window]\n"
                             "Name=action\n";
    struct Case {
        std::string locale;
        std::string name;
    };
    // For sr_ME@latin the keys tried are sr_ME@latin, sr_ME, sr@latin and sr. The text has neither
    // of the first two, so sr@latin wins over the less specific sr. Where no key matches, or the
    // locale gives no keys, the untranslated Name is used.
    const std::vector<Case> cases = {
        {"sr_RS.UTF-8@latin", "sr_RS@latin"},
        {"sr_RS.UTF-8", "sr_RS"},
        {"sr_ME@latin", "sr@latin"},
        {"sr_ME", "sr"},
        {"sr@ijekavian", "sr"},
        {"de_DE.UTF-8", "plain"},  // de_AT is no match for de_DE
        {"de", "plain"},
        {"C.UTF-8", "plain"},
        {"", "plain"},
    };
    for (const Case& c : cases) {
        // The two functions work as a pair: the first turns the locale into keys ordered from most
        // to least specific, and the parser lets the earliest key that is present decide, whatever
        // the order of lines in the text.
        const Strings keys = nameLocaleKeys(c.locale);
        const std::optional<DesktopEntry> entry = parseDesktopEntry(text, keys);
        ASSERT_TRUE(entry) << c.locale;
        EXPECT_EQ(entry->name, c.name) << c.locale;
    }
}

TEST(DesktopEntryTests, LocaleKeys)
{
    // The codeset is dropped, and the remaining parts are combined from most to least specific.
    // With a modifier but no territory only two keys are left. C, POSIX and an empty locale give
    // no keys, which makes the parser fall back to the plain Name.
    EXPECT_EQ(nameLocaleKeys("sr_RS.UTF-8@latin"), (Strings{"sr_RS@latin", "sr_RS", "sr@latin", "sr"}));
    EXPECT_EQ(nameLocaleKeys("de_DE"), (Strings{"de_DE", "de"}));
    EXPECT_EQ(nameLocaleKeys("fr@euro"), (Strings{"fr@euro", "fr"}));
    EXPECT_EQ(nameLocaleKeys("pt.UTF-8"), (Strings{"pt"}));
    EXPECT_EQ(nameLocaleKeys("C"), Strings{});
    EXPECT_EQ(nameLocaleKeys("POSIX"), Strings{});
    EXPECT_EQ(nameLocaleKeys(""), Strings{});
}

TEST(DesktopEntryTests, ReadsTheDesktopEntryGroupOnly)
{
    // The group header and the Type line end in CRLF, and Type also has spaces around the equals
    // sign; neither may leak into the value. The file text Disk\sUsage\\Analyzer decodes to a
    // space and a single backslash. Of two equal keys the first wins, and the Exec of the later
    // action group must not replace the one read here.
    const std::string text = "# comment\n"
                             "[Other Group]\n"
                             "Name=not this\n"
                             "[Desktop Entry]\r\n"
                             "Type = Application\r\n"
                             "Name=Disk\\sUsage\\\\Analyzer\n"
                             "Name=second Name is ignored\n"
                             "Icon=/opt/app/icon.png\n"
                             "Exec=\"/opt/My App/app\" %F\n"
                             "TryExec=app\n"
                             "NoDisplay=true\n"
                             "Hidden=false\n"
                             "Terminal=True\n"
                             "[Desktop Action x]\n"
                             "Exec=other\n";
    const std::optional<DesktopEntry> entry = parseDesktopEntry(text, {});
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type, "Application");
    EXPECT_EQ(entry->name, "Disk Usage\\Analyzer");
    EXPECT_EQ(entry->icon, "/opt/app/icon.png");
    // The quotes and the %F survive parsing, because splitting the command line is left to
    // execArguments.
    EXPECT_EQ(entry->exec, "\"/opt/My App/app\" %F");
    EXPECT_EQ(entry->tryExec, "app");
    EXPECT_TRUE(entry->noDisplay);
    EXPECT_FALSE(entry->hidden);
    EXPECT_FALSE(entry->terminal);  // booleans are exactly "true" or "false"

    // Text without a [Desktop Entry] group gives no entry at all, not an entry with empty fields.
    EXPECT_FALSE(parseDesktopEntry("[Desktop Action x]\nName=a\n", {}));
    EXPECT_FALSE(parseDesktopEntry("", {}));
}

TEST(DesktopEntryTests, StringEscapes)
{
    EXPECT_EQ(decodeDesktopEntryString("a\\sb\\nc\\td\\re\\\\f"), "a b\nc\td\re\\f");
    // An unknown escape keeps its backslash, and a lone backslash at the end is kept as well.
    EXPECT_EQ(decodeDesktopEntryString("keep \\q and trailing \\"), "keep \\q and trailing \\");
    // The input is two backslashes and an s. Reading from left to right, the pair becomes one
    // backslash and the s stays a letter. Replacing \s first would wrongly give a backslash
    // followed by a space.
    EXPECT_EQ(decodeDesktopEntryString("\\\\s"), "\\s");
}

TEST(DesktopEntryTests, ExecArguments)
{
    struct Case {
        std::string exec;
        std::optional<Strings> arguments;
    };
    // Quotes group text but do not end an argument, so a"b c"d is the single argument "ab cd".
    // Inside quotes a backslash escapes the double quote, the dollar sign, the backtick and the
    // backslash itself. Field codes such as %u pass through unexpanded. An unclosed quote or a
    // line without any word gives nullopt instead of an empty list, so a caller that gets a list
    // can rely on a program name.
    const std::vector<Case> cases = {
        {"browser %u", Strings{"browser", "%u"}},
        {"  /usr/bin/browser   --new-window  ", Strings{"/usr/bin/browser", "--new-window"}},
        {"\"/opt/Disk Usage/analyzer\" %F", Strings{"/opt/Disk Usage/analyzer", "%F"}},
        {"sh -c \"echo \\\"hi\\\" \\$HOME \\\\ \\`x\\`\"", Strings{"sh", "-c", "echo \"hi\" $HOME \\ `x`"}},
        {"a\"b c\"d", Strings{"ab cd"}},
        {"\"unterminated", std::nullopt},
        {"   ", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(execArguments(c.exec), c.arguments) << c.exec;
    }
}

// ---- environment ------------------------------------------------------------------------

TEST(DesktopApplicationEnvironmentTests, DataDirectories)
{
    using O = std::optional<std::string>;
    // nullopt stands for an unset variable and "" for one that is set but empty. The rows expect
    // both to lead to the same defaults.
    struct Case {
        O dataHome;
        O home;
        O dataDirs;
        Paths directories;
    };
    // Relative and empty items are dropped, a trailing slash is removed, and a repeated directory
    // keeps only its first place. In the fourth row there is neither a usable data home nor a home
    // directory, so no user directory appears, and "rel:/usr/share::/usr/share" shrinks to
    // /usr/share alone. The order matters, since the catalog lets earlier directories win.
    const std::vector<Case> cases = {
        {std::nullopt, "/home/u", std::nullopt, {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
        {"/data", "/home/u", "/opt/share:/usr/share/", {"/data", "/opt/share", "/usr/share"}},
        {"relative", "/home/u", "", {"/home/u/.local/share", "/usr/local/share", "/usr/share"}},
        {"", std::nullopt, "rel:/usr/share::/usr/share", {"/usr/share"}},
        {"/usr/share", "/home/u", "/usr/share:/srv/share", {"/usr/share", "/srv/share"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xdgDataDirectories(c.dataHome, c.home, c.dataDirs), c.directories);
    }
}

TEST(DesktopApplicationEnvironmentTests, SearchPathAndLocale)
{
    EXPECT_EQ(executableSearchPath(std::nullopt), (Paths{"/usr/local/bin", "/usr/bin", "/bin"}));
    // The empty item, "." and "bin" all depend on the current directory and are left out. The
    // second /usr/bin is dropped as a duplicate, leaving two of the seven items.
    EXPECT_EQ(executableSearchPath("/usr/bin::.:bin:/bin:/usr/bin"), (Paths{"/usr/bin", "/bin"}));

    // The first argument that is set and not empty decides. "C" counts as set, so it hides the
    // German locale after it, while an empty string is passed over. With nothing set the result is
    // empty, which selects untranslated names.
    EXPECT_EQ(messagesLocale("", "de_DE.UTF-8", "en_US.UTF-8"), "de_DE.UTF-8");
    EXPECT_EQ(messagesLocale(std::nullopt, std::nullopt, "en_US.UTF-8"), "en_US.UTF-8");
    EXPECT_EQ(messagesLocale("C", "de_DE", "en_US"), "C");
    EXPECT_EQ(messagesLocale(std::nullopt, std::nullopt, std::nullopt), "");
}

// ---- the catalog over fixture trees -----------------------------------------------------

void writeFile(const fs::path& path, const std::string& text)
{
    // Creating the parents lets a test bring back a whole removed directory tree with one call. An
    // existing file is truncated and rewritten in place, not replaced by a new one.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

std::string readFile(const fs::path& path)
{
    std::ostringstream text;
    text << std::ifstream(path).rdbuf();
    return text.str();
}

// A temporary root holding a copy of the fixture desktop entries (@ROOT@ replaced by the
// root) and the programs they name, so that Exec paths and their symlinks are real.
class DesktopApplicationCatalogTests : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X characters in the buffer it is given, so the pattern must
        // be a modifiable string that outlives the call.
        std::string pattern = (fs::temp_directory_path() / "voltari-desktop-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        // The temporary directory may itself be reached through a symlink. Resolving it once makes
        // the paths built from the root comparable with executables whose links have been
        // resolved.
        m_root = fs::canonical(pattern);

        for (const char* dataDirectory : {"home", "system"}) {
            const fs::path source = kFixtures / "applications" / dataDirectory;
            for (const fs::directory_entry& item : fs::recursive_directory_iterator(source)) {
                if (!item.is_regular_file()) {
                    continue;
                }
                std::string text = readFile(item.path());
                // Six is the length of the marker. The search resumes at the start of the inserted
                // root, so the loop ends only because the root path does not itself contain the
                // marker.
                for (std::size_t at = text.find("@ROOT@"); at != std::string::npos; at = text.find("@ROOT@", at)) {
                    text.replace(at, 6, m_root.string());
                }
                // Keeping the path relative to the source preserves subdirectories. This matters
                // because they enter the id: kde4/okular.desktop is known as kde4-okular.desktop.
                writeFile(m_root / "share" / dataDirectory / fs::relative(item.path(), source), text);
            }
        }

        for (const char* program : {"usr/lib/browser/browser", "usr/lib/browser/crash-reporter", "usr/bin/gnome-terminal",
                                    "usr/bin/konsole", "usr/bin/sh", "usr/bin/python3", "usr/bin/env",
                                    "usr/bin/flatpak", "usr/bin/snap", "usr/bin/syncd", "usr/bin/legacy-app",
                                    "usr/bin/toptool", "usr/bin/retired", "usr/bin/okular", "usr/bin/code-insiders",
                                    "opt/Disk Usage/analyzer"}) {
            writeFile(m_root / program, "#!/bin/false\n");
            // The execute permission is what counts, since the tests never run these files. A
            // program without it is not accepted as the target of an entry, as the dash-app case
            // below shows.
            fs::permissions(m_root / program, fs::perms::owner_all);
        }
        // Where packages put the real binary; the entry names the link.
        fs::create_symlink("../lib/browser/browser", m_root / "usr/bin/browser");
        fs::create_directories(m_root / "snap/bin");
        // A relative link target is resolved from the directory holding the link, so
        // snap/bin/notes leads to usr/bin/snap. An entry that starts the link therefore ends at
        // the shared snap program, which must not identify any one application.
        fs::create_symlink("../../usr/bin/snap", m_root / "snap/bin/notes");
        // On PATH but not executable: no entry may resolve to it.
        writeFile(m_root / "usr/bin/dash-app", "");
        fs::permissions(m_root / "usr/bin/dash-app", fs::perms::owner_read | fs::perms::owner_write);
    }

    void TearDown() override
    {
        // The error_code overload reports a filesystem failure through its argument instead of
        // throwing, so a failed cleanup does not turn a passed test into a failed one.
        std::error_code error;
        fs::remove_all(m_root, error);
    }

    DesktopApplicationCatalog makeCatalog(const std::string& locale = "",
                                          std::chrono::milliseconds rescanInterval =
                                              DesktopApplicationCatalog::kDefaultRescanInterval)
    {
        // The home directory comes first, so its entries override system entries with the same id.
        // Only usr/bin is searched for bare program names. Tests that change entries pass an
        // interval of zero; the others keep the default, as their files do not change.
        return DesktopApplicationCatalog({m_root / "share/home", m_root / "share/system"}, {m_root / "usr/bin"}, locale,
                                         kFixtures / "proc-cgroup", rescanInterval);
    }

    std::string program(const std::string& relative) const { return (m_root / relative).string(); }

    fs::path m_root;
};

TEST_F(DesktopApplicationCatalogTests, ProcessesBelongToTheirDesktopEntries)
{
    // The pid selects the cgroup data and the executable is the fallback. A missing executable
    // stands for one that is not known, so such a row can only match through its unit. The default
    // for name lets rows without an application leave it out.
    struct Case {
        std::int32_t pid;
        std::optional<std::string> executable;  // relative to the root
        std::optional<std::string> id;          // none: no application
        std::string name = {};
    };
    // Pid 1006 appears twice with the same unit and different programs, which shows that the
    // executable decides once the unit gives no id. Pid 1011 has a well-formed unit id but no
    // entry for it, so the lookup goes on to konsole. Pid 4242 has no cgroup data and isolates
    // matching by Exec. Compare retired: Hidden blocks it there, yet pid 1014 still gets its name
    // through the unit.
    const std::vector<Case> cases = {
        // named by the systemd unit, whatever the process runs
        {1001, "usr/bin/sh", "org.gnome.Terminal.desktop", "Terminal"},
        {1002, "usr/bin/sh", "org.kde.konsole.desktop", "Konsole"},
        {1003, std::nullopt, "org.flatpak.Example.desktop", "Flatpak Example"},
        {1004, "usr/bin/snap", "notes_notes.desktop", "Notes"},
        {1005, std::nullopt, "org.example.dash-app.desktop", "Dash App"},
        {1007, std::nullopt, "org.example.Sync.desktop", "Sync"},
        {1008, "usr/bin/sh", "org.gnome.Terminal.desktop", "Terminal"},  // shell in the terminal's slice
        {1009, std::nullopt, "org.kde.konsole.desktop", "Konsole"},      // hybrid cgroup file
        {1013, std::nullopt, "code-insiders.desktop", "Code Insiders"},  // launcher that does not escape
        {1014, std::nullopt, "retired.desktop", "Retired"},              // Hidden still names by unit
        {1016, std::nullopt, "kde4-okular.desktop", "Okular"},           // id of a subdirectory's file
        {1017, std::nullopt, "org.example.Editor.desktop", "Editor (home)"},  // earlier data dir wins
        // no application unit: the executable decides
        {1006, "usr/bin/sh", std::nullopt},
        {1006, "usr/lib/browser/browser", "org.example.Browser.desktop", "Browser"},
        {1010, "usr/lib/browser/crash-reporter", "org.example.Browser.crash-reporter.desktop", "Browser Crash Reporter"},
        {1011, "usr/bin/konsole", "org.kde.konsole.desktop", "Konsole"},  // unit of an unknown id
        {1018, std::nullopt, std::nullopt},                               // v1 only: no unified line
        {1012, "usr/bin/legacy-app", std::nullopt},  // the earlier dir's Hidden override deletes it
        {1015, std::nullopt, std::nullopt},          // Type=Link
        // no cgroup file at all (process gone, or another root)
        {4242, "usr/lib/browser/browser", "org.example.Browser.desktop", "Browser"},
        {4242, "usr/lib/browser/browser (deleted)", "org.example.Browser.desktop", "Browser"},
        {4242, "usr/bin/gnome-terminal", "org.gnome.Terminal.desktop", "Terminal"},
        {4242, "usr/bin/okular", "kde4-okular.desktop", "Okular"},
        {4242, "usr/bin/syncd", "org.example.Sync.desktop", "Sync"},  // NoDisplay, but the only claim
        {4242, "opt/Disk Usage/analyzer", "disk-usage.desktop", "Disk Usage\\Analyzer"},
        {4242, "usr/bin/browser", std::nullopt},  // a link is never a process's executable
        {4242, "usr/bin/toptool", std::nullopt},  // Terminal=true: charged to the terminal around it
        {4242, "usr/bin/retired", std::nullopt},  // Hidden: deleted for Exec matching
        {4242, "usr/bin/dash-app", std::nullopt},
        {4242, std::nullopt, std::nullopt},
        {0, "usr/bin/konsole", "org.kde.konsole.desktop", "Konsole"},
    };
    // One catalog serves all the rows, so a lookup must not influence the answer to a later one.
    DesktopApplicationCatalog catalog = makeCatalog();
    for (const Case& c : cases) {
        const std::optional<std::string> executable = c.executable ? std::optional(program(*c.executable)) : std::nullopt;
        const std::optional<DesktopApplication> application = catalog.desktopApplication(c.pid, executable);
        const std::string label = std::to_string(c.pid) + " " + c.executable.value_or("-");
        // This has to be an assertion that stops the test, because the checks below dereference
        // the expected id whenever an application was found. An unexpected match prints its id.
        ASSERT_EQ(application.has_value(), c.id.has_value()) << label << " " << (application ? application->id : "");
        if (application) {
            EXPECT_EQ(application->id, *c.id) << label;
            EXPECT_EQ(application->name, c.name) << label;
        }
    }
}

TEST_F(DesktopApplicationCatalogTests, WrapperProgramsClaimNoProcesses)
{
    // sh -c, python3 script, env VAR=x, flatpak run and /snap/bin/<app> (a link to snap)
    // entries exist; processes running those programs belong to none of them.
    DesktopApplicationCatalog catalog = makeCatalog();
    // Pid 4242 has no cgroup data, so no unit can supply an answer and the result rests on the
    // program alone.
    for (const char* wrapper : {"usr/bin/sh", "usr/bin/python3", "usr/bin/env", "usr/bin/flatpak", "usr/bin/snap"}) {
        EXPECT_EQ(catalog.desktopApplication(4242, program(wrapper)), std::nullopt) << wrapper;
    }
    // The entry that wraps konsole in env leaves konsole to konsole's own entry.
    EXPECT_EQ(catalog.desktopApplication(4242, program("usr/bin/konsole"))->id, "org.kde.konsole.desktop");
}

TEST_F(DesktopApplicationCatalogTests, BrowserEntryBeatsHelpersAndWebAppsForItsProgram)
{
    // Three entries run the browser binary: a NoDisplay URL handler, a web app in the earlier
    // data directory with extra arguments, and the browser itself.
    DesktopApplicationCatalog catalog = makeCatalog();
    // The web app lies in the earlier data directory, so directory order alone would pick it. The
    // entry that shows itself in menus and runs the program without extra arguments has to rank
    // above that order.
    const std::optional<DesktopApplication> application =
        catalog.desktopApplication(4242, program("usr/lib/browser/browser"));
    ASSERT_TRUE(application);
    EXPECT_EQ(application->id, "org.example.Browser.desktop");
}

TEST_F(DesktopApplicationCatalogTests, IconIsSharedByEveryProcessOfAnEntry)
{
    DesktopApplicationCatalog catalog = makeCatalog();
    // The same entry is reached in three ways: by the process's own scope, by the slice around a
    // shell, and by the executable without any unit. The comparisons below check the icon
    // references themselves, not just equal source names.
    const auto byScope = catalog.desktopApplication(1001, std::nullopt);
    const auto bySlice = catalog.desktopApplication(1008, std::nullopt);
    const auto byExec = catalog.desktopApplication(4242, program("usr/bin/gnome-terminal"));
    ASSERT_TRUE(byScope && bySlice && byExec);
    ASSERT_NE(byScope->icon, nullptr);
    EXPECT_EQ(byScope->icon->source, "org.gnome.Terminal");
    EXPECT_EQ(byScope->icon, bySlice->icon);
    EXPECT_EQ(byScope->icon, byExec->icon);

    // The source is either a theme icon name, as above, or an absolute path, as here.
    EXPECT_EQ(catalog.desktopApplication(1004, std::nullopt)->icon->source,
              program("snap/notes/current/meta/gui/icon.png"));
    // An application can be found and still have a null icon, so callers must check before using
    // it.
    EXPECT_EQ(catalog.desktopApplication(4242, program("opt/Disk Usage/analyzer"))->icon, nullptr);
}

TEST_F(DesktopApplicationCatalogTests, NameFollowsTheCatalogLocale)
{
    struct Case {
        std::string locale;
        std::string name;
    };
    // The locale is fixed when a catalog is built, hence a new one for each row. Nothing is
    // translated for sr_BA, so sr_BA@latin falls back to sr@latin and sr_BA.UTF-8 to sr, while
    // en_GB ends at the plain name.
    for (const Case& c : std::vector<Case>{{"sr_RS.UTF-8@latin", "Terminal (sr_RS@latin)"},
                                           {"sr_RS.UTF-8", "Терминал (sr_RS)"},
                                           {"sr_BA@latin", "Terminal (sr@latin)"},
                                           {"sr_BA.UTF-8", "Терминал"},
                                           {"en_GB.UTF-8", "Terminal"}}) {
        DesktopApplicationCatalog catalog = makeCatalog(c.locale);
        EXPECT_EQ(catalog.desktopApplication(1001, std::nullopt)->name, c.name) << c.locale;
    }
}

TEST_F(DesktopApplicationCatalogTests, EntriesInstalledLaterAreFoundAfterTheDirectoryChanges)
{
    // With an interval of zero, the next lookup may check the directories at once and the test
    // needs no waiting.
    DesktopApplicationCatalog catalog = makeCatalog("", std::chrono::milliseconds(0));
    const IconRef terminalIcon = catalog.desktopApplication(1001, std::nullopt)->icon;
    // This establishes that the unit's id is unknown before its entry is written. Without it, the
    // later success would not prove that a rescan took place.
    ASSERT_EQ(catalog.desktopApplication(1011, std::nullopt), std::nullopt);

    const fs::path applications = m_root / "share/system/applications";
    writeFile(applications / "org.unknown.App.desktop", "[Desktop Entry]\nType=Application\nName=Unknown App\n");
    // Timestamps can be coarser than the time this test takes; make the change visible.
    fs::last_write_time(applications, fs::last_write_time(applications) + std::chrono::seconds(2));
    EXPECT_EQ(catalog.desktopApplication(1011, std::nullopt)->name, "Unknown App");
    // An unchanged entry keeps its icon object.
    EXPECT_EQ(catalog.desktopApplication(1001, std::nullopt)->icon, terminalIcon);

    // Package managers replace a file by renaming a new one over it, which changes the
    // directory holding it: here a subdirectory, whose parent stays as it was.
    writeFile(applications / "kde4/okular.desktop", "[Desktop Entry]\nType=Application\nName=Okular 2\n");
    // Rewriting the file in place leaves the directory's time alone, so moving it forward imitates
    // the rename. Only kde4 changes, which means that watching the top applications directory
    // would not be enough.
    fs::last_write_time(applications / "kde4", fs::last_write_time(applications / "kde4") + std::chrono::seconds(2));
    EXPECT_EQ(catalog.desktopApplication(1016, std::nullopt)->name, "Okular 2");

    // The user's own applications directory goes, then comes back.
    fs::remove_all(m_root / "share/home/applications");
    // With the overriding file gone, the system entry of the same id shows through again.
    EXPECT_EQ(catalog.desktopApplication(1017, std::nullopt)->name, "Editor (system)");
    // No timestamp is pushed forward here: the directory goes from absent to present, and that
    // alone must count as a change.
    writeFile(m_root / "share/home/applications/org.example.Editor.desktop",
              "[Desktop Entry]\nType=Application\nName=Editor (new home)\n");
    EXPECT_EQ(catalog.desktopApplication(1017, std::nullopt)->name, "Editor (new home)");
}

TEST_F(DesktopApplicationCatalogTests, WithoutAChangeTheCatalogIsNotReread)
{
    DesktopApplicationCatalog catalog = makeCatalog("", std::chrono::milliseconds(0));
    // This lookup must come before the rewrite, so that the catalog has already read the old name.
    ASSERT_EQ(catalog.desktopApplication(1001, std::nullopt)->name, "Terminal");
    const fs::path entry = m_root / "share/system/applications/org.gnome.Terminal.desktop";
    const fs::path directory = entry.parent_path();
    // The interval is zero, so only the directory's time can tell the catalog that nothing
    // changed. Saving and restoring it keeps the rewrite invisible; the old name below then proves
    // that the entry was not read again.
    const auto directoryTime = fs::last_write_time(directory);
    writeFile(entry, "[Desktop Entry]\nType=Application\nName=Rewritten\n");  // in place: no directory change
    fs::last_write_time(directory, directoryTime);
    EXPECT_EQ(catalog.desktopApplication(1001, std::nullopt)->name, "Terminal");
}

TEST_F(DesktopApplicationCatalogTests, OtherPortOperations)
{
    DesktopApplicationCatalog catalog = makeCatalog();
    // Even an existing directory is not a bundle here. Every file path shares one generic icon,
    // whether or not the file exists, and the lookup of a running application's icon gives null
    // even for pid 1001, which does belong to an entry.
    EXPECT_EQ(catalog.openBundle(m_root.string()), std::nullopt);
    const IconRef icon = catalog.fileIcon("/opt/Example.app");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->source, "application-x-executable");
    EXPECT_EQ(catalog.fileIcon("/elsewhere"), icon);
    EXPECT_EQ(catalog.runningApplicationIcon(1001), nullptr);
}

TEST_F(DesktopApplicationCatalogTests, MissingDirectoriesGiveNoApplications)
{
    // Both the pid and the program would match in the usual setup, and the program does exist on
    // disk. Missing data and cgroup directories must therefore lead to an empty answer, not to an
    // exception.
    DesktopApplicationCatalog catalog({m_root / "nothing"}, {}, "", m_root / "no-proc");
    EXPECT_EQ(catalog.desktopApplication(1001, program("usr/bin/konsole")), std::nullopt);
}

} // namespace
} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/XdgAutostartLoginItem.h"

#include "Platform/Linux/DesktopEntry.h"

#include "ViewModels/LaunchAtLoginController.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace voltari {
namespace {

namespace fs = std::filesystem;

// Reads an Exec value back as a launcher does: string escapes first, then the command line's
// quoting, then the %% field code.
std::vector<std::string> parseExecValue(const std::string& value)
{
    // The escape pass has to finish before quotes are looked at, because the two layers nest. A
    // path holding one backslash has four in the file: this pass makes them two, and the quote
    // pass below makes them one.
    std::string unescaped;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\' && i + 1 < value.size()) {
            const char next = value[++i];
            switch (next) {
            case 's': unescaped += ' '; break;
            case 'n': unescaped += '\n'; break;
            case 't': unescaped += '\t'; break;
            case 'r': unescaped += '\r'; break;
            case '\\': unescaped += '\\'; break;
            // An unknown escape keeps its backslash, so the quote pass still sees it. A lone
            // backslash at the very end takes the outer else branch and is kept too.
            default: unescaped += '\\'; unescaped += next; break;
            }
        } else {
            unescaped += value[i];
        }
    }

    std::vector<std::string> arguments;
    // Empty optional means no argument is in progress, which is different from an argument that is
    // an empty string. A run of spaces therefore adds nothing, while a pair of quotes with nothing
    // inside still yields an argument.
    std::optional<std::string> current;
    for (std::size_t i = 0; i < unescaped.size(); ++i) {
        const char c = unescaped[i];
        if (c == ' ') {
            if (current) {
                arguments.push_back(*current);
                current.reset();
            }
        } else if (c == '"') {
            // An opening quote continues the argument in progress or starts one, so a"b c"d reads
            // as the single argument ab cd.
            current.emplace(current.value_or(""));
            for (++i; i < unescaped.size() && unescaped[i] != '"'; ++i) {
                // Inside quotes a backslash is dropped only before a double quote, backtick,
                // dollar sign or backslash; before any other character it stays as text.
                if (unescaped[i] == '\\' && i + 1 < unescaped.size()
                    && std::strchr("\"`$\\", unescaped[i + 1]) != nullptr) {
                    // Stepping onto the escaped character here appends it without the loop
                    // condition testing it, so an escaped quote does not close the string.
                    ++i;
                }
                *current += unescaped[i];
            }
            // When the closing quote is missing, the inner loop runs to the end and i equals the
            // size. The check records a failure without returning, since ASSERT macros cannot be
            // used in a function that returns a value.
            EXPECT_LT(i, unescaped.size()) << "unterminated quote in " << value;
        } else {
            current.emplace(current.value_or("")) += c;
        }
    }
    // The last argument has no space after it to push it, so it is added here.
    if (current) {
        arguments.push_back(*current);
    }

    for (std::string& argument : arguments) {
        std::string expanded;
        for (std::size_t i = 0; i < argument.size(); ++i) {
            expanded += argument[i];
            // The first percent sign has just been copied and the second is skipped, so 100%%
            // becomes 100%. This runs per argument after splitting, and a single % followed by
            // anything else fails the test.
            if (argument[i] == '%') {
                EXPECT_TRUE(i + 1 < argument.size() && argument[i + 1] == '%') << "stray field code in " << value;
                ++i;
            }
        }
        argument = expanded;
    }
    return arguments;
}

// Gives an empty string for a file that cannot be opened as well as for an empty one. Binary mode
// keeps the bytes as they are on disk.
std::string readFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream contents;
    contents << stream.rdbuf();
    return contents.str();
}

// Replaces whatever the file held. Parent directories are not created and a failed write goes
// unreported, so callers create the directory first.
void writeFile(const fs::path& path, const std::string& contents)
{
    std::ofstream stream(path, std::ios::binary);
    stream << contents;
}

// Builds the exact text the error tests compare against: the path, a colon and a space, then the C
// library's message for the error number.
std::string systemText(int errorNumber, const fs::path& path)
{
    return path.string() + ": " + std::strerror(errorNumber);
}

// A final newline adds no empty line, so "a\nb\n" gives two lines. Blank lines in between do
// count, and a carriage return stays part of its line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        result.push_back(line);
    }
    return result;
}

class XdgAutostartLoginItemTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the X characters in place with a unique suffix, so it needs a
        // writable string, and the string is the finished path afterwards.
        std::string pattern = (fs::temp_directory_path() / "voltari-login-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        // Only the path is set. The directory is left uncreated, so a test that needs it must make
        // it, and the register test can start from nothing.
        m_configHome = m_root / "config";
    }

    void TearDown() override
    {
        // Undo any read-only directories so that the tree can go.
        for (const auto& entry : fs::recursive_directory_iterator(m_root)) {
            // is_directory follows links, so the second check keeps chmod from changing the target
            // of a symlink, which may lie outside the tree.
            if (entry.is_directory() && !entry.is_symlink()) {
                ::chmod(entry.path().c_str(), 0700);
            }
        }
        // Deleting a file needs write permission on the directory that holds it, which is why the
        // modes are restored first.
        fs::remove_all(m_root);
    }

    XdgAutostartLoginItem makeItem(const std::string& executable = "/usr/bin/voltari") const
    {
        return XdgAutostartLoginItem(m_configHome, "voltari", executable);
    }

    fs::path autostartDirectory() const { return m_configHome / "autostart"; }
    // Spelled out independently of the class under test. The file name must match the "voltari" id
    // that makeItem passes.
    fs::path entryPath() const { return autostartDirectory() / "voltari.desktop"; }

    // Root bypasses permission bits, so tests that expect EACCES ask this first. The effective
    // user id is the one used because it decides file access.
    static bool runningAsRoot() { return ::geteuid() == 0; }

    fs::path m_root;
    fs::path m_configHome;
};

TEST_F(XdgAutostartLoginItemTest, RegisterWritesTheEntryAndUnregisterRemovesIt)
{
    // Neither the config home nor its autostart directory exists yet.
    XdgAutostartLoginItem item = makeItem("/usr/bin/voltari");
    EXPECT_EQ(item.entryPath(), entryPath());
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    ASSERT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
    // Compares the whole file, so an added, missing or reordered line fails. The round trip test
    // relies on this order when it takes Exec from index 3.
    EXPECT_EQ(lines(readFile(entryPath())), (std::vector<std::string>{
                                                "[Desktop Entry]",
                                                "Type=Application",
                                                "Name=Voltari",
                                                "Exec=/usr/bin/voltari",
                                                "TryExec=/usr/bin/voltari",
                                                "Icon=voltari",
                                            }));
    struct stat info {};
    ASSERT_EQ(::stat(autostartDirectory().c_str(), &info), 0);
    // The mask drops the file type bits and leaves the permissions. Both directories that
    // registering had to create must be private to the user.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(m_configHome.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // Registering again replaces the entry in place; nothing is left beside it.
    ASSERT_EQ(item.registerItem(), std::nullopt);
    EXPECT_EQ(std::distance(fs::directory_iterator(autostartDirectory()), fs::directory_iterator()), 1);

    ASSERT_EQ(item.unregisterItem(), std::nullopt);
    EXPECT_FALSE(fs::exists(entryPath()));
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    // Nothing to remove is no failure, nor is a missing autostart directory.
    EXPECT_EQ(item.unregisterItem(), std::nullopt);
    // fs::remove deletes a directory only when it is empty, so this step also depends on the
    // unregistering above having left nothing there.
    fs::remove(autostartDirectory());
    EXPECT_EQ(item.unregisterItem(), std::nullopt);
}

TEST_F(XdgAutostartLoginItemTest, StatusIsEnabledOnlyForAnEntryTheSessionStarts)
{
    // The rows pin these rules: keys count only inside the [Desktop Entry] group, Exec must be
    // present, non-empty and well quoted, the last of two Hidden lines wins, 1 and 0 work as
    // booleans, and spaces or a carriage return around a value are ignored.
    const struct {
        const char* contents;
        LoginItemStatus expected;
    } cases[] = {
        {"[Desktop Entry]\nType=Application\nName=Voltari\nExec=voltari\n", LoginItemStatus::enabled},
        {"", LoginItemStatus::notRegistered},
        {"Exec=voltari\n", LoginItemStatus::notRegistered},
        {"[Desktop Action quiet]\nExec=voltari\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nName=Voltari\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=\"voltari\n", LoginItemStatus::notRegistered},  // a quote left open
        {"[Desktop Entry]\nName=Voltari\n[Desktop Action quiet]\nExec=voltari\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=voltari\nHidden=true\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\r\nExec=voltari\r\nHidden = true \r\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=voltari\nHidden=1", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=voltari\nHidden=false\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nExec=voltari\nHidden=true\nHidden=false\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nExec=voltari\n#Hidden=true\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nExec=voltari\nHiddenX=true\nX-Hidden=true\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nExec=voltari\n[Desktop Action quiet]\nHidden=true\n", LoginItemStatus::enabled},
        {"[Desktop Action quiet]\nName=Quiet\n[Desktop Entry]\nExec=voltari\nHidden=true\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=voltari\nX-GNOME-Autostart-enabled=false\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=voltari\nX-GNOME-Autostart-enabled=0\n", LoginItemStatus::notRegistered},
        {"[Desktop Entry]\nExec=voltari\nX-GNOME-Autostart-enabled=true\n", LoginItemStatus::enabled},
        {"[Desktop Entry]\nExec=voltari\nX-GNOME-Autostart-enabled=no\n", LoginItemStatus::enabled},  // not a boolean: the default
    };
    fs::create_directories(autostartDirectory());
    // One item serves all the rows while the file changes beneath it, so status() has to read the
    // file on each call and not remember an earlier answer.
    XdgAutostartLoginItem item = makeItem();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.contents);
        writeFile(entryPath(), c.contents);
        EXPECT_EQ(item.status(), c.expected);
    }

    // Registering over an entry switched off rewrites it whole, which enables it.
    for (const char* off : {"[Desktop Entry]\nHidden=true\n",
                            "[Desktop Entry]\nExec=voltari\nX-GNOME-Autostart-enabled=false\nX-GNOME-Autostart-Delay=5\n"}) {
        writeFile(entryPath(), off);
        ASSERT_EQ(item.registerItem(), std::nullopt);
        EXPECT_EQ(item.status(), LoginItemStatus::enabled) << off;
        // The second entry also carries a delay key that does not switch it off. Its absence
        // afterwards shows that old keys are not merged into the new entry.
        EXPECT_EQ(readFile(entryPath()).find("X-GNOME"), std::string::npos) << off;
    }

    // Something that is not a file there is no entry.
    fs::remove(entryPath());
    // The path exists but is a directory, so a bare existence check would not be enough to pass.
    fs::create_directory(entryPath());
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
}

TEST_F(XdgAutostartLoginItemTest, ExecValueQuotesAndEscapes)
{
    // Quoting is applied first and string escaping second. For a\b quoting doubles the backslash,
    // escaping doubles both again to four, and the C++ literal shows eight. A percent sign is
    // doubled but does not by itself call for quotes, while an apostrophe or tilde needs quotes
    // but no backslash.
    const struct {
        const char* path;
        const char* written;
    } cases[] = {
        {"/usr/bin/voltari", "/usr/bin/voltari"},
        {"/opt/Power Monitor/voltari", "\"/opt/Power Monitor/voltari\""},
        {"/opt/a\\b/voltari", "\"/opt/a\\\\\\\\b/voltari\""},
        {"/opt/$HOME/voltari", "\"/opt/\\\\$HOME/voltari\""},
        {"/opt/say \"hi\"/voltari", "\"/opt/say \\\\\"hi\\\\\"/voltari\""},
        {"/opt/`x`/voltari", "\"/opt/\\\\`x\\\\`/voltari\""},
        {"/opt/100%/voltari", "/opt/100%%/voltari"},
        {"/opt/100% sure/voltari", "\"/opt/100%% sure/voltari\""},
        {"/opt/it's/voltari", "\"/opt/it's/voltari\""},
        {"/opt/~/voltari", "\"/opt/~/voltari\""},
        {"/opt/tab\there/voltari", "\"/opt/tab\\there/voltari\""},
        {"/opt/new\nline/voltari", "\"/opt/new\\nline/voltari\""},
        {"/opt/a=b/voltari", "/opt/a=b/voltari"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(desktopEntryExecValue(c.path), c.written);
    }
}

TEST_F(XdgAutostartLoginItemTest, ExecSurvivesTheRoundTripThroughTheFile)
{
    // Several paths contain text that looks like syntax already, such as %u, %% or a backslash
    // before a dollar sign. They must come back literally: %u is written as %%u and read back as
    // %u.
    const char* executables[] = {
        "/usr/bin/voltari",
        "/home/u/My Apps/voltari",
        "/home/u/we\"ird $HOME \\back\\slash/voltari",
        "/opt/100%/%u/%%/voltari",
        "/opt/all ' > < ~ | & ; * ? # ( ) ` $ \\ \" chars/voltari",
        "/opt/tab\tand\nnewline\rand cr/voltari",
        "/opt/\\\\/\\$/\\\"/voltari",
    };
    for (const char* executable : executables) {
        SCOPED_TRACE(executable);
        XdgAutostartLoginItem item = makeItem(executable);
        ASSERT_EQ(item.registerItem(), std::nullopt);
        const std::vector<std::string> fileLines = lines(readFile(entryPath()));
        ASSERT_EQ(fileLines.size(), 6u);  // an escaped newline must not break the entry
        // rfind with position 0 matches only at the start of the line, so this is a prefix test.
        // The substr(5) below then drops the five characters of "Exec=".
        ASSERT_EQ(fileLines[3].rfind("Exec=", 0), 0u);
        // The expected list has one element, so a path with spaces must also stay a single
        // argument.
        EXPECT_EQ(parseExecValue(fileLines[3].substr(5)), std::vector<std::string>{executable});
        // TryExec is a plain path: string escapes only, as the desktop entry reader decodes them.
        const std::optional<DesktopEntry> entry = parseDesktopEntry(readFile(entryPath()), {});
        // Stops before the dereference below if either the entry or its TryExec value is missing.
        ASSERT_TRUE(entry && entry->tryExec);
        EXPECT_EQ(*entry->tryExec, executable);
    }
}

TEST_F(XdgAutostartLoginItemTest, UnwritablePlacesGiveTheSystemsTextAndLeaveNothingBehind)
{
    // These hold for root too: no permission bit is involved.
    {
        SCOPED_TRACE("autostart is a file");
        fs::create_directories(m_configHome);
        writeFile(autostartDirectory(), "not a directory");
        XdgAutostartLoginItem item = makeItem();
        EXPECT_EQ(item.registerItem(), LoginItemError{systemText(ENOTDIR, autostartDirectory())});
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
        // No entry can exist beneath a regular file, so unregistering counts as already done
        // although registering fails with ENOTDIR.
        EXPECT_EQ(item.unregisterItem(), std::nullopt);
        EXPECT_EQ(readFile(autostartDirectory()), "not a directory");
        // Frees the name for the later block that creates autostart as a directory; with the file
        // still there, that would fail.
        fs::remove(autostartDirectory());
    }
    {
        SCOPED_TRACE("config home under a file");
        writeFile(m_root / "file", "");
        XdgAutostartLoginItem item(m_root / "file" / "config", "voltari", "/usr/bin/voltari");
        // The message names the directory that was wanted, two levels below the file that is
        // really in the way.
        EXPECT_EQ(item.registerItem(), LoginItemError{systemText(ENOTDIR, m_root / "file" / "config" / "autostart")});
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
    }
    {
        SCOPED_TRACE("a directory where the entry goes");
        // The inner directory makes the obstacle non-empty. Both operations must report EISDIR and
        // leave it alone, and the count of one at the end is this directory itself.
        fs::create_directories(entryPath() / "inside");
        XdgAutostartLoginItem item = makeItem();
        EXPECT_EQ(item.registerItem(), LoginItemError{systemText(EISDIR, entryPath())});
        EXPECT_EQ(item.unregisterItem(), LoginItemError{systemText(EISDIR, entryPath())});
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
        // The temporary file went with the failure.
        EXPECT_EQ(std::distance(fs::directory_iterator(autostartDirectory()), fs::directory_iterator()), 1);
    }
    {
        SCOPED_TRACE("no config home");
        XdgAutostartLoginItem item({}, "voltari", "/usr/bin/voltari");
        const std::optional<LoginItemError> error = item.registerItem();
        ASSERT_TRUE(error.has_value());
        // With an empty config home there is no path to name, so the message names the environment
        // variable instead.
        EXPECT_EQ(error->description, "$XDG_CONFIG_HOME: " + std::string(std::strerror(ENOENT)));
        EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);
        EXPECT_EQ(item.unregisterItem(), std::nullopt);
    }
}

TEST_F(XdgAutostartLoginItemTest, ReadOnlyDirectoriesGiveTheSystemsText)
{
    if (runningAsRoot()) {
        GTEST_SKIP() << "root writes through read-only modes";
    }
    // Mode 0500 on this directory still allows reading and entering it but not creating anything
    // inside, so making autostart fails with EACCES.
    fs::create_directories(m_configHome);
    ::chmod(m_configHome.c_str(), 0500);
    XdgAutostartLoginItem item = makeItem();
    EXPECT_EQ(item.registerItem(), LoginItemError{systemText(EACCES, autostartDirectory())});
    EXPECT_EQ(item.status(), LoginItemStatus::notRegistered);

    ::chmod(m_configHome.c_str(), 0700);
    // This must succeed before the next chmod, because the removal and status checks below need an
    // entry to exist.
    ASSERT_EQ(item.registerItem(), std::nullopt);
    ::chmod(autostartDirectory().c_str(), 0500);
    EXPECT_EQ(item.registerItem(), LoginItemError{systemText(EACCES, autostartDirectory())});
    // A failed removal names the entry, while a failed registration names the directory it could
    // not write to.
    EXPECT_EQ(item.unregisterItem(), LoginItemError{systemText(EACCES, entryPath())});
    EXPECT_EQ(item.status(), LoginItemStatus::enabled);
}

TEST_F(XdgAutostartLoginItemTest, TheControllerShowsTheFailureAndTheActualStatus)
{
    fs::create_directories(m_configHome);
    writeFile(autostartDirectory(), "");
    // The controller takes ownership of the item, so from here on the test sees it only through
    // the controller and the files on disk.
    LaunchAtLoginController controller(std::make_unique<XdgAutostartLoginItem>(makeItem()));

    controller.setEnabled(true);
    EXPECT_EQ(controller.errorMessage(), QString::fromStdString(systemText(ENOTDIR, autostartDirectory())));
    // The switch follows the status of the item and not the value just requested, so it stays off
    // after the failure.
    EXPECT_FALSE(controller.isEnabled());
    EXPECT_FALSE(controller.requiresApproval());
    EXPECT_FALSE(controller.isChanging());

    fs::remove(autostartDirectory());
    controller.setEnabled(true);
    // A successful change must clear the message left by the failed one.
    EXPECT_EQ(controller.errorMessage(), std::nullopt);
    EXPECT_TRUE(controller.isEnabled());

    if (!runningAsRoot()) {
        // A failed removal leaves the entry, and the switch on.
        ::chmod(autostartDirectory().c_str(), 0500);
        controller.setEnabled(false);
        EXPECT_EQ(controller.errorMessage(), QString::fromStdString(systemText(EACCES, entryPath())));
        EXPECT_TRUE(controller.isEnabled());
        ::chmod(autostartDirectory().c_str(), 0700);
    }

    // For an ordinary user this retries the removal that just failed, with the mode restored; for
    // root it is the first attempt. Both must end with no error and the switch off.
    controller.setEnabled(false);
    EXPECT_EQ(controller.errorMessage(), std::nullopt);
    EXPECT_FALSE(controller.isEnabled());
}

TEST(XdgConfigHomeTest, PrefersAnAbsoluteXdgConfigHomeElseHome)
{
    // A relative or empty XDG_CONFIG_HOME counts as unset and falls back to HOME, which must
    // itself be absolute. If neither qualifies the result is an empty path, the case the "no
    // config home" block above covers.
    const struct {
        const char* xdgConfigHome;
        const char* home;
        fs::path expected;
    } cases[] = {
        {"/x/cfg", "/home/u", "/x/cfg"},
        {"/x/cfg", nullptr, "/x/cfg"},
        {nullptr, "/home/u", "/home/u/.config"},
        {"", "/home/u", "/home/u/.config"},
        {"relative/cfg", "/home/u", "/home/u/.config"},
        {nullptr, nullptr, ""},
        {"", "", ""},
        {nullptr, "relative", ""},
    };
    for (const auto& c : cases) {
        // Printing "(unset)" for null keeps it distinct from an empty value in the failure output.
        SCOPED_TRACE(testing::Message() << (c.xdgConfigHome ? c.xdgConfigHome : "(unset)") << ", "
                                        << (c.home ? c.home : "(unset)"));
        EXPECT_EQ(xdgConfigHome(c.xdgConfigHome, c.home), c.expected);
    }
}

TEST(XdgConfigHomeTest, ReadsThisProcesssEnvironment)
{
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because the pointer from getenv may not survive the setenv below. An
    // empty optional records that the variable was unset, which differs from being set to nothing.
    const std::optional<std::string> restore = saved ? std::optional<std::string>(saved) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", "/tmp/voltari-config-home", 1);
    // EXPECT rather than ASSERT lets the test go on after a mismatch, so the environment is still
    // restored for later tests in this process.
    EXPECT_EQ(xdgConfigHomeFromEnvironment(), fs::path("/tmp/voltari-config-home"));
    if (restore) {
        ::setenv("XDG_CONFIG_HOME", restore->c_str(), 1);
    } else {
        ::unsetenv("XDG_CONFIG_HOME");
    }
}

} // namespace
} // namespace voltari

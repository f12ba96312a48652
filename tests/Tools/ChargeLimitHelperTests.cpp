// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ChargeLimitHelper.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace voltari::chargelimit {
namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a missing attribute fails a comparison
// with "80\n" instead of throwing.
std::string readFile(const fs::path& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Truncates an existing file in place, so its permission bits stay and a link is followed. The
// temporary stream closes at the end of the statement, so the text can be read back at once.
void writeFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Every file under `root` with its content: what a run must leave alone.
std::map<std::string, std::string> contents(const fs::path& root)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        // is_regular_file() follows links, hence the second test. The iterator does not descend
        // into linked directories either, so a battery is listed once, under sys/devices, and not
        // again through its class entry.
        if (entry.is_regular_file() && !entry.is_symlink()) {
            files[fs::relative(entry.path(), root).string()] = readFile(entry.path());
        }
    }
    return files;
}

// A machine in a temporary directory: <dir>/sys with supplies, <dir>/etc/voltari for the
// record, and <dir>/outside, which nothing may ever write.
class Machine {
public:
    Machine()
    {
        // mkdtemp overwrites the six X in place, so the pattern has to be a writable string, and
        // it holds the real directory name afterwards.
        std::string pattern = (fs::temp_directory_path() / "voltari-charge-limit-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            // The ASSERT_ macros return from the function and cannot be used in a constructor, so
            // the failure is recorded without one.
            ADD_FAILURE() << "mkdtemp failed";
        }
        m_dir = pattern;
        fs::create_directories(supplies());
        fs::create_directories(m_dir / "etc");  // as on every machine; voltari/ is the helper's
        // Looks like a battery with both thresholds, so a run that followed a link here would find
        // files to write. The values 100 and 0 differ from what the tests set, so a stray write
        // shows up.
        writeFile(m_dir / "outside" / "type", "Battery\n");
        writeFile(m_dir / "outside" / "charge_control_end_threshold", "100\n");
        writeFile(m_dir / "outside" / "charge_control_start_threshold", "0\n");
    }
    ~Machine() { fs::remove_all(m_dir); }
    // Each object owns its directory and deletes it on destruction; a copy would delete it under
    // the other one.
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // The sysfs root comes first, then the directory of the record. The constructor does not
    // create the second, so the first successful set has to.
    Roots roots() const { return {m_dir / "sys", m_dir / "etc" / "voltari"}; }
    fs::path supplies() const { return m_dir / "sys" / "class" / "power_supply"; }
    fs::path outside() const { return m_dir / "outside"; }
    fs::path config() const { return m_dir / "etc" / "voltari" / "charge-limit"; }

    // A battery as the kernel lists it: a link from the class into the devices.
    void addBattery(const std::string& name, std::optional<int> end, std::optional<int> start,
                    const std::string& type = "Battery")
    {
        const fs::path device = m_dir / "sys" / "devices" / "LNXSYSTM:00" / name;
        writeFile(device / "type", type + "\n");
        writeFile(device / "status", "Charging\n");
        // An empty optional leaves the file out altogether, which is how a battery without that
        // threshold looks to the helper.
        if (end) {
            writeFile(device / "charge_control_end_threshold", std::to_string(*end) + "\n");
        }
        if (start) {
            writeFile(device / "charge_control_start_threshold", std::to_string(*start) + "\n");
        }
        fs::create_directory_symlink(device, supplies() / name);
    }
    // Resolves the class link to the device directory. It throws when the entry does not exist, so
    // call it only for supplies that were added.
    fs::path battery(const std::string& name) const { return fs::canonical(supplies() / name); }
    std::string threshold(const std::string& name, const char* which) const
    {
        return readFile(battery(name) / (std::string("charge_control_") + which + "_threshold"));
    }

    // The statuses the tests expect: 0 for done, 2 for arguments that are refused, 3 for a named
    // supply that is missing or may not be used, 4 for a record that is refused.
    struct Result {
        int status;
        std::string output;
        std::string errors;
    };
    Result run(const std::vector<std::string>& arguments) const
    {
        std::ostringstream output, errors;
        // The namespace has to be spelled out, because the member run() hides the free function of
        // the same name. The arguments do not include a program name.
        const int status = chargelimit::run(roots(), arguments, output, errors);
        return {status, output.str(), errors.str()};
    }

private:
    fs::path m_dir;
};

TEST(ChargeLimitHelperTests, TakesWholePercentagesAndKernelStyleNamesOnly)
{
    // Plain ASCII digits from 0 to 100, with nothing before or after them. Leading zeros are
    // accepted, and so is 0, although set refuses 0 as an end later on.
    const std::pair<const char*, std::optional<std::int64_t>> percents[] = {
        {"0", 0}, {"80", 80}, {"100", 100}, {"080", 80}, {"101", std::nullopt}, {"-1", std::nullopt},
        {"+80", std::nullopt}, {"80.0", std::nullopt}, {"0x50", std::nullopt}, {" 80", std::nullopt},
        {"80\n", std::nullopt}, {"", std::nullopt}, {"1000", std::nullopt}, {"٨٠", std::nullopt},
    };
    for (const auto& [text, expected] : percents) {
        EXPECT_EQ(parsePercent(text), expected) << '"' << text << '"';
    }
    for (const char* good : {"BAT0", "BAT1", "macsmc-battery", "hid-00:11:22:33:44:55-battery", "axp20x-battery"}) {
        EXPECT_TRUE(isPlausibleSupplyName(good)) << good;
    }
    // A name becomes one component of a path, so separators and dot names must fail, as must
    // anything that reads as an option or shell syntax.
    for (const char* bad : {"", ".", "..", "../BAT0", "BAT0/../..", "/sys/x", "-rf", "BAT 0", "BAT0\n", "BAT0;reboot",
                            "$(reboot)", "BAT*"}) {
        EXPECT_FALSE(isPlausibleSupplyName(bad)) << bad;
    }
    // Length is limited too: 65 characters are too many even when each one is allowed.
    EXPECT_FALSE(isPlausibleSupplyName(std::string(65, 'B')));
}

TEST(ChargeLimitHelperTests, RaisingWritesTheEndFirstAndLoweringTheStartFirst)
{
    using A = Attribute;
    // The first argument is the end in force, the second the new end and start. The order keeps
    // the start below the end between the two writes: going from 80/75 to 90/85, writing the start
    // first would leave 85 above 80. Going down to 60/55, writing the end first would leave 60
    // below the old start.
    EXPECT_EQ(writeOrder(80, {90, 85}), (std::vector<A>{A::end, A::start}));
    EXPECT_EQ(writeOrder(90, {60, 55}), (std::vector<A>{A::start, A::end}));
    // An unchanged end counts as lowering, so the start goes first; with the current end unknown,
    // the end goes first.
    EXPECT_EQ(writeOrder(80, {80, 70}), (std::vector<A>{A::start, A::end}));
    EXPECT_EQ(writeOrder(std::nullopt, {80, 75}), (std::vector<A>{A::end, A::start}));

    // On a tree: the order the files are written in, as inotify sees it.
    const auto writtenOrder = [](Machine& machine, const std::vector<std::string>& arguments) {
        // The watch must exist before the run, as inotify reports only later events. Non-blocking,
        // so that a run which writes nothing fails the comparison instead of hanging in read().
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        ::inotify_add_watch(watch, machine.battery("BAT0").c_str(), IN_CLOSE_WRITE);
        const Machine::Result result = machine.run(arguments);
        EXPECT_EQ(result.status, 0) << result.errors;
        std::vector<std::string> names;
        // The events are read in place through a cast pointer, so the buffer needs their
        // alignment.
        alignas(inotify_event) std::array<char, 4096> buffer{};
        const ssize_t length = ::read(watch, buffer.data(), buffer.size());
        // read() gives -1 when there are no events, and the loop is then skipped. Events vary in
        // size: each is a header followed by len bytes of padded name.
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + offset);
            names.emplace_back(event->name);
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
        ::close(watch);
        return names;
    };
    Machine machine;
    machine.addBattery("BAT0", 60, 55);
    EXPECT_EQ(writtenOrder(machine, {"set", "--end", "90", "--start", "85"}),
              (std::vector<std::string>{"charge_control_end_threshold", "charge_control_start_threshold"}));
    // Starts from the 90/85 the run above left behind, so the two checks cannot be swapped.
    EXPECT_EQ(writtenOrder(machine, {"set", "--end", "60", "--start", "50"}),
              (std::vector<std::string>{"charge_control_start_threshold", "charge_control_end_threshold"}));
}

TEST(ChargeLimitHelperTests, SetsReportsAndRecordsTheLimitThenTurnsItOff)
{
    Machine machine;
    machine.addBattery("BAT0", 100, 0);
    machine.addBattery("BAT1", 100, std::nullopt);  // no start threshold (as on many ASUS)
    machine.addBattery("AC", std::nullopt, std::nullopt, "Mains");

    // Names no battery, so it applies to BAT0 and BAT1; the mains supply is passed over and does
    // not appear in the output.
    const Machine::Result set = machine.run({"set", "--end", "80"});
    EXPECT_EQ(set.status, 0) << set.errors;
    // What the firmware kept, read back; the start a few points below by default.
    EXPECT_EQ(set.output, "BAT0 end=80 start=75\nBAT1 end=80\n");
    EXPECT_EQ(machine.threshold("BAT0", "end"), "80\n");
    EXPECT_EQ(machine.threshold("BAT0", "start"), "75\n");
    EXPECT_EQ(machine.threshold("BAT1", "end"), "80\n");
    const std::string record = readFile(machine.config());
    // The leading newline requires BAT0 to begin a line that is not the first of the record. BAT1
    // has no start threshold, so its line holds the end alone.
    EXPECT_NE(record.find("\nBAT0 80 75\nBAT1 80\n"), std::string::npos) << record;
    struct stat status {};
    ASSERT_EQ(::stat(machine.config().c_str(), &status), 0);
    // The mask covers the set-id and sticky bits as well as the permissions. Others may read the
    // record but not write it, as restore refuses a record that others can write.
    EXPECT_EQ(status.st_mode & 07777, 0644u);
    EXPECT_EQ(std::distance(fs::directory_iterator(machine.config().parent_path()), fs::directory_iterator()), 1)
        << "no temporary file is left";

    // One battery named: only it changes.
    const Machine::Result one = machine.run({"set", "--end", "90", "--start", "60", "BAT1"});
    EXPECT_EQ(one.status, 0) << one.errors;
    // The start of 60 is accepted but dropped, because BAT1 has no such attribute.
    EXPECT_EQ(one.output, "BAT1 end=90\n");
    EXPECT_EQ(machine.threshold("BAT0", "end"), "80\n");

    // Reset by the firmware at boot: restore puts the record back.
    writeFile(machine.battery("BAT0") / "charge_control_end_threshold", "100\n");
    writeFile(machine.battery("BAT0") / "charge_control_start_threshold", "0\n");
    // Also shows that setting BAT1 alone kept the line of BAT0 in the record, since 80 and 75 can
    // only come from there.
    const Machine::Result restored = machine.run({"restore"});
    EXPECT_EQ(restored.status, 0) << restored.errors;
    EXPECT_EQ(machine.threshold("BAT0", "end"), "80\n");
    EXPECT_EQ(machine.threshold("BAT0", "start"), "75\n");

    const Machine::Result off = machine.run({"off"});
    EXPECT_EQ(off.status, 0) << off.errors;
    EXPECT_EQ(off.output, "BAT0 end=100 start=0\nBAT1 end=100\n");
    EXPECT_FALSE(fs::exists(machine.config())) << "nothing is left to restore";
    // A missing record is not an error: restore succeeds and leaves the thresholds as they are.
    EXPECT_EQ(machine.run({"restore"}).status, 0);
    EXPECT_EQ(machine.threshold("BAT0", "end"), "100\n");
}

TEST(ChargeLimitHelperTests, RefusesBadArgumentsAndChangesNothing)
{
    Machine machine;
    machine.addBattery("BAT0", 80, 75);
    machine.addBattery("AC", std::nullopt, std::nullopt, "Mains");
    machine.addBattery("hid-mouse-battery", 100, std::nullopt);
    // A scope of Device marks the battery of a peripheral, which is refused although its type is
    // Battery and it has an end threshold.
    writeFile(machine.battery("hid-mouse-battery") / "scope", "Device\n");
    // The parent of the sysfs root is the whole machine directory, so a record newly created under
    // etc would show up as well as a changed threshold.
    const auto before = contents(machine.roots().sysfs.parent_path());
    // Status 2 is decided from the arguments alone, status 3 by looking at the supplies: ../BAT0
    // is no valid name and gives 2, while BAT9 is well formed but absent and gives 3.
    const std::pair<std::vector<std::string>, int> cases[] = {
        {{}, 2},
        {{"frobnicate"}, 2},
        {{"set"}, 2},
        {{"set", "--end"}, 2},
        {{"set", "--end", "101"}, 2},
        {{"set", "--end", "0"}, 2},
        {{"set", "--end", "-5"}, 2},
        {{"set", "--end", "80.5"}, 2},
        {{"set", "--end", "80", "--end", "90"}, 2},
        {{"set", "--end", "80", "--start", "80"}, 2},  // inverted or equal
        {{"set", "--end", "80", "--start", "90"}, 2},
        {{"set", "--end", "80", "../BAT0"}, 2},
        {{"set", "--end", "80", "/sys/class/power_supply/BAT0"}, 2},
        {{"set", "--end", "80", "--sysfs-root", "/tmp"}, 2},  // no path from the caller
        {{"restore", "BAT0"}, 2},
        {{"set", "--end", "70", "BAT9"}, 3},               // not there
        {{"set", "--end", "70", "AC"}, 3},                 // not a battery
        {{"set", "--end", "70", "hid-mouse-battery"}, 3},  // a peripheral's
        {{"off", "BAT0", "BAT9"}, 3},                      // all or nothing
    };
    for (const auto& [arguments, expected] : cases) {
        std::string joined;
        for (const std::string& argument : arguments) {
            joined += argument + " ";
        }
        SCOPED_TRACE(joined);
        const Machine::Result result = machine.run(arguments);
        EXPECT_EQ(result.status, expected) << result.errors;
        EXPECT_TRUE(result.output.empty()) << result.output;
        EXPECT_FALSE(result.errors.empty());
        // Compared after each case, so every case is known to start from the same tree.
        EXPECT_EQ(contents(machine.roots().sysfs.parent_path()), before);
    }
}

TEST(ChargeLimitHelperTests, NeverWritesOutsideThePowerSupplyClass)
{
    Machine machine;
    machine.addBattery("BAT0", 100, 0);
    // A class entry leading out of the sysfs tree, and an attribute that is a link out.
    fs::create_directory_symlink(machine.outside(), machine.supplies() / "EVIL");
    // Added without an end threshold, so that the name is free for the link created next.
    machine.addBattery("BAT1", std::nullopt, 0);
    fs::create_symlink(machine.outside() / "charge_control_end_threshold",
                       machine.battery("BAT1") / "charge_control_end_threshold");
    const auto outsideBefore = contents(machine.outside());

    EXPECT_EQ(machine.run({"set", "--end", "60", "EVIL"}).status, 3);
    EXPECT_EQ(machine.run({"set", "--end", "60", "BAT1"}).status, 3);
    // Entries that cannot be used are errors when named, but are passed over when no battery is
    // named, so BAT0 is still set and the status is 0.
    const Machine::Result all = machine.run({"set", "--end", "60"});
    EXPECT_EQ(all.status, 0) << all.errors;
    EXPECT_EQ(all.output, "BAT0 end=60 start=55\n");
    // A record planted as a link is replaced, not written through.
    fs::remove(machine.config());
    fs::create_symlink(machine.outside() / "type", machine.config());
    // The link is refused as a record even though its target is a readable regular file.
    EXPECT_EQ(machine.run({"restore"}).status, 4);
    EXPECT_EQ(machine.run({"set", "--end", "70"}).status, 0);
    EXPECT_FALSE(fs::is_symlink(machine.config()));
    EXPECT_EQ(contents(machine.outside()), outsideBefore);

    // A record others may write is not trusted.
    ::chmod(machine.config().c_str(), 0666);
    writeFile(machine.config(), "BAT0 20 10\n");
    ::chmod(machine.config().c_str(), 0666);
    // Refused for its mode, although the line in it is well formed. BAT0 stays at the 70 of the
    // last set instead of going to 20.
    EXPECT_EQ(machine.run({"restore"}).status, 4);
    EXPECT_EQ(machine.threshold("BAT0", "end"), "70\n");
    // Its own lines are checked like arguments: a bad one is skipped, the rest applied.
    writeFile(machine.config(), "# comment\nBAT0 85 80\n../BAT0 50\nBAT0x 200\nBAT9 70 60\n");
    ::chmod(machine.config().c_str(), 0644);
    const Machine::Result restored = machine.run({"restore"});
    // BAT9 is well formed but absent; in a record that does not fail the run, while the same name
    // as an argument gives status 3.
    EXPECT_EQ(restored.status, 0) << restored.errors;
    EXPECT_EQ(machine.threshold("BAT0", "end"), "85\n");
    EXPECT_EQ(machine.threshold("BAT0", "start"), "80\n");
    EXPECT_EQ(contents(machine.outside()), outsideBefore);
}

// The installed program's roots are compiled in: the tests' own build points them at
// <build>/tests/charge-limit-root, and no argument or variable moves them.
TEST(ChargeLimitHelperTests, TheProgramWorksOnlyOnItsCompiledInRoot)
{
    const fs::path root = VOLTARI_CHARGE_LIMIT_TEST_ROOT;
    // The path is fixed at build time and not fresh for each run, so leftovers of an interrupted
    // run have to go first.
    fs::remove_all(root);
    const fs::path device = root / "sys" / "devices" / "BAT0";
    writeFile(device / "type", "Battery\n");
    writeFile(device / "charge_control_end_threshold", "100\n");
    writeFile(device / "charge_control_start_threshold", "0\n");
    fs::create_directories(root / "sys" / "class" / "power_supply");
    fs::create_directories(root / "etc");
    fs::create_directory_symlink(device, root / "sys" / "class" / "power_supply" / "BAT0");

    const auto runProgram = [](const std::string& arguments) {
        // The variable points at a directory that does not exist, so a program that heeded it
        // would find no battery. popen runs the line through the shell, which splits the arguments
        // at spaces.
        const std::string command = std::string("env SYSFS_ROOT=/nonexistent ") + VOLTARI_CHARGE_LIMIT_FIXTURE_PATH + " "
            + arguments + " 2>/dev/null";
        FILE* pipe = ::popen(command.c_str(), "r");
        std::string output;
        std::array<char, 256> buffer{};
        // Reads to the end of the output before pclose(), so the program can finish writing before
        // its pipe is closed.
        while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) {
            output += buffer.data();
        }
        const int status = ::pclose(pipe);
        // pclose() returns a wait status, not the exit code. A program ended by a signal gives -1,
        // which matches none of the expected codes.
        return std::make_pair(WIFEXITED(status) ? WEXITSTATUS(status) : -1, output);
    };
    EXPECT_EQ(runProgram("set --end 80"), std::make_pair(0, std::string("BAT0 end=80 start=75\n")));
    EXPECT_EQ(readFile(device / "charge_control_end_threshold"), "80\n");
    EXPECT_NE(readFile(root / "etc" / "voltari" / "charge-limit").find("BAT0 80 75"), std::string::npos);
    EXPECT_EQ(runProgram("show"), std::make_pair(0, std::string("BAT0 end=80 start=75\n")));
    EXPECT_EQ(runProgram("set --end 60 --root /").first, 2);
    fs::remove_all(root);
}

} // namespace
} // namespace voltari::chargelimit

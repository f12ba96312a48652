// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "ChargeLimitHelper.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari::chargelimit {

namespace {

// The exit codes run() returns. "Nothing to do" stands for no battery with a limit, or a named one
// not found; "refused" for a threshold that was not accepted, or a record that could not be read
// for a restore or written.
constexpr int kDone = 0;
constexpr int kBadArguments = 2;
constexpr int kNothingToDo = 3;
constexpr int kRefused = 4;

// The names Linux gives these files in a battery's sysfs directory. The end threshold is required
// for a battery to count here; the start threshold is optional.
constexpr const char* kEndAttribute = "charge_control_end_threshold";
constexpr const char* kStartAttribute = "charge_control_start_threshold";
constexpr const char* kConfigName = "charge-limit";
// What charging resumes at under a limit with no start given: a few points below, so a
// laptop on the charger does not top up every few minutes (wear comes from the cycling too).
constexpr std::int64_t kDefaultHysteresis = 5;

// Owns one file descriptor and closes it once. -1 stands for none, and moving is the one way to
// hand it on.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    // Leaves -1 behind, so the source's destructor closes nothing.
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    // The swap gives the old descriptor to the other object, which closes it when it is destroyed.
    // Sorting the batteries relies on this move.
    Descriptor& operator=(Descriptor&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    // A copy would close the same number twice, and the second close could hit a file opened in
    // between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        // 0 is a valid descriptor, so the test is not for a positive number.
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }

private:
    int m_fd;
};

// Attribute files end in a newline, which has to go before a comparison or parsePercent(): "80\n"
// becomes "80".
std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    // Blank text has no first character to start from, and substr() would throw on that position.
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A short attribute: a regular file (no link), at most 63 bytes.
std::optional<std::string> readAttribute(int directoryFd, const char* name)
{
    // Without O_NONBLOCK, opening a FIFO under this name would wait for a writer. The type check
    // below then turns it away.
    const Descriptor fd(::openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status {};
    // The check is made on the open descriptor and not on the path, so the file examined is the
    // file read.
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::nullopt;
    }
    std::array<char, 64> buffer{};
    const ssize_t length = ::read(fd.get(), buffer.data(), buffer.size());
    // A full buffer may hold just the beginning of a longer text, so 64 bytes are refused and 63
    // are the most accepted. An empty file and a read error end here too.
    if (length <= 0 || static_cast<std::size_t>(length) == buffer.size()) {
        return std::nullopt;
    }
    return trimmed(std::string_view(buffer.data(), static_cast<std::size_t>(length)));
}

// A missing file, an unreadable one and a value that is no percentage all give an empty result;
// callers cannot tell them apart.
std::optional<std::int64_t> readPercentAttribute(int directoryFd, const char* name)
{
    const auto text = readAttribute(directoryFd, name);
    return text ? parsePercent(*text) : std::nullopt;
}

// Does not follow links, in line with writeAttribute(), so a link does not count as an attribute
// here either.
bool hasAttribute(int directoryFd, const char* name)
{
    struct stat status {};
    return ::fstatat(directoryFd, name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode);
}

// The value written to one existing attribute; the reason on failure. Never creates a file,
// never follows a link.
std::optional<std::string> writeAttribute(int directoryFd, const char* name, std::int64_t value)
{
    // No O_CREAT, so a missing attribute is an error. O_TRUNC matters on a plain file: "5\n"
    // written over "100\n" would otherwise leave "5\n0\n", which is no percentage.
    const Descriptor fd(::openat(directoryFd, name, O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_TRUNC | O_NONBLOCK));
    if (!fd.valid()) {
        return std::string(std::strerror(errno));
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return std::string("not an attribute file");
    }
    const std::string text = std::to_string(value) + "\n";
    // sysfs takes the whole value in one write, and reports a refused one as its error.
    const ssize_t written = ::write(fd.get(), text.data(), text.size());
    // A partial write counts as a failure as well. errno has a meaning just when write() returned
    // -1, hence the two messages.
    if (written != static_cast<ssize_t>(text.size())) {
        return std::string(written < 0 ? std::strerror(errno) : "short write");
    }
    // Empty means success here, the reverse of the read functions above.
    return std::nullopt;
}

// Where an open descriptor really is, as the kernel says (no race with a path looked up
// before opening).
std::optional<std::filesystem::path> openedPath(int fd)
{
    std::array<char, 4096> target{};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink() adds no terminating zero, so the path is built from the returned length.
    const ssize_t length = ::readlink(link.c_str(), target.data(), target.size() - 1);
    if (length <= 0) {
        return std::nullopt;
    }
    return std::filesystem::path(std::string(target.data(), static_cast<std::size_t>(length)));
}

// Compares text, so both paths must already be absolute and free of links. The slash at the end of
// the prefix keeps /system from passing as part of /sys; for the root "/" a second slash would
// match nothing. The root itself does not count as within.
bool isWithin(const std::filesystem::path& path, const std::filesystem::path& root)
{
    const std::string text = path.string();
    const std::string prefix = root.string() == "/" ? std::string("/") : root.string() + "/";
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The directory stays open from the search on, so later reads and writes go to the very directory
// that was checked, even if the entry's name comes to lead elsewhere.
struct Battery {
    std::string name;
    Descriptor directory;
    bool hasStart = false;
};

// Every system battery with a charge limit under <sysfs>/class/power_supply. On a real machine
// the entries are links into <sysfs>/devices; one that leads out of the sysfs tree is skipped.
std::vector<Battery> findBatteries(const Roots& roots)
{
    std::vector<Battery> batteries;
    std::error_code error;
    // Resolved first because openedPath() reports paths without links, and isWithin() compares
    // plain text. If the sysfs root does not exist, the result is simply no batteries.
    const std::filesystem::path root = std::filesystem::canonical(roots.sysfs, error);
    if (error) {
        return batteries;
    }
    const Descriptor classFd(::open((root / "class" / "power_supply").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!classFd.valid()) {
        return batteries;
    }
    // closedir() closes the descriptor its listing was made from. The duplicate leaves classFd
    // open for the openat() calls and for its own destructor.
    DIR* listing = ::fdopendir(::dup(classFd.get()));
    if (listing == nullptr) {
        return batteries;
    }
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // Also drops "." and "..", since a leading dot is refused.
        if (!isPlausibleSupplyName(name)) {
            continue;
        }
        // No O_NOFOLLOW here, as the entries are normally links. Where the link led is checked
        // afterwards, on the opened directory.
        Descriptor directory(::openat(classFd.get(), name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!directory.valid()) {
            continue;
        }
        const auto where = openedPath(directory.get());
        if (!where || !isWithin(*where, root)) {
            continue;
        }
        // An unreadable type compares unequal to "Battery" and skips the entry, while a missing
        // scope compares unequal to "Device" and keeps it. The scope "Device" marks the battery of
        // a peripheral, such as a mouse, which does not power the machine.
        if (readAttribute(directory.get(), "type") != "Battery" || readAttribute(directory.get(), "scope") == "Device"
            || !hasAttribute(directory.get(), kEndAttribute)) {
            continue;
        }
        const bool hasStart = hasAttribute(directory.get(), kStartAttribute);
        batteries.push_back({name, std::move(directory), hasStart});
    }
    ::closedir(listing);
    // readdir() promises no order; sorting by name keeps the output the same from run to run.
    std::sort(batteries.begin(), batteries.end(), [](const Battery& a, const Battery& b) { return a.name < b.name; });
    return batteries;
}

// Reads the attributes anew, so the line tells what is in force and not what was asked for, for
// example "BAT0 end=80 start=75". A value that cannot be read appears as "unknown".
std::string keptLine(const Battery& battery)
{
    const auto describe = [](std::optional<std::int64_t> value) {
        return value ? std::to_string(*value) : std::string("unknown");
    };
    std::string line = battery.name + " end=" + describe(readPercentAttribute(battery.directory.get(), kEndAttribute));
    if (battery.hasStart) {
        line += " start=" + describe(readPercentAttribute(battery.directory.get(), kStartAttribute));
    }
    return line;
}

// The chosen limits, by battery: "<name> <end> [<start>]" per line.
using ConfigEntries = std::map<std::string, Thresholds>;

// The record is trusted only as the helper writes it: a regular file of the helper's own
// user that nobody else may write.
std::optional<ConfigEntries> readConfig(const Roots& roots, std::ostream& errors)
{
    ConfigEntries entries;
    const std::filesystem::path path = roots.config / kConfigName;
    const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
        // No record yet is a normal state and gives an empty map. An empty optional means that
        // there is something but it cannot be used; run() treats the two differently.
        if (errno == ENOENT) {
            return entries;
        }
        errors << "voltari-charge-limit: cannot read " << path.string() << ": " << std::strerror(errno) << "\n";
        return std::nullopt;
    }
    struct stat status {};
    // Asked of the open descriptor, so the file cannot be exchanged between check and read. The
    // size limit also bounds the memory taken for the text below.
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid()
        || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0 || status.st_size > 64 * 1024) {
        errors << "voltari-charge-limit: " << path.string() << " is not a file of its own; ignored\n";
        return std::nullopt;
    }
    std::string text(static_cast<std::size_t>(status.st_size), '\0');
    // The file must give as many bytes as fstat() reported. A shorter read, as when the file
    // shrinks in between, rejects the record as a whole.
    if (::read(fd.get(), text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
        return std::nullopt;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        line = trimmed(line);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string name, end, start, extra;
        // Fields that are not there stay empty. "BAT0 80" leaves start empty, and "BAT0 80 75 x"
        // fills extra, which makes the line invalid.
        fields >> name >> end >> start >> extra;
        const auto endValue = parsePercent(end);
        // An absent start is allowed and a malformed one is not; both give an empty startValue, so
        // the condition below looks at the text too.
        const auto startValue = start.empty() ? std::nullopt : parsePercent(start);
        // The end must be 1 to 100 and the start below it, so "BAT0 80 80" is skipped. One bad
        // line does not cost the others, but it is not in the map, so the next writeConfig() drops
        // it from the file.
        if (!isPlausibleSupplyName(name) || !endValue || *endValue < 1 || (!start.empty() && !startValue)
            || (startValue && *startValue >= *endValue) || !extra.empty()) {
            errors << "voltari-charge-limit: skipped the line \"" << line << "\"\n";
            continue;
        }
        // A later line for the same battery replaces an earlier one.
        entries[name] = {*endValue, startValue};
    }
    return entries;
}

// Written whole or not at all: a new file beside the old, synced, then renamed over it.
bool writeConfig(const Roots& roots, const ConfigEntries& entries, std::ostream& errors)
{
    const std::filesystem::path path = roots.config / kConfigName;
    struct stat status {};
    // lstat() does not follow a link, so a link in place of the directory is reported as not a
    // directory. mkdir() makes the last level alone; the parent must exist.
    if (::lstat(roots.config.c_str(), &status) != 0) {
        if (errno != ENOENT || ::mkdir(roots.config.c_str(), 0755) != 0) {
            errors << "voltari-charge-limit: cannot create " << roots.config.string() << ": " << std::strerror(errno) << "\n";
            return false;
        }
    } else if (!S_ISDIR(status.st_mode)) {
        errors << "voltari-charge-limit: " << roots.config.string() << " is not a directory\n";
        return false;
    }
    // With no limits left the file is removed, which readConfig() reads as an empty record. A file
    // that was not there is fine too.
    if (entries.empty()) {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            errors << "voltari-charge-limit: cannot remove " << path.string() << ": " << std::strerror(errno) << "\n";
            return false;
        }
        return true;
    }
    std::string text = "# The charge limit voltari-charge-limit applies at boot and after resume:\n"
                       "# battery, end threshold, start threshold (percent). Written by voltari-charge-limit.\n";
    // The same format readConfig() takes apart: name, end and an optional start, parted by spaces.
    // Names contain no spaces because they passed isPlausibleSupplyName().
    for (const auto& [name, thresholds] : entries) {
        text += name + " " + std::to_string(thresholds.end);
        if (thresholds.start) {
            text += " " + std::to_string(*thresholds.start);
        }
        text += "\n";
    }
    // In the same directory as the record, since rename() cannot cross file systems. mkostemp()
    // replaces the X's in this string, so afterwards it holds the real name for the rename and the
    // unlink.
    std::string temporary = (roots.config / (std::string(kConfigName) + ".XXXXXX")).string();
    const Descriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!fd.valid()) {
        errors << "voltari-charge-limit: cannot write in " << roots.config.string() << ": " << std::strerror(errno) << "\n";
        return false;
    }
    // mkostemp() creates the file for its owner alone; 0644 lets others read it, and readConfig()
    // refuses a file that group or others may write. The sync comes before the rename, or a power
    // cut could leave the final name on a file with no content.
    const bool written = ::fchmod(fd.get(), 0644) == 0
        && ::write(fd.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd.get()) == 0;
    // After a failed write the rename is not tried, so the old record stays as it was.
    if (!written || ::rename(temporary.c_str(), path.c_str()) != 0) {
        errors << "voltari-charge-limit: cannot write " << path.string() << ": " << std::strerror(errno) << "\n";
        ::unlink(temporary.c_str());
        return false;
    }
    // The new name is an entry in the directory, which needs its own sync to last through a power
    // cut. The record is already in place, so a failure here is not reported.
    const Descriptor directory(::open(roots.config.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.valid()) {
        ::fsync(directory.get());
    }
    return true;
}

// The wanted thresholds written in the order firmware accepts; false when one was refused.
bool apply(const Battery& battery, const Thresholds& wanted, std::ostream& errors)
{
    // Read before anything is written, because the order of the writes depends on the end
    // threshold now in force.
    const std::optional<std::int64_t> currentEnd = readPercentAttribute(battery.directory.get(), kEndAttribute);
    bool accepted = true;
    // A refusal does not stop the loop: the other threshold is still tried, and the caller learns
    // that at least one failed.
    for (const Attribute attribute : writeOrder(currentEnd, wanted)) {
        const bool isEnd = attribute == Attribute::end;
        // writeOrder() names both attributes in either case. The start is passed over when none is
        // wanted, as for a battery without that file.
        if (!isEnd && !wanted.start) {
            continue;
        }
        const std::int64_t value = isEnd ? wanted.end : *wanted.start;
        const char* name = isEnd ? kEndAttribute : kStartAttribute;
        if (const auto failure = writeAttribute(battery.directory.get(), name, value)) {
            errors << "voltari-charge-limit: " << battery.name << ": the firmware refused " << name << " = " << value << " ("
                   << *failure << ")\n";
            accepted = false;
        }
    }
    return accepted;
}

// A parsed command line. For "set", parse() guarantees an end of at least 1 and a start, if given,
// below it; the other commands leave both empty. An empty list of batteries stands for all that
// are found.
struct Request {
    enum class Kind { set, off, restore, show } kind = Kind::show;
    std::optional<std::int64_t> end;
    std::optional<std::int64_t> start;
    std::vector<std::string> batteries;
};

std::optional<Request> parse(const std::vector<std::string>& arguments, std::ostream& errors)
{
    // Returns the empty result itself, so that each error is a single return statement.
    const auto fail = [&errors](const std::string& why) -> std::optional<Request> {
        errors << "voltari-charge-limit: " << why << "\n"
               << "usage: voltari-charge-limit set --end PERCENT [--start PERCENT] [BATTERY...]\n"
                  "       voltari-charge-limit off [BATTERY...]\n"
                  "       voltari-charge-limit restore | show\n";
        return std::nullopt;
    };
    if (arguments.empty()) {
        return fail("a command is needed");
    }
    Request request;
    const std::string& command = arguments.front();
    if (command == "set") {
        request.kind = Request::Kind::set;
    } else if (command == "off") {
        request.kind = Request::Kind::off;
    } else if (command == "restore" || command == "show") {
        // These two commands work on all batteries or on the record, so a name after them is an
        // error and is not silently ignored.
        if (arguments.size() != 1) {
            return fail(command + " takes no arguments");
        }
        request.kind = command == "restore" ? Request::Kind::restore : Request::Kind::show;
        return request;
    } else {
        return fail("unknown command");
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // For "off" the options are not recognized; "--end" then falls through to the name check,
        // which refuses it for its leading dash.
        if (request.kind == Request::Kind::set && (argument == "--end" || argument == "--start")) {
            std::optional<std::int64_t>& slot = argument == "--end" ? request.end : request.start;
            // A slot already filled means the option was given twice. The second test catches an
            // option at the very end, with no value after it.
            if (slot || i + 1 >= arguments.size()) {
                return fail(argument + " needs one percentage");
            }
            // Steps past the value, so the loop does not take it for a battery name.
            slot = parsePercent(arguments[++i]);
            if (!slot) {
                return fail(argument + " needs a whole percentage from 0 to 100");
            }
        } else if (isPlausibleSupplyName(argument)) {
            // A name given twice is kept once, so its thresholds are not written a second time.
            if (std::find(request.batteries.begin(), request.batteries.end(), argument) == request.batteries.end()) {
                request.batteries.push_back(argument);
            }
        } else {
            return fail("not a battery name: \"" + argument + "\"");
        }
    }
    // Checked after the loop, because the options may come in any order. A start of 0 is allowed;
    // "--end 80 --start 80" is not.
    if (request.kind == Request::Kind::set) {
        if (!request.end) {
            return fail("set needs --end");
        }
        if (*request.end < 1) {
            return fail("--end must be at least 1");
        }
        if (request.start && *request.start >= *request.end) {
            return fail("--start must be below --end");
        }
    }
    return request;
}

} // namespace

// Keeps the start below the end between the two writes. Raising 60 to 80 with a start of 75 writes
// the end first, as 75 would lie above the old 60. Lowering 80 to 60 with a start of 55 writes the
// start first, as the new end would lie below an old start of 75. An unknown current end is
// handled like a raise.
std::vector<Attribute> writeOrder(std::optional<std::int64_t> currentEnd, const Thresholds& wanted)
{
    if (!currentEnd || wanted.end > *currentEnd) {
        return {Attribute::end, Attribute::start};
    }
    return {Attribute::start, Attribute::end};
}

// Takes digits alone: no sign, space or decimal point. At most three are allowed, so the value
// stays under 1000 and cannot overflow before it is compared with 100. "080" gives 80.
std::optional<std::int64_t> parsePercent(std::string_view text)
{
    if (text.empty() || text.size() > 3) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    if (value > 100) {
        return std::nullopt;
    }
    return value;
}

// Keeps out slashes, so the name cannot lead openat() out of its directory, and spaces, which
// would split a line of the record. A leading dot would allow "..", and a leading dash would look
// like an option.
bool isPlausibleSupplyName(std::string_view name)
{
    if (name.empty() || name.size() > 64 || name.front() == '.' || name.front() == '-') {
        return false;
    }
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-'
            || c == '.' || c == ':';
    });
}

int run(const Roots& roots, const std::vector<std::string>& arguments, std::ostream& output, std::ostream& errors)
{
    const std::optional<Request> request = parse(arguments, errors);
    if (!request) {
        return kBadArguments;
    }
    // Holds the open directories for the whole run. The targets below point into this vector, so
    // it must not grow or be reordered after this.
    std::vector<Battery> found = findBatteries(roots);
    if (request->kind == Request::Kind::show) {
        for (const Battery& battery : found) {
            output << keptLine(battery) << "\n";
        }
        return found.empty() ? kNothingToDo : kDone;
    }

    // Read for "restore", "set" and "off"; "show" has returned by now and does not depend on the
    // record.
    std::optional<ConfigEntries> config = readConfig(roots, errors);
    if (request->kind == Request::Kind::restore) {
        if (!config) {
            return kRefused;
        }
        int status = kDone;
        for (const auto& entry : *config) {
            const std::string& name = entry.first;
            const auto battery = std::find_if(found.begin(), found.end(), [&](const Battery& b) { return b.name == name; });
            // A recorded battery may be absent, for example taken out of the laptop. That is
            // reported but leaves the exit status alone, and its entry stays in the record.
            if (battery == found.end()) {
                errors << "voltari-charge-limit: no battery " << name << " with a charge limit; skipped\n";
                continue;
            }
            Thresholds wanted = entry.second;
            // Works on a copy: the start is left out for this write, while the record keeps it.
            if (!battery->hasStart) {
                wanted.start.reset();
            }
            // One refusal sets the exit status, and the remaining batteries still get their
            // limits.
            if (!apply(*battery, wanted, errors)) {
                status = kRefused;
            }
            output << keptLine(*battery) << "\n";
        }
        return status;
    }

    // set and off: the named batteries, each one found here, or every one found.
    std::vector<const Battery*> targets;
    // All names are looked up before the first write, so a wrong second name leaves the first
    // battery unchanged.
    for (const std::string& name : request->batteries) {
        const auto battery = std::find_if(found.begin(), found.end(), [&](const Battery& b) { return b.name == name; });
        if (battery == found.end()) {
            errors << "voltari-charge-limit: no battery " << name << " with a charge limit\n";
            return kNothingToDo;
        }
        targets.push_back(&*battery);
    }
    if (request->batteries.empty()) {
        for (const Battery& battery : found) {
            targets.push_back(&battery);
        }
    }
    if (targets.empty()) {
        errors << "voltari-charge-limit: no battery here has a charge limit\n";
        return kNothingToDo;
    }
    // Starts from the recorded limits, so batteries not named in this call keep theirs. A record
    // that could not be used counts as empty, and the one written below takes its place.
    ConfigEntries entries = config.value_or(ConfigEntries{});
    int status = kDone;
    for (const Battery* battery : targets) {
        Thresholds wanted;
        if (request->kind == Request::Kind::off) {
            // Full charge and a start of 0: the widest range there is.
            wanted = {100, std::int64_t{0}};
        } else {
            wanted.end = *request->end;
            // With no start given, an end of 80 gives 75, and an end of 3 gives 0 and not -2. An
            // end of 100 would give 95; the next lines make it 0, the same values "off" writes.
            wanted.start = request->start ? *request->start : std::max<std::int64_t>(0, wanted.end - kDefaultHysteresis);
            if (wanted.end == 100 && !request->start) {
                wanted.start = 0;
            }
        }
        if (!battery->hasStart) {
            wanted.start.reset();
        }
        if (!apply(*battery, wanted, errors)) {
            status = kRefused;
        }
        output << keptLine(*battery) << "\n";
        // What to restore at boot: what the firmware kept, none once the limit is off.
        const auto keptEnd = readPercentAttribute(battery->directory.get(), kEndAttribute);
        // Read back after the write, because firmware may keep another value than the one it was
        // given, or refuse it.
        const auto keptStart = battery->hasStart ? readPercentAttribute(battery->directory.get(), kStartAttribute) : std::nullopt;
        // An end of 100 is no limit, so it gets no entry, and neither does one that cannot be
        // read.
        if (keptEnd && *keptEnd >= 1 && *keptEnd < 100) {
            // A start not below the end is left out, since readConfig() would skip the whole line
            // for it. Kept values of 80 and 80 are recorded as "80" alone.
            entries[battery->name] = {*keptEnd, keptStart && *keptStart < *keptEnd ? keptStart : std::nullopt};
        } else {
            entries.erase(battery->name);
        }
    }
    // Written even when a threshold was refused, because the entries hold what is really in force.
    // Without the record the limit would not come back at boot, so a failure here counts as
    // refused.
    if (!writeConfig(roots, entries, errors)) {
        return kRefused;
    }
    return status;
}

} // namespace voltari::chargelimit

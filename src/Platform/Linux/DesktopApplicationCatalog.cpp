// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/DesktopApplicationCatalog.h"

#include "Platform/Linux/ApplicationProgramPolicy.h"
#include "Platform/Linux/DesktopEntry.h"
#include "Platform/Linux/FileDescriptor.h"
#include "Platform/Linux/SystemdUnitName.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace voltari {

namespace {

namespace fs = std::filesystem;

// Desktop files are a few KiB; a /proc cgroup file is one line per hierarchy.
constexpr std::size_t kMaximumDesktopFileBytes = 1 << 20;
constexpr std::size_t kMaximumCgroupFileBytes = 64 << 10;

constexpr std::string_view kDeletedSuffix = " (deleted)";

// An unset variable stays apart from one set to an empty value, a difference executableSearchPath
// relies on. The text is copied at once because a later change to the environment may invalidate
// the pointer getenv returns.
std::optional<std::string> environmentValue(const char* name)
{
    const char* value = std::getenv(name);
    if (value == nullptr) {
        return std::nullopt;
    }
    return std::string(value);
}

// Appends each absolute ':'-separated directory of `list` that is not there yet.
void appendAbsoluteDirectories(std::vector<fs::path>& directories, std::string_view list)
{
    // Each round handles one item and drops it with its colon; the last item has no colon, so
    // substr(0, npos) takes the rest. With an empty vector, "/a/::b:/a" leaves just "/a": the
    // trailing slash goes, the empty and relative items are skipped, and the last is a duplicate.
    while (true) {
        const std::size_t colon = list.find(':');
        std::string_view item = list.substr(0, colon);
        // Trailing slashes go before the comparison below, since "/usr/share/" and "/usr/share"
        // are different fs::path values. The size check keeps the root directory "/" from becoming
        // empty.
        while (item.size() > 1 && item.ends_with('/')) {
            item.remove_suffix(1);
        }
        if (!item.empty() && item.front() == '/') {
            fs::path directory(item);
            if (std::find(directories.begin(), directories.end(), directory) == directories.end()) {
                directories.push_back(std::move(directory));
            }
        }
        if (colon == std::string_view::npos) {
            break;
        }
        list.remove_prefix(colon + 1);
    }
}

} // namespace

// Nothing is read from disk here: the first desktopApplication() call runs the first scan and
// opens procRoot. The locale is turned once into its list of Name keys, which each scan then
// reuses.
DesktopApplicationCatalog::DesktopApplicationCatalog(std::vector<fs::path> dataDirectories,
                                                     std::vector<fs::path> executableSearchPath,
                                                     std::string messagesLocale, fs::path procRoot,
                                                     std::chrono::milliseconds rescanInterval)
    : m_dataDirectories(std::move(dataDirectories))
    , m_executableSearchPath(std::move(executableSearchPath))
    , m_nameLocaleKeys(nameLocaleKeys(messagesLocale))
    , m_procRoot(std::move(procRoot))
    , m_rescanInterval(rescanInterval)
    , m_genericApplicationIcon(std::make_shared<const Icon>(Icon{"application-x-executable"}))
{
}

std::optional<ApplicationBundle> DesktopApplicationCatalog::openBundle(const std::string&)
{
    return std::nullopt;
}

IconRef DesktopApplicationCatalog::fileIcon(const std::string&)
{
    return m_genericApplicationIcon;
}

IconRef DesktopApplicationCatalog::runningApplicationIcon(std::int32_t)
{
    return nullptr;
}

// Tries the process's cgroup first and its executable path second, so a process with an unreadable
// cgroup file, or one whose unit names no known entry, can still be matched by its program. The
// result is a copy and stays valid after later rescans; a pid of zero or less skips the cgroup
// step.
std::optional<DesktopApplication>
DesktopApplicationCatalog::desktopApplication(std::int32_t pid, const std::optional<std::string>& executablePath)
{
    scanIfStale();

    // The descriptor is kept for later calls. If opening fails, it stays invalid and the next call
    // with a positive pid tries again.
    if (pid > 0 && !m_procRootFd.valid()) {
        m_procRootFd = openDirectory(AT_FDCWD, m_procRoot.c_str());
    }
    if (pid > 0 && m_procRootFd.valid()) {
        const ProcessFilePath cgroupFile(pid, "cgroup");
        if (const auto text = readWholeFile(m_procRootFd.get(), cgroupFile.c_str(), kMaximumCgroupFileBytes)) {
            if (const std::optional<std::string_view> cgroupPath = unifiedCgroupPath(*text)) {
                // Candidates are tried in the order given and the first installed one wins. The
                // suffix is added because the keys of m_applicationByID are desktop file ids,
                // which keep their ".desktop" ending. The cgroup path is a view, so the text it
                // was found in has to stay alive through this loop.
                for (std::string& id : applicationIdsFromCgroupPath(*cgroupPath)) {
                    id += ".desktop";
                    if (const auto found = m_applicationByID.find(id); found != m_applicationByID.end()) {
                        return m_applications[found->second];
                    }
                }
            }
        }
    }
    if (executablePath) {
        if (const DesktopApplication* application = applicationForProgram(*executablePath)) {
            return *application;
        }
    }
    return std::nullopt;
}

// The pointer refers to an element of m_applications and is good only until the next scan()
// replaces that vector, so the caller copies it right away. The path is looked up as given,
// without resolving links, and must therefore already be in the canonical form that scan() stores.
const DesktopApplication* DesktopApplicationCatalog::applicationForProgram(std::string_view executablePath) const
{
    auto found = m_applicationByProgram.find(std::string(executablePath));
    // The kernel reports a binary that was replaced (an upgrade) under its old path plus this.
    if (found == m_applicationByProgram.end() && executablePath.ends_with(kDeletedSuffix)) {
        // The suffix is dropped only after the full path has failed to match, so a program whose
        // name really ends this way is still found. "/usr/bin/app (deleted)" is looked up again as
        // "/usr/bin/app".
        executablePath.remove_suffix(kDeletedSuffix.size());
        found = m_applicationByProgram.find(std::string(executablePath));
    }
    return found == m_applicationByProgram.end() ? nullptr : &m_applications[found->second];
}

namespace {

// The default value stands for a missing directory. Two such stamps compare equal, so a directory
// that stays absent causes no rescan.
struct ModificationStamp {
    bool exists = false;
    std::int64_t seconds = 0;
    std::int64_t nanoseconds = 0;
};

// stat() follows symbolic links, so a linked directory is stamped with its target's time. A path
// that can't be examined or is no directory counts as missing.
ModificationStamp directoryStamp(const fs::path& directory)
{
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
        return {};
    }
    return {true, static_cast<std::int64_t>(status.st_mtim.tv_sec), static_cast<std::int64_t>(status.st_mtim.tv_nsec)};
}

} // namespace

// Called at the start of each desktopApplication() lookup. The first call scans without
// conditions; later ones look at the directories at most once per rescan interval and scan only
// when a stamp differs.
void DesktopApplicationCatalog::scanIfStale()
{
    // The steady clock doesn't jump when the wall clock is set, so the interval can't be cut short
    // or stretched by a time change.
    const auto now = std::chrono::steady_clock::now();
    if (!m_scanned) {
        scan();
        m_scanned = true;
        m_lastCheck = now;
        return;
    }
    if (now - m_lastCheck < m_rescanInterval) {
        return;
    }
    // Recorded before the comparison and whatever its outcome, so a check that finds nothing new
    // also starts a fresh interval.
    m_lastCheck = now;
    if (directoriesChanged()) {
        scan();
    }
}

// Compares the stamps of the last scan with the directories as they are now. Stamps of missing
// directories are included, which is how an applications directory created later gets noticed.
bool DesktopApplicationCatalog::directoriesChanged() const
{
    for (const DirectoryStamp& stamp : m_directoryStamps) {
        const ModificationStamp current = directoryStamp(stamp.path);
        // Times are compared for inequality, not for being newer, because a directory can be
        // replaced by one with an older time. The nanoseconds tell apart two changes within the
        // same second.
        if (current.exists != stamp.exists || current.seconds != stamp.modifiedSeconds
            || current.nanoseconds != stamp.modifiedNanoseconds) {
            return true;
        }
    }
    return false;
}

// Turns a program as written in a desktop entry into the canonical path used as key in
// m_applicationByProgram, with symbolic links resolved. Gives nothing when the program isn't
// installed, so an entry for a missing program claims no processes.
std::optional<std::string> DesktopApplicationCatalog::resolveProgram(const std::string& program) const
{
    std::error_code error;
    if (program.find('/') != std::string::npos) {
        if (program.front() != '/') {
            return std::nullopt;  // relative to whatever directory the launcher ran in
        }
        const fs::path canonical = fs::canonical(program, error);
        return error ? std::nullopt : std::optional<std::string>(canonical.string());
    }
    // The first directory holding a regular file with any execute bit decides, as in a shell's
    // PATH search. Directories and plain files of the same name are passed over. An empty program
    // name yields the directory itself, which fails the regular file test.
    for (const fs::path& directory : m_executableSearchPath) {
        const fs::path candidate = directory / program;
        struct stat status {};
        if (::stat(candidate.c_str(), &status) != 0 || !S_ISREG(status.st_mode) || (status.st_mode & 0111) == 0) {
            continue;
        }
        const fs::path canonical = fs::canonical(candidate, error);
        return error ? std::nullopt : std::optional<std::string>(canonical.string());
    }
    return std::nullopt;
}

// Builds the new tables in local variables and moves them into the members at the end. The two
// maps hold indexes into the application vector, so they must be replaced together with it; an
// exception before that point leaves the previous catalog whole.
void DesktopApplicationCatalog::scan()
{
    // An entry keeps its icon object across rescans while its Icon value stays the same.
    std::unordered_map<std::string, IconRef> previousIcons;
    for (const DesktopApplication& application : m_applications) {
        if (application.icon) {
            previousIcons.emplace(application.id, application.icon);
        }
    }

    // Which entry a program's processes belong to when several name it, best first: the
    // lower programClaimRank, then the earlier data directory, then the id.
    struct ProgramClaim {
        std::size_t application = 0;
        int rank = 0;
    };

    std::vector<DesktopApplication> applications;
    std::unordered_map<std::string, std::size_t> byID;
    std::unordered_map<std::string, ProgramClaim> claims;
    std::vector<DirectoryStamp> stamps;
    std::unordered_set<std::string> seenIDs;

    // Records the directory even when it is missing, so that directoriesChanged() can see it
    // appear. The stamp is taken before the directory's files are listed: a file added during the
    // scan then changes the time and is picked up by a later check.
    const auto addStamp = [&stamps](const fs::path& directory) {
        const ModificationStamp stamp = directoryStamp(directory);
        stamps.push_back(DirectoryStamp{directory, stamp.exists, stamp.seconds, stamp.nanoseconds});
        return stamp.exists;
    };
    const auto claim = [&](const std::string& program, std::size_t application, int rank) {
        // The name as written is tested first because resolving can hide it behind a link's
        // target.
        if (isWrapperProgram(fs::path(program).filename().native())) {
            return;
        }
        const std::optional<std::string> resolved = resolveProgram(program);
        // Checked again after resolving: /bin/sh is dash, /snap/bin/<app> is snap.
        if (!resolved || isWrapperProgram(fs::path(*resolved).filename().native())) {
            return;
        }
        const auto [existing, inserted] = claims.try_emplace(*resolved, ProgramClaim{application, rank});
        // Only a strictly lower rank replaces a claim. On a tie the earlier one stays, and since
        // directories are visited by importance and files by id, that gives the order described
        // above.
        if (!inserted && rank < existing->second.rank) {
            existing->second = ProgramClaim{application, rank};
        }
    };

    for (const fs::path& dataDirectory : m_dataDirectories) {
        const fs::path applicationsDirectory = dataDirectory / "applications";
        if (!addStamp(applicationsDirectory)) {
            continue;
        }
        std::vector<std::pair<std::string, fs::path>> files;  // desktop file id, path
        std::error_code error;
        fs::recursive_directory_iterator item(applicationsDirectory, fs::directory_options::skip_permission_denied,
                                              error);
        // An error ends the walk of this data directory, but the files collected so far are still
        // used.
        for (; !error && item != fs::recursive_directory_iterator(); item.increment(error)) {
            std::error_code typeError;
            // is_directory() follows links while the iterator doesn't enter linked directories by
            // default, so those are neither stamped nor searched.
            if (item->is_directory(typeError)) {
                // A file added to a subdirectory changes the subdirectory, not its parent.
                if (!item->is_symlink(typeError)) {
                    addStamp(item->path());
                }
                continue;
            }
            if (item->path().extension() != ".desktop" || !item->is_regular_file(typeError)) {
                continue;
            }
            // The id is the path below the applications directory with slashes turned into dashes:
            // "kde/viewer.desktop" becomes "kde-viewer.desktop".
            std::string id = item->path().lexically_relative(applicationsDirectory).string();
            std::replace(id.begin(), id.end(), '/', '-');
            files.emplace_back(std::move(id), item->path());
        }
        // Directory iteration has no defined order. Sorting makes ties between claims repeatable,
        // and the path settles which file is used when two in one directory tree give the same id.
        std::sort(files.begin(), files.end());

        for (const auto& [id, path] : files) {
            // The first data directory that has an id decides it, even when its file is no
            // application (a Hidden=true override deletes the entries below it).
            if (!seenIDs.insert(id).second) {
                continue;
            }
            const std::optional<std::string> text = readWholeFile(AT_FDCWD, path.c_str(), kMaximumDesktopFileBytes);
            if (!text) {
                continue;
            }
            std::optional<DesktopEntry> entry = parseDesktopEntry(*text, m_nameLocaleKeys);
            if (!entry || entry->type != "Application" || !entry->name) {
                continue;
            }
            IconRef icon;
            if (entry->icon && !entry->icon->empty()) {
                // Reuse needs both the same id and the same icon source; a changed Icon value gets
                // a new object.
                const auto previous = previousIcons.find(id);
                icon = previous != previousIcons.end() && previous->second->source == *entry->icon
                    ? previous->second
                    : std::make_shared<const Icon>(Icon{*entry->icon});
            }
            // The index is taken before the push, so it names the element about to be added. The
            // name is moved out of the entry there, and later lines must not read it.
            const std::size_t index = applications.size();
            applications.push_back(DesktopApplication{id, std::move(*entry->name), std::move(icon)});
            byID.emplace(id, index);

            std::optional<std::vector<std::string>> arguments;
            if (entry->exec) {
                arguments = execArguments(*entry->exec);
            }
            const std::optional<int> rank = programClaimRank(*entry, arguments);
            // An entry without a rank claims no program but stays in the vector and in byID, so a
            // cgroup can still lead to it.
            if (!rank) {
                continue;
            }
            // execArguments() never returns an empty list, so front() is valid here. TryExec is
            // claimed separately and still counts when Exec is absent or has an unclosed quote; if
            // both resolve to one file, the second claim has equal rank and changes nothing.
            if (arguments) {
                claim(arguments->front(), index, *rank);
            }
            if (entry->tryExec && !entry->tryExec->empty()) {
                claim(*entry->tryExec, index, *rank);
            }
        }
    }

    // Ranks matter only while claims compete, so just the winning index for each program is kept.
    std::unordered_map<std::string, std::size_t> byProgram;
    byProgram.reserve(claims.size());
    for (auto& [program, programClaim] : claims) {
        byProgram.emplace(program, programClaim.application);
    }

    m_applications = std::move(applications);
    m_applicationByID = std::move(byID);
    m_applicationByProgram = std::move(byProgram);
    m_directoryStamps = std::move(stamps);
}

// A relative or empty dataHome counts as unset and falls back to home; if that is unusable too,
// the list starts with the system directories. The order matters because scan() lets the first
// directory with an id decide it.
std::vector<fs::path> xdgDataDirectories(const std::optional<std::string>& dataHome,
                                         const std::optional<std::string>& home,
                                         const std::optional<std::string>& dataDirs)
{
    std::vector<fs::path> directories;
    if (dataHome && !dataHome->empty() && dataHome->front() == '/') {
        appendAbsoluteDirectories(directories, *dataHome);
    } else if (home && !home->empty() && home->front() == '/') {
        appendAbsoluteDirectories(directories, *home + "/.local/share");
    }
    // An empty dataDirs means the defaults, the same as an unset one. The argument may be a
    // temporary string, which is fine because the callee copies each item into a path before
    // returning.
    appendAbsoluteDirectories(directories, dataDirs && !dataDirs->empty() ? *dataDirs : "/usr/local/share:/usr/share");
    return directories;
}

std::vector<fs::path> xdgDataDirectoriesFromEnvironment()
{
    return xdgDataDirectories(environmentValue("XDG_DATA_HOME"), environmentValue("HOME"),
                              environmentValue("XDG_DATA_DIRS"));
}

std::vector<fs::path> executableSearchPath(const std::optional<std::string>& pathVariable)
{
    std::vector<fs::path> directories;
    // Unlike the data directories, a variable that is set but empty doesn't bring in the defaults:
    // it gives an empty list, and programs named without a slash then resolve to nothing.
    appendAbsoluteDirectories(directories, pathVariable ? *pathVariable : "/usr/local/bin:/usr/bin:/bin");
    return directories;
}

std::vector<fs::path> executableSearchPathFromEnvironment()
{
    return executableSearchPath(environmentValue("PATH"));
}

std::string messagesLocale(const std::optional<std::string>& lcAll, const std::optional<std::string>& lcMessages,
                           const std::optional<std::string>& lang)
{
    // Pointers are used so that the three optionals are examined in order of precedence without
    // copying them. An empty value is passed over like an unset one, and an empty result leads
    // nameLocaleKeys() to give no keys, which selects the plain Name.
    for (const std::optional<std::string>* value : {&lcAll, &lcMessages, &lang}) {
        if (*value && !(*value)->empty()) {
            return **value;
        }
    }
    return {};
}

std::string messagesLocaleFromEnvironment()
{
    return messagesLocale(environmentValue("LC_ALL"), environmentValue("LC_MESSAGES"), environmentValue("LANG"));
}

} // namespace voltari

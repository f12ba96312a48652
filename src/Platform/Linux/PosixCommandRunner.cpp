// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Platform/Linux/PosixCommandRunner.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace voltari {

namespace {

class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    void reset(int fd = -1)
    {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
        m_fd = fd;
    }

private:
    int m_fd = -1;
};

// Both ends close-on-exec, so a command started by another thread at the same moment cannot
// inherit them. Both ends above 2: the child's dup2 onto 1 and 2 must not overwrite a pipe
// end it still has to copy, which happens when the parent runs with a standard stream closed.
bool openPipe(Descriptor& readEnd, Descriptor& writeEnd)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    readEnd.reset(fds[0]);
    writeEnd.reset(fds[1]);
    for (Descriptor* end : {&readEnd, &writeEnd}) {
        if (end->get() <= STDERR_FILENO) {
            const int moved = ::fcntl(end->get(), F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
            if (moved < 0) {
                return false;
            }
            end->reset(moved);
        }
    }
    return true;
}

// An initialised posix_spawn object, destroyed with its scope.
template <typename Object, int (*initialise)(Object*), int (*destroy)(Object*)>
class SpawnObject {
public:
    SpawnObject() { m_valid = initialise(&m_object) == 0; }
    ~SpawnObject()
    {
        if (m_valid) {
            destroy(&m_object);
        }
    }
    SpawnObject(const SpawnObject&) = delete;
    SpawnObject& operator=(const SpawnObject&) = delete;

    bool valid() const { return m_valid; }
    Object* get() { return &m_object; }

private:
    Object m_object;
    bool m_valid = false;
};

using SpawnFileActions = SpawnObject<posix_spawn_file_actions_t, ::posix_spawn_file_actions_init,
                                     ::posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnObject<posix_spawnattr_t, ::posix_spawnattr_init, ::posix_spawnattr_destroy>;

// Reads both pipes to their end at once: a child that fills one pipe while the parent waits
// on the other would otherwise block forever.
void drain(int outputFd, int errorFd, std::string& output, std::string& error)
{
    pollfd fds[2] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    std::string* sinks[2] = {&output, &error};
    int open = 2;
    char buffer[16384];
    while (open > 0) {
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t count = ::read(fds[i].fd, buffer, sizeof buffer);
            if (count > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
                fds[i].fd = -1;  // poll skips negative descriptors; the caller closes the pipe
                --open;
            }
        }
    }
}

} // namespace

std::optional<CommandResult> PosixCommandRunner::run(const std::string& executablePath,
                                                     const std::vector<std::string>& arguments)
{
    if (executablePath.empty() || executablePath.front() != '/'
        || executablePath.find('\0') != std::string::npos) {
        return std::nullopt;
    }
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 2);
    argv.push_back(const_cast<char*>(executablePath.c_str()));
    for (const std::string& argument : arguments) {
        // An embedded NUL would silently cut the argument short.
        if (argument.find('\0') != std::string::npos) {
            return std::nullopt;
        }
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    Descriptor outputRead, outputWrite, errorRead, errorWrite;
    if (!openPipe(outputRead, outputWrite) || !openPipe(errorRead, errorWrite)) {
        return std::nullopt;
    }

    SpawnFileActions actions;
    SpawnAttributes attributes;
    if (!actions.valid() || !attributes.valid()) {
        return std::nullopt;
    }
    // dup2 clears close-on-exec on the copies; every other descriptor of ours is closed.
    if (::posix_spawn_file_actions_adddup2(actions.get(), outputWrite.get(), STDOUT_FILENO) != 0
        || ::posix_spawn_file_actions_adddup2(actions.get(), errorWrite.get(), STDERR_FILENO) != 0
        || ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0) {
        return std::nullopt;
    }
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
    // Descriptors other libraries opened without close-on-exec (sockets, files) stay ours.
    if (::posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1) != 0) {
        return std::nullopt;
    }
#endif
    // The child starts with no blocked signals and default dispositions: an ignored SIGPIPE
    // or a mask set by the calling thread would otherwise survive exec.
    sigset_t noSignals;
    sigset_t allSignals;
    sigemptyset(&noSignals);
    sigfillset(&allSignals);
    if (::posix_spawnattr_setsigmask(attributes.get(), &noSignals) != 0
        || ::posix_spawnattr_setsigdefault(attributes.get(), &allSignals) != 0
        || ::posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) != 0) {
        return std::nullopt;
    }

    // glibc (since 2.24, clone with CLONE_VFORK) and macOS return the exec failure itself
    // (ENOENT, EACCES, ...) here, so a missing executable never turns into an exit status 127.
    pid_t pid = 0;
    if (::posix_spawn(&pid, executablePath.c_str(), actions.get(), attributes.get(), argv.data(), environ) != 0) {
        return std::nullopt;
    }
    outputWrite.reset();
    errorWrite.reset();

    CommandResult result;
    drain(outputRead.get(), errorRead.get(), result.standardOutput, result.standardError);
    outputRead.reset();
    errorRead.reset();

    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid, &status, 0);
    } while (waited < 0 && errno == EINTR);
    if (waited != pid) {
        return std::nullopt;  // reaped elsewhere (SIGCHLD ignored): the outcome is unknown
    }
    if (WIFSIGNALED(status)) {
        result.termination = CommandResult::Termination::signalled;
        result.terminatingSignal = WTERMSIG(status);
    } else {
        result.termination = CommandResult::Termination::exited;
        result.exitStatus = WEXITSTATUS(status);
    }
    return result;
}

} // namespace voltari

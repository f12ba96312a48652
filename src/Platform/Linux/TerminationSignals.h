// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QObject>

#include <chrono>
#include <memory>

class QSocketNotifier;

namespace voltari {

// SIGTERM, SIGINT and SIGHUP end the process: in order when the main thread is free, and for
// certain within a second when it is not (blocked in a D-Bus call, joining a worker).
//
// Build one instance on the main thread, after the QCoreApplication and before anything whose
// teardown may block, and keep it alive until the end of main(). Construction installs the
// handlers. Then the first of those signals:
//  - emits terminationRequested(signal) once, on the thread that built the object, from its
//    event loop; connect it to whatever quits the application in order;
//  - starts the deadline: kDeadline after that signal the process ends by that signal's
//    default action (so its parent sees it killed by SIGTERM, SIGINT or SIGHUP), whatever the
//    main thread is doing.
// Later signals are coalesced into the first: the handler writes at most one byte, to a
// non-blocking pipe, so any burst of signals costs nothing and can never block it.
//
// The deadline is a POSIX timer that raises SIGALRM: nothing else in the process may use
// SIGALRM. At most one instance may exist at a time. Destroying it before any signal came
// restores the default actions; after one came the deadline stays armed, because the
// process is then ending anyway.
class TerminationSignals final : public QObject {
    Q_OBJECT

public:
    // Leaves room under a second for the exit itself.
    static constexpr std::chrono::milliseconds kDeadline{900};

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // False when the handlers could not be installed (no pipe, no timer, or another instance
    // exists); the signals then keep their default action, which ends the process at once.
    bool isInstalled() const { return m_installed; }

signals:
    // Once per process: the first termination signal's number.
    void terminationRequested(int signalNumber);

private:
    void deliver();

    bool m_ownsHandlers = false;  // false for an instance refused because another exists
    bool m_installed = false;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace voltari

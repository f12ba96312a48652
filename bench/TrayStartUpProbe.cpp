// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// What the tray application costs from exec to its item's registration: serves
// org.kde.StatusNotifierWatcher on the session bus (a private one, see bench/tray-start-up.sh),
// starts the program given, and on its RegisterStatusNotifierItem stops it (SIGSTOP, before
// answering), reads the run time of its live threads from schedstat, kills it and takes user +
// system CPU of the whole process from wait4. Prints one line:
//   cpu_ms=N threads_ms=N wall_ms=N
// Exits 1 when the program registers nothing within 20 s or ends first.
//   TrayStartUpProbe PROGRAM [ARGUMENT...]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Nanoseconds the process's live threads have run: the first field of each task's schedstat.
double liveThreadsMilliseconds(pid_t pid)
{
    double total = 0;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/schedstat"));
        if (file.open(QIODevice::ReadOnly)) {
            total += file.readAll().split(' ').value(0).toDouble() / 1e6;
        }
    }
    return total;
}

class Watcher : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)

public:
    pid_t child = -1;
    QElapsedTimer sinceExec;

    QStringList registeredItems() const { return {}; }
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }

public slots:
    void RegisterStatusNotifierItem(const QString&)
    {
        setDelayedReply(true);  // never answered: the program is stopped first
        ::kill(child, SIGSTOP);
        const double wall = static_cast<double>(sinceExec.nsecsElapsed()) / 1e6;
        const double threads = liveThreadsMilliseconds(child);
        ::kill(child, SIGKILL);
        int status = 0;
        rusage usage{};
        ::wait4(child, &status, 0, &usage);
        const double cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
            + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
        std::printf("cpu_ms=%.1f threads_ms=%.1f wall_ms=%.1f\n", cpu, threads, wall);
        QCoreApplication::exit(0);
    }
    void RegisterStatusNotifierHost(const QString&) {}
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    QCoreApplication application(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "TrayStartUpProbe: cannot serve the watcher on the session bus\n");
        return 1;
    }
    std::vector<char*> arguments(argv + 1, argv + argc);
    arguments.push_back(nullptr);
    watcher.sinceExec.start();
    watcher.child = ::fork();
    if (watcher.child == 0) {
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    QTimer gaveUp;
    QObject::connect(&gaveUp, &QTimer::timeout, [&watcher] {
        int status = 0;
        if (::waitpid(watcher.child, &status, WNOHANG) == 0 && watcher.sinceExec.elapsed() < 20000) {
            return;
        }
        std::fprintf(stderr, "TrayStartUpProbe: no registration\n");
        ::kill(watcher.child, SIGKILL);
        QCoreApplication::exit(1);
    });
    gaveUp.start(100);
    return QCoreApplication::exec();
}

#include "TrayStartUpProbe.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// voltari-cli: the monitor in a terminal. Prints every refresh as text, or as one JSON
// object per line with --json.
#include "CliOptions.h"
#include "CliOutput.h"
#include "CompositionRoot.h"
#include "Desktop/Formatting.h"
#include "Desktop/UserLocale.h"
#include "MetricsLoop.h"
#include "PanelLoop.h"
#include "Platform/Linux/ProcessLimits.h"
#include "Platform/Linux/TerminationSignals.h"
#include "ViewModels/ChargeLimitController.h"
#include "ViewModels/Localization.h"

#include <QCoreApplication>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace voltari;

bool writeAll(std::FILE* stream, const QByteArray& bytes)
{
    return std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream)
               == static_cast<std::size_t>(bytes.size())
        && std::fflush(stream) == 0;
}

// Every error names the program, as Unix tools do, so that a script's log says who failed.
void printError(const QString& text)
{
    writeAll(stderr, (QStringLiteral("voltari-cli: ") + text + QStringLiteral("\n")).toUtf8());
}

// False when standard output cannot be written. A full disk is reported on standard error; a
// closed pipe is not, because whoever closed it (`head`) has stopped listening on purpose.
bool print(const QString& text)
{
    if (writeAll(stdout, text.toUtf8())) {
        return true;
    }
    const int error = errno;
    if (error != EPIPE) {
        //: %@ is the system's reason, such as "No space left on device".
        printError(substitutePlaceholders(localizedText("cannot write the output: %@"),
                                          {{u"%@", QString::fromLocal8Bit(std::strerror(error))}}));
    }
    return false;
}

int monitorUntilDone(QCoreApplication& app, TerminationSignals& termination, BatteryMonitor& monitor,
                     const cli::Options& options)
{
    int status = 0;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&app] { app.quit(); });
    QObject::connect(&monitor, &BatteryMonitor::refreshCountChanged, &app, [&] {
        const QString text = options.json ? cli::refreshJson(monitor) : cli::refreshText(monitor);
        if (!print(text + QStringLiteral("\n"))) {
            status = 1;
            monitor.cancelRun();
        } else if (options.count && monitor.refreshCount() >= *options.count) {
            monitor.cancelRun();
        }
    });
    QObject::connect(&monitor, &BatteryMonitor::runFinished, &app, &QCoreApplication::quit);
    // Started from the event loop, so that a loop ending on its first refresh can quit it.
    QMetaObject::invokeMethod(&monitor, &BatteryMonitor::run, Qt::QueuedConnection);
    app.exec();
    return status;
}

int changeLowPowerMode(QCoreApplication& app, TerminationSignals& termination, BatteryMonitor& monitor, bool enabled)
{
    bool finished = false;
    bool interrupted = false;
    QObject::connect(&monitor, &BatteryMonitor::isChangingLowPowerModeChanged, &app, [&] {
        if (!monitor.isChangingLowPowerMode()) {
            finished = true;
            app.quit();
        }
    });
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&] {
        if (!finished) {  // with the outcome in hand, the exit already asked for reports it
            interrupted = true;
            app.quit();
        }
    });
    QMetaObject::invokeMethod(&monitor, [&monitor, enabled] { monitor.setLowPowerMode(enabled); }, Qt::QueuedConnection);
    app.exec();
    if (interrupted) {
        // The daemon may still apply the change, or may have: say neither.
        //: voltari-cli: a signal ended the low power mode change before the system answered.
        printError(localizedText("Interrupted; the outcome of the change is unknown"));
        // The change may still wait for the daemon on the controller's worker, which the
        // monitor's teardown would join: end here instead.
        std::fflush(stdout);
        ::_exit(1);
    }
    if (const auto& error = monitor.lowPowerModeError()) {
        printError(*error);
        return 1;
    }
    //: voltari-cli: the outcome of --low-power-mode on.
    const QString on = localizedText("Low power mode is on");
    //: voltari-cli: the outcome of --low-power-mode off.
    const QString off = localizedText("Low power mode is off");
    const bool printed = print((monitor.isLowPowerModeEnabled() ? on : off) + QLatin1Char('\n'));
    return printed ? 0 : 1;
}

// Through pkexec and the root helper: the administrator's dialog, then what the firmware kept.
int changeChargeLimit(QCoreApplication& app, TerminationSignals& termination, std::int64_t percent)
{
    ChargeLimitController controller;
    QObject::connect(&controller, &ChargeLimitController::finished, &app, &QCoreApplication::quit);
    bool interrupted = false;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&] {
        interrupted = controller.isChanging();
        app.quit();
    });
    QMetaObject::invokeMethod(&controller, [&controller, percent] {
        controller.setLimit(percent < 100 ? std::optional<std::int64_t>(percent) : std::nullopt);
    }, Qt::QueuedConnection);
    app.exec();
    if (interrupted) {
        printError(localizedText("Interrupted; the outcome of the change is unknown"));
        std::fflush(stdout);
        ::_exit(1);
    }
    if (const auto& error = controller.error()) {
        printError(QStringLiteral("voltari-cli: ") + *error);
        return 1;
    }
    const std::optional<std::int64_t> kept = controller.keptLimit();
    QString text;
    if (!kept || *kept >= 100) {
        //: voltari-cli: the outcome of --charge-limit off: the battery charges to 100 % again.
        text = localizedText("Charge limit off");
    } else {
        //: voltari-cli: the outcome of --charge-limit; %@ is the limit the firmware kept, such as "80 %".
        text = substitutePlaceholders(localizedText("Charge limit set to %@"), {{u"%@", formatPercent(*kept)}});
    }
    return print(text + QLatin1Char('\n')) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    // A closed pipe is then a failed write, handled where the output is written, whatever
    // disposition the parent left.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> arguments(argv + 1, argv + argc);
    raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    // The user's language for every text from here on, the usage and the errors included.
    const UserLocale locale;
    const cli::ParseResult parsed = cli::parseOptions(arguments);
    if (!parsed.options) {
        std::fputs(cli::usageErrorLine(arguments, parsed.error).c_str(), stderr);
        return 2;
    }
    const cli::Options& options = *parsed.options;
    if (options.help) {
        return print(QString::fromStdString(options.history ? cli::historyUsage() : cli::usage())) ? 0 : 1;
    }
    if (options.version) {
        return print(QString::fromStdString(cli::versionText())) ? 0 : 1;
    }
    if (options.history) {
        return cli::runHistory(*options.history);
    }

    if (options.allUsers && ::geteuid() != 0) {
        // Other users' /proc/PID/io and exe are theirs alone: without root the figures would
        // quietly miss what those files hold.
        //: voltari-cli: --all-users was given by a user other than root.
        printError(localizedText("--all-users needs root"));
        return 1;
    }

    std::optional<cli::PanelFormat> panelFormat;
    if (options.format) {
        cli::PanelFormatParse format = cli::parsePanelFormat(*options.format);
        if (!format.format) {
            std::fputs(cli::usageErrorLine(arguments, format.error).c_str(), stderr);
            return 2;
        }
        panelFormat = std::move(format.format);
    }
    if (options.statusLine || options.waybar) {
        TerminationSignals termination;
        MachineRoots roots;
        roots.sysfs = options.sysfsRoot;
        roots.allUsers = options.allUsers;
        return cli::runPanelOutput(app, termination, {options.waybar, panelFormat, options.count, roots, options.interval},
                                   print);
    }
    if (options.chargeLimit) {
        // Before asking for a password: a battery without the control would only refuse.
        MachineRoots roots;
        roots.sysfs = options.sysfsRoot;
        if (!makeMachineBatteryReader(roots)->read().chargeLimitPercent) {
            //: voltari-cli --charge-limit on a machine whose battery (or firmware) has no charge limit.
            printError(QStringLiteral("voltari-cli: ") + localizedText("this battery has no charge limit to set"));
            return 1;
        }
        TerminationSignals termination;
        return changeChargeLimit(app, termination, *options.chargeLimit);
    }
    // Before the services, so that a signal during their setup or teardown is handled too.
    TerminationSignals termination;
    MachineRoots roots;
    roots.sysfs = options.sysfsRoot;
    roots.allUsers = options.allUsers;
    BatteryMonitor monitor(makeMachineServices(roots));
    monitor.setRefreshInterval(options.interval);

    if (options.lowPowerMode) {
        return changeLowPowerMode(app, termination, monitor, *options.lowPowerMode);
    }
    if (options.openMetrics) {
        cli::MetricsOptions metrics{options.textfile, options.top.value_or(cli::ApplicationEnergyLedger::kDefaultShown), options.count,
                                    options.allUsers};
        return cli::runMetricsOutput(app, termination, monitor, metrics, print);
    }
    return monitorUntilDone(app, termination, monitor, options);
}

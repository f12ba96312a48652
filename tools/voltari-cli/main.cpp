// voltari-cli: the monitor in a terminal. Prints every refresh as text, or as one JSON
// object per line with --json.
#include "CliOptions.h"
#include "CliOutput.h"
#include "CompositionRoot.h"
#include "Platform/Linux/ProcessLimits.h"
#include "Platform/Linux/TerminationSignals.h"

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace voltari;

void print(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

int changeLowPowerMode(QCoreApplication& app, BatteryMonitor& monitor, bool enabled)
{
    QObject::connect(&monitor, &BatteryMonitor::isChangingLowPowerModeChanged, &app, [&] {
        if (!monitor.isChangingLowPowerMode()) {
            app.exit(monitor.lowPowerModeError() ? 1 : 0);
        }
    });
    QMetaObject::invokeMethod(&monitor, [&monitor, enabled] { monitor.setLowPowerMode(enabled); }, Qt::QueuedConnection);
    const int status = app.exec();
    if (const auto& error = monitor.lowPowerModeError()) {
        print(*error + QStringLiteral("\n"));
    } else {
        print(QStringLiteral("Low power mode is %1\n")
                  .arg(monitor.isLowPowerModeEnabled() ? QStringLiteral("on") : QStringLiteral("off")));
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> arguments(argv + 1, argv + argc);
    const cli::ParseResult parsed = cli::parseOptions(arguments);
    if (!parsed.options) {
        std::fprintf(stderr, "voltari-cli: %s\n\n%s", parsed.error.c_str(), cli::usage().c_str());
        return 2;
    }
    const cli::Options& options = *parsed.options;
    if (options.help) {
        std::printf("%s", cli::usage().c_str());
        return 0;
    }
    if (options.version) {
        std::printf("%s", cli::versionText().c_str());
        return 0;
    }

    raiseOpenFileLimit();
    QCoreApplication app(argc, argv);
    // Before the services, so that a signal during their setup or teardown is handled too.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &app, [&app] { app.quit(); });
    MachineRoots roots;
    roots.sysfs = options.sysfsRoot;
    BatteryMonitor monitor(makeMachineServices(roots));

    if (options.lowPowerMode) {
        return changeLowPowerMode(app, monitor, *options.lowPowerMode);
    }

    QObject::connect(&monitor, &BatteryMonitor::refreshCountChanged, &app, [&] {
        print(options.json ? cli::refreshJson(monitor) + QStringLiteral("\n") : cli::refreshText(monitor) + QStringLiteral("\n"));
        if (options.count && monitor.refreshCount() >= *options.count) {
            monitor.cancelRun();
        }
    });
    QObject::connect(&monitor, &BatteryMonitor::runFinished, &app, &QCoreApplication::quit);
    // Started from the event loop, so that a loop ending on its first refresh can quit it.
    QMetaObject::invokeMethod(&monitor, &BatteryMonitor::run, Qt::QueuedConnection);
    return app.exec();
}

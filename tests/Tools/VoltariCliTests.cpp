// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOptions.h"
#include "CliOutput.h"

#include "Fakes/FakePowerProfilesBus.h"
#include "Fakes/MonitorHarness.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <thread>
#include <optional>
#include <unistd.h>

namespace voltari::cli {
namespace {

using namespace std::chrono_literals;

TEST(VoltariCliOptionsTests, ParsesWhatItKnowsAndRejectsTheRest)
{
    struct Case {
        std::vector<std::string> arguments;
        bool valid;
    };
    const Case cases[] = {
        {{}, true},
        {{"--json", "--count", "3", "--sysfs-root", "/tmp/x"}, true},
        {{"--low-power-mode", "on"}, true},
        {{"--low-power-mode", "maybe"}, false},
        {{"--low-power-mode"}, false},
        {{"--count"}, false},
        {{"--count", "0"}, false},
        {{"--count", "2x"}, false},
        {{"--count", "-1"}, false},
        {{"--sysfs-root"}, false},
        {{"--preview"}, false},
        {{"json"}, false},
        {{"--version"}, true},
        {{"--status-line", "--count", "1"}, true},
        {{"--waybar", "--format", "{level}"}, true},
        {{"--openmetrics", "--top", "0", "--all-users"}, true},
        {{"--textfile", "/tmp/x.prom", "--top", "1000"}, true},
        {{"--textfile"}, false},
        {{"--textfile", ""}, false},
        {{"--openmetrics", "--top", "1001"}, false},
        {{"--openmetrics", "--top", "-1"}, false},
        {{"--openmetrics", "--top"}, false},
        {{"--openmetrics", "--json"}, false},
        {{"--textfile", "x.prom", "--waybar"}, false},
        {{"--openmetrics", "--low-power-mode", "on"}, false},
        {{"--format"}, false},
    };
    for (const Case& c : cases) {
        const ParseResult result = parseOptions(c.arguments);
        EXPECT_EQ(result.options.has_value(), c.valid) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(result.error.empty(), c.valid);
    }
    const Options options = *parseOptions({"--json", "--count", "3", "--sysfs-root", "/tmp/x"}).options;
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.count, 3);
    EXPECT_EQ(options.sysfsRoot, "/tmp/x");
    EXPECT_EQ(parseOptions({"--low-power-mode", "off"}).options->lowPowerMode, false);
}

TEST(VoltariCliOutputTests, TextKeepsEachApplicationOnOneLineWithoutTerminalControls)
{
    testing::MonitorHarness harness;
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J\nrm\xC2\x9B";
    harness.kernel->addProcess(4312, "/opt/" + hostile);
    harness.monitor->refreshNow();
    harness.clock->advanceSeconds(2);
    harness.kernel->process(4312).usage.energyNanojoules += 3'000'000'000;
    harness.monitor->refreshNow();
    ASSERT_EQ(harness.monitor->topApplications().size(), 1u);
    ASSERT_EQ(harness.monitor->topApplications()[0].name, hostile);

    const QString text = refreshText(*harness.monitor);
    const QStringList lines = text.split(QLatin1Char('\n'));
    const QString rankLine = lines.filter(QStringLiteral("1. ")).value(0);
    EXPECT_TRUE(rankLine.contains(QStringLiteral("\\x1b]0;owned\\x07\\x1b[2J\\nrm\\u009b"))) << rankLine.toStdString();
    for (const QChar c : text) {
        EXPECT_TRUE(c == QLatin1Char('\n') || (c.unicode() >= 0x20 && c.unicode() != 0x7F && (c.unicode() < 0x80 || c.unicode() > 0x9F)))
            << "control U+" << std::hex << static_cast<int>(c.unicode());
    }
    // JSON escapes the name itself and keeps it as it is.
    const QJsonObject object = QJsonDocument::fromJson(refreshJson(*harness.monitor).toUtf8()).object();
    EXPECT_EQ(object.value(QLatin1String("topApplications")).toArray().at(0).toObject().value(QLatin1String("name")).toString().toStdString(),
              hostile);
}

struct CliRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

// Runs the CLI to its end; `prepare` may set up the process before it starts.
CliRun runCli(const QStringList& arguments, const std::function<void(QProcess&)>& prepare = {})
{
    QProcess process;
    if (prepare) {
        prepare(process);
    }
    process.start(QStringLiteral(VOLTARI_CLI_PATH), arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

TEST(VoltariCliRunTests, VersionPrintsTheProjectVersionAndExitsZero)
{
    const CliRun run = runCli({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.standardOutput.toStdString(), versionText());
    EXPECT_TRUE(run.standardOutput.startsWith("voltari-cli " VOLTARI_PROJECT_VERSION));
}

TEST(VoltariCliRunTests, AnUnknownOptionPrintsTheUsageAndExitsTwo)
{
    const CliRun run = runCli({QStringLiteral("--bogus")});
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_TRUE(run.standardError.contains("unknown option: --bogus"));
    EXPECT_TRUE(run.standardError.contains("Usage:"));
}

// What one refresh reports for each fixture machine.
struct FixtureCase {
    const char* fixture;
    std::int64_t level;
    std::optional<double> systemWatts;
    std::optional<double> batteryPowerWatts;
    std::optional<double> adapterWatts;
    std::optional<double> adapterCapacityWatts;
    std::optional<double> temperatureCelsius;
    std::optional<std::int64_t> timeToFullMinutes;
    bool isConnectedToPower;
    bool isCharging;
    std::optional<std::int64_t> timeToEmptyMinutes = std::nullopt;  // on the first refresh
    bool hasBattery = true;
};

void expectNumber(const QJsonObject& object, const char* key, std::optional<double> expected, const char* fixture)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!expected) {
        EXPECT_TRUE(value.isNull()) << fixture << " " << key;
        return;
    }
    ASSERT_TRUE(value.isDouble()) << fixture << " " << key;
    EXPECT_NEAR(value.toDouble(), *expected, 1e-9) << fixture << " " << key;
}

TEST(VoltariCliRunTests, OneJsonRefreshPerFixtureMachine)
{
    // As root the applesmc key interface is writable and B0AT answers; otherwise the
    // adapter falls back to the TB0T sensor of its hwmon.
    const double intelMacRootTemperature = ::geteuid() == 0 ? 29.95 : 30.5;
    const FixtureCase cases[] = {
        {"acpi-energy-discharging", 73, 9.845, -9.845, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false},
        {"acpi-charge-charging", 48, std::nullopt, 22.848, std::nullopt, std::nullopt, std::nullopt, 74, true, true},
        // The driver's own time to empty (22800 s) at once; ACPI needs a second reading to average.
        {"bq27xxx-signed", 64, 2.333, -2.333, std::nullopt, std::nullopt, 31.2, std::nullopt, false, false, 380},
        {"two-batteries", 55, 8.12, -8.12, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false},
        {"peripheral-only", 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false,
         std::nullopt, false},
        // x86 on the charger: no charger output, not the 0 W the full battery takes nor the
        // 65 W contract; the rating stays.
        {"full-on-ac", 100, std::nullopt, 0, std::nullopt, 65, std::nullopt, std::nullopt, true, false},
        {"not-charging-limit", 80, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false},
        {"apple-silicon", 62, 18.43, 29.847, 48.6, std::nullopt, 30.85, 49, true, true},
        {"garbage", 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false},
        {"intel-mac-root", 64, 14.52, -14.52, std::nullopt, std::nullopt, intelMacRootTemperature, std::nullopt, false, false},
        {"intel-mac-user", 64, 14.52, -14.52, std::nullopt, std::nullopt, 30.5, std::nullopt, false, false},
    };
    for (const FixtureCase& c : cases) {
        const QString root = QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(c.fixture);
        const CliRun run = runCli({QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("1"),
                                QStringLiteral("--sysfs-root"), root});
        ASSERT_EQ(run.exitCode, 0) << c.fixture << run.standardError.toStdString();
        const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
        ASSERT_EQ(lines.size(), 1) << c.fixture;
        const QJsonObject object = QJsonDocument::fromJson(lines[0]).object();

        expectNumber(object, "timeToEmptyMinutes",
                     c.timeToEmptyMinutes ? std::optional<double>(static_cast<double>(*c.timeToEmptyMinutes)) : std::nullopt,
                     c.fixture);
        if (!c.hasBattery) {
            // Nothing was read: no level, no power state.
            for (const char* key : {"level", "isConnectedToPower", "isCharging"}) {
                EXPECT_TRUE(object.value(QLatin1String(key)).isNull()) << c.fixture << " " << key;
            }
        } else {
            EXPECT_EQ(object.value(QLatin1String("level")).toInteger(), c.level) << c.fixture;
            EXPECT_EQ(object.value(QLatin1String("isConnectedToPower")).toBool(), c.isConnectedToPower) << c.fixture;
            EXPECT_EQ(object.value(QLatin1String("isCharging")).toBool(), c.isCharging) << c.fixture;
        }
        expectNumber(object, "systemWatts", c.systemWatts, c.fixture);
        // The first refresh places nothing on an application: all that is measured is unplaced.
        expectNumber(object, "unattributedWatts", c.systemWatts, c.fixture);
        expectNumber(object, "batteryPowerWatts", c.batteryPowerWatts, c.fixture);
        expectNumber(object, "adapterWatts", c.adapterWatts, c.fixture);
        expectNumber(object, "adapterCapacityWatts", c.adapterCapacityWatts, c.fixture);
        expectNumber(object, "temperatureCelsius", c.temperatureCelsius, c.fixture);
        if (c.temperatureCelsius) {
            // As a sensor gives it, without the binary remainder of the kelvin conversion.
            EXPECT_TRUE(lines[0].contains("\"temperatureCelsius\":" + QByteArray::number(*c.temperatureCelsius) + ','))
                << lines[0].toStdString();
        }
        expectNumber(object, "timeToFullMinutes",
                     c.timeToFullMinutes ? std::optional<double>(static_cast<double>(*c.timeToFullMinutes)) : std::nullopt,
                     c.fixture);
        ASSERT_TRUE(object.value(QLatin1String("hasBattery")).isBool()) << c.fixture;
        EXPECT_EQ(object.value(QLatin1String("hasBattery")).toBool(), c.hasBattery) << c.fixture;
        EXPECT_TRUE(object.value(QLatin1String("updatedAt")).toString().endsWith(QLatin1Char('Z'))) << c.fixture;
        EXPECT_TRUE(object.value(QLatin1String("topApplications")).isArray()) << c.fixture;
    }
}

// The panel outputs on fixture machines, with the two switches read from the user's file.
TEST(VoltariCliRunTests, PanelLinesFollowTheFixtureAndThePreferenceFile)
{
    const struct {
        const char* fixture;
        const char* preferences;  // the file's [General] lines; null: no file
        QStringList arguments;
        QByteArray output;
    } cases[] = {
        {"acpi-energy-discharging", nullptr, {"--status-line"}, "73% · 10 W\n"},
        {"acpi-energy-discharging", "showsPowerUsageInMenuBar=false", {"--status-line"}, "73%\n"},
        {"acpi-energy-discharging", "showsPercentageInMenuBar=false", {"--status-line"}, "10 W\n"},
        {"acpi-energy-discharging", "showsPercentageInMenuBar=false\nshowsPowerUsageInMenuBar=false",
         {"--status-line"}, "\n"},
        {"peripheral-only", nullptr, {"--status-line"}, "No battery\n"},
        {"acpi-charge-charging", nullptr, {"--format", "{level} {state} {time_to_full}"}, "48 Charging 1:14\n"},
        {"peripheral-only", nullptr, {"--waybar"},
         R"({"class":"no-battery","percentage":0,"text":"No battery","tooltip":"No battery"})" "\n"},
        {"draining-on-ac", nullptr, {"--waybar"},
         R"({"class":"draining","percentage":73,"text":"73%","tooltip":"73%\nPower adapter"})" "\n"},
        {"draining-on-ac", "highlightsBatteryDrainInMenuBar=false", {"--waybar"},
         R"({"class":"plugged","percentage":73,"text":"73%","tooltip":"73%\nPower adapter"})" "\n"},
        {"full-on-ac", nullptr, {"--waybar", "--format", "{level}"},
         R"({"class":"full","percentage":100,"text":"100","tooltip":"100%\nPower adapter"})" "\n"},
        {"acpi-energy-discharging", nullptr, {"--status-line", "--count", "2"}, "73% · 10 W\n73% · 10 W\n"},
    };
    for (const auto& c : cases) {
        QTemporaryDir config;
        if (c.preferences) {
            QDir(config.path()).mkpath(QStringLiteral("Voltari"));
            QFile file(config.filePath(QStringLiteral("Voltari/Voltari.conf")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[General]\n") + c.preferences + "\n");
        }
        QStringList arguments = c.arguments;
        if (!arguments.contains(QStringLiteral("--count"))) {
            arguments << QStringLiteral("--count") << QStringLiteral("1");
        }
        arguments << QStringLiteral("--sysfs-root") << QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(c.fixture);
        const CliRun run = runCli(arguments, [&](QProcess& process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            process.setProcessEnvironment(environment);
        });
        EXPECT_EQ(run.exitCode, 0) << c.fixture << " " << run.standardError.toStdString();
        EXPECT_EQ(run.standardOutput, c.output) << c.fixture << " " << arguments.join(' ').toStdString();
    }
    const CliRun bad = runCli({QStringLiteral("--format"), QStringLiteral("{charge}")});
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_TRUE(bad.standardError.contains("unknown field {charge}")) << bad.standardError.toStdString();
}

TEST(VoltariCliRunTests, TextSaysNoBatteryInPlaceOfTheBatteryLines)
{
    const auto textOf = [](const char* fixture) {
        return runCli({QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--sysfs-root"),
                       QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(fixture)})
            .standardOutput;
    };
    const QByteArray none = textOf("peripheral-only");
    EXPECT_TRUE(none.contains("No battery")) << none.toStdString();
    EXPECT_FALSE(none.contains("On battery") || none.contains("Charge")) << none.toStdString();
    EXPECT_TRUE(none.contains("Top applications")) << none.toStdString();

    const QByteArray laptop = textOf("acpi-energy-discharging");
    EXPECT_FALSE(laptop.contains("No battery"));
    EXPECT_TRUE(laptop.contains("On battery") && laptop.contains("Charge")) << laptop.toStdString();
}

TEST(VoltariCliRunTests, CountsItsRefreshesAndExits)
{
    const CliRun run = runCli({QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("2"),
                            QStringLiteral("--sysfs-root"), QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/peripheral-only")});
    ASSERT_EQ(run.exitCode, 0);
    const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject first = QJsonDocument::fromJson(lines[0]).object();
    const QJsonObject second = QJsonDocument::fromJson(lines[1]).object();
    // The second refresh covers the 2 s wait between them.
    EXPECT_GE(second.value(QLatin1String("appEnergyWindowDuration")).toDouble(), 1.9);
    // No system power measured here: nothing to say what the ranking left unplaced.
    EXPECT_TRUE(second.contains(QLatin1String("unattributedWatts")));
    EXPECT_TRUE(second.value(QLatin1String("unattributedWatts")).isNull());
    // Each refresh carries its own time, also without a battery.
    const QDateTime firstTime = QDateTime::fromString(first.value(QLatin1String("updatedAt")).toString(), Qt::ISODateWithMs);
    const QDateTime secondTime = QDateTime::fromString(second.value(QLatin1String("updatedAt")).toString(), Qt::ISODateWithMs);
    ASSERT_TRUE(firstTime.isValid() && secondTime.isValid());
    EXPECT_GE(firstTime.msecsTo(secondTime), 1900);
}

// Without a time of the driver's own, the time left comes from the energy over the power
// averaged across the refreshes: none on the first, 38.15 Wh at 9.845 W on the second.
TEST(VoltariCliRunTests, TheTimeLeftOnBatteryNeedsASecondReadingWithoutTheDriversOwn)
{
    const QString root = QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/acpi-energy-discharging");
    const CliRun json = runCli({QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("2"),
                                QStringLiteral("--sysfs-root"), root});
    ASSERT_EQ(json.exitCode, 0) << json.standardError.toStdString();
    const QList<QByteArray> lines = json.standardOutput.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(QJsonDocument::fromJson(lines[0]).object().value(QLatin1String("timeToEmptyMinutes")).isNull());
    EXPECT_EQ(QJsonDocument::fromJson(lines[1]).object().value(QLatin1String("timeToEmptyMinutes")).toInteger(-1), 232);

    const CliRun text = runCli({QStringLiteral("--count"), QStringLiteral("2"), QStringLiteral("--sysfs-root"), root});
    ASSERT_EQ(text.exitCode, 0);
    // The captions are padded to the longest one, whatever its width in the language.
    const QRegularExpression absent(QStringLiteral("Time left +\u2014 min"));
    const QRegularExpression estimate(QStringLiteral("Time left +232 min"));
    EXPECT_TRUE(absent.match(QString::fromUtf8(text.standardOutput)).hasMatch()) << text.standardOutput.toStdString();
    EXPECT_TRUE(estimate.match(QString::fromUtf8(text.standardOutput)).hasMatch()) << text.standardOutput.toStdString();
}

TEST(VoltariCliRunTests, OutputThatCannotBeWrittenIsAnError)
{
    const QStringList arguments = {QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("3"),
                                   QStringLiteral("--sysfs-root"), QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/peripheral-only")};
    const CliRun full = runCli(arguments, [](QProcess& process) { process.setStandardOutputFile(QStringLiteral("/dev/full")); });
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_TRUE(full.standardError.contains("No space left on device")) << full.standardError.toStdString();

    // A reader that has gone away, with SIGPIPE ignored as a parent may leave it: quietly 1.
    const CliRun closed = runCli(arguments, [](QProcess& process) {
        process.setChildProcessModifier([] {
            int pipe[2];
            if (::pipe(pipe) == 0) {
                ::dup2(pipe[1], STDOUT_FILENO);
                ::close(pipe[0]);
                ::close(pipe[1]);
            }
            std::signal(SIGPIPE, SIG_IGN);
        });
    });
    EXPECT_EQ(closed.exitCode, 1);
    EXPECT_TRUE(closed.standardError.isEmpty()) << closed.standardError.toStdString();
}

void useSystemBus(QProcess& process, const QString& address)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    process.setProcessEnvironment(environment);
}

TEST(VoltariCliLowPowerModeTests, TheFirstRefreshCarriesTheDaemonsPowerSaver)
{
    testing::FakePowerProfilesBus bus;
    ASSERT_TRUE(bus.startFakeDaemon({QStringLiteral("--profile"), QStringLiteral("power-saver")}));
    const CliRun run = runCli({QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--json"), QStringLiteral("--sysfs-root"),
                               QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/peripheral-only")},
                              [&](QProcess& process) { useSystemBus(process, bus.address()); });
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    EXPECT_TRUE(run.standardOutput.contains("\"isLowPowerModeEnabled\":true")) << run.standardOutput.toStdString();
}

TEST(VoltariCliLowPowerModeTests, TheOutcomeGoesToItsStreamWithItsStatus)
{
    struct Case {
        QStringList daemonOptions;
        int exitCode;
        const char* standardOutput;  // empty: nothing
        const char* standardError;
    };
    const Case cases[] = {
        {{}, 0, "Low power mode is on\n", ""},
        {{QStringLiteral("--refuse"), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), QStringLiteral("Not Authorized")},
         1, "", "Not allowed to change the power mode\n"},
        // A daemon that owns neither name: nothing provides the mode.
        {{QStringLiteral("--own"), QStringLiteral("none")}, 1, "", "Needs power-profiles-daemon, which is not running\n"},
    };
    for (const Case& c : cases) {
        testing::FakePowerProfilesBus bus;
        ASSERT_TRUE(bus.startFakeDaemon(c.daemonOptions));
        const CliRun run = runCli({QStringLiteral("--low-power-mode"), QStringLiteral("on")},
                                  [&](QProcess& process) { useSystemBus(process, bus.address()); });
        EXPECT_EQ(run.exitCode, c.exitCode) << c.standardError;
        EXPECT_EQ(run.standardOutput.toStdString(), c.standardOutput);
        EXPECT_EQ(run.standardError.toStdString(), c.standardError);
    }
}

TEST(VoltariCliSignalTests, ASignalDuringAnUnansweredChangeEndsItAsUnknown)
{
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        testing::FakePowerProfilesBus bus;
        ASSERT_TRUE(bus.startFakeDaemon({QStringLiteral("--silent-set")}));
        QProcess cli;
        useSystemBus(cli, bus.address());
        cli.start(QStringLiteral(VOLTARI_CLI_PATH), {QStringLiteral("--low-power-mode"), QStringLiteral("on")});
        ASSERT_TRUE(cli.waitForStarted(5000));
        ASSERT_EQ(bus.nextFakeDaemonLine(), QStringLiteral("set pending"));

        ::kill(static_cast<pid_t>(cli.processId()), signalNumber);
        // Within a second; the margin is for a loaded machine. The change's own timeout is minutes.
        ASSERT_TRUE(cli.waitForFinished(3000)) << "still waiting for the daemon";
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 1);
        EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
        EXPECT_EQ(cli.readAllStandardError().toStdString(), "Interrupted; the outcome of the change is unknown\n");
    }
}

TEST(VoltariCliSignalTests, ABurstOfSignalsWhileTheMainThreadWaitsDoesNotFreezeIt)
{
    // A hung daemon holds the first refresh's read for its timeout; the signals of the burst
    // arrive one by one meanwhile, each running the handler.
    testing::FakePowerProfilesBus bus;
    ASSERT_TRUE(bus.startFakeDaemon({QStringLiteral("--silent-get")}));
    QProcess cli;
    useSystemBus(cli, bus.address());
    cli.start(QStringLiteral(VOLTARI_CLI_PATH),
              {QStringLiteral("--json"), QStringLiteral("--sysfs-root"), QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/peripheral-only")});
    ASSERT_TRUE(cli.waitForStarted(5000));
    ASSERT_EQ(bus.nextFakeDaemonLine(), QStringLiteral("get pending"));
    for (int i = 0; i < 1000; ++i) {
        ::kill(static_cast<pid_t>(cli.processId()), i % 2 == 0 ? SIGTERM : SIGINT);
        std::this_thread::sleep_for(100us);
    }
    const bool finished = cli.waitForFinished(5000);
    if (!finished) {
        cli.kill();
        cli.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "frozen by the burst";
    // In order, unless a loaded machine let the deadline pass first.
    if (cli.exitStatus() == QProcess::NormalExit) {
        EXPECT_EQ(cli.exitCode(), 0);
    }
}

// The battery's wear in the JSON: capacity now against design to a tenth, the cycle count;
// null where the driver gives none.
TEST(VoltariCliRunTests, JsonCarriesTheBatteryWear)
{
    const struct {
        const char* fixture;
        std::optional<double> healthPercent;
        std::optional<double> cycleCount;
    } cases[] = {
        {"acpi-energy-discharging", 91.7, 212},
        {"acpi-charge-charging", 91.5, std::nullopt},
        {"peripheral-only", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli({QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("1"),
                                   QStringLiteral("--sysfs-root"), QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(c.fixture)});
        ASSERT_EQ(run.exitCode, 0) << c.fixture;
        const QJsonObject object = QJsonDocument::fromJson(run.standardOutput.trimmed()).object();
        ASSERT_TRUE(object.contains(QLatin1String("healthPercent"))) << c.fixture;
        expectNumber(object, "healthPercent", c.healthPercent, c.fixture);
        expectNumber(object, "cycleCount", c.cycleCount, c.fixture);
    }
}

} // namespace
} // namespace voltari::cli

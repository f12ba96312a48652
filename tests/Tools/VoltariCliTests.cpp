// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOptions.h"
#include "CliOutput.h"

#include "Desktop/Formatting.h"
#include "Fakes/FakePowerProfilesBus.h"
#include "Fakes/MonitorHarness.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QJsonObject>
#include <QLocale>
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

// Checks the command-line client at two levels. Option parsing, the text and JSON builders and the
// rounding helper are called in process, while the run tests start the built executable and
// compare its exit status, standard output and standard error. The runs that read battery data get
// a fixture tree through --sysfs-root, so expected numbers are literals that must change together
// with the fixtures. runCli starts the child and waits for it; its prepare callback sets
// environment, output or signal state, which must be in place before the start. Tests that need to
// act while the child is alive use QProcess directly, and the power mode tests replace the system
// bus by address.
const std::string kFixtureRoot = VOLTARI_FIXTURES_DIR "/sysfs/acpi-energy-discharging";

TEST(VoltariCliOptionsTests, ParsesWhatItKnowsAndRejectsTheRest)
{
    // The one flag stands for both halves of a result: a valid case must give options and an empty
    // error, an invalid one no options and some error text.
    struct Case {
        std::vector<std::string> arguments;
        bool valid;
    };
    // The rows sit on the edges of what is accepted: --top takes 0 and 1000 but not -1 or 1001,
    // and --charge-limit refuses 0 and 101. Two output modes at once are refused, as --openmetrics
    // with --json. A --sysfs-root is looked up while parsing, so a path that is absent or names a
    // plain file fails here, before a reading is tried.
    const Case cases[] = {
        {{}, true},
        {{"--json", "--count", "3", "--sysfs-root", kFixtureRoot}, true},
        {{"--count=3", "--sysfs-root=" + kFixtureRoot}, true},
        {{"--json=yes"}, false},
        {{"--sysfs-root", "/nonexistent"}, false},
        {{"--sysfs-root", VOLTARI_FIXTURES_DIR "/sysfs/acpi-energy-discharging/class/power_supply/BAT0/status"}, false},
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
        {{"--charge-limit", "80"}, true},
        {{"--charge-limit", "off"}, true},
        {{"--charge-limit"}, false},
        {{"--charge-limit", "0"}, false},
        {{"--charge-limit", "101"}, false},
        {{"--charge-limit", "80%"}, false},
        {{"--charge-limit", "BAT0"}, false},
    };
    for (const Case& c : cases) {
        const ParseResult result = parseOptions(c.arguments);
        // The failure message prints the argument list, since the loop has no other label to tell
        // which row went wrong.
        EXPECT_EQ(result.options.has_value(), c.valid) << ::testing::PrintToString(c.arguments);
        EXPECT_EQ(result.error.empty(), c.valid);
    }
    // These arguments also stand in the table as a valid row, so a parser that refuses them shows
    // up there first.
    const Options options = *parseOptions({"--json", "--count", "3", "--sysfs-root", kFixtureRoot}).options;
    EXPECT_TRUE(options.json);
    EXPECT_EQ(options.count, 3);
    EXPECT_EQ(options.sysfsRoot, kFixtureRoot);
    EXPECT_EQ(options.interval, 2s) << "the default";
    EXPECT_EQ(parseOptions({"--low-power-mode", "off"}).options->lowPowerMode, false);
    EXPECT_EQ(parseOptions({"--charge-limit", "80"}).options->chargeLimit, 80);
    // There is no separate state for "off": it is stored as 100, the limit that lets the battery
    // charge fully. Code that reads the option must treat 100 as no limit.
    EXPECT_EQ(parseOptions({"--charge-limit", "off"}).options->chargeLimit, 100);
}

// Seconds as watch(1) and top's -d take them, from a tenth to a day; anything else is refused.
TEST(VoltariCliOptionsTests, IntervalTakesSecondsWithinItsRange)
{
    // An empty interval marks a value that must be refused. "1.25" has to keep its fraction down
    // to 1250 ms. "1e3" would be 1000 s and within the range, yet it is refused: only plain
    // decimal notation counts. So "nan", "inf", a decimal comma, a unit or a leading space must
    // not slip through a lenient number parser.
    const struct {
        const char* value;
        std::optional<std::chrono::milliseconds> interval;
    } cases[] = {
        {"2", 2s},     {"0.5", 500ms}, {"10", 10s},         {"0.1", 100ms},       {"86400", 86'400s},
        {"1.25", 1250ms},
        {"0", std::nullopt},   {"0.05", std::nullopt}, {"-1", std::nullopt},   {"86401", std::nullopt},
        {"2s", std::nullopt},  {"", std::nullopt},     {"nan", std::nullopt},  {"inf", std::nullopt},
        {"1e3", std::nullopt}, {"0,5", std::nullopt},  {" 2", std::nullopt},
    };
    for (const auto& c : cases) {
        const ParseResult result = parseOptions({"--interval", c.value});
        // An assertion that stops the test, because the branch below dereferences the options.
        ASSERT_EQ(result.options.has_value(), c.interval.has_value()) << c.value;
        if (c.interval) {
            EXPECT_EQ(result.options->interval, *c.interval) << c.value;
        } else {
            // The wording is left open here, but the message has to name the option so that the
            // user can tell which argument was wrong.
            EXPECT_NE(result.error.find("--interval"), std::string::npos) << c.value;
        }
    }
    // The option as the last argument, with no value after it, is refused like a bad value.
    EXPECT_FALSE(parseOptions({"--interval"}).options);
}

// An application is named by its executable's path, which any user can choose, so the name may
// hold bytes that drive a terminal. The text output must show them escaped, while the JSON must
// give the name back byte for byte.
TEST(VoltariCliOutputTests, TextKeepsEachApplicationOnOneLineWithoutTerminalControls)
{
    testing::MonitorHarness harness;
    // A window title sequence closed by BEL, a clear-screen sequence, a line break, and U+009B in
    // UTF-8, which some terminals take as a one-character form of ESC [. The last one has no byte
    // below 0x20, so a filter for the low control codes alone would let it pass.
    const std::string hostile = "\x1b]0;owned\x07\x1b[2J\nrm\xC2\x9B";
    harness.kernel->addProcess(4312, "/opt/" + hostile);
    // Energy counters only run up, so the first refresh gives a starting value and the second one
    // the difference to it. Without this call there would be nothing to rank.
    harness.monitor->refreshNow();
    harness.clock->advanceSeconds(2);
    // 3,000,000,000 nJ are 3 J; spread over the 2 s the clock was moved they make 1.5 W, enough to
    // put the process in the ranking.
    harness.kernel->process(4312).usage.energyNanojoules += 3'000'000'000;
    harness.monitor->refreshNow();
    // Stops the test when the ranking is not exactly one entry, as the next line reads its first
    // element.
    ASSERT_EQ(harness.monitor->topApplications().size(), 1u);
    ASSERT_EQ(harness.monitor->topApplications()[0].name, hostile);

    const QString text = refreshText(*harness.monitor);
    const QStringList lines = text.split(QLatin1Char('\n'));
    // value(0) gives an empty string when no line matches, so a missing rank line fails the check
    // below instead of reading past the list. Were the line break in the name printed as it is,
    // this line would end before "rm".
    const QString rankLine = lines.filter(QStringLiteral("1. ")).value(0);
    EXPECT_TRUE(rankLine.contains(QStringLiteral("\\x1b]0;owned\\x07\\x1b[2J\\nrm\\u009b"))) << rankLine.toStdString();
    for (const QChar c : text) {
        // Allowed are the line break and whatever lies outside three ranges: below 0x20, 0x7F
        // itself, and 0x80 to 0x9F. Checking the whole text rather than the rank line also covers
        // other places where the name might appear.
        EXPECT_TRUE(c == QLatin1Char('\n') || (c.unicode() >= 0x20 && c.unicode() != 0x7F && (c.unicode() < 0x80 || c.unicode() > 0x9F)))
            << "control U+" << std::hex << static_cast<int>(c.unicode());
    }
    // JSON escapes the name itself and keeps it as it is; its watts to a hundredth.
    const QString json = refreshJson(*harness.monitor);
    // The pattern demands a comma or a closing brace right after at most two decimals, so 1.5
    // matches and 1.4999999 does not. It is matched against the raw text because parsing would
    // hide how the number was written.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\"watts\":[0-9]+(\\.[0-9]{1,2})?[,}]")).match(json).hasMatch())
        << json.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(json.toUtf8()).object();
    EXPECT_EQ(object.value(QLatin1String("topApplications")).toArray().at(0).toObject().value(QLatin1String("name")).toString().toStdString(),
              hostile);
}

// The JSON's watts carry the digits the text shows: checked against ICU's own rounding.
TEST(VoltariCliOutputTests, JsonWattsRoundAsTheTextDoes)
{
    // A default-constructed QLocale is a copy of the current default. It is kept so that the last
    // line can put it back, as the default belongs to the whole process and would otherwise carry
    // over into later tests.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 0.125 is a tie in binary too, while 9.845 and 0.135 are ties only as decimals and are stored
    // slightly off, so a different rounding method may go the other way on them. 0.004 and 1e-7
    // fall to zero, and one value is negative to check that the sign does not change the digits.
    const double values[] = {9845 / 1000.0, -9845 / 1000.0, 22.8475, 0.125, 0.135, 2.5, 250, 0.004, 29.847, 1e-7, 3.14159};
    for (const double value : values) {
        const double rounded = hundredthsAsShown(value);
        // QString::number ignores the locale and groups no digits, whereas formatDecimal follows
        // the default locale; with US English set, removing commas is enough to make the two
        // comparable.
        EXPECT_EQ(QString::number(rounded, 'f', 2).toStdString(), formatDecimal(value, 2).remove(QLatin1Char(',')).toStdString())
            << value;
        // Printing to two decimals and reading back must give the very same double. A result of
        // 22.8499999 would also print as 22.85 and pass the check above, but it fails here.
        EXPECT_EQ(rounded, QString::number(rounded, 'f', 2).toDouble()) << value << ": two decimals at most";
    }
    // -0.001 rounds to zero, and a plain rounding keeps the minus sign. The check uses signbit
    // because -0.0 == 0.0 holds, so a comparison could not see the difference.
    EXPECT_FALSE(std::signbit(hundredthsAsShown(-0.001))) << "no -0 in the JSON";
    QLocale::setDefault(previous);
}

// What a finished run left behind. An exit code of -1 means that the process did not end normally;
// no test expects that value, so a crash fails a check of the status.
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
        // Called before the start because the environment, a redirected output and a child
        // modifier take effect only when the process is launched. It runs inside this call, so
        // lambdas may capture the caller's locals by reference.
        prepare(process);
    }
    process.start(QStringLiteral(VOLTARI_CLI_PATH), arguments);
    process.waitForFinished(30000);
    // The exit code has meaning only after a normal end, so a process killed by a signal is turned
    // into -1. When prepare sent standard output elsewhere, the captured output is simply empty.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

TEST(VoltariCliRunTests, VersionPrintsTheProjectVersionAndExitsZero)
{
    const CliRun run = runCli({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    // Ties the executable to the function linked into this test; the next check then ties both to
    // the version the build defines, so neither can drift alone.
    EXPECT_EQ(run.standardOutput.toStdString(), versionText());
    EXPECT_TRUE(run.standardOutput.startsWith("voltari-cli " VOLTARI_PROJECT_VERSION));
}

// A usage error is one line on standard error that names the program and where the help is;
// nothing reaches standard output, and the status is 2.
TEST(VoltariCliRunTests, UsageErrorsAreOneLineAndExitTwo)
{
    // An existing plain file, to tell "Not a directory" from "No such file or directory": both are
    // errors of --sysfs-root, with different reasons in the message.
    const QString file = QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/acpi-energy-discharging/class/power_supply/BAT0/status");
    // Messages are compared whole, from the program's name to the closing line break, so a change
    // of wording has to be made here too. A missing value and a bad one give the same text for
    // --count, and an error after "history" points to that command's own help.
    const struct {
        QStringList arguments;
        QByteArray error;
    } cases[] = {
        {{"--bogus"}, "voltari-cli: unknown option: --bogus. Try 'voltari-cli --help'.\n"},
        {{"--count", "0"}, "voltari-cli: --count needs a whole number of at least 1. Try 'voltari-cli --help'.\n"},
        {{"--count"}, "voltari-cli: --count needs a whole number of at least 1. Try 'voltari-cli --help'.\n"},
        {{"--interval", "0"}, "voltari-cli: --interval needs a number of seconds from 0.1 to 86400. Try 'voltari-cli --help'.\n"},
        {{"--low-power-mode", "maybe"}, "voltari-cli: --low-power-mode needs on or off. Try 'voltari-cli --help'.\n"},
        {{"--json=1"}, "voltari-cli: --json takes no value. Try 'voltari-cli --help'.\n"},
        {{"--format", "{charge}"},
         "voltari-cli: --format: unknown field {charge}; the fields are {label} {level} {watts} {battery_watts} {state} "
         "{time_to_full} {time_to_empty} {apps}. Try 'voltari-cli --help'.\n"},
        {{"--status-line", "--format", "{level"},
         "voltari-cli: --format: a '{' without its '}' (write '{{' for a brace). Try 'voltari-cli --help'.\n"},
        // A root that is not there would read as a machine without a battery.
        {{"--sysfs-root", "/nonexistent"},
         "voltari-cli: --sysfs-root: /nonexistent: No such file or directory. Try 'voltari-cli --help'.\n"},
        {{"--status-line", "--sysfs-root", "/nonexistent"},
         "voltari-cli: --sysfs-root: /nonexistent: No such file or directory. Try 'voltari-cli --help'.\n"},
        {{"--sysfs-root", file}, "voltari-cli: --sysfs-root: " + file.toUtf8() + ": Not a directory. Try 'voltari-cli --help'.\n"},
        {{"history", "--bogus"}, "voltari-cli: unknown history option: --bogus. Try 'voltari-cli history --help'.\n"},
    };
    for (const auto& c : cases) {
        const CliRun run = runCli(c.arguments, [](QProcess& process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            // LC_ALL overrides LANG and the other LC_ variables. Pinning it keeps both the
            // program's own texts and the system's error strings in English, whatever the machine
            // running the tests is set to.
            environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            process.setProcessEnvironment(environment);
        });
        // Status 2 is kept for wrong arguments; a valid request that fails while running ends with
        // 1, as the output and power mode tests expect.
        EXPECT_EQ(run.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(run.standardError, c.error);
        EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.toStdString();
    }
}

// --help fits an 80-column terminal in every language it speaks, and lists every option.
TEST(VoltariCliRunTests, HelpFitsEightyColumns)
{
    for (const char* language : {"C.UTF-8", "de_DE.UTF-8"}) {
        // Gives the help of the main command or of history in the language of this round, with the
        // rest of the environment inherited.
        const auto helpOf = [language](const QStringList& arguments) {
            return runCli(arguments, [language](QProcess& process) {
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                // LANGUAGE takes precedence over LC_ALL in choosing a translation, so a value
                // inherited from the user's session could make both rounds print the same
                // language.
                environment.remove(QStringLiteral("LANGUAGE"));
                environment.insert(QStringLiteral("LC_ALL"), QLatin1String(language));
                process.setProcessEnvironment(environment);
            });
        };
        const CliRun run = helpOf({QStringLiteral("--help")});
        const CliRun history = helpOf({QStringLiteral("history"), QStringLiteral("--help")});
        ASSERT_EQ(run.exitCode, 0) << language;
        ASSERT_EQ(history.exitCode, 0) << language;
        // Both help texts are joined and measured together; decoding from UTF-8 first matters
        // because an umlaut is two bytes but takes one column.
        const QStringList lines = QString::fromUtf8(run.standardOutput + history.standardOutput).split(QLatin1Char('\n'));
        for (const QString& line : lines) {
            // The limit is 79 so that the last column of an 80-column terminal stays free.
            EXPECT_LE(terminalWidth(line), 79) << language << ": " << line.toStdString();
        }
        // Option names and placeholders such as SECONDS or DIR are looked for in the same spelling
        // in both languages, so a translation must leave them as they are. The search covers the
        // main help and not that of history.
        for (const char* option : {"--json", "--count N", "--interval SECONDS", "--sysfs-root DIR", "--low-power-mode",
                                   "--status-line", "--format TEXT", "{time_to_empty}", "--waybar", "--version", "--help",
                                   "history"}) {
            EXPECT_TRUE(run.standardOutput.contains(option)) << language << ": " << option;
        }
    }
}

// What one refresh reports for each fixture machine.
struct FixtureCase {
    const char* fixture;
    // Compared only when the machine has a battery; the row without one carries 0 as a filler.
    std::int64_t level;
    // Here and in the fields below an empty optional means that the JSON must hold null, which is
    // different from a measured 0: full-on-ac expects a battery power of 0 but no system power.
    std::optional<double> systemWatts;
    // Seen from the battery: negative while it drains, positive while it charges. On the
    // discharging rows it is the system power with the sign turned.
    std::optional<double> batteryPowerWatts;
    // What the charger delivers as measured, as opposed to the rating in the next field. A machine
    // may have one without the other: apple-silicon gives 48.6 W and no rating, full-on-ac a
    // rating of 65 W and no measured output.
    std::optional<double> adapterWatts;
    std::optional<double> adapterCapacityWatts;
    std::optional<double> temperatureCelsius;
    std::optional<std::int64_t> timeToFullMinutes;
    // Together with isCharging this decides the expected state word, so the rows need no field for
    // it.
    bool isConnectedToPower;
    bool isCharging;
    std::optional<std::int64_t> timeToEmptyMinutes = std::nullopt;  // on the first refresh
    // This default and the one above let a row end after isCharging when no time is left to expect
    // and a battery is present.
    bool hasBattery = true;
};

// Checks one key for a number, or for null when nothing is expected. A failed assertion in here
// returns from this helper only; the calling test goes on with its next key.
void expectNumber(const QJsonObject& object, const char* key, std::optional<double> expected, const char* fixture)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!expected) {
        // Null has to be written out: a key that is absent reads as undefined, for which isNull is
        // false, so dropping the key from the output fails as well.
        EXPECT_TRUE(value.isNull()) << fixture << " " << key;
        return;
    }
    ASSERT_TRUE(value.isDouble()) << fixture << " " << key;
    // The margin covers the conversion between text and double and nothing more: 9.845 where 9.84
    // is expected is off by 0.005 and fails.
    EXPECT_NEAR(value.toDouble(), *expected, 1e-9) << fixture << " " << key;
}

TEST(VoltariCliRunTests, OneJsonRefreshPerFixtureMachine)
{
    // As root the applesmc key interface is writable and B0AT answers; otherwise the
    // adapter falls back to the TB0T sensor of its hwmon.
    const double intelMacRootTemperature = ::geteuid() == 0 ? 29.95 : 30.5;
    // While charging without a charger reading, as in acpi-charge-charging, the system power stays
    // unknown: the 22.85 W going into the battery say nothing about what the machine itself uses.
    // On battery the drain is the system power. The 22800 s of bq27xxx-signed are 380 minutes.
    const FixtureCase cases[] = {
        // 38.15 Wh at 9.845 W: the time left from the first refresh. Watts to a hundredth.
        {"acpi-energy-discharging", 73, 9.84, -9.84, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, 232},
        {"acpi-energy-discharging-fast", 41, 38.2, -38.2, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, 34},
        {"acpi-charge-charging", 48, std::nullopt, 22.85, std::nullopt, std::nullopt, std::nullopt, 74, true, true},
        // The driver's own time to empty (22800 s).
        {"bq27xxx-signed", 64, 2.33, -2.33, std::nullopt, std::nullopt, 31.2, std::nullopt, false, false, 380},
        {"two-batteries", 55, 8.12, -8.12, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, 381},
        // One energy and one charge battery: 40 Wh + 1.22 Ah × 11 V at 5 W + 0.4 A × 11 V.
        {"two-batteries-mixed", 71, 9.4, -9.4, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false, 341},
        {"peripheral-only", 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false,
         std::nullopt, false},
        // x86 on the charger: no charger output, not the 0 W the full battery takes nor the
        // 65 W contract; the rating stays.
        {"full-on-ac", 100, std::nullopt, 0, std::nullopt, 65, std::nullopt, std::nullopt, true, false},
        {"not-charging-limit", 80, std::nullopt, 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, true, false},
        {"apple-silicon", 62, 18.43, 29.85, 48.6, std::nullopt, 30.85, 49, true, true},
        {"garbage", 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false},
        {"intel-mac-root", 64, 14.52, -14.52, std::nullopt, std::nullopt, intelMacRootTemperature, std::nullopt, false, false, 176},
        {"intel-mac-user", 64, 14.52, -14.52, std::nullopt, std::nullopt, 30.5, std::nullopt, false, false, 176},
    };
    for (const FixtureCase& c : cases) {
        const QString root = QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(c.fixture);
        const CliRun run = runCli({QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("1"),
                                QStringLiteral("--sysfs-root"), root});
        ASSERT_EQ(run.exitCode, 0) << c.fixture << run.standardError.toStdString();
        const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
        // One refresh is one line of JSON. The final line break is trimmed first, since splitting
        // would otherwise yield an empty second element.
        ASSERT_EQ(lines.size(), 1) << c.fixture;
        const QJsonObject object = QJsonDocument::fromJson(lines[0]).object();

        expectNumber(object, "timeToEmptyMinutes",
                     c.timeToEmptyMinutes ? std::optional<double>(static_cast<double>(*c.timeToEmptyMinutes)) : std::nullopt,
                     c.fixture);
        const QJsonValue state = object.value(QLatin1String("state"));
        // Charging is tested before the connection because a charging machine is connected as well
        // and would be taken for "onPower". Without a battery the state is null, which toString
        // turns into an empty string.
        EXPECT_EQ(state.toString().toStdString(), !c.hasBattery         ? ""
                                                  : c.isCharging         ? "charging"
                                                  : c.isConnectedToPower ? "onPower"
                                                                         : "onBattery")
            << c.fixture;
        if (!c.hasBattery) {
            // Nothing was read: no level, no power state.
            for (const char* key : {"level", "state", "isConnectedToPower", "isCharging"}) {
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
        // Searched in the raw line, for parsing gives a double and loses the number of digits
        // printed. The comma or brace at the end of the pattern stops it from accepting just the
        // first two decimals of a longer number.
        for (const char* key : {"systemWatts", "batteryPowerWatts", "adapterWatts", "adapterCapacityWatts"}) {
            // As printed: at most two decimals, never a binary fraction's 16 digits.
            const QRegularExpression printed(QStringLiteral("\"%1\":(null|-?[0-9]+(\\.[0-9]{1,2})?)[,}]").arg(QLatin1String(key)));
            EXPECT_TRUE(printed.match(QString::fromUtf8(lines[0])).hasMatch()) << c.fixture << " " << key;
        }
        expectNumber(object, "temperatureCelsius", c.temperatureCelsius, c.fixture);
        // The text is matched up to the comma after the number, so 31.2 passes while 31.199999 or
        // 31.2000001 does not; the numeric check above would accept a difference that small.
        if (c.temperatureCelsius) {
            // As a sensor gives it, without the binary remainder of the kelvin conversion.
            EXPECT_TRUE(lines[0].contains("\"temperatureCelsius\":" + QByteArray::number(*c.temperatureCelsius) + ','))
                << lines[0].toStdString();
        }
        expectNumber(object, "timeToFullMinutes",
                     c.timeToFullMinutes ? std::optional<double>(static_cast<double>(*c.timeToFullMinutes)) : std::nullopt,
                     c.fixture);
        // The type is checked on its own because toBool gives false for a missing key, which is
        // just what the machine without a battery expects.
        ASSERT_TRUE(object.value(QLatin1String("hasBattery")).isBool()) << c.fixture;
        EXPECT_EQ(object.value(QLatin1String("hasBattery")).toBool(), c.hasBattery) << c.fixture;
        // The Z marks the time as UTC, so readers of the JSON need not know the machine's time
        // zone.
        EXPECT_TRUE(object.value(QLatin1String("updatedAt")).toString().endsWith(QLatin1Char('Z'))) << c.fixture;
        EXPECT_TRUE(object.value(QLatin1String("topApplications")).isArray()) << c.fixture;
    }
}

// The panel outputs on fixture machines, with the two switches read from the user's file.
TEST(VoltariCliRunTests, PanelLinesFollowTheFixtureAndThePreferenceFile)
{
// A macro rather than a constant, so that it can join the neighbouring string literals in the
// table.
#define FS "\xE2\x80\x87"  // U+2007 FIGURE SPACE in UTF-8
    // In the --waybar rows with the default text, numbers are padded to three digit places so that
    // the panel does not shift: 73 gets one figure space, 10 gets one, and the dash for unknown
    // watts gets two. The tooltip and the status line stay unpadded. Switching off the drain
    // highlight also changes the class from "draining" to "plugged".
    const struct {
        const char* fixture;
        // Several settings are separated by line breaks inside the one string, as they go into the
        // file unchanged.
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
        // The time left from the first line, where energy and power give it.
        {"acpi-energy-discharging", nullptr, {"--format", "{time_to_empty} {time_to_full}|"}, "3:52 |\n"},
        {"two-batteries-mixed", nullptr, {"--format", "{time_to_empty}"}, "5:41\n"},
        {"acpi-charge-charging", nullptr, {"--format", "[{time_to_empty}]"}, "[]\n"},
        // A newline in the format: still one line per refresh.
        {"acpi-energy-discharging", nullptr, {"--format", "{level}\n{state}", "--count", "2"},
         "73 On battery\n73 On battery\n"},
        {"peripheral-only", nullptr, {"--waybar"},
         R"({"class":"no-battery","percentage":0,"text":"No battery","timeToEmptyMinutes":null,"timeToFullMinutes":null,)"
         R"("tooltip":"No battery"})" "\n"},
        {"acpi-energy-discharging", nullptr, {"--waybar"},
         R"({"class":"discharging","percentage":73,"text":")" FS "73% · " FS R"(10 W","timeToEmptyMinutes":232,)"
         R"("timeToFullMinutes":null,"tooltip":"73% · 10 W\nOn battery · 3:52 left"})" "\n"},
        {"acpi-charge-charging", "showsPowerUsageInMenuBar=false", {"--waybar"},
         R"({"class":"charging","percentage":48,"text":")" FS R"(48%","timeToEmptyMinutes":null,"timeToFullMinutes":74,)"
         R"("tooltip":"48%\nCharging · 1:14 until full"})" "\n"},
        // The watts unknown: a figure dash holds their place.
        {"draining-on-ac", nullptr, {"--waybar"},
         R"({"class":"draining","percentage":73,"text":")" FS "73% · " FS FS "\xE2\x80\x92 W"
         R"(","timeToEmptyMinutes":null,"timeToFullMinutes":null,"tooltip":"73%\nPower adapter"})" "\n"},
        {"draining-on-ac", "highlightsBatteryDrainInMenuBar=false\nshowsPowerUsageInMenuBar=false", {"--waybar"},
         R"({"class":"plugged","percentage":73,"text":")" FS R"(73%","timeToEmptyMinutes":null,"timeToFullMinutes":null,)"
         R"("tooltip":"73%\nPower adapter"})" "\n"},
        {"full-on-ac", nullptr, {"--waybar", "--format", "{level}"},
         R"({"class":"full","percentage":100,"text":"100","timeToEmptyMinutes":null,"timeToFullMinutes":null,)"
         R"("tooltip":"100%\nPower adapter"})" "\n"},
        {"acpi-energy-discharging", nullptr, {"--status-line", "--count", "2"}, "73% · 10 W\n73% · 10 W\n"},
    };
    for (const auto& c : cases) {
        // A new directory for each row, used as the child's configuration home even when no file
        // is written. That way the defaults apply in rows without preferences, and the settings of
        // whoever runs the tests stay out of the result.
        QTemporaryDir config;
        if (c.preferences) {
            // Opening a file for writing does not create its directory, so this has to come first.
            QDir(config.path()).mkpath(QStringLiteral("Voltari"));
            // Declared inside this block on purpose: leaving the block destroys the object, which
            // flushes and closes the file before the child reads it.
            QFile file(config.filePath(QStringLiteral("Voltari/Voltari.conf")));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QByteArray("[General]\n") + c.preferences + "\n");
        }
        QStringList arguments = c.arguments;
        // Rows about repeated output bring their own count; the others get a single refresh.
        if (!arguments.contains(QStringLiteral("--count"))) {
            arguments << QStringLiteral("--count") << QStringLiteral("1");
        }
        // The plus binds tighter than the shift operator, so the directory and the fixture name
        // are joined into one argument before it is appended.
        arguments << QStringLiteral("--sysfs-root") << QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(c.fixture);
        const CliRun run = runCli(arguments, [&](QProcess& process) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
            process.setProcessEnvironment(environment);
        });
        EXPECT_EQ(run.exitCode, 0) << c.fixture << " " << run.standardError.toStdString();
        // Compared byte for byte, so padding, key order and the final line break are part of what
        // is checked.
        EXPECT_EQ(run.standardOutput, c.output) << c.fixture << " " << arguments.join(' ').toStdString();
    }
#undef FS
}

// The charge limit in the text and the JSON: held at it, charging towards it (57.4 Wh full,
// 28.7 Wh in, 17.22 W: 17.22 Wh to 80 % is 60 min, not the 100 to 100 %), none set, none at all.
TEST(VoltariCliRunTests, ShowsTheChargeLimitAndCountsTheTimeToFullToIt)
{
    struct Case {
        const char* fixture;
        // Three cases are told apart: empty where the battery has no such control, 100 where the
        // control exists but holds nothing back, and a lower number for a limit in force.
        std::optional<std::int64_t> limit;
        std::optional<std::int64_t> timeToFull;
        const char* state;
        const char* limitLine;  // nullptr: no such line
    };
    // A limit of 100 still appears in the JSON as a number, while the text leaves its line out, as
    // apple-silicon shows.
    const Case cases[] = {
        {"not-charging-limit", 80, std::nullopt, "Held at 80% to protect the battery", "Limited to 80%"},
        {"charging-to-limit", 80, 60, "Charging", "Limited to 80%"},
        {"apple-silicon", 100, 49, "Charging", nullptr},
        {"acpi-energy-discharging", std::nullopt, std::nullopt, "On battery", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        const QString root = QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(c.fixture);
        const CliRun json = runCli({QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("1"),
                                    QStringLiteral("--sysfs-root"), root});
        const QJsonObject object = QJsonDocument::fromJson(json.standardOutput.trimmed()).object();
        // The key has to be there on every machine, with null where there is no control, so that a
        // reader of the JSON can rely on it.
        ASSERT_TRUE(object.contains(QLatin1String("chargeLimitPercent")));
        expectNumber(object, "chargeLimitPercent", c.limit ? std::optional<double>(static_cast<double>(*c.limit)) : std::nullopt,
                     c.fixture);
        expectNumber(object, "timeToFullMinutes",
                     c.timeToFull ? std::optional<double>(static_cast<double>(*c.timeToFull)) : std::nullopt, c.fixture);

        // A second run of the same fixture without --json, since one run prints in one form only.
        const QByteArray text =
            runCli({QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--sysfs-root"), root}).standardOutput;
        // The state closes the first line; matching its end leaves the label in front of it free
        // to change.
        EXPECT_TRUE(text.split('\n').front().endsWith(c.state)) << text.toStdString();
        // Compares two truth values, so the test fails both when the line is missing and when it
        // appears on a machine that should not have it.
        EXPECT_EQ(text.contains("Charge limit"), c.limitLine != nullptr) << text.toStdString();
        if (c.limitLine != nullptr) {
            EXPECT_TRUE(text.contains(c.limitLine)) << text.toStdString();
        }
    }
}

// A battery without the control is refused before any password is asked for.
TEST(VoltariCliRunTests, ChargeLimitWithoutTheControlAsksForNothing)
{
    // Two ways to lack the control: a battery whose driver offers none, and no battery at all.
    // Both get the same message.
    for (const char* fixture : {"acpi-energy-discharging", "peripheral-only"}) {
        const CliRun run = runCli({QStringLiteral("--charge-limit"), QStringLiteral("80"), QStringLiteral("--sysfs-root"),
                                   QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(fixture)});
        // Status 1 and not 2, for 80 is a valid argument; it is the machine that cannot carry it
        // out.
        EXPECT_EQ(run.exitCode, 1) << fixture;
        EXPECT_TRUE(run.standardError.contains("this battery has no charge limit to set")) << run.standardError.toStdString();
    }
}

// The text shows the lines that apply to the state, as upower does: the time to full while
// charging, the time left on battery (H:MM, from the first refresh), the charger while one is
// connected; an absent reading is the dash alone; without a battery one line says so.
TEST(VoltariCliRunTests, TextShowsTheLinesThatApplyToTheState)
{
    const struct {
        const char* fixture;
        QStringList shown;   // after runs of spaces are made one
        // Fragments that must appear nowhere in the output, so short ones reach far: "Time" rules
        // out each of the time lines at once.
        QStringList absent;
    } cases[] = {
        {"acpi-energy-discharging",
         {"On battery\n", "Charge 73%\n", "Time left 3:52\n", "System 9.84 W\n", "Battery -9.84 W\n", "Temperature \u2014\n"},
         {"Time to full", "Charger", "\u2014 W", "\u2014 \u00B0C", "min", "No battery"}},
        {"two-batteries-mixed", {"Time left 5:41\n"}, {"Time to full"}},
        {"bq27xxx-signed", {"Time left 6:20\n", "Temperature 31.2\u00B0C\n"}, {"Time to full", "Charger"}},
        {"acpi-charge-charging",
         {"Charging\n", "Time to full 1:14\n", "System \u2014\n", "Charger \u2014\n", "Charger rating \u2014\n"},
         {"Time left", "\u2014 W"}},
        {"apple-silicon", {"Time to full 0:49\n", "Charger 48.60 W\n"}, {"Time left"}},
        // On the charger, full: no time either way.
        {"full-on-ac", {"Power adapter\n", "Charger rating 65.00 W\n"}, {"Time to full", "Time left"}},
        {"not-charging-limit", {"Held at 80% to protect the battery\n", "Charge 80%\n", "Charge limit Limited to 80%\n"},
         {"Time to full", "Time left"}},
        {"peripheral-only", {"No battery\n", "Top applications"}, {"On battery", "Charge", "Time", "System"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const CliRun run = runCli({QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--sysfs-root"),
                                   QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/") + QLatin1String(c.fixture)},
                                  [](QProcess& process) {
                                      // The labels and the decimal point are compared as English
                                      // text, so the language is fixed for the child.
                                      QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                                      environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
                                      process.setProcessEnvironment(environment);
                                  });
        ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
        // The columns are aligned with spaces; squeezing runs of them lets the alignment change
        // without touching the table. Line breaks are not matched by the pattern, so the ends of
        // lines can still be tested.
        const QString text = QString::fromUtf8(run.standardOutput).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
        for (const QString& line : c.shown) {
            EXPECT_TRUE(text.contains(line)) << "missing " << line.toStdString() << " in\n" << text.toStdString();
        }
        for (const QString& line : c.absent) {
            EXPECT_FALSE(text.contains(line)) << "unexpected " << line.toStdString() << " in\n" << text.toStdString();
        }
    }
}

TEST(VoltariCliRunTests, CountsItsRefreshesAndExits)
{
    // No interval is given, so the default of 2 s lies between the two refreshes and the test
    // takes at least about that long.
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
    // Checked together with the key's presence above, because the value is deliberately null and
    // not left out.
    EXPECT_TRUE(second.value(QLatin1String("unattributedWatts")).isNull());
    // Each refresh carries its own time, also without a battery.
    const QDateTime firstTime = QDateTime::fromString(first.value(QLatin1String("updatedAt")).toString(), Qt::ISODateWithMs);
    const QDateTime secondTime = QDateTime::fromString(second.value(QLatin1String("updatedAt")).toString(), Qt::ISODateWithMs);
    // An unreadable time would make the difference 0 and blame the wait; this names the real cause
    // instead.
    ASSERT_TRUE(firstTime.isValid() && secondTime.isValid());
    // 1900 and not 2000, as a coarse timer may fire up to 5 % early: 2000 ms less 100 ms.
    EXPECT_GE(firstTime.msecsTo(secondTime), 1900);
}

// Output that cannot be written ends every path with status 1: a full disk says why, a reader
// that has gone away is left in peace.
TEST(VoltariCliRunTests, OutputThatCannotBeWrittenIsAnError)
{
    const QString root = QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/acpi-energy-discharging");
    // The refresh loops in their four output forms, and the two options that print once and leave.
    // Each must notice the failed write.
    const QStringList paths[] = {
        {QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--sysfs-root"), root},
        {QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--sysfs-root"), root},
        {QStringLiteral("--status-line"), QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--sysfs-root"), root},
        {QStringLiteral("--waybar"), QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--sysfs-root"), root},
        {QStringLiteral("--version")},
        {QStringLiteral("--help")},
    };
    for (const QStringList& arguments : paths) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const CliRun full = runCli(arguments, [](QProcess& process) {
            // This Linux device opens normally but fails every write with "No space left on
            // device". With buffered output the error may surface only when the buffer is flushed,
            // so a program that does not check the flush would end with 0.
            process.setStandardOutputFile(QStringLiteral("/dev/full"));
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
            process.setProcessEnvironment(environment);
        });
        EXPECT_EQ(full.exitCode, 1);
        EXPECT_EQ(full.standardError, "voltari-cli: cannot write the output: No space left on device\n");

        // A reader that has gone away, with SIGPIPE ignored as a parent may leave it: quietly 1.
        const CliRun closed = runCli(arguments, [](QProcess& process) {
            // Runs in the forked child before the program is loaded, so it should keep to plain
            // system calls: locks held by other threads of the parent at the fork stay locked
            // here.
            process.setChildProcessModifier([] {
                int pipe[2];
                // Standard output becomes the writing end of a pipe whose reading end is closed,
                // so the first write finds no reader. Both original descriptors are closed as
                // well; a reading end left open in the child would count as a reader and let the
                // write succeed.
                if (::pipe(pipe) == 0) {
                    ::dup2(pipe[1], STDOUT_FILENO);
                    ::close(pipe[0]);
                    ::close(pipe[1]);
                }
                // An ignored signal stays ignored across exec, unlike a handler. The write then
                // returns an error the program has to deal with, where the default action would
                // kill it and runCli would report -1.
                std::signal(SIGPIPE, SIG_IGN);
            });
        });
        EXPECT_EQ(closed.exitCode, 1);
        // No message here, in contrast to the full disk: a reader that stops early, as head does,
        // is an ordinary end of a pipeline.
        EXPECT_TRUE(closed.standardError.isEmpty()) << closed.standardError.toStdString();
    }
}

// --interval sets the wait between refreshes, for the monitor and the panel lines alike.
TEST(VoltariCliRunTests, IntervalSetsTheWaitBetweenRefreshes)
{
    const QString root = QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/acpi-energy-discharging");
    // Three refreshes give two gaps to measure, so the wait is seen to hold beyond the first one.
    const CliRun run = runCli({QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("3"), QStringLiteral("--interval"),
                               QStringLiteral("0.3"), QStringLiteral("--sysfs-root"), root});
    ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
    const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 3);
    // Reads the time a refresh carries in its own line, which leaves the start-up of the process
    // out of the measured gap.
    const auto timeOf = [](const QByteArray& line) {
        return QDateTime::fromString(QJsonDocument::fromJson(line).object().value(QLatin1String("updatedAt")).toString(),
                                     Qt::ISODateWithMs);
    };
    for (int i = 1; i < 3; ++i) {
        const qint64 gap = timeOf(lines[i - 1]).msecsTo(timeOf(lines[i]));
        // 300 ms less the 5 % of a coarse timer are 285 ms; the bound sits a little below that.
        EXPECT_GE(gap, 280) << i;
        // Loose on purpose for a busy machine, yet below the default wait, so an interval that is
        // ignored is still noticed.
        EXPECT_LT(gap, 1900) << i << ": the 2 s default";
    }
    // The panel line's loop: three lines well before the two default waits would end.
    QProcess panel;
    // Started before the process, so it includes the start-up time. The panel lines carry no time
    // of their own, which leaves only the total to measure.
    QElapsedTimer elapsed;
    elapsed.start();
    panel.start(QStringLiteral(VOLTARI_CLI_PATH), {QStringLiteral("--status-line"), QStringLiteral("--count"), QStringLiteral("3"),
                                                   QStringLiteral("--interval"), QStringLiteral("0.2"), QStringLiteral("--sysfs-root"),
                                                   root});
    ASSERT_TRUE(panel.waitForFinished(10000));
    EXPECT_EQ(panel.readAllStandardOutput().count('\n'), 3);
    EXPECT_GE(elapsed.elapsed(), 350);  // two waits of 0.2 s, less a coarse timer's 5 %
    // Two default waits would take about 4 s, whereas two of 0.2 s leave more than 3 s for
    // start-up and load.
    EXPECT_LT(elapsed.elapsed(), 3900) << "the 2 s default";
}

// Points the child at another system bus, which keeps the test away from the real power mode of
// the machine. It must be called before the start, and it replaces the whole environment of the
// process: variables set on it earlier are lost.
void useSystemBus(QProcess& process, const QString& address)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
    process.setProcessEnvironment(environment);
}

// The first refresh carries the mode as read in it; where nothing answers it is null and
// "unavailable", never a made-up "off".
TEST(VoltariCliLowPowerModeTests, TheFirstRefreshCarriesTheModeOrSaysItIsUnknown)
{
    // The last two rows differ in where the failure lies: a bus without anyone providing the mode,
    // and no bus to connect to. The output is the same for both.
    const struct {
        const char* name;
        std::optional<QStringList> daemonOptions;  // none: no system bus at all
        const char* json;
        const char* text;
    } cases[] = {
        {"power-saver", QStringList{QStringLiteral("--profile"), QStringLiteral("power-saver")}, "\"isLowPowerModeEnabled\":true",
         "Low power mode on\n"},
        {"balanced", QStringList{QStringLiteral("--profile"), QStringLiteral("balanced")}, "\"isLowPowerModeEnabled\":false",
         "Low power mode off\n"},
        {"no daemon", QStringList{QStringLiteral("--own"), QStringLiteral("none")}, "\"isLowPowerModeEnabled\":null",
         "Low power mode unavailable\n"},
        {"no system bus", std::nullopt, "\"isLowPowerModeEnabled\":null", "Low power mode unavailable\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::FakePowerProfilesBus bus;
        // A socket path that does not exist makes the connection fail, instead of leaving the
        // child to find the machine's own bus.
        QString address = QStringLiteral("unix:path=/nonexistent/voltari-no-bus");
        if (c.daemonOptions) {
            ASSERT_TRUE(bus.startFakeDaemon(*c.daemonOptions));
            address = bus.address();
        }
        // Both forms are read against the same daemon, so they have to agree on the one mode it
        // reports.
        for (const bool json : {true, false}) {
            QStringList arguments{QStringLiteral("--count"), QStringLiteral("1"), QStringLiteral("--sysfs-root"),
                                  QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/peripheral-only")};
            if (json) {
                arguments << QStringLiteral("--json");
            }
            const CliRun run = runCli(arguments, [&](QProcess& process) {
                // Written out here and not left to useSystemBus, because the language has to be
                // set in the same environment.
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), address);
                environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
                process.setProcessEnvironment(environment);
            });
            ASSERT_EQ(run.exitCode, 0) << run.standardError.toStdString();
            const QString output = QString::fromUtf8(run.standardOutput).replace(QRegularExpression(QStringLiteral(" +")), QStringLiteral(" "));
            EXPECT_TRUE(output.contains(QString::fromUtf8(json ? c.json : c.text))) << output.toStdString();
        }
    }
}

TEST(VoltariCliLowPowerModeTests, TheOutcomeGoesToItsStreamWithItsStatus)
{
    // A success is reported on standard output and a failure on standard error, and the other
    // stream must stay empty, so that scripts can rely on either.
    struct Case {
        std::optional<QStringList> daemonOptions;  // none: no system bus at all
        int exitCode;
        const char* standardOutput;  // empty: nothing
        const char* standardError;   // every error names the program
    };
    // The empty option list starts the daemon with its defaults and the change succeeds. The
    // failures share status 1 and differ in their message, which tells a refusal, a missing daemon
    // and an unreachable bus apart.
    const Case cases[] = {
        {QStringList{}, 0, "Low power mode is on\n", ""},
        {QStringList{QStringLiteral("--refuse"), QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"),
                     QStringLiteral("Not Authorized")},
         1, "", "voltari-cli: Not allowed to change the power mode\n"},
        // A daemon that owns neither name: nothing provides the mode.
        {QStringList{QStringLiteral("--own"), QStringLiteral("none")}, 1, "",
         "voltari-cli: Needs power-profiles-daemon, which is not running\n"},
        {std::nullopt, 1, "", "voltari-cli: Cannot reach the system's services\n"},
    };
    for (const Case& c : cases) {
        testing::FakePowerProfilesBus bus;
        QString address = QStringLiteral("unix:path=/nonexistent/voltari-no-bus");
        if (c.daemonOptions) {
            ASSERT_TRUE(bus.startFakeDaemon(*c.daemonOptions));
            address = bus.address();
        }
        // The change is a single action, so the command ends by itself without a --count.
        const CliRun run = runCli({QStringLiteral("--low-power-mode"), QStringLiteral("on")},
                                  [&](QProcess& process) { useSystemBus(process, address); });
        EXPECT_EQ(run.exitCode, c.exitCode) << c.standardError;
        EXPECT_EQ(run.standardOutput.toStdString(), c.standardOutput);
        EXPECT_EQ(run.standardError.toStdString(), c.standardError);
    }
}

// The signal comes after the request was sent and before an answer, when the client cannot know
// whether the mode was changed. It must end promptly and say so, claiming neither success nor
// failure.
TEST(VoltariCliSignalTests, ASignalDuringAnUnansweredChangeEndsItAsUnknown)
{
    // A new daemon and a new client for each signal, as one change can be interrupted once.
    for (const int signalNumber : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signalNumber);
        testing::FakePowerProfilesBus bus;
        ASSERT_TRUE(bus.startFakeDaemon({QStringLiteral("--silent-set")}));
        QProcess cli;
        useSystemBus(cli, bus.address());
        cli.start(QStringLiteral(VOLTARI_CLI_PATH), {QStringLiteral("--low-power-mode"), QStringLiteral("on")});
        ASSERT_TRUE(cli.waitForStarted(5000));
        // Waits until the daemon reports the request as received. A signal sent earlier could hit
        // the client while it is still starting, which would test another path or none.
        ASSERT_EQ(bus.nextFakeDaemonLine(), QStringLiteral("set pending"));

        ::kill(static_cast<pid_t>(cli.processId()), signalNumber);
        // Within a second; the margin is for a loaded machine. The change's own timeout is minutes.
        ASSERT_TRUE(cli.waitForFinished(3000)) << "still waiting for the daemon";
        // Shows that the client handled the signal and left by itself; with the default action it
        // would have been killed, and the exit code below would mean nothing.
        EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(cli.exitCode(), 1);
        // Nothing on standard output, where a script would look for the confirmation.
        EXPECT_TRUE(cli.readAllStandardOutput().isEmpty());
        EXPECT_EQ(cli.readAllStandardError().toStdString(), "voltari-cli: Interrupted; the outcome of the change is unknown\n");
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
    // Started without --count, so the command has no end of its own and a finish within the time
    // allowed has to come from the signals or the deadline they set.
    cli.start(QStringLiteral(VOLTARI_CLI_PATH),
              {QStringLiteral("--json"), QStringLiteral("--sysfs-root"), QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/peripheral-only")});
    ASSERT_TRUE(cli.waitForStarted(5000));
    // From here on the main thread is known to be waiting for the daemon's answer, the situation
    // the burst is meant to hit.
    ASSERT_EQ(bus.nextFakeDaemonLine(), QStringLiteral("get pending"));
    // Two signals take turns so that one can arrive while the handler of the other is running. The
    // pause matters because further signals of a kind already pending are merged into one; 1000
    // pauses of 100 µs make the burst last at least 0.1 s.
    for (int i = 0; i < 1000; ++i) {
        ::kill(static_cast<pid_t>(cli.processId()), i % 2 == 0 ? SIGTERM : SIGINT);
        std::this_thread::sleep_for(100us);
    }
    // The result is kept so that a frozen client can be killed and collected before the assertion
    // leaves the test.
    const bool finished = cli.waitForFinished(5000);
    if (!finished) {
        cli.kill();
        cli.waitForFinished(5000);
    }
    ASSERT_TRUE(finished) << "frozen by the burst";
    // In order, unless a loaded machine let the deadline pass first.
    if (cli.exitStatus() == QProcess::NormalExit) {
        // Stopping the endless display by a signal is its normal end and gives 0, unlike the
        // interrupted change above, which gives 1.
        EXPECT_EQ(cli.exitCode(), 0);
    }
}

// The battery's wear in the JSON: capacity now against design to a tenth, the cycle count;
// null where the driver gives none.
TEST(VoltariCliRunTests, JsonCarriesTheBatteryWear)
{
    // The cycle count is a double here although it counts whole cycles, because expectNumber takes
    // one. The second row has a health figure but no count, so the two must be able to be null
    // independently.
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
        // Asserted by itself so that a renamed or dropped key is reported as such, and not as a
        // wrong value.
        ASSERT_TRUE(object.contains(QLatin1String("healthPercent"))) << c.fixture;
        // The margin in expectNumber is far below a tenth, so an unrounded 91.68 would not pass
        // for 91.7.
        expectNumber(object, "healthPercent", c.healthPercent, c.fixture);
        expectNumber(object, "cycleCount", c.cycleCount, c.fixture);
    }
}

} // namespace
} // namespace voltari::cli

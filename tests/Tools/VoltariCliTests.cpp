#include "CliOptions.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <unistd.h>

namespace voltari::cli {
namespace {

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

struct CliRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

CliRun runCli(const QStringList& arguments)
{
    QProcess process;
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
        {"acpi-charge-charging", 48, std::nullopt, 22.848, 22.848, std::nullopt, std::nullopt, 74, true, true},
        {"bq27xxx-signed", 64, 2.333, -2.333, std::nullopt, std::nullopt, 31.2, std::nullopt, false, false},
        {"two-batteries", 55, 8.12, -8.12, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false},
        {"peripheral-only", 0, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false, false},
        {"full-on-ac", 100, std::nullopt, 0, 0, 65, std::nullopt, std::nullopt, true, false},
        {"not-charging-limit", 80, std::nullopt, 0, 0, std::nullopt, std::nullopt, std::nullopt, true, false},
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

        EXPECT_EQ(object.value(QLatin1String("level")).toInteger(), c.level) << c.fixture;
        expectNumber(object, "systemWatts", c.systemWatts, c.fixture);
        expectNumber(object, "batteryPowerWatts", c.batteryPowerWatts, c.fixture);
        expectNumber(object, "adapterWatts", c.adapterWatts, c.fixture);
        expectNumber(object, "adapterCapacityWatts", c.adapterCapacityWatts, c.fixture);
        expectNumber(object, "temperatureCelsius", c.temperatureCelsius, c.fixture);
        expectNumber(object, "timeToFullMinutes",
                     c.timeToFullMinutes ? std::optional<double>(static_cast<double>(*c.timeToFullMinutes)) : std::nullopt,
                     c.fixture);
        EXPECT_EQ(object.value(QLatin1String("isConnectedToPower")).toBool(), c.isConnectedToPower) << c.fixture;
        EXPECT_EQ(object.value(QLatin1String("isCharging")).toBool(), c.isCharging) << c.fixture;
        EXPECT_TRUE(object.value(QLatin1String("updatedAt")).toString().endsWith(QLatin1Char('Z'))) << c.fixture;
        EXPECT_TRUE(object.value(QLatin1String("topApplications")).isArray()) << c.fixture;
    }
}

TEST(VoltariCliRunTests, CountsItsRefreshesAndExits)
{
    const CliRun run = runCli({QStringLiteral("--json"), QStringLiteral("--count"), QStringLiteral("2"),
                            QStringLiteral("--sysfs-root"), QStringLiteral(VOLTARI_FIXTURES_DIR "/sysfs/peripheral-only")});
    ASSERT_EQ(run.exitCode, 0);
    const QList<QByteArray> lines = run.standardOutput.trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QJsonObject second = QJsonDocument::fromJson(lines[1]).object();
    // The second refresh covers the 2 s wait between them.
    EXPECT_GE(second.value(QLatin1String("appEnergyWindowDuration")).toDouble(), 1.9);
}

} // namespace
} // namespace voltari::cli

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "CliOptions.h"
#include "HistoryCommand.h"
#include "ScriptedWeek.h"

#include "History/HistoryRecorder.h"
#include "History/HistoryTesting.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace voltari::cli {
namespace {

using history::UnixSeconds;

TEST(VoltariCliHistoryTests, SinceTakesSpansBackFromNowAndIsoDates)
{
    const UnixSeconds now = history::testing::kDecemberFirst + 12 * 3600;
    const UnixSeconds utcDay = QDateTime(QDate(2026, 11, 28), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const UnixSeconds localDay = QDateTime(QDate(2026, 11, 28), QTime(0, 0)).toSecsSinceEpoch();
    const struct {
        const char* text;
        std::optional<UnixSeconds> from;
    } cases[] = {
        {"90m", now - 90 * 60},
        {"24h", now - 86400},
        {"7d", now - 7 * 86400},
        {"2w", now - 14 * 86400},
        {"2026-11-28", localDay},
        {"2026-11-28T00:00Z", utcDay},
        {"2026-11-28T02:00+02:00", utcDay},
        {"7x", std::nullopt},
        {"h", std::nullopt},
        {"0h", std::nullopt},
        {"-3h", std::nullopt},
        {"99999999d", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parseSince(c.text, now), c.from) << c.text;
    }
}

TEST(VoltariCliHistoryTests, ParsesTheHistoryCommand)
{
    const ParseResult json = parseOptions({"history", "--since", "7d", "--json", "--history-file", "/tmp/h.sqlite"});
    ASSERT_TRUE(json.options && json.options->history);
    EXPECT_EQ(json.options->history->since, "7d");
    EXPECT_EQ(json.options->history->format, HistoryFormat::json);
    EXPECT_EQ(json.options->history->file, "/tmp/h.sqlite");
    const ParseResult defaults = parseOptions({"history"});
    ASSERT_TRUE(defaults.options && defaults.options->history);
    EXPECT_EQ(defaults.options->history->since, "24h");
    EXPECT_EQ(defaults.options->history->format, HistoryFormat::text);
    EXPECT_FALSE(parseOptions({"history", "--json", "--csv"}).options);
    EXPECT_FALSE(parseOptions({"history", "--count", "3"}).options);
    EXPECT_FALSE(parseOptions({"history", "--since"}).options);
    EXPECT_FALSE(parseOptions({"--json", "history"}).options);
}

struct CommandRun {
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

CommandRun runHistoryCommand(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VOLTARI_CLI_PATH), QStringList{QStringLiteral("history")} + arguments);
    process.waitForFinished(30000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

// A scripted week read back by the command: the JSON and the CSV carry the same table and
// series, the table is sorted with shares adding up to one, the gaps are there.
TEST(VoltariCliHistoryTests, JsonAndCsvCarryTheTableTheSeriesAndTheGaps)
{
    history::testing::TemporaryDirectory directory;
    {
        auto store = history::testing::openWriter(directory.file());
        history::recordScriptedWeek(*store, history::unixSeconds(std::chrono::system_clock::now()));
    }
    const QString file = QString::fromStdString(directory.file().string());

    const CommandRun json = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("7d"), QStringLiteral("--json"),
                                        QStringLiteral("--history-file"), file});
    ASSERT_EQ(json.exitCode, 0) << json.standardError.toStdString();
    const QJsonObject object = QJsonDocument::fromJson(json.standardOutput).object();
    const QJsonArray applications = object.value(QLatin1String("applications")).toArray();
    ASSERT_GE(applications.size(), 10);
    EXPECT_EQ(applications[0].toObject().value(QLatin1String("name")).toString(), QStringLiteral("Firefox"));
    double shares = 0;
    double previous = 1e9;
    for (const QJsonValue& application : applications) {
        const double wattHours = application.toObject().value(QLatin1String("wattHours")).toDouble();
        EXPECT_LE(wattHours, previous);
        previous = wattHours;
        shares += application.toObject().value(QLatin1String("share")).toDouble();
    }
    EXPECT_NEAR(shares, 1.0, 0.002);
    EXPECT_GT(object.value(QLatin1String("drawnFromBatteryWattHours")).toDouble(), 100);
    const QJsonArray series = object.value(QLatin1String("series")).toArray();
    EXPECT_GT(series.size(), 1000);
    int sleeps = 0, absences = 0;
    for (const QJsonValue& gap : object.value(QLatin1String("gaps")).toArray()) {
        const QString kind = gap.toObject().value(QLatin1String("kind")).toString();
        sleeps += kind == QStringLiteral("sleep") ? 1 : 0;
        absences += kind == QStringLiteral("notRunning") ? 1 : 0;
    }
    EXPECT_GE(sleeps, 6);
    EXPECT_EQ(absences, 1);
    EXPECT_FALSE(object.value(QLatin1String("health")).toArray().isEmpty());

    const CommandRun csv = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("7d"), QStringLiteral("--csv"),
                                       QStringLiteral("--history-file"), file});
    ASSERT_EQ(csv.exitCode, 0);
    const QList<QByteArray> blocks = csv.standardOutput.split('\n');
    const qsizetype blank = blocks.indexOf(QByteArray("\r"));
    ASSERT_GT(blank, 0);
    EXPECT_EQ(blocks[0], QByteArray("id,name,wattHours,share\r"));
    EXPECT_EQ(blank - 1, applications.size());
    EXPECT_EQ(blocks[blank + 1], QByteArray("end,seconds,level,state,systemWatts,batteryWatts,chargerWatts\r"));
    EXPECT_EQ(blocks.size() - blank - 3, series.size());  // the header, and the empty piece after the last line
}

TEST(VoltariCliHistoryTests, MissingFileAndBadSinceAreErrors)
{
    history::testing::TemporaryDirectory directory;
    const QString file = QString::fromStdString(directory.file().string());
    const CommandRun missing = runHistoryCommand({QStringLiteral("--history-file"), file});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.standardError.contains("no history recorded yet"));
    EXPECT_FALSE(std::filesystem::exists(directory.file()));
    const CommandRun badSince = runHistoryCommand({QStringLiteral("--since"), QStringLiteral("soon"), QStringLiteral("--history-file"), file});
    EXPECT_EQ(badSince.exitCode, 2);
}

} // namespace
} // namespace voltari::cli

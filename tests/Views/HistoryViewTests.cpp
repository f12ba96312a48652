// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/History/HistoryView.h"

#include "Desktop/ApplicationIconCache.h"
#include "Desktop/Formatting.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "History/HistoryRecorder.h"
#include "History/HistoryTesting.h"
#include "ScriptedWeek.h"
#include "ViewModels/HistoryController.h"
#include "Views/History/HistoryChart.h"

#include <QLocale>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace voltari {
namespace {

// The scripted week sleeps from 23:30 to 07:00 UTC, so a week ending at the hour the test runs
// could leave its last hour empty: it ends at the latest 22:00 UTC instead, awake.
history::UnixSeconds scriptedEnd()
{
    constexpr history::UnixSeconds kDay = 86400;
    constexpr history::UnixSeconds kEvening = 22 * 3600;
    const history::UnixSeconds now = history::unixSeconds(std::chrono::system_clock::now());
    return (now - kEvening) / kDay * kDay + kEvening;
}

// The window over a scripted week, for each range: the summary, the ten largest applications
// and "Other" with shares that add up, the gaps reaching the chart, labels in the locale.
TEST(HistoryViewTests, EachRangeShowsItsTableSummaryAndGaps)
{
    testing::ensureGuiApplication();
    history::testing::TemporaryDirectory directory;
    const history::UnixSeconds end = scriptedEnd();
    {
        auto store = history::testing::openWriter(directory.file());
        history::recordScriptedWeek(*store, end);
    }
    testing::MonitorHarness harness;
    HistoryController controller(*harness.monitor, directory.file(), std::make_unique<history::SystemHistoryClock>(),
                                 HistoryController::Role::reader);
    ApplicationIconCache icons;
    HistoryView view(controller, *harness.monitor, icons);
    view.setNow([end] { return end; });
    view.resize(HistoryView::kWidth, HistoryView::kHeight);

    struct Case {
        HistoryView::Range range;
        bool hasOther;
        int sleepsAtLeast;
    };
    for (const Case& c : {Case{HistoryView::Range::week, true, 6}, Case{HistoryView::Range::day, true, 1},
                          Case{HistoryView::Range::hour, false, 0}}) {
        SCOPED_TRACE(static_cast<int>(c.range));
        QSignalSpy shown(&view, &HistoryView::reportShown);
        view.setRange(c.range);
        ASSERT_TRUE(shown.wait(10000));
        const QStringList rows = view.applicationRows();
        ASSERT_FALSE(rows.isEmpty());
        EXPECT_LE(rows.size(), HistoryView::kListedApplications + 1);
        EXPECT_EQ(rows.last().startsWith(QStringLiteral("Other\t")), c.hasOther) << rows.last().toStdString();
        // Shares are written as every other percentage is in the locale ("35%", German "35 %").
        const QString percentSign = formatPercent(0).remove(formatDecimal(0, 0));
        double shares = 0;
        for (const QString& row : rows) {
            const QString share = row.section(QLatin1Char('\t'), 2);
            const double value = QLocale().toDouble(QString(share).remove(percentSign));
            EXPECT_EQ(share, formatPercent(value, value < 10 ? 1 : 0));
            shares += value;
        }
        EXPECT_NEAR(shares, 100, 1.5);
        EXPECT_TRUE(view.summaryText().contains(QStringLiteral("from the battery"))) << view.summaryText().toStdString();
        int sleeps = 0;
        for (const history::Gap& gap : view.chart()->report().gaps) {
            sleeps += gap.kind == history::GapKind::sleep ? 1 : 0;
        }
        EXPECT_GE(sleeps, c.sleepsAtLeast);
        EXPECT_FALSE(view.chart()->timeLabels().isEmpty());
    }
    // A week is labelled by days, in the locale's own names.
    QSignalSpy shown(&view, &HistoryView::reportShown);
    view.setRange(HistoryView::Range::week);
    ASSERT_TRUE(shown.wait(10000));
    const QStringList labels = view.chart()->timeLabels();
    ASSERT_GE(labels.size(), 6);
    QStringList dayNames;
    for (int day = 1; day <= 7; ++day) {
        dayNames << QLocale().dayName(day, QLocale::ShortFormat);
    }
    for (const QString& label : labels) {
        EXPECT_TRUE(dayNames.contains(label)) << label.toStdString();
    }
}

// Answers to an earlier question are dropped: a quick change of range shows the last one.
TEST(HistoryViewTests, OnlyTheLatestRangeIsShown)
{
    testing::ensureGuiApplication();
    history::testing::TemporaryDirectory directory;
    const history::UnixSeconds end = history::unixSeconds(std::chrono::system_clock::now());
    {
        auto store = history::testing::openWriter(directory.file());
        history::recordScriptedWeek(*store, end, 2);
    }
    testing::MonitorHarness harness;
    HistoryController controller(*harness.monitor, directory.file(), std::make_unique<history::SystemHistoryClock>(),
                                 HistoryController::Role::reader);
    ApplicationIconCache icons;
    HistoryView view(controller, *harness.monitor, icons);
    view.setNow([end] { return end; });
    QSignalSpy shown(&view, &HistoryView::reportShown);
    view.setRange(HistoryView::Range::week);
    view.setRange(HistoryView::Range::hour);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !view.isWaiting(); }, 10000));
    QTest::qWait(100);
    EXPECT_EQ(view.chart()->report().to - view.chart()->report().from, 3600);
}

} // namespace
} // namespace voltari

namespace voltari {
namespace {

TEST(HistoryViewTests, EscapeClosesIt)
{
    testing::ensureGuiApplication();
    testing::MonitorHarness harness;
    HistoryController controller(*harness.monitor, std::filesystem::path(), std::make_unique<history::SystemHistoryClock>(),
                                 HistoryController::Role::reader);
    ApplicationIconCache icons;
    HistoryView view(controller, *harness.monitor, icons);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::keyClick(&view, Qt::Key_Escape);
    EXPECT_FALSE(view.isVisible());
}

} // namespace
} // namespace voltari

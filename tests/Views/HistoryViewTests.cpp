// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/History/HistoryView.h"

#include "Desktop/ApplicationIconCache.h"
#include "Desktop/Formatting.h"
#include "Desktop/TextStyles.h"
#include "Desktop/UserLocale.h"
#include "Fakes/GuiApplication.h"
#include "Fakes/MonitorHarness.h"
#include "History/HistoryRecorder.h"
#include "History/HistoryTesting.h"
#include "ScriptedWeek.h"
#include "ViewModels/HistoryController.h"
#include "Views/History/HistoryChart.h"
#include "Views/History/HistoryTexts.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QLocale>
#include <QTimeZone>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QHelpEvent>
#include <QLabel>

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
    view.show();  // lays the chart out: its labels depend on its size

    struct Case {
        HistoryView::Range range;
        bool hasOther;
        int sleepsAtLeast;
    };
    for (const Case& c : {Case{HistoryView::Range::month, true, 6}, Case{HistoryView::Range::week, true, 6},
                          Case{HistoryView::Range::day, true, 1}, Case{HistoryView::Range::hour, false, 0}}) {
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
            EXPECT_FALSE(row.section(QLatin1Char('\t'), 1, 1).startsWith(formatDecimal(0, 2))) << row.toStdString();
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
    // Its nights unplugged each with what it drained, latest first (the script's nights lose
    // 0.3 % an hour, the night before the last but one 2 %).
    const QStringList sleeps = view.sleepRows();
    ASSERT_GE(sleeps.size(), 2);
    EXPECT_LE(sleeps.size(), HistoryView::kListedSleeps);
    for (const QString& row : sleeps) {
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d% · \\d+(\\.\\d+)? (m)?Wh · \\d+\\.\\d%/h$"))
                        .match(row.section(QLatin1Char('\t'), 2))
                        .hasMatch())
            << row.toStdString();
    }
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

// A report over [from, to) with a reading every `step` seconds, on the charger for its first
// half, asleep for its middle tenth.
history::RangeReport scriptedReport(history::UnixSeconds from, history::UnixSeconds to, history::UnixSeconds step)
{
    history::RangeReport report;
    report.from = from;
    report.to = to;
    const history::UnixSeconds sleepStart = from + (to - from) * 45 / 100;
    const history::UnixSeconds sleepEnd = from + (to - from) * 55 / 100;
    report.gaps.push_back({sleepStart, sleepEnd, history::GapKind::sleep});
    for (history::UnixSeconds at = from + step; at <= to; at += step) {
        if (at > sleepStart && at <= sleepEnd) {
            continue;
        }
        history::SeriesPoint point;
        point.end = at;
        point.seconds = step;
        point.level = 40 + 50 * std::sin(static_cast<double>(at) / 5000.0);
        point.systemWatts = 12 + 8 * std::cos(static_cast<double>(at) / 700.0);
        point.state = at < (from + to) / 2 ? history::PowerState::charging : history::PowerState::onBattery;
        report.series.push_back(point);
    }
    return report;
}

class LocaleScope {
public:
    explicit LocaleScope(const char* name) { QLocale::setDefault(QLocale(QString::fromLatin1(name))); }
    ~LocaleScope() { QLocale::setDefault(QLocale::c()); }
};

// Every text of the chart inside the widget and apart from every other, at each range, in
// English with 12-hour times and in German: a last time label just before the end
// ("8:00 AM" 30 s before it) moves left instead of losing letters, "0%" and the power axis'
// top label do not meet, the legend names the fill, the band and the hatching, and day names
// sit between their midnights.
TEST(HistoryViewTests, ChartLabelsStayInsideAndApart)
{
    testing::ensureGuiApplication();
    // A local 8:00 AM, 30 s before the range's end.
    const QDateTime eight(QDate(2026, 12, 17), QTime(8, 0));
    const history::UnixSeconds end = eight.toSecsSinceEpoch() + 30;
    struct Range {
        const char* name;
        history::UnixSeconds span, step;
    };
    const Range ranges[] = {{"1h", 3600, 10}, {"24h", 86400, 300}, {"7d", 7 * 86400, 2400}, {"30d", 30 * 86400, 10800}};
    for (const char* localeName : {"en_US", "de_DE"}) {
        LocaleScope locale(localeName);
        for (const QSize size : {QSize(488, 330), QSize(320, 200)}) {
            for (const Range& range : ranges) {
                SCOPED_TRACE(std::string(localeName) + " " + range.name + " " + std::to_string(size.width()));
                HistoryChart chart;
                chart.resize(size);
                chart.setReport(scriptedReport(end - range.span, end, range.step));
                const HistoryChart::Layout& layout = chart.layout();
                const QFontMetricsF metrics(textStyleFont(TextStyle::caption, chart.font()));
                std::vector<HistoryChart::Label> labels;
                for (const auto* group : {&layout.levelAxis, &layout.powerAxis, &layout.panelTitles, &layout.timeLabels,
                                          &layout.gapLabels}) {
                    labels.insert(labels.end(), group->begin(), group->end());
                }
                for (const HistoryChart::LegendEntry& entry : layout.legend) {
                    labels.push_back(entry.label);
                    labels.push_back({entry.swatchRect, QStringLiteral("(swatch)")});
                }
                const QRectF widget(QPointF(0, 0), QSizeF(size));
                for (std::size_t a = 0; a < labels.size(); ++a) {
                    EXPECT_TRUE(widget.contains(labels[a].rect)) << labels[a].text.toStdString();
                    EXPECT_GE(labels[a].rect.width() + 0.01, metrics.horizontalAdvance(labels[a].text) * (labels[a].text == QStringLiteral("(swatch)") ? 0 : 1))
                        << labels[a].text.toStdString();
                    for (std::size_t b = a + 1; b < labels.size(); ++b) {
                        EXPECT_FALSE(labels[a].rect.intersects(labels[b].rect))
                            << labels[a].text.toStdString() << " meets " << labels[b].text.toStdString();
                    }
                }
                ASSERT_EQ(layout.legend.size(), 3u);
                EXPECT_EQ(layout.legend[0].swatch, HistoryChart::Swatch::charger);
                EXPECT_EQ(layout.legend[1].swatch, HistoryChart::Swatch::asleep);
                EXPECT_EQ(layout.legend[2].swatch, HistoryChart::Swatch::notRunning);
                EXPECT_GE(layout.timeLabels.size(), size.width() > 400 ? 3u : 2u);
                if (std::string(range.name) == "1h" && size.width() > 400) {
                    EXPECT_EQ(chart.timeLabels().last(), QLocale().toString(eight.time(), QLocale::ShortFormat));
                }
                if (std::string(range.name) == "7d") {
                    // Each day's name between the lines of its two midnights, clear of both.
                    for (const HistoryChart::Label& label : layout.timeLabels) {
                        const double centre = label.rect.center().x();
                        double left = layout.levelPanel.left(), right = layout.levelPanel.right();
                        for (const double line : layout.timeLines) {
                            (line <= centre ? left : right) = line <= centre ? std::max(left, line) : std::min(right, line);
                        }
                        EXPECT_GT(label.rect.left(), left) << label.text.toStdString();
                        EXPECT_LT(label.rect.right(), right) << label.text.toStdString();
                        EXPECT_NEAR(centre, (left + right) / 2, 1) << label.text.toStdString();
                    }
                }
            }
        }
    }
}

// A sleep's band names what it drained where there is room, and its tooltip says when and how
// long; a sleep on the charger says so.
TEST(HistoryViewTests, SleepBandsTellTheirDrain)
{
    testing::ensureGuiApplication();
    LocaleScope locale("en_US");
    const history::UnixSeconds end = QDateTime(QDate(2026, 12, 18), QTime(10, 0)).toSecsSinceEpoch();
    history::RangeReport report = scriptedReport(end - 86400, end, 300);
    ASSERT_EQ(report.gaps.size(), 1u);
    // A night: 8 h of the 24.
    report.gaps.front() = {end - 15 * 3600, end - 7 * 3600, history::GapKind::sleep};
    const history::Gap sleep = report.gaps.front();
    history::SleepDrain drain;
    drain.start = sleep.start;
    drain.end = sleep.end;
    drain.percent = 3;
    drain.wattHours = 1.5;
    drain.percentPerHour = 0.375;
    report.sleepDrains = {drain};
    HistoryChart chart;
    chart.resize(800, 330);
    chart.setReport(report);
    ASSERT_EQ(chart.layout().gapLabels.size(), 1u);
    EXPECT_EQ(chart.layout().gapLabels.front().text.toStdString(), "Asleep \u00b7 3.0% \u00b7 1.50 Wh \u00b7 0.4%/h");
    chart.resize(400, 330);
    EXPECT_EQ(chart.layout().gapLabels.front().text.toStdString(), "Asleep \u00b7 3.0%");

    chart.show();
    const QRectF plot = chart.layout().levelPanel;
    const double x = plot.left() + plot.width() * 12 / 24;  // 10 h before the end, asleep
    QHelpEvent help(QEvent::ToolTip, QPoint(static_cast<int>(x), static_cast<int>(plot.center().y())),
                    chart.mapToGlobal(QPoint(static_cast<int>(x), static_cast<int>(plot.center().y()))));
    QApplication::sendEvent(&chart, &help);
    const QString tip = QToolTip::text();
    EXPECT_TRUE(tip.startsWith(QStringLiteral("Asleep "))) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("8 hours"))) << tip.toStdString();
    EXPECT_TRUE(tip.endsWith(QStringLiteral("3.0% \u00b7 1.50 Wh \u00b7 0.4%/h"))) << tip.toStdString();

    drain = {};
    drain.start = sleep.start;
    drain.end = sleep.end;
    drain.charged = true;
    report.sleepDrains = {drain};
    chart.setReport(report);
    EXPECT_EQ(chart.layout().gapLabels.front().text.toStdString(), "Asleep \u00b7 on the charger");
    QToolTip::hideText();
}

// The small figures of a short range keep their digits: nothing reads "0.00 Wh".
TEST(HistoryViewTests, SmallEnergiesKeepTheirDigits)
{
    const struct {
        double wattHours;
        const char* english;
    } cases[] = {
        {413.04, "413.0 Wh"}, {12.0, "12.0 Wh"}, {4.523, "4.52 Wh"}, {1.0, "1.00 Wh"}, {0.9996, "1.00 Wh"}, {0.9994, "999 mWh"},
        {0.604, "604 mWh"}, {0.0126, "13 mWh"}, {0.0045, "4.5 mWh"}, {0.00001, "< 0.1 mWh"}, {0, "0 Wh"},
    };
    LocaleScope locale("en_US");
    for (const auto& c : cases) {
        EXPECT_EQ(formatEnergy(c.wattHours).toStdString(), c.english) << c.wattHours;
    }
}

// Without a battery the range holds the applications' energy and no readings: the summary
// and the chart say so instead of "Nothing recorded", and the applications are listed.
TEST(HistoryViewTests, EmptyStateMatchesWhatIsShown)
{
    testing::ensureGuiApplication();
    history::testing::TemporaryDirectory directory;
    const history::UnixSeconds end = history::unixSeconds(std::chrono::system_clock::now());
    {
        auto store = history::testing::openWriter(directory.file());
        history::testing::ScriptedMonitor monitor(end - 1800);
        monitor.input_.hasBattery = false;
        monitor.input_.applications = {{"org.example.Editor", "Editor", 3}};
        history::HistoryRecorder recorder(*store);
        recorder.start(monitor.now());
        for (int refresh = 0; refresh < 600; ++refresh) {
            recorder.record(monitor.next());
        }
        recorder.stop(monitor.now());
    }
    testing::MonitorHarness harness;
    HistoryController controller(*harness.monitor, directory.file(), std::make_unique<history::SystemHistoryClock>(),
                                 HistoryController::Role::reader);
    ApplicationIconCache icons;
    HistoryView view(controller, *harness.monitor, icons);
    view.resize(HistoryView::kWidth, HistoryView::kHeight);
    view.setNow([end] { return end; });
    QSignalSpy shown(&view, &HistoryView::reportShown);
    view.setRange(HistoryView::Range::hour);
    ASSERT_TRUE(shown.wait(10000));
    ASSERT_EQ(view.applicationRows().size(), 1);
    EXPECT_TRUE(view.applicationRows().first().startsWith(QStringLiteral("Editor\t")));
    EXPECT_FALSE(view.summaryText().contains(QStringLiteral("Nothing recorded"))) << view.summaryText().toStdString();
    EXPECT_TRUE(view.summaryText().contains(QStringLiteral("No battery or power readings"))) << view.summaryText().toStdString();
    ASSERT_TRUE(view.chart()->layout().emptyNote);
    // No charge to fill under: the legend names the bands only.
    ASSERT_EQ(view.chart()->layout().legend.size(), 2u);
    EXPECT_EQ(view.chart()->layout().legend.front().swatch, HistoryChart::Swatch::asleep);
    EXPECT_TRUE(view.sleepRows().isEmpty());

    // A machine without a battery that measures its system power: the average draw.
    history::testing::TemporaryDirectory desktop;
    {
        auto store = history::testing::openWriter(desktop.file());
        history::testing::ScriptedMonitor monitor(end - 1800);
        monitor.input_.hasBattery = false;
        monitor.input_.isConnectedToPower = true;
        monitor.input_.systemWatts = 30;
        history::HistoryRecorder recorder(*store);
        recorder.start(monitor.now());
        for (int refresh = 0; refresh < 600; ++refresh) {
            recorder.record(monitor.next());
        }
        recorder.stop(monitor.now());
    }
    HistoryController desktopController(*harness.monitor, desktop.file(), std::make_unique<history::SystemHistoryClock>(),
                                        HistoryController::Role::reader);
    HistoryView desktopView(desktopController, *harness.monitor, icons);
    desktopView.setNow([end] { return end; });
    QSignalSpy desktopShown(&desktopView, &HistoryView::reportShown);
    desktopView.setRange(HistoryView::Range::hour);
    ASSERT_TRUE(desktopShown.wait(10000));
    EXPECT_EQ(desktopView.summaryText().toStdString(), "No battery \u00b7 30.0 W on average over 20 minutes recorded");

    // An empty file: nothing at all.
    history::testing::TemporaryDirectory empty;
    { auto store = history::testing::openWriter(empty.file()); }
    HistoryController emptyController(*harness.monitor, empty.file(), std::make_unique<history::SystemHistoryClock>(),
                                      HistoryController::Role::reader);
    HistoryView emptyView(emptyController, *harness.monitor, icons);
    QSignalSpy emptyShown(&emptyView, &HistoryView::reportShown);
    emptyView.reload();
    ASSERT_TRUE(emptyShown.wait(10000));
    EXPECT_TRUE(emptyView.summaryText().startsWith(QStringLiteral("Nothing recorded"))) << emptyView.summaryText().toStdString();
}

// A second session of the same user: its window shows the week the first session records and
// says, in the user's language, why it does not record itself.
TEST(HistoryViewTests, ASecondSessionsWindowShowsTheHistoryAndSaysWhoRecords)
{
    testing::ensureGuiApplication();
    history::testing::TemporaryDirectory directory;
    const history::UnixSeconds end = scriptedEnd();
    {
        auto store = history::testing::openWriter(directory.file());
        history::recordScriptedWeek(*store, end, 2);
    }
    testing::MonitorHarness first, second;
    HistoryController recording(*first.monitor, directory.file(), std::make_unique<history::SystemHistoryClock>());
    QSignalSpy opened(&recording, &HistoryController::rangeReady);
    recording.requestRange(1, 0, 1, 1);  // the first has opened the file
    ASSERT_TRUE(opened.wait(5000));
    HistoryController showing(*second.monitor, directory.file(), std::make_unique<history::SystemHistoryClock>());
    ApplicationIconCache icons;
    HistoryView view(showing, *second.monitor, icons);
    view.setNow([end] { return end; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return showing.recording() == HistoryController::Recording::otherSession; }, 5000));
    QSignalSpy shown(&view, &HistoryView::reportShown);
    view.setRange(HistoryView::Range::day);
    ASSERT_TRUE(shown.wait(10000));
    EXPECT_FALSE(view.applicationRows().isEmpty());
    auto* notice = view.findChild<QLabel*>(QStringLiteral("historyRecordingNotice"));
    ASSERT_TRUE(notice);
    EXPECT_FALSE(notice->isHidden());
    EXPECT_EQ(notice->text(), QStringLiteral("Not recording here: another session of yours records the history, shown here as it records it."));
    UserLocale locale;
    locale.apply(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(locale.isTranslated());
    QCoreApplication::processEvents();
    EXPECT_EQ(notice->text(), QStringLiteral("Hier wird nicht aufgezeichnet: Eine andere Sitzung von Ihnen zeichnet den Verlauf auf; "
                                             "er wird hier so gezeigt, wie sie ihn aufzeichnet."));
    locale.apply(QLocale(QLocale::English, QLocale::UnitedStates));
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

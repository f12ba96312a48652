// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/History/HistoryView.h"

#include "Desktop/ApplicationIconCache.h"
#include "History/HistoryRecorder.h"
#include "Desktop/Formatting.h"
#include "Desktop/SymbolImage.h"
#include "Desktop/TextStyles.h"
#include "Models/AppEnergy.h"
#include "Models/DisplayText.h"
#include "ViewModels/BatteryMonitor.h"
#include "ViewModels/HistoryController.h"
#include "ViewModels/Localization.h"
#include "Views/Dashboard/Divider.h"
#include "Views/Dashboard/ElidedLabel.h"
#include "Views/Dashboard/FramedButton.h"
#include "Views/Dashboard/StyledLabel.h"
#include "Views/History/HistoryChart.h"
#include "Views/History/HistoryTexts.h"

#include <QKeySequence>
#include <QShortcut>
#include <QButtonGroup>
#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QLocale>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <numeric>

namespace voltari {

namespace {

// Runs the history window: it asks the controller for a time range, then turns the answered report
// into a chart, a summary line and the sleep, application and health sections. A request goes out
// from reload(), which the constructor, a range button, the minute timer, a show or a language
// change triggers; the answer comes back through the rangeReady signal to showReport(), which
// fills everything in one go. The pending request number ties the two halves together, so an
// answer to a superseded question is dropped. Fixed texts are set by retranslate(), while texts
// with figures exist only after a report. The recording notice follows its own signal and does not
// wait for a report.
constexpr int kSidePadding = 16;
constexpr int kIconSize = 16;

// Fixed lengths in seconds counted back from now, not calendar units: a month is 30 days, or
// 2,592,000 seconds, whatever the month, and a day is 24 hours, not the time since midnight.
history::UnixSeconds rangeSeconds(HistoryView::Range range)
{
    switch (range) {
    case HistoryView::Range::hour:
        return 3600;
    case HistoryView::Range::day:
        return 86400;
    case HistoryView::Range::week:
        return 7 * 86400;
    case HistoryView::Range::month:
        return 30 * 86400;
    }
    // Reached only by a value outside the enumerators, such as one cast from an unexpected button
    // id; it then behaves as a day.
    return 86400;
}

QString wattHours(double value)
{
    return formatEnergy(value);
}

QString watts(double value)
{
    return localizedText("%1 W").replace(QStringLiteral("%1"), formatDecimal(value, 1));
}

// One decimal below 10 and none from there on, so that small shares stay distinguishable: 4.26 is
// formatted with one decimal, 42.6 with none.
QString percent(double value)
{
    return formatPercent(value, value < 10 ? 1 : 0);
}

} // namespace

// Builds the widgets once; later reports only change their texts and the rows of the two grids.
// The controller, monitor and icon cache are held by reference, so they must outlive the view. The
// clock defaults to the system's and is read on every reload, so one set through setNow() takes
// effect from the next request.
HistoryView::HistoryView(HistoryController& history, BatteryMonitor& monitor, ApplicationIconCache& icons, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
    , m_monitor(monitor)
    , m_icons(icons)
    , m_now([] { return history::unixSeconds(std::chrono::system_clock::now()); })
{
    setObjectName(QStringLiteral("historyView"));
    // Escape closes it, as it closes the popup and the settings window.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    resize(kWidth, kHeight);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    auto* header = new QWidget(this);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(kSidePadding, 12, kSidePadding, 12);
    m_title = new StyledLabel(TextStyle::headline, StyledLabel::Tone::primary, false, header);
    headerRow->addWidget(m_title);
    headerRow->addStretch(1);
    m_rangeButtons = new QButtonGroup(this);
    m_rangeButtons->setExclusive(true);
    for (const Range range : {Range::hour, Range::day, Range::week, Range::month}) {
        auto* button = new FramedButton(header);
        button->setCheckable(true);
        button->setFont(textStyleFont(TextStyle::caption));
        button->setAutoDefault(false);
        button->setSegment(range == Range::hour ? FramedButton::Segment::first
                           : range == Range::month ? FramedButton::Segment::last
                                                  : FramedButton::Segment::none);
        // The button's id is the enumerator's value, which lets the click handler cast the id
        // straight back to a Range and lets setRange() and retranslate() find a button by its
        // range.
        m_rangeButtons->addButton(button, static_cast<int>(range));
        headerRow->addWidget(button);
    }
    headerRow->setSpacing(2);
    // Checks the button of the initial range. This sends no request, because idClicked is emitted
    // for clicks and not for setChecked().
    m_rangeButtons->button(static_cast<int>(m_range))->setChecked(true);
    connect(m_rangeButtons, &QButtonGroup::idClicked, this, [this](int id) { setRange(static_cast<Range>(id)); });
    root->addWidget(header);
    root->addWidget(new Divider(0, 0, this));

    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(kSidePadding, 10, kSidePadding, 12);
    column->setSpacing(8);
    m_recordingNotice = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, body);
    m_recordingNotice->setObjectName(QStringLiteral("historyRecordingNotice"));
    m_recordingNotice->setWordWrap(true);
    // Hidden until there is something to say, so that it takes no room above the chart;
    // updateRecordingNotice() decides that from retranslate() below onwards.
    m_recordingNotice->hide();
    column->addWidget(m_recordingNotice);
    m_chart = new HistoryChart(body);
    m_chart->setMinimumHeight(210);
    // The chart is the one widget in this column with a stretch factor, so spare height goes to it
    // and not to the texts.
    column->addWidget(m_chart, 1);
    m_summary = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, body);
    m_summary->setObjectName(QStringLiteral("historySummary"));
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);
    column->addWidget(new Divider(0, 0, body));

    // Each sleep's drain, where the range holds one.
    m_sleepSection = new QWidget(body);
    auto* sleepColumn = new QVBoxLayout(m_sleepSection);
    sleepColumn->setContentsMargins(0, 0, 0, 0);
    sleepColumn->setSpacing(8);
    auto* sleepTitleRow = new QHBoxLayout;
    m_sleepTitle = new StyledLabel(TextStyle::headline, StyledLabel::Tone::primary, false, m_sleepSection);
    sleepTitleRow->addWidget(m_sleepTitle);
    sleepTitleRow->addStretch(1);
    m_sleepAverage = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, m_sleepSection);
    m_sleepAverage->setObjectName(QStringLiteral("historySleepAverage"));
    sleepTitleRow->addWidget(m_sleepAverage);
    sleepColumn->addLayout(sleepTitleRow);
    auto* sleepRows = new QWidget(m_sleepSection);
    // The layout belongs to a widget of its own, which fillSleeps() gets back through
    // parentWidget() to parent the labels it creates.
    m_sleeps = new QGridLayout(sleepRows);
    m_sleeps->setContentsMargins(0, 0, 0, 0);
    m_sleeps->setHorizontalSpacing(12);
    m_sleeps->setVerticalSpacing(3);
    m_sleeps->setColumnStretch(0, 1);
    sleepColumn->addWidget(sleepRows);
    sleepColumn->addWidget(new Divider(0, 0, m_sleepSection));
    // Stays hidden until a report holds a sleep off the charger; fillSleeps() shows or hides
    // title, rows and divider together through this one widget.
    m_sleepSection->hide();
    column->addWidget(m_sleepSection);

    m_applicationsTitle = new StyledLabel(TextStyle::headline, StyledLabel::Tone::primary, false, body);
    column->addWidget(m_applicationsTitle);
    m_applicationsBox = new QWidget(body);
    m_applications = new QGridLayout(m_applicationsBox);
    m_applications->setContentsMargins(0, 0, 0, 0);
    m_applications->setHorizontalSpacing(8);
    m_applications->setVerticalSpacing(3);
    // The name column takes the spare width, which keeps the energy and share columns at the right
    // edge.
    m_applications->setColumnStretch(1, 1);
    column->addWidget(m_applicationsBox);
    column->addWidget(new Divider(0, 0, body));

    m_healthTitle = new StyledLabel(TextStyle::headline, StyledLabel::Tone::primary, false, body);
    column->addWidget(m_healthTitle);
    m_health = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, body);
    m_health->setObjectName(QStringLiteral("historyHealth"));
    m_health->setWordWrap(true);
    column->addWidget(m_health);
    root->addWidget(body, 1);

    // No control takes the focus on opening, so that none looks chosen but the range.
    setFocusPolicy(Qt::ClickFocus);
    setFocus();
    // Connected before the first reload() below, so that its answer finds a receiver.
    connect(&m_history, &HistoryController::rangeReady, this, &HistoryView::showReport);
    connect(&m_history, &HistoryController::recordingChanged, this, &HistoryView::updateRecordingNotice);
    // Only the interval is set here. The timer is started by showEvent() and stopped by
    // hideEvent(), so a hidden window does not keep querying.
    m_reloadTimer.setInterval(std::chrono::minutes(1));
    connect(&m_reloadTimer, &QTimer::timeout, this, &HistoryView::reload);
    // Gives the titles and range buttons their first texts. It reaches into nearly every part of
    // the window, so it has to come after all widgets have been created.
    retranslate();
    reload();
}

// Serves both the buttons and outside callers. For the latter it moves the check mark too, and the
// exclusive group unchecks the previous button. setChecked() does not emit idClicked, so this does
// not call itself again. Choosing the current range again still asks for fresh data.
void HistoryView::setRange(Range range)
{
    m_range = range;
    if (QAbstractButton* button = m_rangeButtons->button(static_cast<int>(range))) {
        button->setChecked(true);
    }
    reload();
}

// Sends a new request and makes it the only one whose answer counts. Numbers start at 1 and grow,
// which leaves 0 free to mean that nothing is pending, as isWaiting() reads it. The old report
// stays on screen until the answer comes.
void HistoryView::reload()
{
    const history::UnixSeconds to = m_now();
    m_pendingRequest = m_nextRequest++;
    // About a point per two pixels of the chart.
    const std::size_t points = static_cast<std::size_t>(std::max(120, m_chart->width() / 2));
    m_history.requestRange(m_pendingRequest, to - rangeSeconds(m_range), to, points);
}

// Takes the answer to the pending request and refreshes every section from that one report, so
// that chart, summary and lists describe the same range.
void HistoryView::showReport(std::uint64_t request, const history::RangeReport& report)
{
    // Only the latest question's answer: a slower earlier one is stale.
    if (request != m_pendingRequest) {
        return;
    }
    // Cleared before anything is filled or signalled, so isWaiting() is already false for whoever
    // handles reportShown().
    m_pendingRequest = 0;
    m_report = report;
    m_chart->setReport(report);
    const history::RangeSummary& summary = report.summary;
    // One point with a level is enough. Together with the seconds on battery this tells a machine
    // without a battery from one that merely spent the whole range on the charger.
    const bool hasLevel = std::any_of(report.series.begin(), report.series.end(),
                                      [](const history::SeriesPoint& point) { return point.level.has_value(); });
    // The cases run from the least data to the most: nothing at all, applications only, power
    // without a battery, and the full line. The order matters, since the later branches rely on
    // some recorded time and would otherwise describe an empty range with figures.
    if (summary.recordedSeconds == 0 && report.applications.empty()) {
        m_summary->setText(localizedText("Nothing recorded in this range yet"));
    } else if (summary.recordedSeconds == 0) {
        // Applications' energy is recorded from their processor time, with or without a battery.
        //: The history's summary when the range holds the applications' energy but no charge or power reading.
        m_summary->setText(localizedText("No battery or power readings in this range, only the applications' energy"));
    } else if (!hasLevel && summary.batterySeconds == 0) {
        //: The history's summary without a battery: the average draw and the time recorded.
        QString text = localizedText("No battery · %1 on average over %2 recorded");
        // A missing average is shown as a dash and not as 0 W, which would read as a measurement.
        text.replace(QStringLiteral("%1"), summary.averageSystemWatts ? watts(*summary.averageSystemWatts) : QStringLiteral("\u2014"));
        // Adding 30 before the whole-number division rounds to the nearest minute: 89 seconds give
        // 119 / 60 = 1, and 90 seconds give 120 / 60 = 2.
        text.replace(QStringLiteral("%2"), formatDuration((summary.recordedSeconds + 30) / 60));
        m_summary->setText(text);
    } else {
        //: The history's summary: energy from the battery, the average draw, the time on battery.
        QString text = localizedText("%1 from the battery · %2 on average · %3 on battery");
        text.replace(QStringLiteral("%1"), wattHours(summary.drawnFromBatteryWh));
        text.replace(QStringLiteral("%2"), summary.averageSystemWatts ? watts(*summary.averageSystemWatts) : QStringLiteral("\u2014"));
        // Rounds to the nearest minute by looking at the remainder: 89 seconds leave 29 and stay
        // at 1 minute, 90 seconds leave 30 and become 2.
        text.replace(QStringLiteral("%3"), formatDuration(summary.batterySeconds / 60 + (summary.batterySeconds % 60 >= 30 ? 1 : 0)));
        m_summary->setText(text);
    }
    fillSleeps(report);
    fillApplications(report);
    fillHealth(report);
    // Sent last, when all sections are filled, so a directly connected slot reads the new rows and
    // texts. A stale answer does not send it.
    emit reportShown();
}

// Rebuilds the application grid from nothing on each report. It does not sort: rows keep the
// report's order, so the highest-first listing depends on the report arriving in that order.
void HistoryView::fillApplications(const history::RangeReport& report)
{
    // takeAt() hands over the layout item but not its widget, so both are deleted. Index 0 is
    // right each time, because the remaining items move up.
    while (QLayoutItem* item = m_applications->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    // Summed over all applications, including those that end up in "Other", so that the shown
    // shares are parts of the whole and add up to about 100%.
    const double total = std::accumulate(report.applications.begin(), report.applications.end(), 0.0,
                                         [](double sum, const history::ApplicationTotal& a) { return sum + a.wattHours; });
    struct Row {
        QString name;
        double wattHours;
        IconRef icon;
    };
    std::vector<Row> rows;
    double other = 0;
    for (const history::ApplicationTotal& application : report.applications) {
        // An entry without an identity goes to "Other" wherever it stands and uses up none of the
        // ten places. With twelve identified applications and one unidentified, the first ten get
        // rows and the remaining three are added together.
        if (application.identity.empty() || rows.size() >= static_cast<std::size_t>(kListedApplications)) {
            other += application.wattHours;
            continue;
        }
        IconRef icon = application.icon.empty() ? nullptr : std::make_shared<const Icon>(Icon{application.icon});
        rows.push_back({QString::fromStdString(singleLineDisplayText(application.name)), application.wattHours, std::move(icon)});
    }
    // Added after the loop, so it comes last even when it is larger than the rows above it, and it
    // can be an eleventh row.
    if (other > 0) {
        rows.push_back({localizedText("Other"), other, nullptr});
    }
    if (rows.empty()) {
        auto* empty = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, m_applicationsBox);
        empty->setText(localizedText("No application energy recorded in this range"));
        // Spans all four columns, so the sentence is not squeezed into the narrow icon column.
        // applicationRows() stays empty in this case.
        m_applications->addWidget(empty, 0, 0, 1, 4);
        return;
    }
    const int iconPixels = kIconSize;
    for (int index = 0; index < static_cast<int>(rows.size()); ++index) {
        const Row& row = rows[static_cast<std::size_t>(index)];
        auto* icon = new QLabel(m_applicationsBox);
        QIcon image = row.icon ? m_icons.icon(row.icon) : QIcon();
        // An application without a usable icon gets the generic symbol, drawn in the palette's
        // secondary text colour as it is at this moment. If that symbol is missing as well the
        // label stays blank, but its fixed size still keeps the names aligned.
        if (image.isNull()) {
            if (auto symbol = symbolImage("app", iconPixels)) {
                image = QIcon(QPixmap::fromImage(symbol->toImage(secondaryTextColor(palette()), devicePixelRatioF())));
            }
        }
        icon->setPixmap(image.pixmap(QSize(iconPixels, iconPixels), devicePixelRatioF()));
        icon->setFixedSize(iconPixels, iconPixels);
        auto* name = new ElidedLabel(m_applicationsBox);
        name->setText(row.name);
        auto* energy = new StyledLabel(TextStyle::body, StyledLabel::Tone::primary, true, m_applicationsBox);
        energy->setText(wattHours(row.wattHours));
        energy->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* share = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, m_applicationsBox);
        // The total is 0 when every listed energy is 0; the check then gives 0% instead of
        // dividing by zero. Otherwise 2 Wh out of 8 Wh give 25.
        const double fraction = total > 0 ? 100.0 * row.wattHours / total : 0;
        share->setText(percent(fraction));
        share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        share->setMinimumWidth(44);
        m_applications->addWidget(icon, index, 0);
        m_applications->addWidget(name, index, 1);
        m_applications->addWidget(energy, index, 2);
        m_applications->addWidget(share, index, 3);
        // Keeps the row's displayed texts, separated by tabs, for applicationRows(). The arg()
        // call with several arguments substitutes in a single pass, so a "%2" inside an
        // application's name is left as it is.
        m_rows << QStringLiteral("%1\t%2\t%3").arg(row.name, energy->text(), share->text());
    }
}

// Lists the latest sleeps off the charger and averages the drain over all of them, the unlisted
// ones included. Both come out of the same loop.
void HistoryView::fillSleeps(const history::RangeReport& report)
{
    while (QLayoutItem* item = m_sleeps->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_sleepRows.clear();
    // Sleeps on the charger drained nothing to tell of: their bands' tooltips say so.
    std::vector<history::SleepDrain> drains;
    std::copy_if(report.sleepDrains.begin(), report.sleepDrains.end(), std::back_inserter(drains),
                 [](const history::SleepDrain& drain) { return !drain.charged; });
    // Decided after filtering, so a range whose sleeps were all on the charger shows no section at
    // all.
    m_sleepSection->setVisible(!drains.empty());
    const QLocale locale;
    const QString time = locale.timeFormat(QLocale::ShortFormat);
    int row = 0;
    // These two sums feed the average below. Within this method the variable hides the percent()
    // helper, which is why rates are formatted with formatPercent() directly.
    double percent = 0;
    double hours = 0;
    // Walks backwards to put the latest sleep first, which relies on the report listing sleeps
    // from oldest to latest.
    for (auto drain = drains.rbegin(); drain != drains.rend(); ++drain) {
        // Counted before the row limit is checked, so that unlisted sleeps enter the average. A
        // sleep without a known drain adds neither points nor hours; its hours alone would pull
        // the average down.
        if (drain->percent && drain->percentPerHour) {
            percent += *drain->percent;
            hours += static_cast<double>(drain->end - drain->start) / 3600.0;
        }
        if (row >= kListedSleeps) {
            // Goes on instead of leaving the loop, because the older sleeps still have to be added
            // to the sums.
            continue;
        }
        const QDateTime start = QDateTime::fromSecsSinceEpoch(drain->start);
        const QDateTime end = QDateTime::fromSecsSinceEpoch(drain->end);
        // The end repeats the weekday only when it falls on another date than the start: a sleep
        // within Monday names the day once, one from Monday night to Tuesday morning names both.
        const QString when = substitutePlaceholders(
            localizedText("%1 to %2"),
            {{u"%1", locale.toString(start, QStringLiteral("ddd ") + time)},
             {u"%2", locale.toString(end, start.date() == end.date() ? time : QStringLiteral("ddd ") + time)}});
        const QString cost = sleepDrainText(*drain);
        const QString texts[] = {when, formatDuration((drain->end - drain->start + 30) / 60), cost.isEmpty() ? QStringLiteral("\u2014") : cost};
        for (int column = 0; column < 3; ++column) {
            auto* label = new StyledLabel(column == 0 ? TextStyle::body : TextStyle::caption,
                                          column == 2 ? StyledLabel::Tone::primary : StyledLabel::Tone::secondary, column > 0,
                                          m_sleeps->parentWidget());
            label->setText(texts[column]);
            label->setAlignment((column == 0 ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter);
            m_sleeps->addWidget(label, row, column);
        }
        // An unknown cost is kept here as an empty string, while the label shows a dash, so
        // callers of sleepRows() can tell it from a text.
        m_sleepRows << QStringLiteral("%1\t%2\t%3").arg(texts[0], texts[1], cost);
        ++row;
    }
    // Over every sleep of the range with a rate: the points lost over the hours asleep.
    if (hours > 0 && drains.size() > 1) {
        //: The history: the mean drain over the range's sleeps, "0.4%/h on average".
        QString text = localizedText("%1 on average");
        text.replace(QStringLiteral("%1"), localizedText("%1/h").replace(QStringLiteral("%1"), formatPercent(percent / hours, 1)));
        m_sleepAverage->setText(text);
    } else {
        m_sleepAverage->clear();
    }
}

// Joins two sources: the battery's present figures, read live from the monitor, and the trend,
// taken from the report's daily entries. Each part is added only if its value is known, so the
// line shrinks with what the battery tells. It is refreshed with each accepted report, not when
// the monitor changes.
void HistoryView::fillHealth(const history::RangeReport& report)
{
    const BatteryHealth& health = m_monitor.batteryHealth();
    QStringList parts;
    if (const std::optional<double> percentOfDesign = health.healthPercent()) {
        //: Battery wear: the capacity a full charge holds now against the design capacity.
        QString text = localizedText("%1 of design capacity");
        text.replace(QStringLiteral("%1"), percent(*percentOfDesign));
        // The capacities are added only when both are known, as the bracket compares one with the
        // other.
        if (health.fullWattHours() && health.designWattHours()) {
            //: The battery's full and design capacity, e.g. "(52.3 of 57.0 Wh)".
            QString capacity = localizedText("(%1 of %2 Wh)");
            capacity.replace(QStringLiteral("%1"), formatDecimal(*health.fullWattHours(), 1));
            capacity.replace(QStringLiteral("%2"), formatDecimal(*health.designWattHours(), 1));
            text += QLatin1Char(' ') + capacity;
        }
        parts << text;
    }
    if (health.cycleCount) {
        QString text = localizedText("%1 cycles");
        text.replace(QStringLiteral("%1"), QLocale().toString(static_cast<qlonglong>(*health.cycleCount)));
        parts << text;
    }
    for (const std::optional<std::string>& detail : {health.technology, health.manufacturer, health.model}) {
        if (detail) {
            parts << QString::fromStdString(singleLineDisplayText(*detail));
        }
    }
    // The trend over the days recorded.
    if (report.health.size() >= 2 && report.health.front().healthPercent && report.health.back().healthPercent) {
        const double change = *report.health.back().healthPercent - *report.health.front().healthPercent;
        // The day values are in seconds, so the difference is divided into whole days: 518,400 /
        // 86,400 = 6.
        const auto days = (report.health.back().day - report.health.front().day) / 86400;
        //: The change of the battery's capacity over the days recorded, e.g. "−0.4 points in 6 days".
        QString text = localizedText("%1 points in %2 days");
        // The sign is put in front by hand and the number formatted without one, which gives a
        // rise an explicit plus and a fall a true minus sign. From 91.0 to 90.6 the change is
        // shown as a minus and 0.4; no change has no sign.
        text.replace(QStringLiteral("%1"), (change > 0 ? QStringLiteral("+") : change < 0 ? QStringLiteral("\u2212") : QString())
                                               + formatDecimal(std::abs(change), 1));
        text.replace(QStringLiteral("%2"), QLocale().toString(static_cast<qlonglong>(days)));
        parts << text;
    }
    m_health->setText(parts.isEmpty() ? localizedText("The battery reports no wear figures") : parts.join(QStringLiteral(" · ")));
}

QStringList HistoryView::applicationRows() const
{
    return m_rows;
}

QString HistoryView::summaryText() const
{
    return m_summary->text();
}

QString HistoryView::healthText() const
{
    return m_health->text();
}

// Derives the notice afresh from the controller's state on each call and stores nothing. An empty
// result means there is nothing to report, and updateRecordingNotice() hides the label on it.
QString HistoryView::recordingNoticeText() const
{
    const QString problem = m_history.problem();
    switch (m_history.recording()) {
    case HistoryController::Recording::recording:
        return {};
    case HistoryController::Recording::paused:
        //: The history window, while the file cannot be written; %1 is the file and the reason, as the system gives them.
        return localizedText("Recording paused: %1. What is measured meanwhile is kept and written once this clears.")
            .replace(QStringLiteral("%1"), problem);
    case HistoryController::Recording::otherSession:
        //: The history window of a second session of the same user: the first one records.
        return localizedText("Not recording here: another session of yours records the history, shown here as it records it.");
    case HistoryController::Recording::switchedOff:
        //: The history window when the user switched recording off in Settings.
        return localizedText("Not recording: switched off in Settings. What was recorded before is shown.");
    // Leaves the switch for the text below, which depends on the problem: with a reason it is
    // given, without one the state goes unmentioned.
    case HistoryController::Recording::off:
        break;
    }
    if (problem.isEmpty()) {
        return {};
    }
    //: The history window when nothing can be recorded; %1 is the file and the reason, as the system gives them.
    return localizedText("Not recording: %1").replace(QStringLiteral("%1"), problem);
}

// Runs whenever the controller reports a change of recording and on every retranslation. Hiding
// the empty label also gives its space back to the column.
void HistoryView::updateRecordingNotice()
{
    const QString text = recordingNoticeText();
    m_recordingNotice->setText(text);
    m_recordingNotice->setVisible(!text.isEmpty());
}

// Sets the texts that need no report. The button lookups are not checked for null, because the
// constructor has added a button for each of the four ranges before calling this.
void HistoryView::retranslate()
{
    updateRecordingNotice();
    m_title->setText(localizedText("History"));
    //: The history's ranges: the last hour, day, week and 30 days.
    m_rangeButtons->button(static_cast<int>(Range::hour))->setText(localizedText("1 h"));
    m_rangeButtons->button(static_cast<int>(Range::day))->setText(localizedText("24 h"));
    m_rangeButtons->button(static_cast<int>(Range::week))->setText(localizedText("7 d"));
    m_rangeButtons->button(static_cast<int>(Range::month))->setText(localizedText("30 d"));
    //: Heads what the battery lost during each sleep in the history's range.
    m_sleepTitle->setText(localizedText("Drain while asleep"));
    m_applicationsTitle->setText(localizedText("Energy by app"));
    m_healthTitle->setText(localizedText("Battery health"));
}

// Asks at once, since the figures may date from before the window was hidden and the timer's first
// tick is a minute away.
void HistoryView::showEvent(QShowEvent* event)
{
    reload();
    m_reloadTimer.start();
    QWidget::showEvent(event);
}

// Stops further requests only. An answer still under way is accepted and fills the hidden window.
void HistoryView::hideEvent(QHideEvent* event)
{
    m_reloadTimer.stop();
    QWidget::hideEvent(event);
}

// A language change replaces the fixed texts immediately; the summary, rows and health line keep
// the old language until the new report arrives.
void HistoryView::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        reload();  // the rows' texts come with the answer
    }
}

} // namespace voltari

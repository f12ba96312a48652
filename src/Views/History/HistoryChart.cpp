// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/History/HistoryChart.h"

#include "Desktop/Formatting.h"
#include "Desktop/TextStyles.h"
#include "ViewModels/Localization.h"
#include "Views/History/HistoryTexts.h"

#include <QDateTime>
#include <QEvent>
#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace voltari {

namespace {

// Draws a battery's charge and the system's power over a time range as two stacked panels sharing
// one time axis, with sleeps and unrecorded spans as bands behind the lines. All geometry and text
// is worked out in makeLayout and cached; layout() rebuilds it when it was dropped or the size
// changed, and a new report, a resize or a font, language or locale change drops it. paintEvent
// and the tooltip then combine that layout with m_report. Three places map a time to an x by the
// same linear formula, so a change to one must be made in the others.
constexpr double kAxisPadding = 6;   // between the value labels and the plot
constexpr double kRightPadding = 6;
constexpr double kLabelSpacing = 8;  // the least room between two time labels

// QColor's lightness runs from 0 to 255, so 128 splits the window colours in the middle. The
// colours below pick their variant by this test, not by a theme setting.
bool isDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

// The charge line, the charger fill and the legend's swatch all take their colour from here, so
// they change together.
QColor levelColor(const QPalette& palette)
{
    return isDark(palette) ? QColor(0x30, 0xD1, 0x58) : QColor(0x1E, 0x8E, 0x3E);
}

QColor powerColor(const QPalette& palette)
{
    return isDark(palette) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC9, 0x34, 0x00);
}

// Derived from the line's own colour, so the fill follows the light or dark variant without a
// second pair of values.
QColor chargerFill(const QPalette& palette)
{
    QColor tint = levelColor(palette);
    tint.setAlphaF(0.22f);
    return tint;
}

// Based on the text colour, so a band darkens a light window and lightens a dark one. The hatched
// kind gets the higher alpha because its pattern covers only part of the band, while a sleep is
// filled solid.
QColor gapShade(const QPalette& palette, history::GapKind kind)
{
    QColor shade = palette.color(QPalette::WindowText);
    shade.setAlphaF(kind == history::GapKind::sleep ? 0.09f : 0.16f);
    return shade;
}

// A round upper bound for the power axis: 5, 10, 15, 20, 30, 40, 60, 80, 100 ... W.
double powerCeiling(double watts)
{
    // The first step not below the value wins: 42 W gives 60, exactly 20 W gives 20, and a range
    // without readings (0 W) gives 5, so the bound is never zero and can be divided by.
    for (const double step : {5.0, 10.0, 15.0, 20.0, 30.0, 40.0, 60.0, 80.0, 100.0, 150.0, 200.0, 250.0}) {
        if (watts <= step) {
            return step;
        }
    }
    // Above the last step the axis stays at 250 W, and drawSeries clamps higher readings to the
    // panel's top line.
    return 250;
}

// The translated pattern keeps its placeholder until here, so a translation may put the unit on
// either side of the number.
QString wattsText(double watts, int decimals)
{
    return localizedText("%1 W").replace(QStringLiteral("%1"), formatDecimal(watts, decimals));
}

// Every state other than onBattery counts as connected, so a state added to the enum would be
// filled as charger time unless it is excluded here.
bool isCharger(history::PowerState state)
{
    return state != history::PowerState::onBattery;
}

} // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

// The layout holds texts and positions taken from the report, so it must be dropped even when the
// size is unchanged. It is rebuilt at the next paint or the next call of layout().
void HistoryChart::setReport(const history::RangeReport& report)
{
    m_report = report;
    m_layout.reset();
    update();
}

// Returns a reference into the cache: it holds only until the layout is next dropped or rebuilt,
// so callers use it at once and do not keep it.
const HistoryChart::Layout& HistoryChart::layout() const
{
    // Also by size: a hidden widget is resized without a resize event.
    if (!m_layout || m_layoutSize != size()) {
        m_layout = makeLayout();
        m_layoutSize = size();
    }
    return *m_layout;
}

// The steps depend on each other: label widths fix the plot's left edge, that edge fixes how the
// legend wraps, the legend's rows fix the panel height, and only then can the time labels, gap
// names and legend be placed.
HistoryChart::Layout HistoryChart::makeLayout() const
{
    Layout layout;
    // Must be the font that paintEvent sets, or the measured rectangles no longer match the drawn
    // text.
    const QFontMetricsF metrics(textStyleFont(TextStyle::caption, font()));
    const double lineHeight = std::ceil(metrics.height());
    // Rounded up with two points to spare, so that a fractional advance does not cut off the last
    // letter.
    const auto textWidth = [&](const QString& text) { return std::ceil(metrics.horizontalAdvance(text)) + 2; };

    double maxWatts = 0;
    bool anyReading = false;
    bool anyLevel = false;
    for (const history::SeriesPoint& point : m_report.series) {
        // A point without a power reading counts as 0 W here, which never raises the maximum.
        maxWatts = std::max(maxWatts, point.systemWatts.value_or(0));
        // Tests whether a reading is present, not its value: a power reading of 0 W still counts
        // and keeps the empty note away.
        anyReading = anyReading || point.level || point.systemWatts;
        anyLevel = anyLevel || point.level;
    }
    const double ceiling = powerCeiling(maxWatts);
    layout.powerCeiling = ceiling;
    const QStringList levelTexts{formatPercent(100), formatPercent(50), formatPercent(0)};
    // The middle label takes a decimal only when half the bound is not whole: 15 W gives 7.5,
    // while 20 W gives 10.
    const QStringList powerTexts{wattsText(ceiling, 0), wattsText(ceiling / 2, std::fmod(ceiling, 2) != 0 ? 1 : 0), wattsText(0, 0)};
    // One column width for both panels, the widest of the six labels, so that their plots start at
    // the same x and a moment lines up in both.
    double axisWidth = 0;
    for (const QString& text : levelTexts + powerTexts) {
        axisWidth = std::max(axisWidth, textWidth(text));
    }

    // Value labels sit centred on their lines, so the plot leaves half a line above the top one
    // and a whole line between the panels: "0%" and the power's top label never meet.
    const double plotLeft = axisWidth + kAxisPadding;
    // At least ten points wide, so a very narrow widget still gets a plot of positive width.
    const double plotRight = std::max(plotLeft + 10, width() - kRightPadding);
    const double top = std::ceil(lineHeight / 2) + 1;
    // The legend's entries, wrapped onto as many rows as the width needs.
    // The charger's fill only where there is a charge to fill under (not on a machine without
    // a battery).
    std::vector<std::pair<Swatch, QString>> legendEntries;
    if (anyLevel) {
        //: The history chart's legend: the charge is filled where the charger was connected.
        legendEntries.emplace_back(Swatch::charger, localizedText("Charger connected"));
    }
    //: The history chart: a sleep, in its tinted band and in the legend.
    legendEntries.emplace_back(Swatch::asleep, localizedText("Asleep"));
    //: The history chart's legend: the hatched band while Voltari was not running.
    legendEntries.emplace_back(Swatch::notRunning, localizedText("Voltari not running"));
    constexpr double kSwatchWidth = 14;
    const double swatchHeight = std::max(6.0, lineHeight - 6);
    std::vector<QPointF> legendPlaces;  // each entry's top left, rows from 0
    {
        double x = plotLeft;
        double row = 0;
        for (const auto& entry : legendEntries) {
            const double entryWidth = kSwatchWidth + 4 + textWidth(entry.second);
            // The first entry of a row is never wrapped, so one wider than the widget stays where
            // it is instead of leaving an empty row above it.
            if (x > plotLeft && x + entryWidth > width() - 1) {
                x = plotLeft;
                row += 1;
            }
            legendPlaces.emplace_back(x, row);
            x += entryWidth + 14;
        }
    }
    // The y of a place is its row number, so the last one plus one is the number of rows.
    const double legendRows = legendPlaces.empty() ? 0 : legendPlaces.back().y() + 1;
    const double timeRow = 3 + lineHeight;
    const double legendRow = 4 + legendRows * (lineHeight + 2);
    const double panelGap = lineHeight + 6;
    // What the fixed rows leave is split evenly. With a height of 300, a line of 15 and one legend
    // row: (300 - 18 - 21 - 9 - 21) / 2 = 115.5 for each panel. The minimum of 10 keeps panels
    // from vanishing in a low widget.
    const double panelHeight = std::max(10.0, (height() - timeRow - legendRow - top - panelGap) / 2);
    layout.levelPanel = QRectF(plotLeft, top, plotRight - plotLeft, panelHeight);
    layout.powerPanel = QRectF(plotLeft, layout.levelPanel.bottom() + panelGap, plotRight - plotLeft, panelHeight);
    // Top, middle and bottom, in the order of the texts; these heights must match the grid
    // fractions 0, 0.5 and 1 in paintEvent.
    const auto axis = [&](const QRectF& panel, const QStringList& texts, std::vector<Label>& labels) {
        for (int index = 0; index < 3; ++index) {
            const double y = panel.top() + panel.height() * index / 2.0;
            labels.push_back({QRectF(0, y - lineHeight / 2, axisWidth, lineHeight), texts[index]});
        }
    };
    axis(layout.levelPanel, levelTexts, layout.levelAxis);
    axis(layout.powerPanel, powerTexts, layout.powerAxis);
    for (const auto& [panel, title] : {std::pair{layout.levelPanel, localizedText("Charge")},
                                       std::pair{layout.powerPanel, localizedText("System power")}}) {
        // The charge's title goes in first: the gap names below test against the front of this
        // list.
        layout.panelTitles.push_back({QRectF(panel.left() + 4, panel.top() + 2, textWidth(title), lineHeight), title});
    }

    const history::UnixSeconds from = m_report.from;
    const history::UnixSeconds to = m_report.to;
    // At least one second, so an empty range does not divide by zero.
    const double span = std::max<double>(1, static_cast<double>(to - from));
    // Not clamped: a time outside the range gives an x outside the plot, and the gaps below are
    // cut to the plot by their callers.
    const auto xOf = [&](history::UnixSeconds at) {
        return plotLeft + (plotRight - plotLeft) * static_cast<double>(at - from) / span;
    };
    const double labelTop = layout.powerPanel.bottom() + 3;
    // Compares with the last label kept, which is enough because labels are added from left to
    // right.
    const auto fits = [&](const QRectF& rect) {
        return layout.timeLabels.empty() || rect.left() >= layout.timeLabels.back().rect.right() + kLabelSpacing;
    };
    const QLocale locale;
    if (to > from && to - from <= 2 * 86400) {
        // Times on their lines: every 10 min over an hour, every 4 h over a day, in local time.
        const history::UnixSeconds step = to - from <= 2 * 3600 ? 600 : 4 * 3600;
        const int offset = QDateTime::fromSecsSinceEpoch(from).offsetFromUtc();
        const QString format = locale.timeFormat(QLocale::ShortFormat);
        // Rounds in local time to the next whole step strictly after the start, then goes back to
        // UTC. With steps of 4 h, a start at 09:30 local gives 34200 / 14400 = 2, plus 1, times
        // 14400 = 43200, which is 12:00.
        for (history::UnixSeconds at = ((from + offset) / step + 1) * step - offset; at < to; at += step) {
            const double x = xOf(at);
            // The line is kept even if its label finds no room below.
            layout.timeLines.push_back(x);
            const QString text = locale.toString(QDateTime::fromSecsSinceEpoch(at).time(), format);
            const double labelWidth = textWidth(text);
            // Kept inside the widget: the last label moves left of its line rather than lose letters.
            const double left = std::clamp(x - labelWidth / 2, axisWidth + kAxisPadding / 2, width() - labelWidth);
            const QRectF rect(left, labelTop, labelWidth, lineHeight);
            if (fits(rect)) {
                layout.timeLabels.push_back({rect, text});
            }
        }
    } else if (to > from) {
        // Days: a line at each local midnight, a day's name centred between its two; over a month
        // a line at each week's start with its date just after it.
        const bool weeks = to - from > 8 * 86400;
        // Stepping a local date and time by days, not by 86400 seconds, keeps each line on local
        // midnight when the clocks change.
        QDateTime midnight(QDateTime::fromSecsSinceEpoch(from).date().addDays(1), QTime(0, 0));
        std::vector<std::pair<history::UnixSeconds, QDate>> starts;  // each day (or week) shown
        // The part of a day before the first midnight gets a name but no line, as it starts at the
        // plot's edge. Weeks begin only at the first week start inside the range.
        if (!weeks) {
            starts.emplace_back(from, QDateTime::fromSecsSinceEpoch(from).date());
        }
        for (; midnight.toSecsSinceEpoch() < to; midnight = midnight.addDays(1)) {
            if (weeks && midnight.date().dayOfWeek() != locale.firstDayOfWeek()) {
                continue;
            }
            layout.timeLines.push_back(xOf(midnight.toSecsSinceEpoch()));
            starts.emplace_back(midnight.toSecsSinceEpoch(), midnight.date());
        }
        for (std::size_t index = 0; index < starts.size(); ++index) {
            const double left = xOf(starts[index].first);
            // Each span ends where the next begins, and the last one at the plot's edge.
            const double right = index + 1 < starts.size() ? xOf(starts[index + 1].first) : plotRight;
            const QString text = weeks ? formatMonthDay(starts[index].second)
                                       : locale.dayName(starts[index].second.dayOfWeek(), QLocale::ShortFormat);
            const double labelWidth = textWidth(text);
            if (labelWidth + (weeks ? 3 : 2) > right - left) {
                continue;  // a part of a day too narrow for its name
            }
            const QRectF rect(weeks ? left + 3 : (left + right - labelWidth) / 2, labelTop, labelWidth, lineHeight);
            if (fits(rect)) {
                layout.timeLabels.push_back({rect, text});
            }
        }
    }

    // The gaps' names, at the top of the charge where there is room beside its title.
    for (const history::Gap& gap : m_report.gaps) {
        const double left = std::max(plotLeft, xOf(gap.start));
        const double right = std::min(plotRight, xOf(gap.end));
        // From the longest text to the shortest: the first that fits is used, and a band too
        // narrow for all of them stays without a name.
        QStringList candidates;
        if (gap.kind == history::GapKind::sleep) {
            candidates << sleepText(gap, false);
            // Narrower: the points alone.
            for (const history::SleepDrain& drain : m_report.sleepDrains) {
                // A drain belongs to a gap only when both of its ends are equal. One that charged,
                // or has no percentage, offers no shorter text.
                if (drain.start == gap.start && drain.end == gap.end && drain.percent && !drain.charged) {
                    candidates << localizedText("Asleep") + QStringLiteral(" \u00b7 ") + formatPercent(*drain.percent, 1);
                }
            }
            candidates << localizedText("Asleep");
        } else {
            //: The history's gap while Voltari was not running.
            candidates << localizedText("Not running");
        }
        for (const QString& text : candidates) {
            const double labelWidth = textWidth(text);
            const QRectF rect((left + right - labelWidth) / 2, layout.levelPanel.top() + 2, labelWidth, lineHeight);
            // The name needs more than three free points on each side within its band, so one 40
            // wide needs a band over 46, and it must not touch the charge's title.
            if (labelWidth + 6 < right - left && !rect.intersects(layout.panelTitles.front().rect)) {
                layout.gapLabels.push_back({rect, text});
                break;
            }
        }
    }

    // The legend: what the fill, the tint and the hatching stand for.
    const double legendTop = labelTop + lineHeight + 4;
    // The places were found before the panels were sized and hold only a row number; here the row
    // becomes a height, by the same index.
    for (std::size_t index = 0; index < legendEntries.size(); ++index) {
        const double rowTop = legendTop + legendPlaces[index].y() * (lineHeight + 2);
        const QRectF swatchRect(legendPlaces[index].x(), rowTop + (lineHeight - swatchHeight) / 2, kSwatchWidth, swatchHeight);
        const QRectF labelRect(swatchRect.right() + 4, rowTop, textWidth(legendEntries[index].second), lineHeight);
        layout.legend.push_back({legendEntries[index].first, swatchRect, {labelRect, legendEntries[index].second}});
    }

    if (!anyReading) {
        //: The history chart when the range holds no charge level and no power reading.
        const QString text = localizedText("No charge or power readings in this range");
        // Spans both panels and the space between them, so the note sits in the middle of the
        // whole plot.
        const QRectF plot(plotLeft, layout.levelPanel.top(), plotRight - plotLeft, layout.powerPanel.bottom() - layout.levelPanel.top());
        const double labelWidth = std::min(plot.width(), textWidth(text));
        layout.emptyNote = Label{QRectF(plot.center().x() - labelWidth / 2, plot.center().y() - lineHeight / 2, labelWidth, lineHeight), text};
    }
    return layout;
}

// Makes the short text for a band's label and, with `full`, the tooltip's, which adds the times
// and the duration. The cost is left out when no drain matches the gap or sleepDrainText returns
// nothing.
QString HistoryChart::sleepText(const history::Gap& gap, bool full) const
{
    const history::SleepDrain* drain = nullptr;
    for (const history::SleepDrain& candidate : m_report.sleepDrains) {
        if (candidate.start == gap.start && candidate.end == gap.end) {
            drain = &candidate;
        }
    }
    QString text = localizedText("Asleep");
    if (full) {
        const QLocale locale;
        const QString format = QStringLiteral("ddd ") + locale.timeFormat(QLocale::ShortFormat);
        // The duration is rounded to the nearest minute by adding 30 seconds: 89 s becomes 1
        // minute, 90 s becomes 2.
        text += QLatin1Char(' ')
            + substitutePlaceholders(localizedText("%1 to %2"), {{u"%1", locale.toString(QDateTime::fromSecsSinceEpoch(gap.start), format)},
                                                                 {u"%2", locale.toString(QDateTime::fromSecsSinceEpoch(gap.end), format)}})
            + QStringLiteral(", ") + formatDuration((gap.end - gap.start + 30) / 60);
    }
    const QString cost = drain ? sleepDrainText(*drain) : QString();
    if (!cost.isEmpty()) {
        // The tooltip has room for a second line; the band's label must stay on one, so it takes a
        // dot.
        text += (full ? QStringLiteral("\n") : QStringLiteral(" \u00b7 ")) + cost;
    }
    return text;
}

// Lists only the labels that found room, from left to right. It goes through layout(), so it also
// works before the first paint.
QStringList HistoryChart::timeLabels() const
{
    QStringList labels;
    for (const Label& label : layout().timeLabels) {
        labels << label.text;
    }
    return labels;
}

bool HistoryChart::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        // A band's tooltip: the gap's times, and for a sleep what it cost.
        const auto* help = static_cast<QHelpEvent*>(event);
        const Layout& shown = layout();
        // The union takes in the space between the panels, so the tooltip answers there too.
        const QRectF plot = shown.levelPanel.united(shown.powerPanel);
        const double span = std::max<double>(1, static_cast<double>(m_report.to - m_report.from));
        for (const history::Gap& gap : m_report.gaps) {
            const double left = plot.left() + plot.width() * static_cast<double>(gap.start - m_report.from) / span;
            const double right = plot.left() + plot.width() * static_cast<double>(gap.end - m_report.from) / span;
            // Two points of reach on each side make a band narrower than a pixel possible to hit.
            // Where bands lie that close, the first in the report's order wins.
            if (plot.contains(help->pos()) && help->pos().x() >= left - 2 && help->pos().x() <= right + 2) {
                QToolTip::showText(help->globalPos(),
                                   gap.kind == history::GapKind::sleep ? sleepText(gap, true) : localizedText("Voltari not running"), this);
                return true;
            }
        }
        // Away from every band an earlier tooltip must go. Ignoring the event leaves it to the
        // parent, and returning true here keeps QWidget::event from handling it as well.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void HistoryChart::resizeEvent(QResizeEvent* event)
{
    m_layout.reset();
    QWidget::resizeEvent(event);
}

// These three change the texts or their widths. A palette change needs no entry, since the layout
// holds no colours and paintEvent reads the palette each time.
void HistoryChart::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::LanguageChange || event->type() == QEvent::LocaleChange) {
        m_layout.reset();
        update();
    }
    QWidget::changeEvent(event);
}

// The order sets what covers what: bands, grid, lines with the charger's fill, then the texts.
// Nothing is measured here, so whatever is to move must move in makeLayout.
void HistoryChart::paintEvent(QPaintEvent*)
{
    const Layout& layout = this->layout();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = this->palette();
    const QColor text = secondaryTextColor(palette);
    QColor grid = palette.color(QPalette::WindowText);
    grid.setAlphaF(0.12f);
    painter.setFont(textStyleFont(TextStyle::caption, font()));

    const QRectF& levelPanel = layout.levelPanel;
    const QRectF& powerPanel = layout.powerPanel;
    const double span = std::max<double>(1, static_cast<double>(m_report.to - m_report.from));
    const auto xOf = [&](history::UnixSeconds at) {
        return levelPanel.left() + levelPanel.width() * static_cast<double>(at - m_report.from) / span;
    };
    // Shared by the bands and their legend swatches, so the legend shows exactly the fill used in
    // the plot.
    const auto fillBand = [&](const QRectF& band, history::GapKind kind) {
        if (kind == history::GapKind::sleep) {
            painter.fillRect(band, gapShade(palette, kind));
        } else {
            painter.fillRect(band, QBrush(gapShade(palette, kind), Qt::BDiagPattern));
        }
    };

    // Gaps first, under the lines.
    for (const history::Gap& gap : m_report.gaps) {
        const double left = std::max(levelPanel.left(), xOf(gap.start));
        const double right = std::min(levelPanel.right(), xOf(gap.end));
        // Skips slivers under half a point and, because their width comes out negative, gaps that
        // lie wholly outside the range.
        if (right - left < 0.5) {
            continue;
        }
        for (const QRectF& panel : {levelPanel, powerPanel}) {
            fillBand(QRectF(left, panel.top(), right - left, panel.height()), gap.kind);
        }
    }

    // Grid.
    painter.setPen(QPen(grid, 1));
    for (const QRectF& panel : {levelPanel, powerPanel}) {
        for (const double fraction : {0.0, 0.5, 1.0}) {
            const double y = panel.top() + fraction * panel.height();
            painter.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
        }
        for (const double x : layout.timeLines) {
            painter.drawLine(QPointF(x, panel.top()), QPointF(x, panel.bottom()));
        }
    }

    // The lines, broken where the recording was: more than three points' spacing apart, or a
    // gap between.
    const double expected = m_report.series.size() > 1 ? span / static_cast<double>(m_report.series.size()) : span;
    const auto brokenBetween = [&](const history::SeriesPoint& a, const history::SeriesPoint& b) {
        // The floor of 30 s keeps closely spaced points joined: at 5 s apart, three spacings would
        // be only 15 s.
        if (static_cast<double>(b.end - a.end) > std::max(3 * expected, 30.0)) {
            return true;
        }
        // A gap counts if it starts at or after the earlier point's end and before the later
        // one's; one starting right at the later end breaks the next pair instead.
        return std::any_of(m_report.gaps.begin(), m_report.gaps.end(),
                           [&](const history::Gap& gap) { return gap.start >= a.end && gap.start < b.end; });
    };
    // Builds the whole line and the charger's area first and paints them once at the end. `value`
    // picks the reading from a point, and a point without one interrupts the line.
    const auto drawSeries = [&](const QRectF& panel, const QColor& colour, auto value, double maximum, bool fillCharger) {
        QPainterPath line;
        QPainterPath charger;
        // With the winding rule, quads wound the same way stay filled where they overlap; the
        // default odd-even rule would leave holes there.
        charger.setFillRule(Qt::WindingFill);
        const history::SeriesPoint* previous = nullptr;
        std::optional<QPointF> last;
        for (const history::SeriesPoint& point : m_report.series) {
            const std::optional<double> v = value(point);
            if (!v || (previous && brokenBetween(*previous, point))) {
                last.reset();
            }
            // Set even for a point without a value, so that a break is always judged between
            // neighbours in the series. The missing value has already ended the line through
            // `last`.
            previous = &point;
            if (!v) {
                continue;
            }
            // The share of the maximum is measured up from the panel's bottom: a charge of 75 in a
            // panel 100 high lies 25 below its top. Readings outside the scale stay on the edge.
            const QPointF at(xOf(point.end), panel.bottom() - std::clamp(*v / maximum, 0.0, 1.0) * panel.height());
            if (!last) {
                line.moveTo(at);
            } else {
                line.lineTo(at);
                // The interval before a point is in that point's state.
                if (fillCharger && isCharger(point.state)) {
                    QPolygonF quad;
                    quad << *last << at << QPointF(at.x(), panel.bottom()) << QPointF(last->x(), panel.bottom());
                    charger.addPolygon(quad);
                    charger.closeSubpath();
                }
            }
            last = at;
        }
        // Filled before the stroke so the line stays on top, and in one call so the translucent
        // tint does not build up where quads meet.
        if (fillCharger) {
            painter.fillPath(charger, chargerFill(palette));
        }
        painter.strokePath(line, QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    drawSeries(levelPanel, levelColor(palette), [](const history::SeriesPoint& point) { return point.level; }, 100.0, true);
    drawSeries(powerPanel, powerColor(palette), [](const history::SeriesPoint& point) { return point.systemWatts; },
               layout.powerCeiling, false);

    // Every text from the layout.
    painter.setPen(text);
    for (const Label& label : layout.levelAxis) {
        painter.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter, label.text);
    }
    for (const Label& label : layout.powerAxis) {
        painter.drawText(label.rect, Qt::AlignRight | Qt::AlignVCenter, label.text);
    }
    for (const Label& label : layout.timeLabels) {
        painter.drawText(label.rect, Qt::AlignCenter, label.text);
    }
    // Inside the plot on a veil of the window's colour, so that no line runs through a word.
    QColor veil = palette.color(QPalette::Window);
    veil.setAlphaF(0.8f);
    for (const std::vector<Label>* labels : {&layout.panelTitles, &layout.gapLabels}) {
        for (const Label& label : *labels) {
            // The veil is painted just before its own text, two points wider on each side, so it
            // covers the lines already drawn but not the word.
            painter.fillRect(label.rect.adjusted(-2, 0, 2, 0), veil);
            painter.drawText(label.rect, Qt::AlignCenter, label.text);
        }
    }
    for (const LegendEntry& entry : layout.legend) {
        switch (entry.swatch) {
        case Swatch::charger:
            painter.fillRect(entry.swatchRect, chargerFill(palette));
            // The line along the top edge repeats the charge line above its fill, as in the plot.
            painter.setPen(QPen(levelColor(palette), 1.6));
            painter.drawLine(entry.swatchRect.topLeft(), entry.swatchRect.topRight());
            break;
        case Swatch::asleep:
            fillBand(entry.swatchRect, history::GapKind::sleep);
            break;
        case Swatch::notRunning:
            fillBand(entry.swatchRect, history::GapKind::notRunning);
            painter.setPen(QPen(grid, 1));
            painter.drawRect(entry.swatchRect);
            break;
        }
        // The cases above may leave another pen behind, so the text colour is set again for each
        // entry; the empty note below relies on it too.
        painter.setPen(text);
        painter.drawText(entry.label.rect, Qt::AlignLeft | Qt::AlignVCenter, entry.label.text);
    }
    if (layout.emptyNote) {
        painter.drawText(layout.emptyNote->rect, Qt::AlignCenter, layout.emptyNote->text);
    }
}

} // namespace voltari

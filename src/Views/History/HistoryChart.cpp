// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/History/HistoryChart.h"

#include "Desktop/Formatting.h"
#include "Desktop/TextStyles.h"
#include "ViewModels/Localization.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace voltari {

namespace {

// Paints a history report as two stacked panels over one time axis, charge level above and system
// power below. setReport stores a copy and requests a repaint, and paintEvent derives the layout,
// the power scale and the lines from that copy each time. Drawing order is stacking order: gap
// shading lies at the bottom, then the grid and labels, then the lines, then the titles. The
// painted axis and timeLabels both take their marks from ticks, which keeps them in step.
constexpr int kLeftAxis = 44;   // room for "100 %" and "40 W"
constexpr int kBottomAxis = 18;
constexpr int kPanelGap = 14;

bool isDark(const QPalette& palette)
{
    // Judged from the palette's window colour on a scale of 0 to 255, so the line colours follow a
    // changed palette at the next paint.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor levelColor(const QPalette& palette)
{
    return isDark(palette) ? QColor(0x30, 0xD1, 0x58) : QColor(0x1E, 0x8E, 0x3E);
}

QColor powerColor(const QPalette& palette)
{
    return isDark(palette) ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xC9, 0x34, 0x00);
}

// A round upper bound for the power axis: 5, 10, 15, 20, 30, 40, 60, 80, 100 ... W.
double powerCeiling(double watts)
{
    // The first step that is not below the value wins: 17 gives 20, 20 stays 20, and 0 gives 5, so
    // the result can be divided by. Above 250 the axis stays at 250 and drawSeries holds the line
    // at the panel's top.
    for (const double step : {5.0, 10.0, 15.0, 20.0, 30.0, 40.0, 60.0, 80.0, 100.0, 150.0, 200.0, 250.0}) {
        if (watts <= step) {
            return step;
        }
    }
    return 250;
}

} // namespace

HistoryChart::HistoryChart(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("historyChart"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void HistoryChart::setReport(const history::RangeReport& report)
{
    m_report = report;
    update();
}

std::vector<HistoryChart::Tick> HistoryChart::ticks() const
{
    std::vector<Tick> ticks;
    const history::UnixSeconds span = m_report.to - m_report.from;
    if (span <= 0) {
        return ticks;
    }
    const QLocale locale;
    // Steps in local time: 10 min over an hour, 4 h over a day, a day over a week.
    const bool days = span > 2 * 86400;
    const history::UnixSeconds step = span <= 2 * 3600 ? 600 : span <= 2 * 86400 ? 4 * 3600 : 86400;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(m_report.from);
    QDateTime tick;
    if (days) {
        // Day marks begin at the first local midnight after the start, so the partial first day
        // has no mark of its own.
        tick = QDateTime(start.date().addDays(1), QTime(0, 0));
    } else {
        const int offset = start.offsetFromUtc();
        const history::UnixSeconds local = m_report.from + offset;
        // Rounding is done in local time, so that 4-hour marks fall on 0:00, 4:00 and 8:00 by the
        // user's clock whatever the UTC offset. The added 1 moves on even from an exact multiple:
        // a start at 9:07 with 10-minute steps gives 9:10, and a start at 9:10 gives 9:20.
        tick = QDateTime::fromSecsSinceEpoch((local / step + 1) * step - offset);
    }
    const QString timeFormat = locale.timeFormat(QLocale::ShortFormat);
    // addDays keeps to local midnight when the clocks change, where adding 86400 seconds would
    // land an hour off. A mark exactly at the end of the range is left out.
    for (; tick.toSecsSinceEpoch() < m_report.to; tick = days ? tick.addDays(1) : tick.addSecs(step)) {
        ticks.push_back({tick.toSecsSinceEpoch(),
                         days ? locale.dayName(tick.date().dayOfWeek(), QLocale::ShortFormat) : locale.toString(tick.time(), timeFormat)});
    }
    return ticks;
}

QStringList HistoryChart::timeLabels() const
{
    QStringList labels;
    for (const Tick& tick : ticks()) {
        labels << tick.label;
    }
    return labels;
}

void HistoryChart::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = this->palette();
    const QColor text = secondaryTextColor(palette);
    QColor grid = palette.color(QPalette::WindowText);
    grid.setAlphaF(0.12f);
    const QFont caption = textStyleFont(TextStyle::caption, font());
    painter.setFont(caption);

    const QRectF area = QRectF(rect()).adjusted(kLeftAxis, 4, -6, -kBottomAxis);
    // At 480 by 260 the area is 430 by 238, so each panel is (238 - 14) / 2 = 112 high: the level
    // from y 4 to 116, the power from 130 to 242.
    const double panelHeight = (area.height() - kPanelGap) / 2;
    const QRectF levelPanel(area.left(), area.top(), area.width(), panelHeight);
    const QRectF powerPanel(area.left(), levelPanel.bottom() + kPanelGap, area.width(), panelHeight);
    // At least 1, so that an empty report does not make xOf divide by zero.
    const double span = std::max<double>(1, static_cast<double>(m_report.to - m_report.from));
    const auto xOf = [&](history::UnixSeconds at) {
        return area.left() + area.width() * static_cast<double>(at - m_report.from) / span;
    };

    double maxWatts = 0;
    for (const history::SeriesPoint& point : m_report.series) {
        maxWatts = std::max(maxWatts, point.systemWatts.value_or(0));
    }
    const double ceiling = powerCeiling(maxWatts);

    // Gaps first, under the lines: sleep tinted, not running hatched.
    for (const history::Gap& gap : m_report.gaps) {
        // A gap may reach beyond the range, so it is cut to the plot. One that comes out narrower
        // than half a point is not shaded, though it still breaks the lines through brokenBetween.
        const double left = std::max(area.left(), xOf(gap.start));
        const double right = std::min(area.right(), xOf(gap.end));
        if (right - left < 0.5) {
            continue;
        }
        QColor shade = palette.color(QPalette::WindowText);
        shade.setAlphaF(gap.kind == history::GapKind::sleep ? 0.07f : 0.10f);
        for (const QRectF& panel : {levelPanel, powerPanel}) {
            const QRectF band(left, panel.top(), right - left, panel.height());
            if (gap.kind == history::GapKind::sleep) {
                painter.fillRect(band, shade);
            } else {
                painter.fillRect(band, QBrush(shade, Qt::BDiagPattern));
            }
        }
        const QString label = gap.kind == history::GapKind::sleep ? localizedText("Asleep")
                                                                  //: The history's gap while Voltari was not running.
                                                                  : localizedText("Not running");
        // The name is drawn only where it fits with 3 points to spare on each side, and only in
        // the upper panel.
        if (painter.fontMetrics().horizontalAdvance(label) + 6 < right - left) {
            painter.setPen(text);
            painter.drawText(QRectF(left, levelPanel.top() + 2, right - left, 16), Qt::AlignHCenter | Qt::AlignTop, label);
        }
    }

    // Grid and the value axes.
    painter.setPen(QPen(grid, 1));
    for (const double fraction : {0.0, 0.5, 1.0}) {
        for (const QRectF& panel : {levelPanel, powerPanel}) {
            // y grows downwards, so fraction 0 is the panel's bottom edge and 1 its top.
            const double y = panel.bottom() - fraction * panel.height();
            painter.drawLine(QPointF(panel.left(), y), QPointF(panel.right(), y));
        }
    }
    const std::vector<Tick> marks = ticks();
    for (const Tick& tick : marks) {
        const double x = xOf(tick.at);
        painter.setPen(QPen(grid, 1));
        // One stroke runs through both panels and the space between them, tying them to the same
        // times.
        painter.drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
        painter.setPen(text);
        painter.drawText(QRectF(x - 40, area.bottom() + 2, 80, kBottomAxis - 2), Qt::AlignHCenter | Qt::AlignTop, tick.label);
    }
    painter.setPen(text);
    const auto axisLabel = [&](const QRectF& panel, double fraction, const QString& label) {
        const double y = panel.bottom() - fraction * panel.height();
        painter.drawText(QRectF(0, y - 8, kLeftAxis - 6, 16), Qt::AlignRight | Qt::AlignVCenter, label);
    };
    axisLabel(levelPanel, 1.0, formatPercent(100));
    axisLabel(levelPanel, 0.5, formatPercent(50));
    axisLabel(levelPanel, 0.0, formatPercent(0));
    axisLabel(powerPanel, 1.0, QStringLiteral("%1 W").arg(QLocale().toString(static_cast<int>(ceiling))));
    // The middle label needs a decimal only for an odd ceiling below 20: 5 gives 2.5 and 15 gives
    // 7.5, while 10 gives 5 and 30 gives 15.
    axisLabel(powerPanel, 0.5, QStringLiteral("%1 W").arg(formatDecimal(ceiling / 2, ceiling / 2 < 10 && std::fmod(ceiling, 2) != 0 ? 1 : 0)));
    axisLabel(powerPanel, 0.0, QStringLiteral("%1 W").arg(QLocale().toString(0)));

    // The lines, broken where the recording was: more than three points' spacing apart, or a
    // gap between.
    const double expected = m_report.series.size() > 1 ? span / static_cast<double>(m_report.series.size()) : span;
    const auto brokenBetween = [&](const history::SeriesPoint& a, const history::SeriesPoint& b) {
        if (static_cast<double>(b.end - a.end) > std::max(3 * expected, 30.0)) {
            return true;
        }
        return std::any_of(m_report.gaps.begin(), m_report.gaps.end(),
                           [&](const history::Gap& gap) { return gap.start >= a.end && gap.start < b.end; });
    };
    // One pass builds two paths, the line and the area under it, as separate runs. value picks the
    // field to plot, and maximum is the value at the panel's top and must not be zero.
    const auto drawSeries = [&](const QRectF& panel, const QColor& colour, auto value, double maximum, bool fill) {
        QPainterPath line;
        QPainterPath under;
        bool open = false;
        double firstX = 0, lastX = 0;
        const history::SeriesPoint* previous = nullptr;
        const auto closeArea = [&] {
            // Takes the finished run down to the panel's bottom and back to its first x, so each
            // run is filled on its own and no tint spans a break.
            if (open && fill) {
                under.lineTo(lastX, panel.bottom());
                under.lineTo(firstX, panel.bottom());
                under.closeSubpath();
            }
        };
        for (const history::SeriesPoint& point : m_report.series) {
            const std::optional<double> v = value(point);
            // A missing value ends the run just as a break does. After a break, a point that has a
            // value starts the next run itself.
            if (!v || (previous && brokenBetween(*previous, point))) {
                closeArea();
                open = false;
            }
            previous = &point;
            if (!v) {
                continue;
            }
            // Points are placed at the end of their interval, the same time brokenBetween
            // compares. Clamping keeps values outside the scale within the panel.
            const QPointF at(xOf(point.end), panel.bottom() - std::clamp(*v / maximum, 0.0, 1.0) * panel.height());
            if (!open) {
                line.moveTo(at);
                under.moveTo(at);
                firstX = at.x();
                open = true;
            } else {
                line.lineTo(at);
                under.lineTo(at);
            }
            lastX = at.x();
        }
        // The last run has no break after it, so it is closed here.
        closeArea();
        if (fill) {
            QColor tint = colour;
            tint.setAlphaF(0.18f);
            painter.fillPath(under, tint);
        }
        painter.strokePath(line, QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    };
    drawSeries(levelPanel, levelColor(palette), [](const history::SeriesPoint& point) { return point.level; }, 100.0, true);
    drawSeries(powerPanel, powerColor(palette), [](const history::SeriesPoint& point) { return point.systemWatts; }, ceiling, false);

    // Panel titles, top left inside each.
    painter.setPen(text);
    painter.drawText(levelPanel.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, localizedText("Charge"));
    painter.drawText(powerPanel.adjusted(4, 2, 0, 0), Qt::AlignLeft | Qt::AlignTop, localizedText("System power"));
}

} // namespace voltari

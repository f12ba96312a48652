// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryTypes.h"

#include <QRectF>
#include <QWidget>

#include <optional>
#include <vector>

namespace voltari {

// The charge level (top) and the system power (bottom) over a range, drawn with QPainter: the
// lines break at every gap, the charge is filled where the charger was connected, sleeps are
// tinted and times Voltari was not running hatched (a legend below names all three), and the
// time axis is labelled in the user's locale: times on their lines over an hour or a day,
// weekday names between midnights over a week, dates over a month.
class HistoryChart final : public QWidget {
    Q_OBJECT

public:
    explicit HistoryChart(QWidget* parent = nullptr);

    void setReport(const history::RangeReport& report);
    const history::RangeReport& report() const { return m_report; }

    struct Label {
        QRectF rect;
        QString text;
    };
    enum class Swatch { charger, asleep, notRunning };
    struct LegendEntry {
        Swatch swatch;
        QRectF swatchRect;
        Label label;
    };
    // Where everything goes at the current size, font and report; every text's rectangle.
    struct Layout {
        QRectF levelPanel;
        QRectF powerPanel;
        double powerCeiling = 5;  // W, the power axis' top
        std::vector<Label> levelAxis;  // top to bottom
        std::vector<Label> powerAxis;
        std::vector<Label> panelTitles;
        std::vector<double> timeLines;  // x of each vertical grid line
        std::vector<Label> timeLabels;  // left to right
        std::vector<Label> gapLabels;
        std::vector<LegendEntry> legend;
        std::optional<Label> emptyNote;  // when the range holds no level and no power
    };
    const Layout& layout() const;

    // The axis labels as drawn, left to right (for tests and screen readers).
    QStringList timeLabels() const;

    QSize sizeHint() const override { return {480, 260}; }
    QSize minimumSizeHint() const override { return {320, 200}; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Layout makeLayout() const;
    QString sleepText(const history::Gap& gap, bool full) const;

    history::RangeReport m_report;
    mutable std::optional<Layout> m_layout;
    mutable QSize m_layoutSize;
};

} // namespace voltari

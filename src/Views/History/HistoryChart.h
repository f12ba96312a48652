// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "History/HistoryTypes.h"

#include <QWidget>

namespace voltari {

// The charge level (top) and the system power (bottom) over a range, drawn with QPainter: the
// lines break at every gap, sleeps and times Voltari was not running are shaded and named,
// and the time axis is labelled in the user's locale.
class HistoryChart final : public QWidget {
    Q_OBJECT

public:
    explicit HistoryChart(QWidget* parent = nullptr);

    void setReport(const history::RangeReport& report);
    const history::RangeReport& report() const { return m_report; }

    // The axis labels as drawn, left to right (for tests and screen readers).
    QStringList timeLabels() const;

    QSize sizeHint() const override { return {480, 260}; }
    QSize minimumSizeHint() const override { return {320, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Tick {
        history::UnixSeconds at;
        QString label;
    };
    std::vector<Tick> ticks() const;

    history::RangeReport m_report;
};

} // namespace voltari

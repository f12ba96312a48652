// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Views/Dashboard/DashboardWidgets.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <string_view>

class QVBoxLayout;

namespace voltari {

// One measured value of the "Power" section: what it is, its reading and how it is shown.
// A plain value; its owner makes a new one for every draw.
struct MetricCard {
    std::string_view title;  // string-table key, looked up when shown
    std::optional<double> value;
    QString unit;  // already looked up ("W")
    std::string_view symbol;
    std::optional<QString> caption{};

    // One fraction digit in the user's locale and the unit ("12.3 W"); the sign is kept;
    // "— W" without a reading.
    QString valueText() const;
};

// A dashboard row: a symbol centred in a box 18 points wide, a title with an optional caption
// under it, space, and a trailing element at the row's end; 10 points apart, 7 above and
// below, all vertically centred.
class DashboardRow : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSymbolBoxWidth = 18;
    static constexpr int kVerticalPadding = 7;

    DashboardRow(std::string_view symbol, QWidget* trailing, QWidget* parent = nullptr);

    void setSymbol(std::string_view symbol) { m_symbol->setSymbol(symbol); }
    void setTitle(const QString& title) { m_title->setText(title); }
    // The caption line exists only while a caption is given.
    void setCaption(const std::optional<QString>& caption);

    const SymbolView* symbolView() const { return m_symbol; }
    const StyledLabel* titleLabel() const { return m_title; }
    const StyledLabel* captionLabel() const { return m_caption; }
    QWidget* trailing() const { return m_trailing; }

private:
    SymbolView* m_symbol;
    StyledLabel* m_title;
    StyledLabel* m_caption;
    QWidget* m_trailing;
};

// MetricCard as a row, its value dimmed with equal-width digits that roll when they change.
class MetricCardRow : public DashboardRow {
    Q_OBJECT

public:
    explicit MetricCardRow(const MetricCard& card, QWidget* parent = nullptr);

    // `rolls` false replaces the value at once instead of rolling its changed digits.
    void setCard(const MetricCard& card, bool rolls = true);
    const NumericTextLabel* valueLabel() const { return m_value; }

private:
    NumericTextLabel* m_value;
};

} // namespace voltari

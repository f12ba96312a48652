// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/AppEnergy.h"
#include "Views/Dashboard/DashboardWidgets.h"

#include <QIcon>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class QVBoxLayout;

namespace voltari {

class ApplicationIconCache;

// One entry of the list: its 1-based position and the application.
struct ApplicationEnergyRow {
    std::int64_t rank = 0;
    AppEnergy application;
};

// An application's icon, or without one the "app" symbol, fitted (aspect kept) into one 20 × 20
// point image box centred in a 24 × 24 box, so that every row's picture has the same size
// whatever sizes the icon theme provides.
class ApplicationIconView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSide = 24;
    static constexpr int kImageSide = 20;

    explicit ApplicationIconView(QWidget* parent = nullptr);

    void setIcon(const QIcon& icon);
    bool hasIcon() const { return !m_icon.isNull(); }
    // The rectangle the image or the symbol is drawn into.
    QRectF imageRect() const;

    QSize sizeHint() const override { return {kSide, kSide}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QIcon m_icon;
    qint64 m_iconKey = 0;
    std::optional<SymbolImage> m_placeholder;  // the "app" symbol, built once
};

// A row: rank (caption style, dimmed, trailing-aligned in 14 points), icon, name on one line cut
// at the end, space, watts (dimmed, equal-width digits); 8 points apart, 6 above and below, in
// the subheadline style.
class ApplicationEnergyRowView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRankWidth = 14;
    static constexpr int kVerticalPadding = 6;

    explicit ApplicationEnergyRowView(QWidget* parent = nullptr);

    void setRow(const ApplicationEnergyRow& row, ApplicationIconCache& icons);

    const StyledLabel* rankLabel() const { return m_rank; }
    const ApplicationIconView* iconView() const { return m_icon; }
    const ElidedLabel* nameLabel() const { return m_name; }
    const StyledLabel* wattsLabel() const { return m_watts; }

private:
    StyledLabel* m_rank;
    ApplicationIconView* m_icon;
    ElidedLabel* m_name;
    StyledLabel* m_watts;
    std::string m_iconSource;
    bool m_hasShownIcon = false;
};

// The application section below its title: "Gathering data…" with a spinner while there is
// nothing to rank, else one row per entry in the order received, with dividers inset 48
// between them. Entries whose shown watts read the same keep the order they were shown in
// (the ranking breaks such ties anew on every refresh), so rows move only when their figures
// do. A row keeps its widget while its application stays in the list, wherever it moves.
class ApplicationEnergyList : public QWidget {
    Q_OBJECT

public:
    static constexpr int kPlaceholderMinimumHeight = 120;
    static constexpr int kDividerInset = 48;

    explicit ApplicationEnergyList(ApplicationIconCache& icons, QWidget* parent = nullptr);

    void setApplications(const std::vector<AppEnergy>& received);

    QWidget* placeholder() const { return m_placeholder; }
    // The rows and dividers as laid out, top to bottom.
    std::vector<ApplicationEnergyRowView*> rows() const { return m_order; }
    std::vector<Divider*> dividers() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    std::vector<AppEnergy> keepingShownOrder(std::vector<AppEnergy> applications) const;
    void relayout();

    ApplicationIconCache& m_icons;
    QWidget* m_placeholder;
    StyledLabel* m_gathering;
    QWidget* m_rowsArea;
    QVBoxLayout* m_rowsLayout;
    std::unordered_map<std::string, ApplicationEnergyRowView*> m_rowsByKey;
    std::vector<ApplicationEnergyRowView*> m_order;
    std::vector<std::string> m_shownIds;  // in the order shown
    std::vector<Divider*> m_dividers;
};

} // namespace voltari

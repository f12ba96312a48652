// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/MetricCard.h"

#include "Desktop/Formatting.h"
#include "ViewModels/Localization.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace voltari {
namespace {

// The row symbols at the size of the text beside them.
double rowSymbolPointSize()
{
    return QFontInfo(textStyleFont(TextStyle::body)).pixelSize();
}

} // namespace

QString MetricCard::valueText() const
{
    if (!value) {
        return QStringLiteral("\u2014 ") + unit;
    }
    return formatDecimal(*value, 1) + u' ' + unit;
}

DashboardRow::DashboardRow(std::string_view symbol, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_symbol(new SymbolView(symbol, rowSymbolPointSize(), kSymbolBoxWidth, this))
    , m_title(new StyledLabel(TextStyle::body, StyledLabel::Tone::primary, false, this))
    , m_caption(new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, this))
    , m_trailing(trailing)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
    row->setSpacing(10);
    row->addWidget(m_symbol, 0, Qt::AlignVCenter);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->setContentsMargins(0, 0, 0, 0);
    titles->addWidget(m_title);
    titles->addWidget(m_caption);
    m_caption->setWordWrap(true);
    m_caption->hide();
    // The title column takes the free width, which keeps the trailing element at the end.
    row->addLayout(titles, 1);
    row->setAlignment(titles, Qt::AlignVCenter);

    m_trailing->setParent(this);
    row->addWidget(m_trailing, 0, Qt::AlignVCenter);
}

void DashboardRow::setCaption(const std::optional<QString>& caption)
{
    if (caption) {
        m_caption->setText(*caption);
    }
    m_caption->setVisible(caption.has_value());
}

MetricCardRow::MetricCardRow(const MetricCard& card, QWidget* parent)
    : DashboardRow(card.symbol, new NumericTextLabel(TextStyle::body, StyledLabel::Tone::secondary), parent)
    , m_value(static_cast<NumericTextLabel*>(trailing()))
{
    m_value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    setCard(card);
}

void MetricCardRow::setCard(const MetricCard& card, bool rolls)
{
    setSymbol(card.symbol);
    setTitle(localizedText(card.title));
    setCaption(card.caption);
    m_value->setText(card.valueText(), rolls);
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/ApplicationEnergyList.h"

#include "Desktop/ApplicationIconCache.h"
#include "Desktop/SymbolImage.h"
#include "Models/DisplayText.h"
#include "ViewModels/Localization.h"
#include "Views/Dashboard/DashboardTexts.h"
#include "Views/Dashboard/ViewAccessibility.h"

#include <QAccessible>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace voltari {

// Shows the ranked applications as rows of rank, icon, name and watts, with widgets that are kept
// from one refresh to the next. Data enters through setApplications: keepingShownOrder first
// settles the order of applications whose watts read the same, then widgets are reused, created or
// deleted by application id, and relayout runs only when the sequence of widgets changed. Each row
// hands its values to its labels and its icon view, which repaints only for a different icon.
// While there are no applications, a placeholder with a busy indicator takes the place of the
// rows.
ApplicationIconView::ApplicationIconView(QWidget* parent)
    : QWidget(parent), m_placeholder(symbolImage("app", kImageSide))
{
    setFixedSize(kSide, kSide);
}

void ApplicationIconView::setIcon(const QIcon& icon)
{
    // Setting the icon already shown again costs no repaint.
    if (icon.cacheKey() == m_iconKey && icon.isNull() == m_icon.isNull()) {
        return;
    }
    m_icon = icon;
    m_iconKey = icon.cacheKey();
    update();
}

QRectF ApplicationIconView::imageRect() const
{
    QRectF box(QPointF(), QSizeF(kImageSide, kImageSide));
    box.moveCenter(QRectF(rect()).center());
    return box;
}

void ApplicationIconView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF box = imageRect();
    if (hasIcon()) {
        // The theme's image nearest the box, scaled to fit it with its aspect kept, so that a
        // theme with only 16 or only 48 pixel images draws at the size of the others.
        const QPixmap pixmap = m_icon.pixmap(box.size().toSize(), devicePixelRatioF());
        // The size in logical pixels: an image 96 pixels wide at a device pixel ratio of 2 counts
        // as 48.
        QSizeF size = pixmap.deviceIndependentSize();
        // An icon that yields no image leaves the box blank; the placeholder is for a missing icon
        // only.
        if (!size.isEmpty()) {
            size.scale(box.size(), Qt::KeepAspectRatio);
            QRectF target(QPointF(), size);
            target.moveCenter(box.center());
            painter.drawPixmap(target, pixmap, QRectF(pixmap.rect()));
        }
        return;
    }
    if (m_placeholder) {
        drawSymbolCentred(painter, *m_placeholder, box, true, secondaryTextColor(palette()));
    }
}

ApplicationEnergyRowView::ApplicationEnergyRowView(QWidget* parent)
    : QWidget(parent)
    , m_rank(new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, true, this))
    , m_icon(new ApplicationIconView(this))
    , m_name(new ElidedLabel(this))
    , m_watts(new StyledLabel(TextStyle::subheadline, StyledLabel::Tone::secondary, true, this))
{
    setFont(textStyleFont(TextStyle::subheadline));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
    row->setSpacing(8);
    // A fixed width keeps the icons and names of all rows in line, however many digits the rank
    // has.
    m_rank->setFixedWidth(kRankWidth);
    m_rank->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_rank, 0, Qt::AlignVCenter);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    // The only item with a stretch factor: the name takes the width the others leave.
    row->addWidget(m_name, 1, Qt::AlignVCenter);
    m_watts->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_watts, 0, Qt::AlignVCenter);
}

void ApplicationEnergyRowView::setRow(const ApplicationEnergyRow& row, ApplicationIconCache& icons)
{
    // The number pattern is itself a translatable key; with no translation installed, rank 3 gives
    // "3".
    m_rank->setText(substitutePlaceholders(localizedText("%lld"), {{u"%lld", QString::number(row.rank)}}));
    // Names come from processes and desktop entries: shown as text, on one line, never looked up.
    m_name->setText(QString::fromStdString(singleLineDisplayText(row.application.name)));
    m_watts->setText(DashboardTexts::wattsText(row.application.watts));

    const std::string source = row.application.icon ? row.application.icon->source : std::string();
    // The flag forces the first lookup, when there is no earlier source to compare with. After
    // that the cache is asked only when the source changes.
    if (!m_hasShownIcon || source != m_iconSource) {
        m_icon->setIcon(icons.icon(row.application.icon));
        m_iconSource = source;
        m_hasShownIcon = true;
    }
}

ApplicationEnergyList::ApplicationEnergyList(ApplicationIconCache& icons, QWidget* parent)
    : QWidget(parent)
    , m_icons(icons)
    , m_placeholder(new QWidget(this))
    , m_gathering(new StyledLabel(TextStyle::body, StyledLabel::Tone::secondary, false, m_placeholder))
    , m_rowsArea(new QWidget(this))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_placeholder);
    column->addWidget(m_rowsArea);

    m_placeholder->setMinimumHeight(kPlaceholderMinimumHeight);
    auto* waiting = new QHBoxLayout(m_placeholder);
    waiting->setContentsMargins(0, 0, 0, 0);
    waiting->setSpacing(8);
    waiting->addStretch();
    waiting->addWidget(new BusyIndicator(m_placeholder), 0, Qt::AlignVCenter);
    m_gathering->setText(localizedText("Gathering data\u2026"));
    waiting->addWidget(m_gathering, 0, Qt::AlignVCenter);
    waiting->addStretch();

    // For assistive technology the rows are a list named as the section, in rank order.
    m_rowsArea->setObjectName(QStringLiteral("applicationRows"));
    m_rowsArea->setProperty(kAccessibleRoleProperty, static_cast<int>(QAccessible::List));
    m_rowsArea->setAccessibleName(localizedText("App energy usage"));
    m_rowsLayout = new QVBoxLayout(m_rowsArea);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    // Hidden until setApplications brings a first row; the placeholder shows until then.
    m_rowsArea->hide();
}

std::vector<AppEnergy> ApplicationEnergyList::keepingShownOrder(std::vector<AppEnergy> applications) const
{
    std::unordered_map<std::string, std::size_t> shownAt;
    for (std::size_t i = 0; i < m_shownIds.size(); ++i) {
        // emplace keeps the first position when an id was shown twice.
        shownAt.emplace(m_shownIds[i], i);
    }
    const auto before = [&](const AppEnergy& a, const AppEnergy& b) {
        const auto atA = shownAt.find(a.id);
        const auto atB = shownAt.find(b.id);
        // Two applications that are both new compare as equal, so the stable sort leaves them in
        // the order received.
        if (atA == shownAt.end() || atB == shownAt.end()) {
            return atA != shownAt.end() && atB == shownAt.end();  // shown ones first, new ones after
        }
        return atA->second < atB->second;
    };
    // Runs of the same text: a ranking computed anew each refresh may order them either way.
    for (auto run = applications.begin(); run != applications.end();) {
        // Only neighbours with the same text are reordered, so the ranking between different texts
        // stands. If A, B were shown and B, C, A arrive with one text, the result is A, B, C. The
        // search starts at the run's first element, which matches its own text, so each run has at
        // least one element and the loop advances.
        const QString text = DashboardTexts::wattsText(run->watts);
        auto end = std::find_if(run, applications.end(),
                                [&](const AppEnergy& next) { return DashboardTexts::wattsText(next.watts) != text; });
        std::stable_sort(run, end, before);
        run = end;
    }
    return applications;
}

void ApplicationEnergyList::setApplications(const std::vector<AppEnergy>& received)
{
    // Must precede the clear below, since it reads the ids of the previous refresh from
    // m_shownIds.
    const std::vector<AppEnergy> applications = keepingShownOrder(received);
    m_shownIds.clear();
    for (const AppEnergy& application : applications) {
        m_shownIds.push_back(application.id);
    }
    std::unordered_map<std::string, ApplicationEnergyRowView*> kept;
    std::vector<ApplicationEnergyRowView*> order;
    order.reserve(applications.size());
    for (std::size_t i = 0; i < applications.size(); ++i) {
        const AppEnergy& application = applications[i];
        std::string key = application.id;
        while (kept.count(key) != 0) {
            // Two entries with id "a" get the keys "a" and "a" plus one separator, so on the next
            // refresh each finds its own widget again.
            key += '\x1f';  // the same id twice: still two rows
        }
        ApplicationEnergyRowView* row = nullptr;
        if (const auto found = m_rowsByKey.find(key); found != m_rowsByKey.end()) {
            row = found->second;
            // Taken out once reused, so what is left in the map after the loop are the rows no
            // longer needed.
            m_rowsByKey.erase(found);
        } else {
            row = new ApplicationEnergyRowView(m_rowsArea);
        }
        // The rank is the position after reordering, counted from 1.
        row->setRow({static_cast<std::int64_t>(i) + 1, application}, m_icons);
        kept.emplace(std::move(key), row);
        order.push_back(row);
    }
    // Deleted only after the new rows exist: a new row therefore cannot take the address of an old
    // one and pass for it in the comparison with m_order below, which looks at addresses alone.
    for (const auto& gone : m_rowsByKey) {
        delete gone.second;
    }
    m_rowsByKey = std::move(kept);
    if (order != m_order) {
        m_order = std::move(order);
        relayout();
    }
    m_placeholder->setVisible(m_order.empty());
    m_rowsArea->setVisible(!m_order.empty());
}

void ApplicationEnergyList::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // Renews the texts that are otherwise set only in the constructor; the rows get theirs with
    // each setApplications.
    if (event->type() == QEvent::LanguageChange) {
        m_gathering->setText(localizedText("Gathering data\u2026"));
        m_rowsArea->setAccessibleName(localizedText("App energy usage"));
    }
}

std::vector<Divider*> ApplicationEnergyList::dividers() const
{
    return m_dividers;
}

void ApplicationEnergyList::relayout()
{
    while (QLayoutItem* item = m_rowsLayout->takeAt(0)) {
        delete item;  // the layout's entry, not the widget
    }
    // One divider between each two rows, so 5 rows need 4. The empty case is separate because the
    // size is unsigned and 0 - 1 would wrap to a huge count.
    const std::size_t needed = m_order.empty() ? 0 : m_order.size() - 1;
    while (m_dividers.size() > needed) {
        delete m_dividers.back();
        m_dividers.pop_back();
    }
    while (m_dividers.size() < needed) {
        m_dividers.push_back(new Divider(kDividerInset, 0, m_rowsArea));
    }
    // Three rows give row, divider, row, divider, row. The explicit show() is needed because a
    // child created after its parent became visible starts hidden.
    for (std::size_t i = 0; i < m_order.size(); ++i) {
        m_rowsLayout->addWidget(m_order[i]);
        m_order[i]->show();
        if (i < needed) {
            m_rowsLayout->addWidget(m_dividers[i]);
            m_dividers[i]->show();
        }
    }
}

} // namespace voltari

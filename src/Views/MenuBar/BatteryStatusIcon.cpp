// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/MenuBar/BatteryStatusIcon.h"

#include "Views/MenuBar/MenuBarBatteryImage.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

#include <cmath>

namespace voltari {

namespace {

// The icon is decoration: assistive technology skips it (the enclosing label speaks for it),
// unless it was given a name of its own (the dashboard's header glyph).
class DecorationAccessible final : public QAccessibleWidget {
public:
    explicit DecorationAccessible(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Graphic)
    {
    }
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = widget()->accessibleName().isEmpty();
        return state;
    }
};

QAccessibleInterface* decorationAccessible(const QString& className, QObject* object)
{
    if (className == QLatin1String("voltari::BatteryStatusIcon") && object != nullptr && object->isWidgetType()) {
        return new DecorationAccessible(static_cast<QWidget*>(object));
    }
    return nullptr;
}

} // namespace

BatteryStatusIcon::BatteryStatusIcon(const BatterySnapshot& snapshot, double width, QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_width(width)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // A registration, once per process, of a stateless factory.
    static const bool isFactoryInstalled = (QAccessible::installFactory(decorationAccessible), true);
    Q_UNUSED(isFactoryInstalled);
    setFocusPolicy(Qt::NoFocus);
}

void BatteryStatusIcon::setSnapshot(const BatterySnapshot& snapshot)
{
    const bool redraws = !MenuBarBatteryImage::drawsAlike(snapshot, m_snapshot);
    m_snapshot = snapshot;
    if (redraws) {
        update();
    }
}

QSizeF BatteryStatusIcon::iconSize() const
{
    return {m_width, m_width * MenuBarBatteryImage::kHeight / MenuBarBatteryImage::kWidth};
}

QSize BatteryStatusIcon::sizeHint() const
{
    const QSizeF size = iconSize();
    return {static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height()))};
}

QSize BatteryStatusIcon::minimumSizeHint() const
{
    return sizeHint();
}

void BatteryStatusIcon::paintEvent(QPaintEvent* /*event*/)
{
    // Fit the glyph's aspect into the widget, centred.
    const QSizeF size = iconSize().scaled(QSizeF(rect().size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2.0, (height() - size.height()) / 2.0), size);
    QPainter painter(this);
    MenuBarBatteryImage::make(m_snapshot).draw(painter, target, palette().color(foregroundRole()));
}

} // namespace voltari

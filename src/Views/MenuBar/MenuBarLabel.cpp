// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/MenuBar/MenuBarLabel.h"

#include "Desktop/PreferenceStore.h"
#include "Desktop/TextStyles.h"
#include "ViewModels/Localization.h"
#include "ViewModels/PanelText.h"
#include "Views/MenuBar/MenuBarBatteryImage.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace voltari {

namespace {

// The multiplication runs first, so 22 × 14 / 22 gives exactly 14; deriving the height keeps the
// glyph's proportions if the width is changed.
constexpr double kGlyphHeight = MenuBarLabel::kGlyphWidth * MenuBarBatteryImage::kHeight / MenuBarBatteryImage::kWidth;

} // namespace

MenuBarLabel::MenuBarLabel(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences)
    : m_snapshot(snapshot)
    , m_preferences(preferences)
{
}

std::optional<QString> MenuBarLabel::statusText() const
{
    return panelStatusText(m_snapshot, m_preferences);
}

QString MenuBarLabel::reservedStatusText() const
{
    return panelReservedText(m_preferences);
}

bool MenuBarLabel::isDrainHighlighted() const
{
    return isPanelDrainHighlighted(m_snapshot, m_preferences);
}

QColor MenuBarLabel::statusTextColor(const QPalette& palette) const
{
    return isDrainHighlighted() ? yellowTextColor(palette) : primaryTextColor(palette);
}

QString MenuBarLabel::accessibilityText() const
{
    return panelAccessibilityText(m_snapshot);
}

// Asks the switches, not the text, so that size() goes on reserving room while statusText() is
// absent.
bool MenuBarLabel::hasTextOverlay() const
{
    return m_preferences.showsPercentage || m_preferences.showsPowerUsage;
}

QFont MenuBarLabel::labelFont(const QFont& base)
{
    return monospacedDigitFont(base);
}

QSizeF MenuBarLabel::size(const QFont& font) const
{
    double width = kGlyphWidth;
    double height = kGlyphHeight;
    if (hasTextOverlay()) {
        // Must be the font paint() draws with, or the measured width would not match the drawn
        // text.
        const QFontMetricsF metrics(labelFont(font));
        double overlay = metrics.horizontalAdvance(reservedStatusText());
        // The reserved width is a floor, not a limit: with 80 points reserved and a status of 86,
        // the overlay takes 86 and the width becomes 22 + 4 + 86 = 112.
        if (const std::optional<QString> status = statusText()) {
            overlay = std::max(overlay, metrics.horizontalAdvance(*status));
        }
        width += kSpacing + overlay;
        height = std::max(height, metrics.height());
    }
    // Rounded up to whole points, 91.2 to 92, so the widget's integer size hint cuts nothing off.
    return {std::ceil(width), std::ceil(height)};
}

void MenuBarLabel::paint(QPainter& painter, const QRectF& rect, const QPalette& palette, const QFont& font) const
{
    // On whole points, so that the glyph's pixels land on the device's and stay sharp at 1×.
    const QRectF glyph(std::round(rect.left()), std::round(rect.center().y() - kGlyphHeight / 2.0), kGlyphWidth,
                       kGlyphHeight);
    MenuBarBatteryImage::make(m_snapshot).draw(painter, glyph, templateTint(palette));
    const std::optional<QString> status = statusText();
    // With a switch on but no status, the glyph stands alone and the room size() reserved beside
    // it stays blank.
    if (!hasTextOverlay() || !status) {
        return;
    }
    painter.save();
    painter.setFont(labelFont(font));
    painter.setPen(statusTextColor(palette));
    const double x = glyph.right() + kSpacing;
    // A rect narrower than the glyph and its spacing leaves no room for text: 20 points from 0
    // puts x at 26, and the width is held at 0 instead of -6.
    painter.drawText(QRectF(x, rect.top(), std::max(0.0, rect.right() - x), rect.height()),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, *status);
    painter.restore();
}

QImage MenuBarLabel::render(qreal devicePixelRatio, const QPalette& palette, const QFont& font) const
{
    const QSizeF points = size(font);
    // Device pixels, rounded up so that a fractional ratio keeps the last column: 91 points at 1.5
    // is 136.5, hence 137 pixels.
    QImage image(QSize(static_cast<int>(std::ceil(points.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(points.height() * devicePixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    // Set before the painter is opened, so that paint() can work in points and the painter scales
    // to pixels.
    image.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds uninitialised pixels, and paint() does not cover the whole background.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    paint(painter, QRectF(QPointF(0, 0), points), palette, font);
    return image;
}

MenuBarLabelWidget::MenuBarLabelWidget(const BatterySnapshot& snapshot, const MenuBarPreferences& preferences,
                                       QWidget* parent)
    : QWidget(parent)
    , m_snapshot(snapshot)
    , m_preferences(preferences)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    relabel();
}

void MenuBarLabelWidget::setSnapshot(const BatterySnapshot& snapshot)
{
    // An equal snapshot causes no new layout or repaint.
    if (snapshot == m_snapshot) {
        return;
    }
    m_snapshot = snapshot;
    relabel();
}

void MenuBarLabelWidget::setPreferences(const MenuBarPreferences& preferences)
{
    if (preferences == m_preferences) {
        return;
    }
    m_preferences = preferences;
    relabel();
}

void MenuBarLabelWidget::bindPreferences(PreferenceStore& store)
{
    // Takes the current values first, since the signal reports only later changes.
    setPreferences(store.menuBarPreferences());
    // With this widget as the context object, Qt drops the connection when the widget is
    // destroyed, so the lambda does not outlive it.
    connect(&store, &PreferenceStore::menuBarPreferencesChanged, this,
            [this, &store] { setPreferences(store.menuBarPreferences()); });
}

QSize MenuBarLabelWidget::sizeHint() const
{
    // size() has already rounded up, so the casts drop no fraction.
    const QSizeF size = label().size(font());
    return {static_cast<int>(size.width()), static_cast<int>(size.height())};
}

QSize MenuBarLabelWidget::minimumSizeHint() const
{
    return sizeHint();
}

void MenuBarLabelWidget::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    label().paint(painter, QRectF(rect()), palette(), font());
}

void MenuBarLabelWidget::changeEvent(QEvent* event)
{
    // The accessible name is a stored string and has to be set again in the new language; a new
    // font changes the measured width.
    switch (event->type()) {
    case QEvent::LanguageChange:
    case QEvent::LocaleChange:
    case QEvent::FontChange:
        relabel();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

// Runs after the members are set, because label() is built from them: it stores the new accessible
// name, makes the parent layout ask for sizeHint() again and schedules a repaint.
void MenuBarLabelWidget::relabel()
{
    setAccessibleName(label().accessibilityText());
    updateGeometry();
    update();
}

} // namespace voltari

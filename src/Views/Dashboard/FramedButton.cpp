// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/FramedButton.h"

#include "Views/Dashboard/ControlColors.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace voltari {
namespace {

// Besides rounding the outline, this sets how far an open segment overshoots the widget and, less
// 1.5, the corners of the focus ring.
constexpr qreal kRadius = 4;

} // namespace

FramedButton::FramedButton(QWidget* parent) : QPushButton(parent)
{
    // Push buttons in a QDialog are auto-default unless told otherwise, which lets Enter pressed
    // in another field click one of them.
    setAutoDefault(false);
    // Makes Qt repaint when the pointer enters or leaves; without it the hover tint from
    // fillColor() could lag behind the pointer.
    setAttribute(Qt::WA_Hover);
}

FramedButton::FramedButton(const QString& text, QWidget* parent) : FramedButton(parent)
{
    setText(text);
}

void FramedButton::setSegment(Segment segment)
{
    m_segment = segment;
    update();
}

void FramedButton::setDestructive(bool destructive)
{
    m_destructive = destructive;
    update();
}

QColor FramedButton::fillColor() const
{
    // The order of the tests sets the priority: a checked button keeps its selection fill while
    // pressed or hovered, and pressed wins over hovered.
    const QPalette& colors = palette();
    if (isChecked()) {
        return selectedFillColor(colors);
    }
    const QColor button = colors.color(QPalette::Button);
    const QColor text = colors.color(QPalette::ButtonText);
    if (isDown()) {
        return blend(text, button, 0.16);
    }
    if (underMouse() && isEnabled()) {
        return blend(text, button, 0.07);
    }
    return button;
}

QColor FramedButton::textColor() const
{
    const QPalette& colors = palette();
    // Contrast is measured against the fill of the current state, so the text colour can change on
    // hover or press.
    const QColor fill = fillColor();
    // Tested first, so a disabled button is dimmed even when it is checked or destructive.
    if (!isEnabled()) {
        return blend(colors.color(QPalette::ButtonText), fill, 0.45);
    }
    if (isChecked()) {
        return colors.color(QPalette::HighlightedText);
    }
    if (m_destructive) {
        const bool darkFill = relativeLuminance(fill) < 0.18;
        return withContrast(darkFill ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc6, 0x28, 0x28), fill, kTextContrast);
    }
    return withContrast(colors.color(QPalette::ButtonText), fill, kTextContrast);
}

QSize FramedButton::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The last 2 is one pixel of edge per side: a 40 wide text needs 40 + 24 + 2 = 66, and a 16
    // wide icon adds 22 to make 88.
    int width = metrics.horizontalAdvance(text()) + 2 * kHorizontalPadding + 2;
    int height = metrics.height();
    if (!icon().isNull()) {
        width += iconSize().width() + kIconSpacing;
        height = std::max(height, iconSize().height());
    }
    return {width, height + 2 * kVerticalPadding + 2};
}

void FramedButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colors = palette();
    const QColor fill = fillColor();

    // The outline: rounded on all sides, or a segment whose inner side runs on under its
    // neighbour (the first one draws the line between the two).
    QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // Mirroring swaps the open side, so in a right-to-left layout the first segment is open on the
    // left. Without the test for none, a mirrored standalone button would count as open on both
    // sides.
    const bool openLeft = (m_segment == Segment::last) != mirrored && m_segment != Segment::none;
    const bool openRight = (m_segment == Segment::first) != mirrored && m_segment != Segment::none;
    if (openLeft) {
        outline.setLeft(outline.left() - 2 * kRadius);
    }
    if (openRight) {
        // Pushes the rounded corners out of view: at width 80 the right side moves from 79.5 to
        // 87.5, so the curve starts at 83.5, past the widget's edge.
        outline.setRight(outline.right() + 2 * kRadius);
    }
    painter.save();
    painter.setClipRect(rect());
    painter.setPen(QPen(controlEdgeColor(colors), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(outline, kRadius, kRadius);
    // Only the segment open on the right draws the dividing line, so a pair shows one line, not
    // two.
    if (openRight) {
        painter.drawLine(QPointF(width() - 0.5, 0), QPointF(width() - 0.5, height()));
    }
    painter.restore();

    // The flag is not cleared when focus leaves, hence the hasFocus() test.
    if (hasFocus() && m_showsFocus) {
        const QColor ring = isChecked() ? colors.color(QPalette::HighlightedText) : focusRingColor(colors, fill);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.75, 2.75, -2.75, -2.75), kRadius - 1.5, kRadius - 1.5);
    }

    // Icon and text as one centred group.
    const QFontMetrics metrics = fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text());
    const bool hasIcon = !icon().isNull();
    const int groupWidth = textWidth + (hasIcon ? iconSize().width() + kIconSpacing : 0);
    // At width 100 with a 40 wide text and a 16 wide icon the group is 62, so the icon starts at
    // 19 and the text at 41; mirrored, the text starts at 19 and the icon at 65.
    int x = (width() - groupWidth) / 2;
    const QRect content(0, 0, width(), height());
    QRect iconRect;
    QRect textRect(x, 0, textWidth, height());
    if (hasIcon) {
        iconRect = QRect(QPoint(x, (height() - iconSize().height()) / 2), iconSize());
        textRect.moveLeft(x + iconSize().width() + kIconSpacing);
    }
    if (mirrored) {
        iconRect = QStyle::visualRect(Qt::RightToLeft, content, iconRect);
        textRect = QStyle::visualRect(Qt::RightToLeft, content, textRect);
    }
    if (hasIcon) {
        icon().paint(&painter, iconRect, Qt::AlignCenter, isEnabled() ? QIcon::Normal : QIcon::Disabled);
    }
    painter.setPen(textColor());
    painter.drawText(textRect, static_cast<int>(Qt::AlignCenter | Qt::TextShowMnemonic), text());
}

void FramedButton::keyPressEvent(QKeyEvent* event)
{
    // A key that takeControlKey() reports as taken never reaches QPushButton; the others keep
    // their standard handling.
    if (!takeControlKey(*this, m_showsFocus, *event)) {
        QPushButton::keyPressEvent(event);
    }
}

void FramedButton::focusInEvent(QFocusEvent* event)
{
    // Each focus change decides anew whether the ring shows, replacing what an earlier one left in
    // the flag.
    m_showsFocus = showsKeyboardFocus(event->reason());
    QPushButton::focusInEvent(event);
}

} // namespace voltari

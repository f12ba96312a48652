// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "Views/Dashboard/DashboardWidgets.h"

#include "Desktop/SymbolImage.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

namespace voltari {
namespace {

// The palette a widget's own colours derive from: its parent's, so that a colour set here
// is never dimmed twice.
QPalette inheritedPalette(const QWidget& widget)
{
    // A widget without a parent has no palette to inherit from, so the application's palette
    // stands in.
    return widget.parentWidget() != nullptr ? widget.parentWidget()->palette() : QGuiApplication::palette();
}

QColor toneColor(StyledLabel::Tone tone, const QPalette& palette)
{
    return tone == StyledLabel::Tone::secondary ? secondaryTextColor(palette) : primaryTextColor(palette);
}

QFont styledFont(TextStyle style, bool monospacedDigits)
{
    const QFont font = textStyleFont(style);
    return monospacedDigits ? monospacedDigitFont(font) : font;
}

// Decides whether a text counts as a number for NumericTextLabel::setText, which rolls only
// between two texts that both hold a digit.
bool hasDigit(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar character) { return character.isDigit(); });
}

} // namespace

// Draws the symbol in the middle of the box, keeping its proportions. Without scaleToFit a symbol
// that fits keeps its own size and only a larger one shrinks; with it, small symbols grow too. For
// example, a 20 × 10 symbol in a 16 × 16 box is drawn at 16 × 8, with 4 free above and below.
void drawSymbolCentred(QPainter& painter, const SymbolImage& symbol, const QRectF& box, bool scaleToFit,
                       const QColor& color)
{
    QSizeF size = symbol.size();
    if (size.isEmpty()) {
        return;
    }
    if (scaleToFit || size.width() > box.width() || size.height() > box.height()) {
        size.scale(box.size(), Qt::KeepAspectRatio);
    }
    QRectF target(QPointF(), size);
    target.moveCenter(box.center());
    symbol.draw(painter, target, color);
}

StyledLabel::StyledLabel(TextStyle style, Tone tone, bool monospacedDigits, QWidget* parent)
    : QLabel(parent), m_tone(tone)
{
    setFont(styledFont(style, monospacedDigits));
    // Plain text keeps QLabel from guessing the format, so a text that looks like markup is shown
    // literally.
    setTextFormat(Qt::PlainText);
    applyTone();
}

void StyledLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    // The colour derives from the parent's palette, so it must be worked out again under a new
    // parent as well as after a palette change.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange) {
        applyTone();
    }
}

void StyledLabel::applyTone()
{
    // setPalette below sends a PaletteChange to this same label, which comes back here through
    // changeEvent. The flag ends that recursion at its first step.
    if (m_isApplyingTone) {
        return;
    }
    m_isApplyingTone = true;
    QPalette own = palette();
    const QColor color = toneColor(m_tone, inheritedPalette(*this));
    // Only WindowText is replaced; the rest of the palette is left as it was. An unchanged colour
    // skips setPalette and the events it would send.
    if (own.color(QPalette::WindowText) != color) {
        own.setColor(QPalette::WindowText, color);
        setPalette(own);
    }
    m_isApplyingTone = false;
}

StyledLabel* makeSectionTitle(QWidget* parent)
{
    auto* title = new StyledLabel(TextStyle::caption, StyledLabel::Tone::secondary, false, parent);
    title->setContentsMargins(0, 12, 0, 5);
    return title;
}

Divider::Divider(int leadingInset, int verticalPadding, QWidget* parent)
    : QWidget(parent), m_leadingInset(leadingInset), m_verticalPadding(verticalPadding)
{
    // One pixel for the line plus the padding above and below: a padding of 4 gives a height of 9,
    // with the line at y = 4.
    setFixedHeight(1 + 2 * verticalPadding);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QRect Divider::lineRect() const
{
    // A divider narrower than its inset would give a negative width, so the line shrinks to
    // nothing instead.
    const QRect line(m_leadingInset, m_verticalPadding, std::max(0, width() - m_leadingInset), 1);
    // Mirrors the inset for right-to-left layouts. At width 100 and inset 20 the line covers x 20
    // to 99, or 0 to 79 when mirrored.
    return QStyle::visualRect(layoutDirection(), rect(), line);
}

void Divider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QColor color = primaryTextColor(palette());
    color.setAlphaF(0.14f);
    painter.fillRect(lineRect(), color);
}

SymbolView::SymbolView(std::string_view name, double pointSize, int boxWidth, QWidget* parent)
    : QWidget(parent), m_name(name), m_pointSize(pointSize), m_boxWidth(boxWidth), m_image(symbolImage(name, pointSize))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void SymbolView::setSymbol(std::string_view name)
{
    if (name == m_name) {
        return;
    }
    m_name = name;
    m_image = symbolImage(m_name, m_pointSize);
    update();
}

void SymbolView::setInset(int inset)
{
    // A positive inset does more than add a margin: paintEvent then scales the symbol to fill the
    // remaining box, and sizeHint makes the view at least as tall as it is wide.
    m_inset = inset;
    updateGeometry();
    update();
}

QSize SymbolView::sizeHint() const
{
    const int height = m_image ? static_cast<int>(std::ceil(m_image->size().height())) : 0;
    // The width is the fixed box width whatever the symbol. With a box width of 20, a symbol 13.2
    // high gives 20 × 14 without an inset, and 20 × 22 with an inset of 4. A symbol that was not
    // found counts as height 0.
    return {m_boxWidth, std::max(height + 2 * m_inset, m_inset > 0 ? m_boxWidth : 0)};
}

void SymbolView::paintEvent(QPaintEvent*)
{
    if (!m_image) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(m_inset, m_inset, -m_inset, -m_inset);
    drawSymbolCentred(painter, *m_image, box, m_inset > 0, primaryTextColor(palette()));
}

namespace {

// Draws the symbol at the moment the icon is painted, so its size follows the requested rectangle
// and its colour follows the application's current palette, with no stored pixmap to go stale.
class SymbolIconEngine final : public QIconEngine {
public:
    explicit SymbolIconEngine(std::string name) : m_name(std::move(name)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override
    {
        const std::optional<SymbolImage> symbol = symbolImage(m_name, rect.height());
        if (!symbol) {
            return;
        }
        const QPalette palette = QGuiApplication::palette();
        // Only the disabled mode gets its own colour; normal, active and selected icons share the
        // active one.
        const QColor color = palette.color(mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active,
                                           QPalette::ButtonText);
        // The painter belongs to the caller, so its state is restored after the render hint and
        // the drawing have changed it.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        drawSymbolCentred(*painter, *symbol, rect, true, color);
        painter->restore();
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QPixmap pixmap(size);
        // A new QPixmap has undefined contents, so it must be cleared before the symbol is drawn
        // over it.
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(), size), mode, state);
        return pixmap;
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(m_name); }

private:
    std::string m_name;
};

} // namespace

QIcon symbolIcon(std::string_view name)
{
    // QIcon takes ownership of the engine and deletes it.
    return QIcon(new SymbolIconEngine(std::string(name)));
}

BusyIndicator::BusyIndicator(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_spin.setStartValue(0.0);
    m_spin.setEndValue(360.0);
    m_spin.setDuration(900);
    // A loop count of -1 repeats until stopped. The jump from 360 back to 0 does not show, as both
    // are the same angle.
    m_spin.setLoopCount(-1);
    connect(&m_spin, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The pen is 2 wide and reaches 1 beyond the arc on each side. In a 20 pixel square the arc is
    // 17 across, leaving 1.5 per side, so the stroke is not cut off.
    const qreal side = std::min(width(), height()) - 3.0;
    QRectF arc(0, 0, side, side);
    arc.moveCenter(QRectF(rect()).center());
    QPen pen(secondaryTextColor(palette()), 2.0);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // drawArc counts in sixteenths of a degree and runs anticlockwise for positive values, hence
    // the factor and the minus sign: 90 degrees becomes -1440.
    const int start = -static_cast<int>(m_spin.currentValue().toReal() * 16.0);  // clockwise
    painter.drawArc(arc, start, 270 * 16);
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The animation runs only between show and hide, so a hidden indicator causes no timer ticks
    // or repaints.
    m_spin.start();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_spin.stop();
}

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent)
{
    setCheckable(true);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::StrongFocus);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.5);
    const QPalette& colors = palette();
    // The track keeps the hinted size and is centred, even if the widget is given more room.
    QRectF track{QPointF(), QSizeF(sizeHint())};
    track.moveCenter(QRectF(rect()).center());
    track.adjust(1, 1, -1, -1);
    const qreal radius = track.height() / 2;

    QColor trackColor = colors.color(QPalette::Highlight);
    if (!isChecked()) {
        trackColor = primaryTextColor(colors);
        trackColor.setAlphaF(0.22f);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(trackColor);
    painter.drawRoundedRect(track, radius, radius);

    const qreal knobDiameter = track.height() - 4;
    // The inequality acts as an exclusive or, so the layout direction flips the side. Checked puts
    // the knob on the right, or on the left in right-to-left layouts; unchecked is the reverse.
    const bool knobAtEnd = isChecked() != (layoutDirection() == Qt::RightToLeft);
    const qreal knobX = knobAtEnd ? track.right() - 2 - knobDiameter : track.left() + 2;
    const QRectF knob(knobX, track.top() + 2, knobDiameter, knobDiameter);
    // A faint shadow half a pixel lower, painted first so that the knob covers all but its lower
    // edge.
    painter.setBrush(QColor(0, 0, 0, 40));
    painter.drawEllipse(knob.translated(0, 0.5));
    painter.setBrush(QColor(255, 255, 255));
    painter.drawEllipse(knob);

    if (hasFocus()) {
        QPen focus(colors.color(QPalette::Highlight), 1.5);
        painter.setPen(focus);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-0.5, -0.5, 0.5, 0.5), radius + 0.5, radius + 0.5);
    }
}

ElidedLabel::ElidedLabel(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ElidedLabel::setText(const QString& text)
{
    if (text == m_text) {
        return;
    }
    m_text = text;
    updateGeometry();
    // Whether the text is cut depends on both the text and the width, so the tooltip is settled
    // again here and in resizeEvent.
    updateToolTip();
    update();
}

QString ElidedLabel::displayedText() const
{
    return fontMetrics().elidedText(m_text, Qt::ElideRight, contentsRect().width());
}

QSize ElidedLabel::sizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // The spare pixel covers the rounding of the advance to a whole number, which could otherwise
    // elide a text given exactly its hinted width.
    return {metrics.horizontalAdvance(m_text) + 1, metrics.height()};
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QFontMetrics metrics = fontMetrics();
    // Lets a layout squeeze the label down to about one wide letter and the ellipsis, rather than
    // holding it at its full text width.
    return {metrics.horizontalAdvance(QStringLiteral("W\u2026")), metrics.height()};
}

void ElidedLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(contentsRect(), static_cast<int>(Qt::AlignLeading | Qt::AlignVCenter), displayedText());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    updateToolTip();
}

void ElidedLabel::updateToolTip()
{
    // Assistive tools get the whole text even when the display is cut. The tooltip appears only
    // when something is hidden, since an empty one shows nothing.
    setAccessibleName(m_text);
    setToolTip(isElided() ? m_text : QString());
}

NumericTextLabel::NumericTextLabel(TextStyle style, StyledLabel::Tone tone, QWidget* parent)
    : QWidget(parent), m_tone(tone)
{
    setFont(styledFont(style, true));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_roll.setStartValue(0.0);
    m_roll.setEndValue(1.0);
    m_roll.setDuration(280);
    m_roll.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_roll, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void NumericTextLabel::setText(const QString& text, bool rolls)
{
    if (text == m_text) {
        return;
    }
    // Must be measured before the exchange below replaces m_text. Digits of equal width often
    // leave the total unchanged, as from 19.9 to 20.0, and then no new layout is needed.
    const bool widthChanged = fontMetrics().horizontalAdvance(text) != fontMetrics().horizontalAdvance(m_text);
    m_previous = std::exchange(m_text, text);
    setAccessibleName(m_text);
    // A hidden label, or a change to or from a text without digits, switches at once instead of
    // rolling.
    if (rolls && isVisible() && hasDigit(m_previous) && hasDigit(m_text)) {
        // start does nothing on a running animation, so it is stopped first to begin again from 0.
        // An interrupted roll restarts from the last text set, not from the half-rolled picture.
        m_roll.stop();
        m_roll.start();
    } else {
        m_roll.stop();
    }
    if (widthChanged) {
        updateGeometry();
    }
    update();
}

void NumericTextLabel::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

QSize NumericTextLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // Rounded up, because the policy is fixed and a truncated fraction would clip the last
    // character.
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text))), static_cast<int>(std::ceil(metrics.height()))};
}

QColor NumericTextLabel::textColor() const
{
    // This widget does not write the toned colour into its own palette, so it can derive from that
    // palette directly, without the parent lookup StyledLabel needs.
    return toneColor(m_tone, palette());
}

void NumericTextLabel::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Without this a roll could go on unseen; stopped, the label shows its final text when it next
    // appears.
    m_roll.stop();
}

void NumericTextLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(textColor());
    const QRectF area = rect();
    if (!isRolling()) {
        painter.drawText(area, static_cast<int>(m_alignment), m_text);
        return;
    }

    const QFontMetricsF metrics(font());
    // Finds the left edge of a text by hand, because the rolling parts are drawn at points rather
    // than aligned in a rectangle. In a width of 100, a text 60 wide starts at 40 when
    // right-aligned, at 20 when centred and otherwise at 0.
    const auto originX = [&](const QString& text) {
        const qreal free = area.width() - metrics.horizontalAdvance(text);
        const Qt::Alignment horizontal =
            QStyle::visualAlignment(layoutDirection(), m_alignment) & Qt::AlignHorizontal_Mask;
        return horizontal & Qt::AlignRight ? free : (horizontal & Qt::AlignHCenter ? free / 2 : 0.0);
    };
    // Drawing at a point places the baseline, not the top. With a height of 20, a font height of
    // 16 and an ascent of 12 it lies at 14, which centres the line.
    const qreal baseline = (area.height() - metrics.height()) / 2 + metrics.ascent();
    const qreal progress = m_roll.currentValue().toReal();
    const qreal travel = area.height();
    const qreal newX = originX(m_text);
    const qreal oldX = originX(m_previous);

    // One changed run: the old characters rise out, the new ones rise in from below.
    const auto roll = [&](qsizetype oldStart, qsizetype oldLength, qsizetype newStart, qsizetype newLength) {
        // At progress 0.25 the old run is 75% opaque and a quarter of the height up, while the new
        // one is 25% opaque and three quarters below its place.
        painter.setOpacity(1.0 - progress);
        painter.drawText(QPointF(oldX + metrics.horizontalAdvance(m_previous.left(oldStart)),
                                 baseline - progress * travel),
                         m_previous.mid(oldStart, oldLength));
        painter.setOpacity(progress);
        painter.drawText(QPointF(newX + metrics.horizontalAdvance(m_text.left(newStart)),
                                 baseline + (1.0 - progress) * travel),
                         m_text.mid(newStart, newLength));
        painter.setOpacity(1.0);
    };
    // Unchanged characters are drawn at their place in the new text from the first frame, so they
    // do not slide if the text's origin moves.
    const auto stay = [&](qsizetype start, qsizetype length) {
        painter.drawText(QPointF(newX + metrics.horizontalAdvance(m_text.left(start)), baseline),
                         m_text.mid(start, length));
    };

    if (m_previous.size() == m_text.size()) {
        // Digits are of equal width, so each changed character rolls in its own place
        // (19.9 to 20.0 rolls three digits, the separator stays).
        for (qsizetype i = 0; i < m_text.size(); ++i) {
            if (m_previous[i] == m_text[i]) {
                stay(i, 1);
            } else {
                roll(i, 1, i, 1);
            }
        }
        return;
    }
    // Lengths differ: what both share at the start and at the end stays, the rest rolls.
    const qsizetype shortest = std::min(m_previous.size(), m_text.size());
    qsizetype prefix = 0;
    while (prefix < shortest && m_previous[prefix] == m_text[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    // The bound keeps the suffix from claiming characters already in the prefix. From "11" to
    // "111" the prefix takes 2, leaving 0 for the suffix, so just the added last digit rolls in.
    while (suffix < shortest - prefix
           && m_previous[m_previous.size() - 1 - suffix] == m_text[m_text.size() - 1 - suffix]) {
        ++suffix;
    }
    stay(0, prefix);
    stay(m_text.size() - suffix, suffix);
    // From "100%" to "99%" the prefix is 0 and the suffix 1, so "100" rolls out, "99" rolls in and
    // the percent sign stays. Either run may be empty when characters were only added or removed.
    roll(prefix, m_previous.size() - prefix - suffix, prefix, m_text.size() - prefix - suffix);
}

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Desktop/SymbolImage.h"
#include "Desktop/TextStyles.h"

#include <QAbstractButton>
#include <QIcon>
#include <QLabel>
#include <QString>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>
#include <string>
#include <string_view>

namespace voltari {

// The small building blocks of the dashboard. Each paints from its palette at paint time, so
// a switch between light and dark follows without a rebuild.

// A label in a named text style and the primary or the secondary (dimmed) text colour.
class StyledLabel : public QLabel {
    Q_OBJECT

public:
    enum class Tone { primary, secondary };

    StyledLabel(TextStyle style, Tone tone, bool monospacedDigits = false, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyTone();

    Tone m_tone;
    bool m_isApplyingTone = false;
};

// A section title: the caption style, dimmed, 12 points above and 5 below.
StyledLabel* makeSectionTitle(QWidget* parent);

// A hairline separator in the text colour at low opacity, `leadingInset` points in from the
// leading edge and `verticalPadding` points of space above and below it.
class Divider : public QWidget {
    Q_OBJECT

public:
    explicit Divider(int leadingInset = 0, int verticalPadding = 0, QWidget* parent = nullptr);

    int leadingInset() const { return m_leadingInset; }
    // Where the line is drawn, in the widget's coordinates.
    QRect lineRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_leadingInset;
    int m_verticalPadding;
};

// A symbol of the built-in artwork, centred in a box `boxWidth` points wide, tinted with the
// text colour; drawn from its outline at the screen's pixel ratio.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(std::string_view name, double pointSize, int boxWidth, QWidget* parent = nullptr);

    void setSymbol(std::string_view name);  // repaints only when it differs
    const std::string& symbol() const { return m_name; }
    // Leaves this much space on every side of the symbol (an icon placeholder's inset).
    void setInset(int inset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_name;
    double m_pointSize;
    int m_boxWidth;
    int m_inset = 0;
    std::optional<SymbolImage> m_image;  // built from its outline once per name, not per paint
};

// Draws `symbol` centred in `box`: at its own size, or scaled to fit (aspect kept) when
// `scaleToFit` is set or it would not fit.
void drawSymbolCentred(QPainter& painter, const SymbolImage& symbol, const QRectF& box, bool scaleToFit,
                       const QColor& color);

// A built-in symbol as a button icon, drawn at whatever size the style asks for, in the
// application palette's button text colour (dimmed when disabled).
QIcon symbolIcon(std::string_view name);

// A small indeterminate spinner, 16 points; it animates only while it is visible.
class BusyIndicator : public QWidget {
    Q_OBJECT

public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {16, 16}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QVariantAnimation m_spin;
};

// An on/off switch: a rounded track in the highlight colour while on, a knob at its end.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return {36, 20}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One line of text cut with an ellipsis at the end when it does not fit; the whole text is
// its tooltip and accessible name while it is cut.
class ElidedLabel : public QWidget {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    void setText(const QString& text);
    const QString& text() const { return m_text; }
    // The text as drawn at the current width.
    QString displayedText() const;
    bool isElided() const { return displayedText() != m_text; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateToolTip();

    QString m_text;
};

// Text whose changed characters roll to their new values when it changes while shown: the old
// ones move up and out, the new ones come in from below, as a counter counting up. Texts
// without a digit on either side (a "—" placeholder) are replaced without the roll.
class NumericTextLabel : public QWidget {
    Q_OBJECT

public:
    NumericTextLabel(TextStyle style, StyledLabel::Tone tone, QWidget* parent = nullptr);

    // `rolls` false replaces the text at once (a view redrawn as it is shown).
    void setText(const QString& text, bool rolls = true);
    const QString& text() const { return m_text; }
    void setAlignment(Qt::Alignment alignment);
    bool isRolling() const { return m_roll.state() == QAbstractAnimation::Running; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor textColor() const;

    StyledLabel::Tone m_tone;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    QString m_text;
    QString m_previous;
    QVariantAnimation m_roll;
};

} // namespace voltari

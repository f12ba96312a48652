// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Desktop/TextStyles.h"
#include "Views/Dashboard/StyledLabel.h"

#include <QString>
#include <QVariantAnimation>
#include <QWidget>

namespace voltari {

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

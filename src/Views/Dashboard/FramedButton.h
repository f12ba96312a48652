// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QPushButton>

namespace voltari {

// A push button the windows draw themselves, so that its figures hold in any style and
// palette: a fill in the button colour, an edge 3:1 on the window, its text (and icon) 4.5:1 on
// the fill with 12 points from the edge and 6 between icon and text, and with the focus a ring
// inside the edge, 3:1 on the fill, once the focus came by the keyboard (Tab, a shortcut, a
// key pressed on it): not on a window's first button when the window opens. Checked, it is
// filled with the selection colour. Space and Enter click it.
class FramedButton : public QPushButton {
    Q_OBJECT

public:
    // Two buttons side by side as one segmented control: rounded on the outer side only.
    enum class Segment { none, first, last };

    static constexpr int kHorizontalPadding = 12;
    static constexpr int kVerticalPadding = 4;
    static constexpr int kIconSpacing = 6;

    explicit FramedButton(QWidget* parent = nullptr);
    explicit FramedButton(const QString& text, QWidget* parent = nullptr);

    void setSegment(Segment segment);
    Segment segment() const { return m_segment; }
    // A destructive action ("Quit"): its text in red.
    void setDestructive(bool destructive);

    QColor fillColor() const;
    QColor textColor() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_showsFocus = false;
    Segment m_segment = Segment::none;
    bool m_destructive = false;
};

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QRect>
#include <QWidget>

namespace voltari {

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

} // namespace voltari

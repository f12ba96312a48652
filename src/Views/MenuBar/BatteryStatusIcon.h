// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/BatterySnapshot.h"

#include <QWidget>

namespace voltari {

// The battery glyph as a widget: `width` points wide and width × 14 / 22 high, tinted with the
// widget's foreground colour (palette WindowText), drawn afresh at the screen's pixel ratio.
// Hidden from accessibility (the enclosing label speaks for it) until given an accessible name.
class BatteryStatusIcon : public QWidget {
    Q_OBJECT

public:
    BatteryStatusIcon(const BatterySnapshot& snapshot, double width, QWidget* parent = nullptr);

    void setSnapshot(const BatterySnapshot& snapshot);  // repaints only when the picture changes
    const BatterySnapshot& snapshot() const { return m_snapshot; }
    QSizeF iconSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BatterySnapshot m_snapshot;
    double m_width;
};

} // namespace voltari

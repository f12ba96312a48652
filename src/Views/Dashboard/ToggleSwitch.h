// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <QAbstractButton>

namespace voltari {

// An on/off switch: a rounded track 36 × 20 points, in the selection colour while on and in
// the control edge colour while off, each 3:1 on the window, with a white knob at its end.
// With the focus a ring in the selection colour stands one point outside the track, so it
// shows on either state, once the focus came by the keyboard (Tab, a shortcut, a key pressed
// on it): not on a window's first control when the window opens. Space and Enter flip it.
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize kTrackSize{36, 20};
    static constexpr int kFocusMargin = 3;  // around the track, for the ring

    explicit ToggleSwitch(QWidget* parent = nullptr);

    QSize sizeHint() const override { return kTrackSize + QSize(2 * kFocusMargin, 2 * kFocusMargin); }
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the track is drawn.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool m_showsFocus = false;
};

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

class QWidget;

namespace voltari {

// What assistive technology sees of the dashboard and the settings window:
// - each window of ours a frame named by its title;
// - containers list only their shown children, in reading order (top to bottom, then along
//   the line), without dividers and row symbols; a container may take a role through the
//   property kAccessibleRoleProperty (a QAccessible::Role);
// - a dashboard row with a figure (a metric card, the temperature) one element: its name the
//   title, its text and value the figure, its description the caption;
// - an application row one list item named "rank, name, watts";
// - the segments of a segmented control radio buttons.
// Installed once per process, by the first view made.
void installViewAccessibility();

inline constexpr char kAccessibleRoleProperty[] = "voltariAccessibleRole";

} // namespace voltari

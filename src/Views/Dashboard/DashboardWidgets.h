// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

// The small building blocks of the dashboard, one header each. Each paints from its palette at
// paint time, so a switch between light and dark follows without a rebuild.
#include "Views/Dashboard/BusyIndicator.h"
#include "Views/Dashboard/ControlColors.h"
#include "Views/Dashboard/Divider.h"
#include "Views/Dashboard/ElidedLabel.h"
#include "Views/Dashboard/FramedButton.h"
#include "Views/Dashboard/NumericTextLabel.h"
#include "Views/Dashboard/StyledLabel.h"
#include "Views/Dashboard/SymbolView.h"
#include "Views/Dashboard/ToggleSwitch.h"

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

namespace voltari {

// What the machine is, as far as the texts shown about it care: the system power card is
// titled "Mac power usage" on a Mac and "System power usage" elsewhere.
enum class MachineKind {
    Mac,
    Other,
};

} // namespace voltari

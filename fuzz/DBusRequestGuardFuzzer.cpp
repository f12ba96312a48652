// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The D-Bus request guard over one message as it arrives on the wire (any nesting of lists,
// structs, dictionaries and variants libdbus accepts), measured against tight and loose limits:
// what passes tight limits passes loose ones too, and nothing of a megabyte holds 2^30 entries.
#include "App/DBusRequestGuard.h"

#include <dbus/dbus.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 20) {
        return 0;
    }
    DBusError error;
    dbus_error_init(&error);
    // libdbus validates the whole message here, as it does for each one it receives.
    DBusMessage* message = dbus_message_demarshal(reinterpret_cast<const char*>(data), int(size), &error);
    dbus_error_free(&error);
    if (!message) {
        return 0;
    }
    const bool tight = voltari::isWithinRequestLimits(message, voltari::DBusRequestLimits{2, 5});
    const bool menu = voltari::isWithinRequestLimits(message, voltari::DBusRequestLimits{256, 4096});
    const bool none = voltari::isWithinRequestLimits(message, voltari::DBusRequestLimits{1 << 30, 1 << 30});
    dbus_message_unref(message);
    if ((tight && !menu) || !none) {
        std::abort();
    }
    return 0;
}

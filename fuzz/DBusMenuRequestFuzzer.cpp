// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The tray menu's answers to dbusmenu requests, without a bus: a layout from any parent and
// depth with any property names, the properties of any ids, and any event, over the
// application's five-entry menu; each answer is marshalled as the reply would be.
#include "App/DBusMenu.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QCoreApplication>
#include <QDBusArgument>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

QStringList names(FuzzedDataProvider& input)
{
    QStringList result;
    const int count = input.ConsumeIntegralInRange<int>(0, 8);
    for (int index = 0; index < count; ++index) {
        result.append(QString::fromStdString(input.ConsumeRandomLengthString(24)));
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A chosen item is announced from the event loop: delivered here after each input, as the
    // application's loop would, or the queued announcements would pile up.
    static int argc = 1;
    static char name[] = "fuzz_dbusmenu";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    static voltari::DBusMenu menu(
        {QStringLiteral("Open Dashboard"), QStringLiteral("_Settings…"), QStringLiteral("Low Power Mode"),
         QStringLiteral("Power Settings"), QStringLiteral("Quit Voltari")});
    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 2)) {
        case 0: {
            const int parentId = input.ConsumeIntegral<int>();
            const int depth = input.ConsumeIntegral<int>();
            if (const auto layout = menu.layout(parentId, depth, names(input))) {
                QDBusArgument reply;
                reply << *layout;
            }
            break;
        }
        case 1: {
            QList<int> ids;
            const int count = input.ConsumeIntegralInRange<int>(0, 64);
            for (int index = 0; index < count; ++index) {
                ids.append(input.ConsumeIntegral<int>());
            }
            const voltari::DBusMenuItemPropertiesList properties = menu.properties(ids, names(input));
            QDBusArgument reply;
            reply << properties;
            break;
        }
        default: {
            const int id = input.ConsumeIntegral<int>();
            // "clicked" and "hovered" are what hosts send; the rest is anything.
            const QString eventId = input.ConsumeBool()
                ? (input.ConsumeBool() ? QStringLiteral("clicked") : QStringLiteral("hovered"))
                : QString::fromStdString(input.ConsumeRandomLengthString(16));
            (void)menu.handleEvent(id, eventId);
            break;
        }
        }
    }
    QCoreApplication::sendPostedEvents();
    return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
// The tray menu's answers to dbusmenu requests, without a bus: a layout from any parent and
// depth with any property names, the properties of any ids, any property, any events and
// any AboutToShow group, over a five-entry menu; each answer is marshalled as the reply would be.
#include "App/DBusMenu.h"
#include "App/DBusMenuModel.h"

#include <fuzzer/FuzzedDataProvider.h>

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

QList<int> ids(FuzzedDataProvider& input)
{
    QList<int> result;
    const int count = input.ConsumeIntegralInRange<int>(0, 64);
    for (int index = 0; index < count; ++index) {
        // Mostly near the menu's own ids, so that known and unknown ones mix.
        result.append(input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-2, 8) : input.ConsumeIntegral<int>());
    }
    return result;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reply types, as the menu object registers them before its first answer.
    static const bool registered = (voltari::registerDBusMenuTypes(), true);
    (void)registered;
    static const voltari::DBusMenuModel menu(
        {QStringLiteral("Open Dashboard"), QStringLiteral("_Settings…"), QStringLiteral("Low Power Mode"),
         QStringLiteral("Power Settings"), QStringLiteral("Quit Voltari")});
    FuzzedDataProvider input(data, size);
    while (input.remaining_bytes() > 0) {
        switch (input.ConsumeIntegralInRange<int>(0, 4)) {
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
            const QList<int> asked = ids(input);
            const voltari::DBusMenuItemPropertiesList properties = menu.groupProperties(asked, names(input));
            QDBusArgument reply;
            reply << properties;
            break;
        }
        case 2: {
            const int id = input.ConsumeIntegral<int>();
            (void)menu.property(id, QString::fromStdString(input.ConsumeRandomLengthString(24)));
            break;
        }
        case 3: {
            std::vector<voltari::DBusMenuEventRequest> events;
            const int count = input.ConsumeIntegralInRange<int>(0, 16);
            for (int index = 0; index < count; ++index) {
                const int id = input.ConsumeBool() ? input.ConsumeIntegralInRange<int>(-2, 8) : input.ConsumeIntegral<int>();
                // "clicked" and "hovered" are what hosts send; the rest is anything.
                const QString eventId = input.ConsumeBool()
                    ? (input.ConsumeBool() ? QStringLiteral("clicked") : QStringLiteral("hovered"))
                    : QString::fromStdString(input.ConsumeRandomLengthString(16));
                events.push_back({id, eventId});
            }
            (void)menu.events(events);
            break;
        }
        default:
            (void)menu.aboutToShow(ids(input));
            break;
        }
    }
    return 0;
}

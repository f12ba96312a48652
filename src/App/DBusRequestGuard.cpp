// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DBusRequestGuard.h"

#include <QByteArray>

#include <dbus/dbus.h>
#include <dlfcn.h>

#include <atomic>
#include <mutex>

namespace voltari {

namespace {

// One value at `value` (not advanced past): its lists, at any depth, within the limits;
// `left` is what the whole message may still hold.
bool isValueWithin(DBusMessageIter* value, qsizetype perList, qsizetype& left)
{
    const int type = dbus_message_iter_get_arg_type(value);
    if (!dbus_type_is_container(type)) {
        return true;
    }
    DBusMessageIter inner;
    dbus_message_iter_recurse(value, &inner);
    if (type == DBUS_TYPE_ARRAY) {
        const int element = dbus_message_iter_get_element_type(value);
        // Numbers lie packed: their count is the array's length, read in one step. (File
        // descriptors are the exception libdbus makes: the loop reads them one by one.)
        if (dbus_type_is_fixed(element) && element != DBUS_TYPE_UNIX_FD) {
            const void* values = nullptr;
            int count = 0;
            dbus_message_iter_get_fixed_array(&inner, &values, &count);
            if (count > perList || count > left) {
                return false;
            }
            left -= count;
            return true;
        }
        qsizetype count = 0;
        for (; dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID; dbus_message_iter_next(&inner)) {
            if (++count > perList || --left < 0 || !isValueWithin(&inner, perList, left)) {
                return false;
            }
        }
        return true;
    }
    // A struct, a dictionary entry or a variant: each of its fields.
    for (; dbus_message_iter_get_arg_type(&inner) != DBUS_TYPE_INVALID; dbus_message_iter_next(&inner)) {
        if (!isValueWithin(&inner, perList, left)) {
            return false;
        }
    }
    return true;
}

// What the guard enforces on one connection; entriesPerList 0 while it is off.
struct GuardState {
    std::atomic<qsizetype> entriesPerList{0};
    std::atomic<qsizetype> entriesInAll{0};
};

// The connection's GuardState, in its own data slot: freed with the connection.
dbus_int32_t guardSlot()
{
    static const dbus_int32_t slot = [] {
        dbus_int32_t allocated = -1;
        return dbus_connection_allocate_data_slot(&allocated) ? allocated : -1;
    }();
    return slot;
}

GuardState* guardStateOf(DBusConnection* connection)
{
    const dbus_int32_t slot = guardSlot();
    return slot < 0 ? nullptr : static_cast<GuardState*>(dbus_connection_get_data(connection, slot));
}

DBusHandlerResult refuseOversizedCalls(DBusConnection* connection, DBusMessage* message, void*)
{
    if (dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    GuardState* state = guardStateOf(connection);
    if (!state) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    const qsizetype perList = state->entriesPerList.load(std::memory_order_acquire);
    const DBusRequestLimits limits{perList, state->entriesInAll.load(std::memory_order_relaxed)};
    if (perList <= 0 || isWithinRequestLimits(message, limits)) {
        return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
    }
    if (!dbus_message_get_no_reply(message)) {
        const QByteArray text = "More than " + QByteArray::number(limits.entriesPerList) + " entries in one list, or "
            + QByteArray::number(limits.entriesInAll) + " in all, in one request";
        if (DBusMessage* reply = dbus_message_new_error(message, DBUS_ERROR_LIMITS_EXCEEDED, text.constData())) {
            dbus_connection_send(connection, reply, nullptr);
            dbus_message_unref(reply);
        }
    }
    return DBUS_HANDLER_RESULT_HANDLED;
}

using AddFilter = dbus_bool_t (*)(DBusConnection*, DBusHandleMessageFunction, void*, DBusFreeFunction);

// Called for each filter added to `connection`: the first time, the guard goes in first.
void placeGuardAhead(DBusConnection* connection, AddFilter addFilter)
{
    static std::mutex placing;
    const std::lock_guard lock(placing);
    const dbus_int32_t slot = guardSlot();
    if (slot < 0 || dbus_connection_get_data(connection, slot)) {
        return;
    }
    auto* state = new GuardState;
    const auto freeState = [](void* data) { delete static_cast<GuardState*>(data); };
    if (!dbus_connection_set_data(connection, slot, state, freeState)) {
        delete state;
        return;
    }
    if (!addFilter(connection, refuseOversizedCalls, nullptr, nullptr)) {
        dbus_connection_set_data(connection, slot, nullptr, nullptr);
    }
}

} // namespace

bool isWithinRequestLimits(DBusMessage* message, const DBusRequestLimits& limits)
{
    DBusMessageIter argument;
    if (!dbus_message_iter_init(message, &argument)) {
        return true;  // no arguments
    }
    qsizetype left = limits.entriesInAll;
    for (; dbus_message_iter_get_arg_type(&argument) != DBUS_TYPE_INVALID; dbus_message_iter_next(&argument)) {
        if (!isValueWithin(&argument, limits.entriesPerList, left)) {
            return false;
        }
    }
    return true;
}

bool guardIncomingCalls(const QDBusConnection& bus, const DBusRequestLimits& limits)
{
    auto* connection = static_cast<DBusConnection*>(bus.internalPointer());
    GuardState* state = connection ? guardStateOf(connection) : nullptr;
    if (!state || limits.entriesPerList <= 0) {
        return false;
    }
    state->entriesInAll.store(limits.entriesInAll, std::memory_order_relaxed);
    state->entriesPerList.store(limits.entriesPerList, std::memory_order_release);
    return true;
}

} // namespace voltari

// libdbus runs a connection's filters in the order they were added, and QtDBus adds its own
// (which converts every argument of every message) as it opens the connection, before any
// code of ours can see it. Defined here, in the executable, this function is the one QtDBus's
// calls reach (the dynamic linker looks in the executable first; libQt6DBus links libdbus, as
// Debian builds it): it puts the guard first, then passes the call on to libdbus's own.
extern "C" __attribute__((visibility("default"))) dbus_bool_t dbus_connection_add_filter(
    DBusConnection* connection, DBusHandleMessageFunction function, void* userData, DBusFreeFunction freeUserData)
{
    static const auto next =
        reinterpret_cast<voltari::AddFilter>(dlsym(RTLD_NEXT, "dbus_connection_add_filter"));
    if (!next) {
        return FALSE;
    }
    voltari::placeGuardAhead(connection, next);
    return next(connection, function, userData, freeUserData);
}

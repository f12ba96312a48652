// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include "App/DBusRequestGuard.h"

#include <dbus/dbus.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace voltari {
namespace {

// Appends one value to a message being written.
using Value = std::function<void(DBusMessageIter*)>;

Value strings(int count)
{
    return [count](DBusMessageIter* to) {
        DBusMessageIter array;
        dbus_message_iter_open_container(to, DBUS_TYPE_ARRAY, "s", &array);
        const char* name = "label";
        for (int index = 0; index < count; ++index) {
            dbus_message_iter_append_basic(&array, DBUS_TYPE_STRING, &name);
        }
        dbus_message_iter_close_container(to, &array);
    };
}

Value numbers(int type, const char* signature, int count)
{
    return [=](DBusMessageIter* to) {
        DBusMessageIter array;
        dbus_message_iter_open_container(to, DBUS_TYPE_ARRAY, signature, &array);
        const std::vector<dbus_int64_t> values(std::size_t(count), 1);  // wide enough for any type, and a boolean
        const void* data = values.data();
        dbus_message_iter_append_fixed_array(&array, type, &data, count);
        dbus_message_iter_close_container(to, &array);
    };
}

Value integer(dbus_int32_t value)
{
    return [value](DBusMessageIter* to) { dbus_message_iter_append_basic(to, DBUS_TYPE_INT32, &value); };
}

Value variant(const char* signature, Value inner)
{
    return [=](DBusMessageIter* to) {
        DBusMessageIter held;
        dbus_message_iter_open_container(to, DBUS_TYPE_VARIANT, signature, &held);
        inner(&held);
        dbus_message_iter_close_container(to, &held);
    };
}

Value container(int type, const char* signature, std::vector<Value> fields)
{
    return [=](DBusMessageIter* to) {
        DBusMessageIter inner;
        dbus_message_iter_open_container(to, type, signature, &inner);
        for (const Value& field : fields) {
            field(&inner);
        }
        dbus_message_iter_close_container(to, &inner);
    };
}

Value arrayOf(const char* elementSignature, int count, const Value& element)
{
    return container(DBUS_TYPE_ARRAY, elementSignature, std::vector<Value>(std::size_t(count), element));
}

using Message = std::unique_ptr<DBusMessage, decltype(&dbus_message_unref)>;

Message callWith(const std::vector<Value>& arguments)
{
    Message message(dbus_message_new_method_call(":1.7", "/MenuBar", "com.canonical.dbusmenu", "GetLayout"),
                    &dbus_message_unref);
    DBusMessageIter to;
    dbus_message_iter_init_append(message.get(), &to);
    for (const Value& argument : arguments) {
        argument(&to);
    }
    return message;
}

// Four entries in any one list, ten in all.
TEST(DBusRequestGuard, ListsAreMeasuredAtEveryDepthAgainstBothLimits)
{
    const DBusRequestLimits limits{4, 10};
    const Value event = container(DBUS_TYPE_STRUCT, nullptr, {integer(1), variant("as", strings(2))});
    const Value entry = container(DBUS_TYPE_DICT_ENTRY, nullptr, {integer(1), variant("i", integer(2))});
    const struct {
        const char* what;
        std::vector<Value> arguments;
        bool within;
    } cases[] = {
        {"no arguments", {}, true},
        {"plain values", {integer(0), integer(-1)}, true},
        {"an empty list", {strings(0)}, true},
        {"4 strings", {integer(0), integer(-1), strings(4)}, true},
        {"5 strings", {integer(0), integer(-1), strings(5)}, false},
        // Arrays of numbers are measured without reading them.
        {"4 ints", {numbers(DBUS_TYPE_INT32, "i", 4)}, true},
        {"5 ints", {numbers(DBUS_TYPE_INT32, "i", 5)}, false},
        {"5 bytes", {numbers(DBUS_TYPE_BYTE, "y", 5)}, false},
        {"5 booleans", {numbers(DBUS_TYPE_BOOLEAN, "b", 5)}, false},
        // Qt opens a variant as it arrives: what it holds counts as if passed directly.
        {"a variant of 4 strings", {variant("as", strings(4))}, true},
        {"a variant of 5 strings", {integer(42), variant("as", strings(5))}, false},
        {"a variant of a variant of 5 strings", {variant("v", variant("as", strings(5)))}, false},
        {"5 strings in a struct", {container(DBUS_TYPE_STRUCT, nullptr, {integer(1), strings(5)})}, false},
        {"a dictionary of 5", {arrayOf("{iv}", 5, entry)}, false},
        // In all: the lists inside lists, and every list of the call.
        {"2 lists of 4 in a list", {arrayOf("as", 2, strings(4))}, true},
        {"3 lists of 3 in a list", {arrayOf("as", 3, strings(3))}, false},
        {"4, 4 and 2 entries", {numbers(DBUS_TYPE_INT32, "i", 4), strings(4), strings(2)}, true},
        {"4 ints, 4 strings and 4 strings", {numbers(DBUS_TYPE_INT32, "i", 4), strings(4), strings(4)}, false},
        {"3 events holding 2 strings each", {arrayOf("(iv)", 3, event)}, true},
        {"4 events holding 2 strings each", {arrayOf("(iv)", 4, event)}, false},
    };
    for (const auto& testCase : cases) {
        const Message message = callWith(testCase.arguments);
        ASSERT_TRUE(message) << testCase.what;
        EXPECT_EQ(isWithinRequestLimits(message.get(), limits), testCase.within) << testCase.what;
    }
}

} // namespace
} // namespace voltari

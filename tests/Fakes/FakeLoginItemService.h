// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Platform/LoginItemService.h"

#include <functional>
#include <optional>

namespace voltari {

// A login item service whose status and change results the test sets. A successful change
// moves `currentStatus` to the configured status; a failed one leaves it alone.
class FakeLoginItemService final : public LoginItemService {
public:
    LoginItemStatus currentStatus = LoginItemStatus::notRegistered;

    std::optional<LoginItemError> registerError;
    std::optional<LoginItemError> unregisterError;
    LoginItemStatus statusAfterRegister = LoginItemStatus::enabled;
    LoginItemStatus statusAfterUnregister = LoginItemStatus::notRegistered;

    // Run inside the register and unregister calls, before their result, to observe the caller mid-change.
    std::function<void()> onRegister;
    std::function<void()> onUnregister;

    int statusCalls = 0;
    int registerCalls = 0;
    int unregisterCalls = 0;

    LoginItemStatus status() override
    {
        ++statusCalls;
        return currentStatus;
    }

    std::optional<LoginItemError> registerItem() override
    {
        ++registerCalls;
        if (onRegister) {
            onRegister();
        }
        if (!registerError) {
            currentStatus = statusAfterRegister;
        }
        return registerError;
    }

    std::optional<LoginItemError> unregisterItem() override
    {
        ++unregisterCalls;
        if (onUnregister) {
            onUnregister();
        }
        if (!unregisterError) {
            currentStatus = statusAfterUnregister;
        }
        return unregisterError;
    }
};

} // namespace voltari

// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include <optional>
#include <string>

namespace voltari {

// The login item service's registration status, by its raw value. The underlying int holds
// any other value a service may report; those count as not registered.
enum class LoginItemStatus : int {
    notRegistered = 0,
    enabled = 1,
    requiresApproval = 2,  // registered, waiting for the user's approval in the system settings
    notFound = 3,
};

// A failed registration change, with the system's description as it gives it (untranslated).
struct LoginItemError {
    std::string description;

    friend bool operator==(const LoginItemError&, const LoginItemError&) = default;
};

// The application's own login item: the system starts it when the user logs in. Every call
// blocks until the system has answered.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;

    virtual LoginItemStatus status() = 0;
    // No value on success.
    virtual std::optional<LoginItemError> registerItem() = 0;
    // No value on success, also when nothing was registered.
    virtual std::optional<LoginItemError> unregisterItem() = 0;
};

} // namespace voltari

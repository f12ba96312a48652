// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#pragma once

#include "Models/TextKey.h"

#include <string>

namespace voltari {

// The failure of a low power mode change.
struct LowPowerModeError {
    // outcomeUnknown: the system took the change but never said how it ended (no answer in
    // time); the mode may or may not have changed.
    // serviceMissing: nothing on the system provides the mode (no power profiles service);
    // systemUnreachable: no connection to the system's services (no system bus);
    // notAuthorized: the system refused the change to this user.
    enum class Kind { launchFailed, cancelled, commandFailed, outcomeUnknown, serviceMissing, systemUnreachable, notAuthorized };

    Kind kind = Kind::commandFailed;
    std::string commandMessage;  // commandFailed only: the command's own text, as received

    static LowPowerModeError launchFailed() { return {Kind::launchFailed, {}}; }
    static LowPowerModeError cancelled() { return {Kind::cancelled, {}}; }
    static LowPowerModeError outcomeUnknown() { return {Kind::outcomeUnknown, {}}; }
    static LowPowerModeError serviceMissing() { return {Kind::serviceMissing, {}}; }
    static LowPowerModeError systemUnreachable() { return {Kind::systemUnreachable, {}}; }
    static LowPowerModeError notAuthorized() { return {Kind::notAuthorized, {}}; }
    static LowPowerModeError commandFailed(std::string message) { return {Kind::commandFailed, std::move(message)}; }

    // True when message() is a string-table key to look up, false when it is the system's
    // own text, shown untranslated.
    bool isStringTableKey() const { return kind != Kind::commandFailed || commandMessage.empty(); }

    std::string message() const
    {
        switch (kind) {
        case Kind::launchFailed:
            //: The low power mode: the system's authorization prompt could not be opened.
            return VOLTARI_TEXT("Could not open system confirmation");
        case Kind::cancelled:
            //: The low power mode: the user cancelled the authorization prompt.
            return VOLTARI_TEXT("Change cancelled");
        case Kind::outcomeUnknown:
            //: The low power mode: the system did not answer in time, so the mode may or may not have changed.
            return VOLTARI_TEXT("No answer in time; the outcome of the change is unknown");
        case Kind::serviceMissing:
            //: Under the low power mode switch: the service that switches it is not installed or not running.
            return VOLTARI_TEXT("Needs power-profiles-daemon, which is not running");
        case Kind::systemUnreachable:
            //: Under the low power mode switch: the system bus cannot be reached.
            return VOLTARI_TEXT("Cannot reach the system's services");
        case Kind::notAuthorized:
            return VOLTARI_TEXT("Not allowed to change the power mode");
        case Kind::commandFailed:
            break;
        }
        //: The low power mode could not be switched.
        return commandMessage.empty() ? std::string(VOLTARI_TEXT("Could not change mode")) : commandMessage;
    }

    friend bool operator==(const LowPowerModeError&, const LowPowerModeError&) = default;
};

} // namespace voltari

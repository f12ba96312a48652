#pragma once

#include "Models/TextKey.h"

#include <string>

namespace voltari {

// The failure of a low power mode change.
struct LowPowerModeError {
    enum class Kind { launchFailed, cancelled, commandFailed };

    Kind kind = Kind::commandFailed;
    std::string commandMessage;  // commandFailed only: the command's own text, as received

    static LowPowerModeError launchFailed() { return {Kind::launchFailed, {}}; }
    static LowPowerModeError cancelled() { return {Kind::cancelled, {}}; }
    static LowPowerModeError commandFailed(std::string message) { return {Kind::commandFailed, std::move(message)}; }

    // True when message() is a string-table key to look up, false when it is the system's
    // own text, shown untranslated.
    bool isStringTableKey() const { return kind != Kind::commandFailed || commandMessage.empty(); }

    std::string message() const
    {
        switch (kind) {
        case Kind::launchFailed:
            return VOLTARI_TEXT("Could not open system confirmation");
        case Kind::cancelled:
            return VOLTARI_TEXT("Change cancelled");
        case Kind::commandFailed:
            break;
        }
        return commandMessage.empty() ? std::string(VOLTARI_TEXT("Could not change mode")) : commandMessage;
    }

    friend bool operator==(const LowPowerModeError&, const LowPowerModeError&) = default;
};

} // namespace voltari

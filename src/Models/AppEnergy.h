#pragma once

#include <memory>
#include <string>

namespace voltari {

// An application's icon as the platform names it: a freedesktop icon theme name, or an
// absolute path to an image file. Immutable; shared between copies by reference.
struct Icon {
    std::string source;
};
using IconRef = std::shared_ptr<const Icon>;

// One application's estimated power draw. Identified by id alone: no equality of its own.
struct AppEnergy {
    std::string id;
    std::string name;
    double watts = 0;
    IconRef icon;  // may be null
};

} // namespace voltari

#pragma once

#include <chrono>

namespace voltari {

// The wall-clock date, behind a port so that tests can set it.
class WallClock {
public:
    virtual ~WallClock() = default;
    virtual std::chrono::system_clock::time_point now() = 0;
};

class SystemWallClock final : public WallClock {
public:
    std::chrono::system_clock::time_point now() override { return std::chrono::system_clock::now(); }
};

} // namespace voltari

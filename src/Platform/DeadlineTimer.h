#pragma once

#include <chrono>
#include <functional>

namespace voltari {

// A one-shot wait on a clock that keeps counting while the machine sleeps. The callback
// runs on the thread that started the wait, from its event loop.
class DeadlineTimer {
public:
    virtual ~DeadlineTimer() = default;

    // Replaces any pending wait.
    virtual void start(std::chrono::nanoseconds delay, std::function<void()> expired) = 0;
    // The pending callback, if any, never runs.
    virtual void cancel() = 0;
};

} // namespace voltari

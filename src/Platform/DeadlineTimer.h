// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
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

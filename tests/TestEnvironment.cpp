// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
#include <cstdlib>

namespace {

// Without XDG_RUNTIME_DIR Qt makes /tmp/runtime-$USER and leaves it behind; every test
// program uses a directory in the build tree instead (a real session's directory is kept).
// Set here because ctest applies only the first of the ENVIRONMENT entries of a discovered test.
const bool g_runtimeDirectorySet = [] {
    return ::setenv("XDG_RUNTIME_DIR", VOLTARI_TEST_RUNTIME_DIR, 0) == 0;
}();

} // namespace

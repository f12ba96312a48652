#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Sets everything up, builds, and runs every test.
#   scripts/test.sh              the default build (warnings as errors when CI=true)
#   scripts/test.sh sanitize     AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
default_preset=default
if [ "${CI:-}" = "true" ]; then default_preset=ci; fi
preset="${1:-$default_preset}"
bash scripts/setup.sh build test package fuzz
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"

#!/usr/bin/env bash
# Sets everything up, builds, and runs every test.
#   scripts/test.sh              the default build (warnings as errors when CI=true)
#   scripts/test.sh sanitize     AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
default_preset=default
if [ "${CI:-}" = "true" ]; then default_preset=ci; fi
preset="${1:-$default_preset}"
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"

#!/usr/bin/env bash
# Sets everything up, builds, and runs every test.
#   scripts/test.sh              the default build
#   scripts/test.sh ci           warnings as errors
#   scripts/test.sh sanitize     AddressSanitizer + UndefinedBehaviorSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
bash scripts/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" -j "$(nproc)"

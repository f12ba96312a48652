#!/usr/bin/env bash
# Sets everything up, builds, and runs Voltari in this terminal. Arguments go to voltari-cli
# (for example --json or --count 5).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target voltari-cli >/dev/null
exec build/default/tools/voltari-cli "$@"

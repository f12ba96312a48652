#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Sets everything up, builds, and runs Voltari: the tray application when there is a display
# (DISPLAY or WAYLAND_DISPLAY set), else voltari-cli in this terminal. Arguments go to
# voltari-cli (for example --json or --count 5), which then runs even with a display;
# --preview-window alone goes to the tray application. Says on stderr which one it started.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset default >/dev/null

program() { sed -n "s/^$1 //p" build/default/programs.txt; }
say() { echo "run.sh: $*" >&2; }

display=${WAYLAND_DISPLAY:-${DISPLAY:-}}
if [ -z "$display" ]; then
  say "no display (DISPLAY and WAYLAND_DISPLAY unset), running voltari-cli in this terminal"
elif [ $# -gt 0 ] && [ "$*" != --preview-window ]; then
  say "options for voltari-cli given, running it in this terminal"
elif [ -z "$(program voltari)" ]; then
  say "display $display found, but this checkout has no tray application; running voltari-cli"
else
  cmake --build --preset default --target voltari >/dev/null
  say "display $display found, starting the tray application (voltari)"
  exec "$(program voltari)" "$@"
fi
cmake --build --preset default --target voltari-cli >/dev/null
exec "$(program voltari-cli)" "$@"

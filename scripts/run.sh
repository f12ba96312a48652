#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Sets up what building and running needs (the build group of scripts/setup.sh), builds, and runs
# Voltari: the tray application when there is a display (DISPLAY or WAYLAND_DISPLAY set), else
# voltari-cli in this terminal. Arguments go to voltari-cli (for example --json or --count 5),
# which then runs even with a display; --preview-window alone goes to the tray application.
# It builds in build/default where scripts/test.sh has configured it, else the programs alone in
# build/app. Every step it takes is one line on stderr, the build's progress too, so standard
# output carries only the program's.
set -euo pipefail
cd "$(dirname "$0")/.."

say() { echo "run.sh: $*" >&2; }

bash scripts/setup.sh build

preset=app
if [ -f build/default/CMakeCache.txt ]; then preset=default; fi
dir=build/$preset
if [ ! -f "$dir/CMakeCache.txt" ]; then
  say "configuring the build in $dir (the first run only)"
fi
mkdir -p "$dir"
if ! cmake --preset "$preset" >"$dir/configure.log" 2>&1; then
  say "configuring failed ($dir/configure.log):"
  cat "$dir/configure.log" >&2
  exit 1
fi

program() { sed -n "s/^$1 //p" "$dir/programs.txt"; }

# Ninja shows its progress as one line rewritten in place when its output is a terminal, and one
# line per step otherwise; either way on stderr.
build() {
  say "building $1 in $dir"
  cmake --build --preset "$preset" --target "$1" >&2
}

display=${WAYLAND_DISPLAY:-${DISPLAY:-}}
if [ -z "$display" ]; then
  say "no display (DISPLAY and WAYLAND_DISPLAY unset), running voltari-cli in this terminal"
elif [ $# -gt 0 ] && [ "$*" != --preview-window ]; then
  say "options for voltari-cli given, running it in this terminal"
elif [ -z "$(program voltari)" ]; then
  say "display $display found, but this checkout has no tray application; running voltari-cli"
else
  build voltari
  say "display $display found, starting the tray application (voltari)"
  exec "$(program voltari)" "$@"
fi
build voltari-cli
say "starting voltari-cli"
exec "$(program voltari-cli)" "$@"

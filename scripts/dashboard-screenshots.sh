#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Makes docs/dashboard-{en,de}-{light,dark}.png: the dashboard alone on an X server of its own
# size, fed by a fixture battery and this machine's processes, after 25 s of refreshes (the
# energy window full). Needs a build (cmake --build --preset default).
#   scripts/dashboard-screenshots.sh [fixture]     default: apple-silicon
set -euo pipefail
cd "$(dirname "$0")/.."
fixture="tests/fixtures/sysfs/${1:-apple-silicon}"
dashboard=build/default/tools/voltari-dashboard
shoot() {  # language palette
  local lang=$1 palette=$2 flag=""
  [ "$palette" = dark ] && flag=--dark
  LANG=$([ "$lang" = de ] && echo de_DE.UTF-8 || echo en_US.UTF-8) \
    xvfb-run -a -s "-screen 0 380x550x24" bash -c \
    "$dashboard --sysfs-root $fixture $flag & pid=\$!; sleep 25; /usr/bin/import -window root docs/dashboard-$lang-$palette.png; kill \$pid"
}
mkdir -p docs
# One after the other, so that no screenshot's process list shows the others.
for lang in en de; do
  for palette in light dark; do
    shoot "$lang" "$palette"
  done
done

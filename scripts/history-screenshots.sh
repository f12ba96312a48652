#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Makes docs/history-{en,de}-{light,dark}.png: the history window alone on an X server of its
# own size, over a scripted week (voltari-history-fill) in a temporary file, with the battery's
# wear from a fixture. Needs a build (cmake --build --preset default).
#   scripts/history-screenshots.sh [range]     1h, 24h or 7d; default 7d
set -euo pipefail
cd "$(dirname "$0")/.."
range=${1:-7d}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/default/tools/voltari-history-fill "$work/history.sqlite"
shoot() {  # language palette
  local lang=$1 palette=$2 flag=""
  [ "$palette" = dark ] && flag=--dark
  LANG=$([ "$lang" = de ] && echo de_DE.UTF-8 || echo en_US.UTF-8) \
    xvfb-run -a -s "-screen 0 520x700x24" bash -c \
    "build/default/tools/voltari-history-view --history-file $work/history.sqlite \
       --sysfs-root tests/fixtures/sysfs/acpi-energy-discharging --range $range $flag & pid=\$!; sleep 3; \
     /usr/bin/import -window root docs/history-$lang-$palette.png; kill \$pid"
}
mkdir -p docs
for lang in en de; do
  for palette in light dark; do
    shoot "$lang" "$palette"
  done
done

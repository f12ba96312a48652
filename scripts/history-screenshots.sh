#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Makes docs/history-{en,de}-{light,dark}.png: the history window alone on an X server of its
# own, over a scripted month (voltari-history-fill) in a temporary file, with the battery's wear
# from a fixture; English with 12-hour times, German with 24-hour ones. Needs a build
# (cmake --build --preset default).
#   scripts/history-screenshots.sh [range [directory]]   1h, 24h, 7d or 30d; default 7d into
#                                                        docs/; other ranges add "-<range>"
set -euo pipefail
cd "$(dirname "$0")/.."
range=${1:-7d}
out=${2:-docs}
suffix=$([ "$range" = 7d ] || echo "-$range")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build/default/tools/voltari-history-fill "$work/history.sqlite" 30 >/dev/null
mkdir -p "$out"
for lang in en de; do
  for palette in light dark; do
    XDG_RUNTIME_DIR=$work LANG=$([ "$lang" = de ] && echo de_DE.UTF-8 || echo en_US.UTF-8) LC_ALL= LANGUAGE= \
      bash tests/Packaging/with-xvfb.sh build/default/tools/voltari-history-view \
        --history-file "$work/history.sqlite" --sysfs-root tests/fixtures/sysfs/acpi-energy-discharging \
        --range "$range" $([ "$palette" = dark ] && echo --dark) --screenshot "$out/history-$lang-$palette$suffix.png"
  done
done

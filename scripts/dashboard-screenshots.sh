#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Makes the dashboard's screenshots in docs/: the view alone on an X server of its own size, fed by
# a fixture battery and this machine's processes, after 25 s of refreshes (the energy window
# full), in English and German, light and dark, for four states:
#   dashboard-{en,de}-{light,dark}.png                 charging (apple-silicon)
#   dashboard-discharging-fast-{en,de}-{light,dark}.png  38 W on battery (acpi-energy-discharging-fast)
#   dashboard-full-on-ac-{en,de}-{light,dark}.png      full on the charger (full-on-ac)
#   dashboard-no-battery-{en,de}-{light,dark}.png      only a mouse's battery (peripheral-only)
#   dashboard-en-light-2x.png                          charging at QT_SCALE_FACTOR=2
# and the settings window beside it (state "settings"):
#   shell/settings-window-{en,de}.png, shell/settings-window-{en,de}-dark.png
# Needs a build (cmake --build --preset default) and xdotool.
#   scripts/dashboard-screenshots.sh [state...]   default: all four and settings (charging
#                                                  discharging-fast full-on-ac no-battery settings)
set -euo pipefail
cd "$(dirname "$0")/.."
dashboard=build/default/tools/voltari-dashboard
fixtures=tests/fixtures/sysfs
declare -A fixture=([charging]=apple-silicon [discharging-fast]=acpi-energy-discharging-fast
                    [full-on-ac]=full-on-ac [no-battery]=peripheral-only)
shoot() {  # state language palette [scale]
  local state=$1 lang=$2 palette=$3 scale=${4:-1} flag="" name
  [ "$palette" = dark ] && flag=--dark
  name=dashboard-$([ "$state" = charging ] || echo "$state-")$lang-$palette$([ "$scale" = 1 ] || echo "-${scale}x").png
  QT_SCALE_FACTOR=$scale LANG=$([ "$lang" = de ] && echo de_DE.UTF-8 || echo en_US.UTF-8) \
    xvfb-run -a -s "-screen 0 $((380 * scale))x$((550 * scale))x24" bash -c \
    "$dashboard --sysfs-root $fixtures/${fixture[$state]} $flag & pid=\$!; sleep 25; /usr/bin/import -window root docs/$name; kill \$pid"
}
shoot_settings() {  # language palette
  local lang=$1 palette=$2 flag=""
  [ "$palette" = dark ] && flag=--dark
  LANG=$([ "$lang" = de ] && echo de_DE.UTF-8 || echo en_US.UTF-8) XDG_CONFIG_HOME=$(mktemp -d) \
    xvfb-run -a -s "-screen 0 800x600x24" bash -c \
    "$dashboard --sysfs-root $fixtures/apple-silicon --settings $flag & pid=\$!; sleep 4
     id=\$(xdotool search --name 'Settings\$|Einstellungen\$' | head -1)
     /usr/bin/import -window \$id docs/shell/settings-window-$lang$([ "$palette" = dark ] && echo -dark).png; kill \$pid"
}
mkdir -p docs/shell
states=("$@")
[ ${#states[@]} -gt 0 ] || states=(charging discharging-fast full-on-ac no-battery settings)
# One after the other, so that no screenshot's process list shows the others.
for state in "${states[@]}"; do
  if [ "$state" = settings ]; then
    for lang in en de; do
      for palette in light dark; do
        shoot_settings "$lang" "$palette"
      done
    done
    continue
  fi
  for lang in en de; do
    for palette in light dark; do
      shoot "$state" "$lang" "$palette"
    done
  done
  if [ "$state" = charging ]; then shoot charging en light 2; fi
done

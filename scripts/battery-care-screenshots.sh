#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The battery care screenshots in docs/battery-care/: the dashboard and the settings window under
# a charge limit, rendered offscreen from fixture batteries, in English and German, light and dark,
#   dashboard-held-{en,de}-{light,dark}.png       held at the 80 % limit (not-charging-limit)
#   dashboard-to-limit-{en,de}-{light,dark}.png   charging towards it (charging-to-limit)
#   settings-{en,de}-{light,dark}.png             the settings window with the limit set
# and the notifications as a real server (dunst) shows them, on an X server of its own:
#   notification-low-battery-en.png, notification-charge-limit-de.png
# Needs a build (cmake --build --preset default), dunst and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
dashboard=$PWD/build/default/tools/voltari-dashboard
fixtures=$PWD/tests/fixtures/sysfs
out=$PWD/docs/battery-care
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
locale() { [ "$1" = de ] && echo de_DE.UTF-8 || echo en_US.UTF-8; }

for lang in en de; do
  for palette in light dark; do
    flag=$([ "$palette" = dark ] && echo --dark || true)
    for state in held to-limit; do
      fixture=$([ "$state" = held ] && echo not-charging-limit || echo charging-to-limit)
      settings=()
      [ "$state" = held ] && settings=(--settings-screenshot "$out/settings-$lang-$palette.png")
      LANG=$(locale "$lang") XDG_CONFIG_HOME=$(mktemp -d -p "$work") QT_QPA_PLATFORM=offscreen \
        "$dashboard" --sysfs-root "$fixtures/$fixture" $flag --after 3 \
        --screenshot "$out/dashboard-$state-$lang-$palette.png" "${settings[@]}" 2>/dev/null
    done
  done
done

# A battery at 8 % on battery, for the low battery notification.
cp -r "$fixtures/acpi-energy-discharging" "$work/low"
echo 8 > "$work/low/class/power_supply/BAT0/capacity"
notify() {  # name language fixture
  local name=$1 lang=$2 root=$3
  bash tests/Packaging/with-xvfb.sh dbus-run-session -- bash -c "
    dunst >/dev/null 2>&1 & sleep 1
    LANG=$(locale "$lang") XDG_CONFIG_HOME=\$(mktemp -d -p '$work') QT_QPA_PLATFORM=offscreen \
      '$dashboard' --sysfs-root '$root' --notifications >/dev/null 2>&1 & app=\$!
    sleep 4
    /usr/bin/import -window root '$work/$name.png'
    kill \$app; kill %1"
  # dunst draws at the screen's top right.
  convert "$work/$name.png" -gravity NorthEast -crop 420x140+0+0 +repage "$out/$name.png"
}
notify notification-low-battery-en en "$work/low"
notify notification-charge-limit-de de "$fixtures/not-charging-limit"
ls "$out"

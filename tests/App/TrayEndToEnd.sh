#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The tray item end to end under Xvfb with real hosts: xfce4-panel (StatusNotifierItem) inside
# its own D-Bus session, and trayer (XEmbed) with no watcher on the bus. Writes the screenshots
# under docs/ and prints what the item carries; look at the pictures afterwards.
#   tests/App/TrayEndToEnd.sh [build-dir]        (default build/default; needs src/voltari)
# As root it binds a fixture battery (73 %, discharging 9.8 W) over /sys/class/power_supply in a
# private mount namespace, so the numbers are known and can be changed while it runs; otherwise
# it shows this machine's own battery and skips the changes.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
work=${VOLTARI_E2E_DIR:-$(mktemp -d /tmp/voltari-tray-e2e.XXXXXX)}
stage=${VOLTARI_E2E_STAGE:-}

shot() { /usr/bin/import -window root "$work/$1.png"; }
# crop NAME GEOMETRY SCALE: a piece of the last full screenshot NAME, enlarged, into docs/.
crop() { /usr/bin/convert "$work/$1.png" -crop "$2" +repage -scale "$3" "$repo/docs/$4.png"; }
tooltip() {
  gdbus call --session -d "$1" -o /StatusNotifierItem -m org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierItem ToolTip | sed 's/\[byte[^]]*\]//g'
}
label() {
  gdbus call --session -d "$1" -o /StatusNotifierItem -m org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierItem XAyatanaLabel
}

# The default XFCE panel at 1280 × 800: the systray sits left of the clock.
icon_x=1155 icon_y=13
panel_crop=240x26+1040+0
# The menu the panel draws under it: four entries, y 26 to 133.
menu_crop=300x140+980+0

# The README's first picture: the item with its tooltip and its menu (twice the size), beside the
# dashboard it opened, each cut from the screenshots above.
front_page() {
  local bg='#202020'
  /usr/bin/convert "$work/xfce-tooltip.png" -crop 320x90+960+0 +repage -scale 200% \
    \( -size 640x20 "xc:$bg" \) \( "$work/xfce-menu.png" -crop "$menu_crop" +repage -scale 200% \) \
    -background "$bg" -gravity west -append "$work/front-left.png"
  /usr/bin/convert "$work/front-left.png" \( -size 20x600 "xc:$bg" \) \
    \( "$work/xfce-dashboard.png" -crop 400x600+880+0 +repage \) \
    -background "$bg" -gravity north +append +repage "$repo/docs/front-page.png"
}

stage_xfce() {
  export XFCE_PANEL_MIGRATE_DEFAULT=1 XDG_CURRENT_DESKTOP=XFCE
  xfce4-panel --disable-wm-check >"$work/panel.log" 2>&1 &
  local panel=$!
  sleep 4
  # The panel's own dark mode (its default), set explicitly: the first xfconfd a fresh session
  # activates does not always keep the migrated value.
  xfconf-query -c xfce4-panel -p /panels/dark-mode -n -t bool -s true
  sleep 1
  dbus-monitor --session "interface='org.kde.StatusNotifierItem'" >"$work/item-signals.log" 2>&1 &
  LC_ALL=C.UTF-8 "$build/src/voltari" >"$work/voltari.log" 2>&1 &
  local app=$!
  sleep 6
  local item
  item=$(gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
    grep -o ':[0-9.]*')
  echo "registered: $item"
  echo "label: $(label "$item")"
  echo "tooltip: $(tooltip "$item")"
  shot xfce-item
  crop xfce-item "$panel_crop" 300% tray-xfce-dark-panel

  if [ -n "${FIXTURE:-}" ]; then
    echo 15000000 >"$FIXTURE/BAT0/power_now"
    # The time left follows the power averaged over 20 s: let it settle before the pictures.
    sleep 22
    echo "after 15 W: $(tooltip "$item")"
  fi
  xdotool mousemove $icon_x $icon_y
  sleep 3
  shot xfce-tooltip
  crop xfce-tooltip 320x90+960+0 300% tray-xfce-tooltip
  xdotool click 1
  # Off the item, so that a tooltip the panel shows again on a new time stays out of the picture.
  xdotool mousemove 700 700
  sleep 3
  shot xfce-dashboard
  cp "$work/xfce-dashboard.png" "$repo/docs/tray-xfce-dashboard.png"
  xdotool key Escape
  xdotool mousemove 600 400 click 1
  sleep 1
  xdotool mousemove $icon_x $icon_y click 3
  xdotool mousemove 700 700
  sleep 2
  shot xfce-menu
  crop xfce-menu "$menu_crop" 200% tray-xfce-menu
  front_page
  xdotool key Escape
  sleep 1

  # The panel's own dark mode off: a light panel, and the glyph turns dark at once.
  xfconf-query -c xfce4-panel -p /panels/dark-mode -s false
  sleep 3
  shot xfce-light
  crop xfce-light "$panel_crop" 300% tray-xfce-light-panel
  if [ -n "${FIXTURE:-}" ]; then
    # On the adapter but still draining: the warning colour, on light and on dark.
    echo 1 >"$FIXTURE/AC/online"
    sleep 4
    shot xfce-drain-light
    crop xfce-drain-light "$panel_crop" 300% tray-xfce-drain-light-panel
    xfconf-query -c xfce4-panel -p /panels/dark-mode -s true
    sleep 3
    shot xfce-drain-dark
    crop xfce-drain-dark "$panel_crop" 300% tray-xfce-drain-dark-panel
    echo "draining on the adapter: $(tooltip "$item")"
  fi
  kill $app
  wait $app || true
  echo "signals the item sent in about 30 refreshes (first reading, 15 W, dark mode read, panel light, adapter, panel dark):"
  grep -o 'member=\(New\|XAyatana\)[A-Za-z]*' "$work/item-signals.log" | sort | uniq -c

  # German: the menu as the panel draws it.
  LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 "$build/src/voltari" >"$work/voltari-de.log" 2>&1 &
  app=$!
  sleep 5
  xdotool mousemove $icon_x $icon_y click 3
  sleep 2
  shot xfce-menu-de
  crop xfce-menu-de "$menu_crop" 200% tray-xfce-menu-de
  xdotool key Escape
  kill $app $panel
}

stage_trayer() {
  # Voltari first: with no host at all the shell opens its window; then a tray appears.
  LC_ALL=C.UTF-8 "$build/src/voltari" >"$work/voltari-xembed.log" 2>&1 &
  local app=$!
  sleep 5
  shot no-host
  /usr/bin/convert "$work/no-host.png" -scale 50% "$repo/docs/tray-no-host-window.png"
  trayer --edge top --align right --widthtype request --height 26 >"$work/trayer.log" 2>&1 &
  local trayer=$!
  sleep 5
  shot trayer
  crop trayer 120x26+1160+0 400% tray-trayer-xembed
  xwininfo -root -tree | grep -E '"voltari"' | sed 's/^ */window: /' || true
  xdotool mousemove 1268 12 click 1
  sleep 3
  shot trayer-dashboard
  /usr/bin/convert "$work/trayer-dashboard.png" -scale 50% "$repo/docs/tray-trayer-dashboard.png"
  kill $app $trayer
}

if [ -n "$stage" ]; then
  cd "$work"
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
  rm -rf "$HOME"
  mkdir -p "$HOME"
  "stage_$stage"
  exit 0
fi

[ -x "$build/src/voltari" ] || { echo "no $build/src/voltari: build first" >&2; exit 1; }
mkdir -p "$repo/docs"
echo "work files in $work"
for next in xfce trayer; do
  echo "== $next"
  run="VOLTARI_E2E_STAGE=$next VOLTARI_E2E_DIR=$work"
  inner="bash '$repo/tests/Packaging/with-xvfb.sh' dbus-run-session -- env $run bash '$0' '$build'"
  if [ "$(id -u)" = 0 ] && command -v unshare >/dev/null; then
    rm -rf "$work/sys"
    cp -r "$repo/tests/fixtures/sysfs/acpi-energy-discharging/class/power_supply" "$work/sys"
    unshare -m sh -c "mount --bind '$work/sys' /sys/class/power_supply && FIXTURE=/sys/class/power_supply $inner"
  else
    sh -c "$inner"
  fi
done

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# Voltari installed (`cmake --install` into a throwaway prefix) in XFCE 4.18 as Debian 12 ships
# it: xfsettingsd with the stock xsettings (theme "Xfce", which GTK 3 has no theme of) and
# xfce4-panel in its default dark mode, under Xvfb over a fixture battery. From the pixels of the
# panel alone: the glyph is legible on the panel GTK really paints (4.5:1 or more), its fill
# changes between 87 % and 50 %, 9 % shows red, no battery differs from an empty one; the popup
# opens by the item, just under the panel. The default panel's power manager plugin beside the
# item reads the same battery through tests/App/upower-fixture.py (cbatticon in trayer). Then the same with a dark GTK theme (Adwaita with the panel's dark mode and
# settings.ini's prefer-dark, so the popup is dark too), and at
# scale 2 (GDK_SCALE=2 for the panel, QT_SCALE_FACTOR=2 for Voltari on a 2560 × 1600 screen),
# and in trayer (XEmbed, no watcher).
# Needs root (a mount namespace for the fixture); exits 77 (skipped) where XFCE is missing.
# With VOLTARI_E2E_SHOTS=1 (which adds the dark theme at scale 2) the crops, the item with the
# native applet beside it, go to docs/panel-xfce-installed-*.png.
#   tests/App/xfce-installed-e2e.sh [build-dir]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
here="$repo/tests/App"
for tool in Xvfb xfce4-panel xfsettingsd xfconf-query xdotool dbus-run-session unshare python3; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done
[ -x /usr/bin/import ] && [ -x /usr/bin/convert ] || { echo "SKIP: ImageMagick is not installed"; exit 77; }
[ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for its mount namespace"; exit 77; }
[ -x "$build/src/voltari" ] || { echo "SKIP: the tray application is not built"; exit 77; }

fail() { echo "FAIL: $*" >&2; exit 1; }

if [ -z "${VOLTARI_XFCE_STAGE:-}" ]; then
  work=$(mktemp -d /tmp/voltari-xfce-installed.XXXXXX)
  [ -n "${VOLTARI_XFCE_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  status=0
  # Each run: screen scale, GTK theme name for xsettings (empty: Debian's stock "Xfce"), or
  # "trayer": an XEmbed tray and no watcher, with no desktop named.
  runs=("1 " "1 Adwaita" "2 " "1 trayer")
  # The pictures for docs/ want the dark theme at scale 2 too.
  [ "${VOLTARI_E2E_SHOTS:-}" = 1 ] && runs=("1 " "1 Adwaita" "2 " "2 Adwaita" "1 trayer")
  [ -n "${VOLTARI_XFCE_RUNS:-}" ] && IFS=, read -r -a runs <<<"$VOLTARI_XFCE_RUNS"
  for run in "${runs[@]}"; do
    set -- $run
    scale=$1 theme=${2:-}
    echo "== scale $scale, theme ${theme:-stock (Xfce)}"
    mkdir -p "$work/run"
    rm -rf "$work/run"/*
    cp -r "$repo/tests/fixtures/sysfs/acpi-energy-discharging/class/power_supply" "$work/run/power_supply"
    VOLTARI_XFCE_STAGE=session VOLTARI_XFCE_WORK="$work" VOLTARI_XFCE_SCALE=$scale VOLTARI_XFCE_THEME=$theme \
      unshare -m --propagation private bash "$0" "$build" || status=1
  done
  exit $status
fi

work=$VOLTARI_XFCE_WORK scale=$VOLTARI_XFCE_SCALE theme=$VOLTARI_XFCE_THEME
run="$work/run"
fixture="$run/power_supply"
if [ "${VOLTARI_XFCE_STAGE}" = session ]; then
  mount --bind "$fixture" /sys/class/power_supply
fi
export HOME="$run/home" XDG_CONFIG_HOME="$run/home/.config" XDG_DATA_HOME="$run/home/.local/share"
export XDG_CACHE_HOME="$run/home/.cache" XDG_RUNTIME_DIR="$run/runtime"
# Installed as the README says: the prefix's data first, as ~/.local/share would be.
export XDG_DATA_DIRS="$work/prefix/share:/usr/local/share:/usr/share"
export XDG_CURRENT_DESKTOP=XFCE XFCE_PANEL_MIGRATE_DEFAULT=1 LC_ALL=C.UTF-8
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

if [ "${VOLTARI_XFCE_STAGE}" = session ]; then
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 "$((1280 * scale))x$((800 * scale))x24" -nolisten tcp \
    >"$run/xvfb.log" 2>&1 &
  server=$!
  trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true
        [ ! -S "$run/upower/control" ] || /usr/bin/python3 "$here/upower-fixture.py" stop "$run/upower" || true' EXIT
  read -r -t 10 display <&"$display_fd" || fail "Xvfb did not start"
  # The power manager's plugin beside the item reads UPower: one over the same fixture battery.
  if [ -x "$here/upower-fixture.py" ] && exports=$(/usr/bin/python3 "$here/upower-fixture.py" start "$run/upower" "$fixture" $$); then
    eval "$exports"
  else
    echo "note: no fixture UPower, the power manager's plugin shows no battery"
  fi
  DISPLAY=":$display" VOLTARI_XFCE_STAGE=desktop dbus-run-session -- bash "$0" "$build"
  exit $?
fi

# Inside the session: xfconfd starts on demand; xfsettingsd with the system's stock xsettings.
pids=()
# What this stage started ends with it, killed where a TERM is not enough within 3 s (a panel
# that failed mid-run once held its stage, and so the test, until the test's timeout).
stop_all() {
  kill "${pids[@]}" 2>/dev/null || true
  for _ in $(seq 30); do
    local alive=0 pid
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ "$alive" = 0 ] && break
    sleep 0.1
  done
  kill -9 "${pids[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop_all EXIT
shot() { /usr/bin/import -window root "$run/$1.png"; }
set_level() {  # percent: capacity and energy as the kernel gives them
  echo "$1" >"$fixture/BAT0/capacity"
  echo $((52260000 * $1 / 100)) >"$fixture/BAT0/energy_now"
  upower_sync
}
upower_sync() {
  [ -z "${DBUS_SYSTEM_BUS_ADDRESS:-}" ] || /usr/bin/python3 "$here/upower-fixture.py" sync "$run/upower"
}
measure() { python3 "$here/panel-pixels.py" measure "$run/$1.png" "$box_x" "$box_y" "$box_w" "$box_h"; }
field() { sed -n "s/.* $1 \([0-9.]*\).*/\1/p"; }

if [ "$theme" = trayer ]; then
  unset XDG_CURRENT_DESKTOP
  command -v trayer >/dev/null || { echo "SKIP: trayer is not installed"; exit 0; }
  # At the left edge, so the item that comes after the battery icon shifts nothing.
  trayer --edge top --align left --widthtype request --height 26 >"$run/trayer.log" 2>&1 &
  pids+=($!)
  sleep 2
  # A battery icon of the kind such trays run, beside the item (xfce4-power-manager's own tray
  # icon aborts under Xvfb, which has no DPMS). Once a second, as the item refreshes.
  if command -v cbatticon >/dev/null; then
    cbatticon --update-interval 1 >"$run/cbatticon.log" 2>&1 &
    pids+=($!)
    sleep 2
  fi
else
  xfsettingsd --no-daemon --replace >"$run/xfsettingsd.log" 2>&1 &
  pids+=($!)
  sleep 1
  if [ -n "$theme" ]; then
    xfconf-query -c xsettings -p /Net/ThemeName -n -t string -s "$theme"
    # Dark windows too, as GTK's own settings ask for them.
    mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
    printf '[Settings]\ngtk-application-prefer-dark-theme=1\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
  fi
  echo "xsettings theme: $(xfconf-query -c xsettings -p /Net/ThemeName)"
  GDK_SCALE=$scale xfce4-panel --disable-wm-check >"$run/panel.log" 2>&1 &
  pids+=($!)
  sleep 4
  # The stock panel's dark mode, set explicitly: a fresh session's first xfconfd does not always
  # keep the migrated value.
  xfconf-query -c xfce4-panel -p /panels/dark-mode -n -t bool -s true
  sleep 2
fi
strip=$((26 * scale))
set_level 87
shot before
QT_SCALE_FACTOR=$scale "$work/prefix/bin/voltari" >"$run/voltari.log" 2>&1 &
app=$!
pids+=($app)
registered=""
[ "$theme" = trayer ] && registered=xembed
for _ in $(seq 50); do
  [ -n "$registered" ] && break
  registered=$(gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems \
    2>/dev/null | grep -o ':[0-9.]*' || true)
  [ -n "$registered" ] && break
  sleep 0.1
done
[ -n "$registered" ] || fail "the item did not register"
sleep 4
# Each shot: the item found again against the shot without it (the power manager's label beside
# it comes and goes with the battery and moves it), with the panel around it for its colour
# (trayer is as wide as its icon: the desktop beside it is no panel). Sets box_* and boxes[name].
declare -A boxes
locate() {
  read -r box_x box_y box_w box_h < <(python3 "$here/panel-pixels.py" find "$run/before.png" "$run/$1.png" 0 "$strip")
  [ -n "$box_h" ] || fail "no item in $1"
  if [ "$theme" = trayer ]; then
    # trayer puts a new icon first and moves the battery icon along: the item is the first slot.
    box_x=0 box_w=$((24 * scale))
  fi
  boxes[$1]="$box_x $box_w"
  if [ "$theme" = trayer ]; then
    box_y=0 box_h=$strip
  else
    box_x=$((box_x - 4 * scale)) box_y=0 box_w=$((box_w + 8 * scale)) box_h=$strip
  fi
}
level_shot() {  # name variable: shot, item found, measured into the variable
  shot "$1"
  locate "$1"
  printf -v "$2" '%s' "$(measure "$1")"
}
level_shot level-87 at87
echo "87 %: $at87 (item x, width: ${boxes[level-87]})"
set_level 50
sleep 4
level_shot level-50 at50
echo "50 %: $at50"
set_level 9
sleep 4
level_shot level-9 at9
echo "9 %: $at9"
set_level 0
sleep 4
level_shot level-0 at0
echo "0 %: $at0"
mv "$fixture/BAT0" "$run/BAT0.away"
upower_sync
sleep 4
level_shot no-battery none
echo "no battery: $none"
mv "$run/BAT0.away" "$fixture/BAT0"
upower_sync
set_level 87
sleep 4
shot back-at-87
locate back-at-87
echo "item: ${box_w}x${box_h} at ($box_x, $box_y) with the panel around it"

contrast=$(echo "$at87" | field contrast)
python3 -c "import sys; sys.exit(0 if float('$contrast') >= 4.5 else 1)" \
  || fail "the glyph has $contrast:1 on its panel, below 4.5:1"
[ "$(echo "$at87" | field ink)" != "$(echo "$at50" | field ink)" ] || fail "87 % and 50 % draw the same glyph"
[ "$(echo "$at9" | field red)" -gt 0 ] || fail "9 % shows no red"
[ "$(echo "$at87" | field red)" -eq 0 ] || fail "87 % shows red"
[ "$(echo "$at0" | field ink)" != "$(echo "$none" | field ink)" ] || fail "an empty battery looks like no battery"
# Crisp: at scale 1 the panel shows the picture drawn for its slot, not a larger one shrunk
# (that smeared 60 to 100 pixels here); at scale 2 the vector glyph's antialiasing is expected.
if [ "$scale" = 1 ]; then
  [ "$(echo "$at87" | field soft)" -le 4 ] || fail "the glyph is soft: $at87"
fi

# A real click on the item: the popup opens by it, in the same units at either scale.
click_x=$((box_x + box_w / 2)) click_y=$((strip / 2))
xdotool mousemove "$click_x" "$click_y" click 1
sleep 3
shot popup
xwininfo -root -tree | grep -i voltari || true
geometry=$(xdotool search --onlyvisible --name '^Voltari$' getwindowgeometry --shell 2>/dev/null | tr '\n' ' ' || true)
eval "$(echo "$geometry" | tr ' ' '\n' | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
[ -n "${WIDTH:-}" ] || fail "no popup after the click"
centre=$((X + WIDTH / 2))
offset=$((centre > click_x ? centre - click_x : click_x - centre))
echo "popup: ${WIDTH}x${HEIGHT} at ($X, $Y); its centre $offset px from the click, its top $((Y - strip)) px below the panel"
# Centred on the item, or pushed left by the screen's edge: never more than half its width away.
[ "$offset" -le $((WIDTH / 2)) ] || fail "the popup opened $offset px from the item"
[ "$X" -le "$click_x" ] && [ $((X + WIDTH)) -ge "$click_x" ] || fail "the popup does not span the item"
# And just under the panel, in the same units: 5 px at scale 1, 10 at scale 2 (once 665 px away).
gap=$((Y - strip))
[ "$gap" -ge 0 ] && [ "$gap" -le $((8 * scale)) ] || fail "the popup's top is $gap px below the panel"
xdotool key Escape
sleep 1

if [ "${VOLTARI_E2E_SHOTS:-}" = 1 ]; then
  name="panel-xfce-installed-${theme:-stock}-${scale}x"
  for shot_name in level-87 level-9 no-battery; do
    # The item and the desktop's own battery applet beside it: the power manager's plugin on
    # XFCE, the battery icon in trayer, both to its right.
    read -r item_x item_w <<<"${boxes[$shot_name]}"
    if [ "$theme" = trayer ]; then
      crop="$((50 * scale))x${strip}+0+0"
    else
      crop="$((128 * scale))x${strip}+$((item_x - 10 * scale))+0"
    fi
    /usr/bin/convert "$run/$shot_name.png" -crop "$crop" +repage -scale "$((300 / scale))%" \
      "$repo/docs/$name-$shot_name.png"
  done
  # The popup under the panel, at the size a user sees it at scale 1.
  /usr/bin/convert "$run/popup.png" -crop "$((WIDTH + 120 * scale))x$((Y + HEIGHT + 8 * scale))+$((X - 120 * scale))+0" \
    +repage -scale "$((100 / scale))%" "$repo/docs/$name-popup.png"
fi
echo "OK"

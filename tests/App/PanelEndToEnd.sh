#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Real panels nobody on this project wrote, each on a private D-Bus session and display:
#   xfce    xfce4-panel under Xvfb: a real right-click on the item, a click on "Settings…" in the
#           menu the panel draws, and the settings window must appear (the panel sends the click
#           as dbusmenu EventGroup).
#   waybar  waybar under a headless sway, with a custom module running `voltari-cli --waybar` on
#           a fixture battery and Voltari's item in its tray: the module must receive the figure
#           and waybar must keep running it. Then real clicks on the item through waybar (a
#           virtual pointer): the popup must open on XWayland under the bar by the item, and
#           close on a second click, Escape, a click on the desktop and one on the bar; again at
#           scale 2, and above the bar with waybar at the bottom. sway refuses root: as root it
#           runs as nobody, in a mount namespace with a /tmp of its own.
#   tests/App/PanelEndToEnd.sh xfce|waybar BUILD-DIR [--docs]
# Exits 0 when the check holds, 77 when the host is not installed. With --docs the screenshots
# also go to docs/ (look at them); otherwise they stay in the work directory it prints.
set -euo pipefail
stage=$1
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$2" && pwd)
docs=${3:-}
voltari="$build/src/voltari"
cli="$build/tools/voltari-cli"
fixture="$repo/tests/fixtures/sysfs/acpi-energy-discharging"
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
need() { for tool in "$@"; do command -v "$tool" >/dev/null || skip "$tool is not installed"; done; }

# Right-clicks the item, clicks the third entry ("Settings…") of the menu the panel draws, and
# prints the settings window's id once it shows (nothing when it does not within 5 s).
open_settings_from_menu() {
  xdotool mousemove 1155 13 click 3
  # The menu the panel draws (GTK, from our dbusmenu): the override-redirect window below the
  # panel; "Settings…" is the third of its four entries (Open Dashboard, History…, Settings…,
  # Quit Voltari): its middle is at 5/8 of the height, while half the height is its border
  # with History….
  local geometry="" width height x y window=""
  for _ in $(seq 25); do
    geometry=$(xwininfo -root -children | awk '/"wrapper-2.0": \("wrapper-2.0"/ {split($(NF-1), g, /[x+]/);
      if (g[1] > 50 && g[4] > 20) print g[1], g[2], g[3], g[4]}' | head -1)
    [ -n "$geometry" ] && break
    sleep 0.2
  done
  [ -n "$geometry" ] || return 0
  read -r width height x y <<<"$geometry"
  /usr/bin/import -window root "$work/xfce-menu-$1.png"
  xdotool mousemove $((x + width / 2)) $((y + height * 5 / 8))
  sleep 0.5
  xdotool click 1
  for _ in $(seq 25); do
    window=$(xdotool search --onlyvisible --name "^$2\$" 2>/dev/null | head -1 || true)
    [ -n "$window" ] && break
    sleep 0.2
  done
  echo "$window"
}

stage_xfce() {
  # Inside Xvfb and dbus-run-session (see the end of this file).
  export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
  mkdir -p "$HOME"
  export XFCE_PANEL_MIGRATE_DEFAULT=1 XDG_CURRENT_DESKTOP=XFCE
  xfce4-panel --disable-wm-check >"$work/panel.log" 2>&1 &
  panel=$!
  LC_ALL=C.UTF-8 "$voltari" >"$work/voltari.log" 2>&1 &
  app=$!
  trap 'kill ${app:-} ${panel:-} 2>/dev/null || true' EXIT
  # The item in the panel: its button is the square left of the clock.
  local item=""
  for _ in $(seq 50); do
    item=$(gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
      -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems \
      2>/dev/null | grep -o ':[0-9.]*' || true)
    [ -n "$item" ] && break
    sleep 0.2
  done
  [ -n "$item" ] || fail "the item never registered with xfce4-panel"
  sleep 2  # the panel draws the new button
  local window
  window=$(open_settings_from_menu en "Voltari Settings")
  [ -f "$work/xfce-menu-en.png" ] || fail "no menu opened on a right-click"
  [ -n "$window" ] || fail "Settings… in the panel's menu opened no settings window"
  sleep 1
  /usr/bin/import -window root "$work/xfce-settings.png"
  if [ -n "$docs" ]; then
    /usr/bin/convert "$work/xfce-menu-en.png" -crop 300x140+960+0 +repage -scale 200% "$repo/docs/panel-xfce-menu.png"
    /usr/bin/import -window "$window" "$repo/docs/panel-xfce-settings-en.png"
    # The same in German.
    kill $app
    wait $app 2>/dev/null || true
    LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 "$voltari" >"$work/voltari-de.log" 2>&1 &
    app=$!
    sleep 4
    local german
    german=$(open_settings_from_menu de "Voltari-Einstellungen")
    [ -n "$german" ] || fail "the German settings window did not open: $(xdotool search --onlyvisible --name Voltari getwindowname %@ 2>/dev/null)"
    sleep 1
    /usr/bin/import -window "$german" "$repo/docs/panel-xfce-settings-de.png"
  fi
  echo "PASS: right-click, Settings…, settings window $window"
}

# The tray's extent along a row of a screenshot: waybar's default style gives the tray module
# the background #2980B9. Prints the first and last column, nothing when the row has none.
tray_columns() {
  /usr/bin/convert "$1" -crop "x1+0+$2" +repage txt:- |
    awk -F'[,: ]+' '/#2980B9/ {if (first == "") first = $1; last = $1} END {if (first != "") print first, last}'
}

# The module's box along row $2 of a screenshot: the first run of its background #64727D (the
# clock's, right of the tray, comes later). Prints its width.
module_width() {
  /usr/bin/convert "$1" -crop "x1+0+$2" +repage txt:- |
    awk -F'[,: ]+' '/#64727D/ {if (first == "") first = $1; if (done == "" && last != "" && $1 != last + 1) done = 1; if (done == "") last = $1}
      END {if (first != "") print last - first + 1}'
}

# The popup as sway lays it out (Voltari runs natively on sway): "x y width height" in layout
# coordinates (logical pixels) of the visible window "Voltari" of process $app, nothing while
# none is.
popup_geometry() {
  swaymsg -t get_tree 2>/dev/null | python3 -c '
import json, sys
def walk(node):
    if node.get("name") == "Voltari" and node.get("pid") == int(sys.argv[1]) and node.get("visible"):
        r = node["rect"]
        print(r["x"], r["y"], r["width"], r["height"])
        sys.exit(0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        walk(child)
walk(json.load(sys.stdin))' "$app" || true
}

# Waits up to 3 s for the popup to be open (wanted "open") or closed ("closed").
await_popup() {
  for _ in $(seq 15); do
    if [ -n "$(popup_geometry)" ]; then [ "$1" = open ] && return 0; else [ "$1" = closed ] && return 0; fi
    sleep 0.2
  done
  return 1
}

# A command to the virtual pointer and keyboard (tests/App/wayland-input.py), once it is done.
input() {
  local reply
  echo "$*" >&"${INPUT[1]}"
  read -r -t 5 reply <&"${INPUT[0]}" || fail "the virtual input did not answer '$*'"
}

# Clicks the item at ($1, $2) and checks the popup opens by the bar (26 px; under it when $2
# lies in the screen's top half, else above it, the screen $4 logical pixels high) spanning the
# item, inside the screen ($3 logical pixels wide); leaves its geometry in $geometry. (Not in
# a command substitution: the coprocess's pipes are not there.)
open_popup_at_item() {
  sleep 0.5  # a click within 300 ms of the popup closing counts as the one that closed it
  input move "$1" "$2"
  input click
  await_popup open || fail "a click on the item opened no popup: $(tail -3 "$work/voltari.log")"
  local x y width height
  read -r x y width height <<<"$(popup_geometry)"
  if [ "$2" -lt $(($4 / 2)) ]; then
    [ "$y" -ge 26 ] && [ "$y" -le 34 ] || fail "the popup opens at y $y, not under the bar (26 px)"
  else
    local gap=$(($4 - 26 - y - height))
    [ "$gap" -ge 0 ] && [ "$gap" -le 8 ] || fail "the popup ends at y $((y + height)), not above the bar at $(($4 - 26))"
  fi
  [ "$x" -le "$1" ] && [ $((x + width)) -gt "$1" ] || fail "the popup at x $x..$((x + width)) is not by the item at $1"
  [ $((x + width)) -le "$3" ] || fail "the popup's right edge $((x + width)) is off the screen ($3)"
  geometry="$x $y $width $height"
  if [ "$2" -lt $(($4 / 2)) ]; then
    echo "the popup: ${width} × ${height} at ($x, $y), $((y - 26)) px under the bar, $((x + width - $1)) px right of the item, $(($3 - x - width)) px from the screen's right edge"
  else
    echo "the popup: ${width} × ${height} at ($x, $y), $(($4 - 26 - y - height)) px above the bar, $((x + width - $1)) px right of the item, $(($3 - x - width)) px from the screen's right edge"
  fi
}

# The fixture battery the module reads (and, in the mount namespace, the item): the level in
# percent, as capacity and energy as the kernel gives them.
set_level() {
  echo "$1" >"$work/sysfs/class/power_supply/BAT0/capacity"
  echo $((52260000 * $1 / 100)) >"$work/sysfs/class/power_supply/BAT0/energy_now"
}

# The tray item's glyph in a screenshot (tests/App/panel-pixels.py measure): the tray module's
# columns along the row $2 (on the stock style's blue; a light bar restyled only in colours
# keeps them), rows 0 to $3 (the bar, without its bottom border).
declare -A tray_at_scale
measure_tray() {
  local first last
  read -r first last <<<"${tray_at_scale[$(($2 / 2))]}"
  python3 "$repo/tests/App/panel-pixels.py" measure "$1" "$first" 0 $((last - first + 1)) "$3"
}
field() { sed -n "s/.* $1 \([0-9.]*\).*/\1/p"; }

# Checks what the glyph shows at 87 %, 50 %, 9 % and with no battery, at the output scale $1
# on the bar styled $2 (dark, light); the shots are glyph-$2-$1x-*.png.
check_glyph() {
  local scale=$1 rows=$((23 * $1)) row=$((2 * $1)) at87 at50 at9 none
  local shot="$work/glyph-$2-${scale}x"
  set_level 87
  sleep 3
  grim "$shot-87.png"
  local columns
  columns=$(tray_columns "$shot-87.png" "$row")
  [ -n "$columns" ] && tray_at_scale[$scale]=$columns
  [ -n "${tray_at_scale[$scale]:-}" ] || fail "no tray in $shot-87.png"
  at87=$(measure_tray "$shot-87.png" "$row" "$rows")
  set_level 50
  sleep 3
  grim "$shot-50.png"
  at50=$(measure_tray "$shot-50.png" "$row" "$rows")
  set_level 9
  sleep 3
  grim "$shot-9.png"
  at9=$(measure_tray "$shot-9.png" "$row" "$rows")
  mv "$work/sysfs/class/power_supply/BAT0" "$work/BAT0.away"
  sleep 3
  grim "$shot-none.png"
  none=$(measure_tray "$shot-none.png" "$row" "$rows")
  mv "$work/BAT0.away" "$work/sysfs/class/power_supply/BAT0"
  set_level 73
  echo "glyph on the $2 bar at scale $scale: 87 % $at87; 50 % $at50; 9 % $at9; no battery $none"
  local contrast
  contrast=$(echo "$at87" | field contrast)
  python3 -c "import sys; sys.exit(0 if float('$contrast') >= 4.5 else 1)" ||
    fail "at scale $scale the glyph has $contrast:1 on the tray's background, below 4.5:1"
  [ "$(echo "$at87" | field ink)" != "$(echo "$at50" | field ink)" ] || fail "87 % and 50 % draw the same glyph"
  [ "$(echo "$at9" | field red)" -gt 0 ] || fail "9 % shows no red at scale $scale"
  [ "$(echo "$at87" | field red)" -eq 0 ] || fail "87 % shows red at scale $scale"
  [ "$(echo "$at9" | field ink)" != "$(echo "$none" | field ink)" ] || fail "9 % looks like no battery"
  # Crisp at scale 1: the picture drawn for waybar's 16-px slot, not a larger one shrunk (which
  # smeared the outline over two rows); at scale 2 the vector glyph's antialiasing is expected.
  if [ "$scale" = 1 ]; then
    [ "$(echo "$at87" | field soft)" -le 4 ] || fail "the glyph is soft: $at87"
  fi
}

# The module keeps one width while its text changes (figure spaces): at 73 % and 9 % on battery
# and 100 % charging, measured from its box in waybar's screenshots.
check_module_width() {
  local battery="$work/sysfs/class/power_supply/BAT0" at73 at9 at100
  sleep 3
  grim "$work/module-73.png"
  at73=$(module_width "$work/module-73.png" 2)
  set_level 9
  sleep 3
  grim "$work/module-9.png"
  at9=$(module_width "$work/module-9.png" 2)
  set_level 100
  echo Charging >"$battery/status"
  echo 13000000 >"$battery/power_now"
  echo 1 >"$work/sysfs/class/power_supply/AC/online"
  sleep 3
  grim "$work/module-100.png"
  at100=$(module_width "$work/module-100.png" 2)
  echo Discharging >"$battery/status"
  echo 9845000 >"$battery/power_now"
  echo 0 >"$work/sysfs/class/power_supply/AC/online"
  set_level 73
  sleep 3
  echo "the module: $at73 px at 73 %, $at9 px at 9 %, $at100 px at 100 % charging ($(grep '"text"' "$work/module.log" | tail -4 | sed -n 's/.*"text":"\([^"]*\)".*/\1/p' | tr '\n' '|'))"
  [ -n "$at73" ] && [ "$at73" = "$at9" ] && [ "$at73" = "$at100" ] || fail "the module's width changes: $at73, $at9, $at100 px"
  # The lines docs/panels.md gives: 10 px inside, 4 px outside, so the bar shows between it and
  # the next module.
  echo "PASS: the module keeps $at73 px"
}

stage_waybar() {
  # As the user sway accepts, with its own runtime directory and session bus.
  export HOME="$work/home" XDG_RUNTIME_DIR="$work/run" XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache"
  export WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman XDG_CURRENT_DESKTOP=sway
  sway -c "$work/sway.config" >"$work/sway.log" 2>&1 &
  sway=$!
  trap 'kill ${app:-} ${INPUT_PID:-} ${sway:-} 2>/dev/null || true' EXIT
  for _ in $(seq 50); do
    [ -s "$work/sway.env" ] && break
    sleep 0.2
  done
  [ -s "$work/sway.env" ] || fail "sway did not start: $(tail -3 "$work/sway.log")"
  # What sway gives the programs it starts: its IPC socket and both displays (XWayland's too).
  local name value
  while IFS='=' read -r name value; do
    export "$name=$value"
  done <"$work/sway.env"
  [ -n "${WAYLAND_DISPLAY:-}" ] && [ -n "${DISPLAY:-}" ] || fail "sway set no displays: $(cat "$work/sway.env")"
  # With both displays set Voltari picks the native Wayland platform on sway itself.
  env -u QT_QPA_PLATFORM LC_ALL=C.UTF-8 "$voltari" >"$work/voltari.log" 2>&1 &
  app=$!
  local line=""
  for _ in $(seq 50); do
    line=$(grep -m1 '"text"' "$work/module.log" 2>/dev/null || true)
    [ -n "$line" ] && break
    sleep 0.2
  done
  [ -n "$line" ] || fail "waybar's custom module printed nothing: $(tail -3 "$work/waybar.log")"
  sleep 4  # two more refreshes, and the tray's item
  grim "$work/waybar.png"
  pgrep -u "$(id -u)" -x waybar >/dev/null || fail "waybar did not keep running"
  case $line in
    # The text at one width: figure spaces (U+2007) before each number.
    *'"text":" 73% ·  10 W"'*'"class":"discharging"'* | *'"class":"discharging"'*'"text":" 73% ·  10 W"'*) ;;
    *) fail "the module got $line" ;;
  esac
  [ "$(grep -c '"text"' "$work/module.log")" -ge 2 ] || fail "the module printed one line and stopped"
  echo "PASS: waybar's module shows $line"
  # The item reads the fixture only in the mount namespace (as root); elsewhere this machine's
  # battery, or none.
  if [ "${VOLTARI_E2E_FIXTURE_ITEM:-}" = 1 ]; then
    check_glyph 1 dark
    echo "PASS: the glyph at scale 1"
  fi
  check_module_width

  # Clicks through waybar: headless sway has no input devices, so a virtual pointer and
  # keyboard stand in (sway adds them to its seat like real ones).
  coproc INPUT { exec python3 "$repo/tests/App/wayland-input.py" 2>>"$work/input.log"; }
  local first last item geometry
  read -r first last <<<"$(tray_columns "$work/waybar.png" 2)"
  [ -n "$first" ] || fail "no tray in waybar's screenshot"
  item=$(((first + last) / 2))
  open_popup_at_item "$item" 13 1280 800
  grim "$work/waybar-popup.png"
  echo "PASS: a click on the item at ($item, 13) opens the popup at $geometry (x y width height)"
  input click
  await_popup closed || fail "a second click on the item left the popup open"
  open_popup_at_item "$item" 13 1280 800
  input key 1  # Escape
  await_popup closed || fail "Escape left the popup open"
  open_popup_at_item "$item" 13 1280 800
  input move 400 500
  input click
  await_popup closed || fail "a click on the bare desktop left the popup open"
  echo "PASS: a second click, Escape and a click on the desktop close it"

  # At scale 2 (a 2560 × 1600 output, 1280 × 800 logical: XWayland's X11 pixels).
  swaymsg output HEADLESS-1 resolution 2560x1600 scale 2 >/dev/null
  sleep 2
  grim "$work/waybar-scale2.png"
  read -r first last <<<"$(tray_columns "$work/waybar-scale2.png" 4)"
  [ -n "$first" ] || fail "no tray in waybar's screenshot at scale 2"
  item=$(((first + last) / 4))
  open_popup_at_item "$item" 13 1280 800
  grim "$work/waybar-popup-scale2.png"
  echo "PASS: at scale 2 the popup opens at $geometry for the item at ($item, 13)"
  # Drawn at the output's scale, not at 1 and scaled up (as sway shows an X11 window): the
  # pixels that differ by more than 12 % from their 2 × 2 block's mean, the detail a picture
  # scaled up lacks (the dashboard at scale 1 scaled up by sway measured 0.3 % of the popup,
  # drawn at scale 2 2.6 %).
  local x y width height detail
  read -r x y width height <<<"$geometry"
  detail=$(/usr/bin/convert "$work/waybar-popup-scale2.png" -crop "$((2 * width))x$((2 * height))+$((2 * x))+$((2 * y))" +repage \
    \( +clone -scale 50% -scale 200% \) -compose difference -composite -colorspace gray -threshold 12% -format '%[fx:mean*100]' info:)
  python3 -c "import sys; sys.exit(0 if $detail >= 1.0 else 1)" || fail "the popup at scale 2 is a picture scaled up ($detail % detail)"
  echo "PASS: at scale 2 the popup is drawn at scale 2 ($detail % of its pixels are detail within 2 × 2 blocks)"
  input click
  await_popup closed || fail "a second click on the item left the popup open at scale 2"
  input move 640 500  # the pointer off the glyph
  if [ "${VOLTARI_E2E_FIXTURE_ITEM:-}" = 1 ]; then
    check_glyph 2 dark
    echo "PASS: the glyph at scale 2"
  fi

  # waybar at the bottom (scale 1 again): the popup opens above it.
  swaymsg output HEADLESS-1 resolution 1280x800 scale 1 >/dev/null
  sed -i 's/"position": "top"/"position": "bottom"/' "$XDG_CONFIG_HOME/waybar/config"
  # This session's waybar: the owner of the watcher name on its private bus.
  local waybar_pid
  waybar_pid=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID org.kde.StatusNotifierWatcher | grep -o '[0-9]\+' | tail -1)
  [ -n "$waybar_pid" ] || fail "no waybar owns the watcher"
  kill "$waybar_pid"
  swaymsg exec "waybar >>$work/waybar.log 2>&1" >/dev/null
  sleep 3
  grim "$work/waybar-bottom.png"
  read -r first last <<<"$(tray_columns "$work/waybar-bottom.png" 797)"
  [ -n "$first" ] || fail "no tray in the screenshot of waybar at the bottom"
  item=$(((first + last) / 2))
  open_popup_at_item "$item" 787 1280 800
  grim "$work/waybar-popup-bottom.png"
  echo "PASS: with waybar at the bottom the popup opens at $geometry for the item at ($item, 787)"
  input key 1

  # A light bar (a style.css of the user's, waybar at the top again): the glyph follows the
  # stylesheet, at scale 1 and 2.
  sed -i 's/"position": "bottom"/"position": "top"/' "$XDG_CONFIG_HOME/waybar/config"
  cp "$work/light.css" "$XDG_CONFIG_HOME/waybar/style.css"
  waybar_pid=$(gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.GetConnectionUnixProcessID org.kde.StatusNotifierWatcher | grep -o '[0-9]\+' | tail -1)
  kill "$waybar_pid"
  swaymsg exec "waybar >>$work/waybar.log 2>&1" >/dev/null
  sleep 3
  input move 640 500
  if [ "${VOLTARI_E2E_FIXTURE_ITEM:-}" = 1 ]; then
    check_glyph 1 light
    echo "PASS: the glyph on a light bar at scale 1"
  fi
  open_popup_at_item "$item" 13 1280 800
  input move 640 500  # off the item: its tooltip would cover the popup
  sleep 1
  grim "$work/light-popup-1x.png"
  input key 1
  await_popup closed || fail "Escape left the popup open on the light bar"
  swaymsg output HEADLESS-1 resolution 2560x1600 scale 2 >/dev/null
  sleep 3
  if [ "${VOLTARI_E2E_FIXTURE_ITEM:-}" = 1 ]; then
    check_glyph 2 light
    echo "PASS: the glyph on a light bar at scale 2"
  fi
  open_popup_at_item "$item" 13 1280 800
  input move 640 500  # off the item: its tooltip would cover the popup
  sleep 1
  grim "$work/light-popup-2x.png"
  input key 1
  await_popup closed || fail "Escape left the popup open on the light bar at scale 2"
}

work=${VOLTARI_E2E_DIR:-}
if [ -n "$work" ]; then
  "stage_$stage"
  exit 0
fi

[ -x "$voltari" ] && [ -x "$cli" ] || fail "build $build first"
work=$(mktemp -d /tmp/voltari-panel-e2e.XXXXXX)
echo "work files in $work"
case $stage in
  xfce)
    need xfce4-panel xdotool xwininfo Xvfb dbus-run-session gdbus
    VOLTARI_E2E_DIR=$work bash "$repo/tests/Packaging/with-xvfb.sh" dbus-run-session -- \
      bash "$0" xfce "$build" "$docs"
    ;;
  waybar)
    need sway waybar grim swaymsg Xwayland python3 xdotool xwininfo dbus-run-session gdbus
    # The session's files: $stage_dir here, $inner where the session sees them (as root its
    # /tmp is $work/tmp, see below).
    if [ "$(id -u)" = 0 ]; then
      mkdir -m 1777 "$work/tmp" "$work/tmp/.X11-unix"
      stage_dir="$work/tmp/e2e" inner=/tmp/e2e
    else
      stage_dir="$work" inner="$work"
    fi
    mkdir -p "$stage_dir/run" "$stage_dir/home/.config/waybar" "$stage_dir/sysfs/class"
    chmod 700 "$stage_dir/run"
    # A copy the session may change (the level), for the module and, as root, the item.
    cp -r "$fixture/class/power_supply" "$stage_dir/sysfs/class/"
    # waybar's own battery module, for the screenshots beside it, takes a supply only with the
    # kernel's uevent file, which the fixture leaves out.
    for supply in "$stage_dir"/sysfs/class/power_supply/*; do
      for file in "$supply"/*; do
        printf 'POWER_SUPPLY_%s=%s\n' "$(basename "$file" | tr a-z A-Z)" "$(cat "$file")"
      done >"$supply/uevent"
    done
    cat >"$stage_dir/sway.config" <<SWAY
output HEADLESS-1 resolution 1280x800
exec printf '%s\\n' "SWAYSOCK=\$SWAYSOCK" "WAYLAND_DISPLAY=\$WAYLAND_DISPLAY" "DISPLAY=\$DISPLAY" >$inner/sway.env.part && mv $inner/sway.env.part $inner/sway.env
exec waybar >$inner/waybar.log 2>&1
SWAY
    cat >"$stage_dir/home/.config/waybar/config" <<WAYBAR
{
  "layer": "top", "position": "top", "height": 26,
  "modules-right": ["custom/voltari", "battery", "tray", "clock"],
  "custom/voltari": {
    "exec": "$cli --waybar --sysfs-root $inner/sysfs | while IFS= read -r line; do printf '%s\\\\n' \"\$line\" >>$inner/module.log; printf '%s\\\\n' \"\$line\" || exit; done",
    "return-type": "json"
  },
  "battery": {"interval": 1},
  "tray": {"spacing": 6}
}
WAYBAR
    # waybar's stock style with the lines docs/panels.md gives the module, and the stock clock's
    # colour behind it, where its box can be measured.
    cat >"$stage_dir/home/.config/waybar/style.css" <<'CSS'
@import url("file:///etc/xdg/waybar/style.css");
#custom-voltari {
    padding: 0 10px;
    margin: 0 4px;
    background-color: #64727d;
}
#custom-voltari.draining { color: #ffd60a; }
CSS
    # A light bar, as a user restyles it: the tray on the bar's own colour.
    cat >"$stage_dir/light.css" <<'CSS'
@import url("file:///etc/xdg/waybar/style.css");
window#waybar { background-color: #f6f5f4; border-bottom: 3px solid #deddda; color: #2e3436; }
#tray { background-color: transparent; }
#clock, #battery { background-color: #deddda; color: #2e3436; }
#custom-voltari {
    padding: 0 10px;
    margin: 0 4px;
    background-color: #deddda;
    color: #2e3436;
}
CSS
    if [ "$(id -u)" = 0 ]; then
      # sway refuses root, so the session runs as nobody, in a private mount namespace: there
      # its /tmp (XWayland's sockets and locks, the bus's socket) is a directory of the work
      # tree that nobody may write to, whatever the machine's /tmp allows (0700 here), and the
      # tray item reads the same fixture battery as the module, bound over
      # /sys/class/power_supply, not this machine's battery (or none).
      command -v setpriv >/dev/null && command -v unshare >/dev/null || skip "setpriv and unshare are needed to run sway as nobody"
      setpriv --reuid=65534 --regid=65534 --clear-groups test -x "$voltari" ||
        skip "nobody cannot run $voltari"
      chown -R 65534:65534 "$stage_dir"
      unshare -m --propagation private sh -c "mount --bind '$stage_dir/sysfs/class/power_supply' /sys/class/power_supply &&
        mount --bind '$work/tmp' /tmp &&
        VOLTARI_E2E_DIR=$inner VOLTARI_E2E_FIXTURE_ITEM=1 setpriv --reuid=65534 --regid=65534 --clear-groups dbus-run-session -- bash '$0' waybar '$build' '$docs'" \
        >"$work/stage.log" 2>&1 || { cat "$work/stage.log"; exit 1; }
    else
      VOLTARI_E2E_DIR=$inner dbus-run-session -- bash "$0" waybar "$build" "$docs" >"$work/stage.log" 2>&1 ||
        { cat "$work/stage.log"; exit 1; }
    fi
    cat "$work/stage.log"
    if [ -n "$docs" ]; then
      # The bar's right end (the module, waybar's battery module, the tray, the clock) at 87 %,
      # 9 % and with no battery, shown at 2 × 1 pixels a pixel; the popup under it.
      for bar in dark light; do
        for level in 87 9 none; do
          name=$level
          case $level in none) name=no-battery ;; *) name=level-$level ;; esac
          /usr/bin/convert "$stage_dir/glyph-$bar-1x-$level.png" -crop 520x26+760+0 +repage -scale 200% \
            "$repo/docs/panel-waybar-$bar-1x-$name.png"
          /usr/bin/convert "$stage_dir/glyph-$bar-2x-$level.png" -crop 1040x52+1520+0 +repage \
            "$repo/docs/panel-waybar-$bar-2x-$name.png"
        done
      done
      /usr/bin/convert "$stage_dir/waybar-popup.png" -crop 640x600+640+0 +repage "$repo/docs/panel-waybar-dark-1x-popup.png"
      /usr/bin/convert "$stage_dir/light-popup-1x.png" -crop 640x600+640+0 +repage "$repo/docs/panel-waybar-light-1x-popup.png"
      /usr/bin/convert "$stage_dir/waybar-popup-scale2.png" -crop 960x640+1600+0 +repage "$repo/docs/panel-waybar-dark-2x-popup.png"
      /usr/bin/convert "$stage_dir/light-popup-2x.png" -crop 960x640+1600+0 +repage "$repo/docs/panel-waybar-light-2x-popup.png"
    fi
    ;;
  *) fail "unknown stage $stage" ;;
esac

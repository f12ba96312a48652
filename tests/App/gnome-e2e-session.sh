#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# The part of gnome-e2e.sh that runs on the session bus it made.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$1 work=$2 scale=${3:-1}
fail() { echo "FAIL: $*"; [ -z "${VOLTARI_E2E_KEEP:-}" ] || sleep 300; exit 1; }
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

echo "$DBUS_SESSION_BUS_ADDRESS" >"$work/bus"  # for probing by hand
rm -f "$XDG_CONFIG_HOME/Voltari/Voltari.conf"  # each scale starts with the defaults
gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com', 'voltari-probe@voltari']"
gsettings set org.gnome.desktop.interface enable-animations false
gsettings set org.gnome.desktop.interface enable-hot-corners false
# The scale as the user sets it (mutter takes it for the monitor), on a screen as many times
# 1280 × 800 pixels: mutter 43 lays monitors out in device pixels, so every position the shell
# and X11 give is in them. The light style to start with, as a new user has it.
gsettings set org.gnome.desktop.interface scaling-factor "$scale"
gsettings set org.gnome.desktop.interface color-scheme default

screen_w=$((1280 * scale)) screen_h=$((800 * scale))
export VOLTARI_SCREEN="$screen_w $screen_h"  # for gnome-pointer.js
gnome-shell --headless --wayland --virtual-monitor "${screen_w}x$screen_h" --wayland-display=voltari-e2e \
  >"$work/shell.log" 2>&1 &
pids+=($!)

# The shell's JavaScript, answered as text.
shell_eval() {
  gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "$1" 2>/dev/null |
    sed -n "s/^(true, '\(.*\)')$/\1/p" | sed 's/^"\(.*\)"$/\1/' | tr -d '\\'
}
shot() {
  gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell/Screenshot \
    -m org.gnome.Shell.Screenshot.Screenshot false false "$work/$1.png" >/dev/null
}
wait_for() {  # seconds, command...
  local seconds=$1; shift
  for _ in $(seq $((seconds * 4))); do "$@" && return 0; sleep 0.25; done
  return 1
}

wait_for 30 bash -c '[ -n "$(gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval 1 2>/dev/null | grep true)" ]' ||
  { cat "$work/shell.log"; fail "GNOME Shell did not come up"; }
# The session starts in the overview; out of it once the start-up animation is over.
wait_for 20 bash -c '[ "$(gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval "Main.layoutManager._startingUp" 2>/dev/null)" = "(true, '"'"'false'"'"')" ]' || true
for _ in 1 2 3 4 5; do
  [ "$(shell_eval 'Main.overview.hide(); Main.overview.visible')" = false ] && break
  sleep 1
done
shell_eval 'Main.messageTray._bannerBin.hide(); "ok"' >/dev/null
x11=$(shell_eval 'GLib.getenv("DISPLAY")')
export XAUTHORITY; XAUTHORITY=$(shell_eval 'GLib.getenv("XAUTHORITY")')
echo "shell up; XWayland display: ${x11:-none}"
# GNOME's xsettings daemon, as in a session: it tells X11 clients the scale (Xft.dpi, 192 at
# scale 2), which Qt takes for its device pixel ratio.
if [ -x /usr/libexec/gsd-xsettings ]; then
  DISPLAY=$x11 /usr/libexec/gsd-xsettings >"$work/xsettings.log" 2>&1 &
  pids+=($!)
  xft_dpi() { DISPLAY=$x11 xrdb -query 2>/dev/null | grep -q "Xft.dpi:[[:space:]]*$((96 * scale))"; }
  wait_for 10 xft_dpi || { cat "$work/xsettings.log"; fail "gsd-xsettings set no Xft.dpi of $((96 * scale))"; }
fi
# The settings portal with GNOME's backends, running before Voltari as in a session (Voltari
# starts no portal of its own); the backends it starts need the displays.
dbus-update-activation-environment WAYLAND_DISPLAY=voltari-e2e DISPLAY="$x11" XAUTHORITY="$XAUTHORITY" \
  XDG_CURRENT_DESKTOP=GNOME XDG_SESSION_TYPE=wayland
if [ -x /usr/libexec/xdg-desktop-portal ]; then
  WAYLAND_DISPLAY=voltari-e2e DISPLAY=$x11 /usr/libexec/xdg-desktop-portal >"$work/portal.log" 2>&1 &
  pids+=($!)
  portal_read() {
    gdbus call --session -d org.freedesktop.portal.Desktop -o /org/freedesktop/portal/desktop \
      -m org.freedesktop.portal.Settings.Read org.freedesktop.appearance color-scheme 2>/dev/null | grep -q uint32
  }
  wait_for 20 portal_read || { cat "$work/portal.log"; fail "the settings portal does not answer"; }
fi

WAYLAND_DISPLAY=voltari-e2e DISPLAY=$x11 "$build/src/voltari" >"$work/voltari.log" 2>&1 &
voltari_pid=$!
pids+=($!)
item_key='Object.keys(Main.panel.statusArea).find(k => k.startsWith("appindicator"))'
wait_for 20 bash -c "[ -n \"\$(gdbus call --session -d org.gnome.Shell -o /org/gnome/Shell -m org.gnome.Shell.Eval '$item_key' 2>/dev/null | grep appindicator)\" ]" ||
  fail "no item in the top bar"
sleep 2
item_js="Main.panel.statusArea[$item_key]"
# One remote desktop session for the run; it puts its own indicator into the top bar.
coproc POINTER { gjs "$repo/tests/App/gnome-pointer.js"; }
pids+=($POINTER_PID)
pointer() { echo "$*" >&"${POINTER[1]}"; read -r _ <&"${POINTER[0]}"; }
pointer wait 1000
# The top bar as a user has it: without the indicators of the test's own remote desktop session
# and of the probe's unsafe mode.
shell_eval 'Main.panel.statusArea.screenSharing.hide(); Main.panel.statusArea.quickSettings._unsafeMode.hide(); "ok"' >/dev/null
geometry=$(shell_eval "const a = $item_js; const [x, y] = a.get_transformed_position(); [Math.round(x), Math.round(y), a.width, a.height].join(' ')")
read -r item_x item_y item_w item_h <<<"$geometry"
echo "item at $item_x,$item_y ${item_w}x$item_h"
shot item
# "x y" of a menu entry of the item's menu by its label.
menu_entry() {
  shell_eval "const e = $item_js.menu._getMenuItems().find(i => i.label && i.label.text === '$1'); const [x, y] = e.get_transformed_position(); [Math.round(x + e.width / 2), Math.round(y + e.height / 2)].join(' ')"
}
# Our windows as mutter knows them: title, override-redirect, skip-taskbar, frame x y w h,
# decorated, window type (Meta.WindowType: 0 normal, 7 utility, 15 override-redirect other),
# focused.
windows() {
  shell_eval 'JSON.stringify(global.get_window_actors().map(a => a.meta_window).filter(w => (w.get_wm_class() || "").toLowerCase().includes("voltari")).map(w => { const r = w.get_frame_rect(); return [w.get_title(), w.is_override_redirect(), w.skip_taskbar, r.x, r.y, r.width, r.height, w.decorated, w.get_window_type(), w.has_focus()]; }))' |
    cat
}
popup_open() { windows | grep -q '"Voltari",false,true,[0-9-]*,[0-9-]*,[0-9]*,[0-9]*,false,7'; }
focus_app() { shell_eval 'String(Shell.WindowTracker.get_default().focus_app && Shell.WindowTracker.get_default().focus_app.get_id())'; }
busy() { shell_eval 'Shell.WindowTracker.get_default().get_startup_sequences().length'; }
listed() { shell_eval 'JSON.stringify(global.display.get_tab_list(0, null).map(w => w.get_title()))'; }

open_from_menu() {  # label [ms to wait after the click]
  pointer at $((item_x + item_w / 2)) $((item_y + item_h / 2)) click wait 600
  local entry; entry=$(menu_entry "$1")
  [ -n "$entry" ] || fail "no menu entry \"$1\""
  shot menu
  # shellcheck disable=SC2086
  pointer at $entry click wait "${2:-1500}"
}
# The popup from the menu's first entry, closed by Escape. Mutter's remote desktop pointer does
# not move on a headless monitor of scale 2 (the shell reports no pointer position at all), so
# there the item's Activate, which toggles it, stands in for the clicks.
item_name=$(shell_eval "$item_key" | sed 's/^appindicator-\(.*\)@.*/\1/')
activate() {
  gdbus call --session -d "$item_name" -o /StatusNotifierItem -m org.kde.StatusNotifierItem.Activate 0 0 >/dev/null
  sleep 1.5
}
open_popup() { if [ "$scale" = 1 ]; then open_from_menu "Open Dashboard"; else activate; fi; }
close_popup() { if [ "$scale" = 1 ]; then pointer key Escape wait 600; else activate; fi; }
# The cursor a second after a real click on a menu entry: mutter shows its busy cursor exactly
# while a startup sequence is pending (its startup notification's feedback), so none may be.
# "History…" left one for about 16 s while its window was already open.
cursor_after() {  # label
  open_from_menu "$1" 0
  # The pointer answers 150 ms after the button's release.
  local start now pending first="" cleared=""
  start=$(($(date +%s%N) / 1000000 - 150))
  while :; do
    pending=$(busy)
    now=$(($(date +%s%N) / 1000000 - start))
    [ -n "$first" ] || first="$pending at $now ms"
    [ "$pending" != 0 ] || [ -n "$cleared" ] || cleared=$now
    [ "$now" -lt 1000 ] || break
    sleep 0.05
  done
  echo "$1: startup sequences pending: $first; none from ${cleared:-never} ms; at $now ms: $pending"
  [ "$pending" = 0 ] || fail "a startup sequence (the busy cursor) is still pending a second after \"$1\""
}

# The remote desktop's first key only sets up its keyboard in XWayland and reaches no client.
pointer key Escape wait 300

# The item at 87 %, 50 %, 9 % and with no battery, in the light style and then in GNOME's Dark
# Style (the portal's color-scheme, followed live), and the popup in each, judged from the top
# bar's pixels: legible on the bar, the fill changing, red when low, the label gone without a
# battery. Screenshots are in device pixels, the shell's positions in logical ones.
if [ -z "${VOLTARI_GNOME_FIXTURE:-}" ]; then
  battery=$work/power_supply/BAT0
  # UPower (for GNOME's own indicator) takes each change of the fixture's files as a uevent.
  upower_sync() {
    [ -z "${VOLTARI_UPOWER_STATE:-}" ] || /usr/bin/python3 "$upower_fixture" sync "$VOLTARI_UPOWER_STATE"
  }
  set_level() {  # percent: capacity and energy as the kernel gives them
    echo "$1" >"$battery/capacity"
    echo $((52260000 * $1 / 100)) >"$battery/energy_now"
    upower_sync
  }
  [ "$(identify -format %w "$work/item.png")" = "$screen_w" ] || fail "the screenshot is not $screen_w pixels wide"
  measure() { python3 "$repo/tests/App/panel-pixels.py" measure "$work/$1.png" "$2" "$3" "$4" "$5"; }
  field() { sed -n "s/.* $1 \([0-9.]*\).*/\1/p"; }
  label() { shell_eval "String($item_js._label ? $item_js._label.text : '')"; }
  icon_box() {  # the glyph with 3 px of the bar around it
    shell_eval "const i = $item_js._icon; const [x, y] = i.get_transformed_position(); [Math.round(x) - 3, Math.round(y) - 3, Math.round(i.width) + 6, Math.round(i.height) + 6].join(' ')"
  }
  # GNOME's own battery indicator, where UPower runs over the fixture: a battery icon with a
  # battery, the power-off icon in its place without one (its label goes, as Voltari's does); its
  # icon measured beside ours.
  native() {  # shot: "hidden", or the measure of its icon
    local shown box
    shown=$(shell_eval "const i = Main.panel.statusArea.quickSettings._system._indicator; String(i.visible && (i.gicon ? i.gicon.to_string() : String(i.icon_name)).includes('battery'))")
    if [ "$shown" != true ]; then echo hidden; return; fi
    box=$(shell_eval "const i = Main.panel.statusArea.quickSettings._system._indicator; const [x, y] = i.get_transformed_position(); [Math.round(x) - 3, Math.round(y) - 3, Math.round(i.width) + 6, Math.round(i.height) + 6].join(' ')")
    # shellcheck disable=SC2086
    measure "$1" $box
  }
  for style in light dark; do
    [ "$style" = light ] && gsettings set org.gnome.desktop.interface color-scheme default ||
      gsettings set org.gnome.desktop.interface color-scheme prefer-dark
    for level in 87 50 9; do
      set_level "$level"
      sleep 3
      shot "$style-level-$level"
      read -r gx gy gw gh <<<"$(icon_box)"
      declare "at$level=$(measure "$style-level-$level" "$gx" "$gy" "$gw" "$gh")"
      echo "$style, $level %: glyph ${gw}x$gh at $gx,$gy: $(eval echo "\$at$level"); label \"$(label)\""
      if [ -n "${VOLTARI_UPOWER_STATE:-}" ]; then
        native_at=$(native "$style-level-$level")
        echo "  GNOME's own indicator: $native_at"
        [ "$native_at" != hidden ] || fail "GNOME's own battery indicator is not shown at $level %"
      fi
    done
    mv "$battery" "$work/BAT0.away"
    upower_sync
    sleep 3
    shot "$style-no-battery"
    none_label=$(label)
    read -r gx gy gw gh <<<"$(icon_box)"
    none=$(measure "$style-no-battery" "$gx" "$gy" "$gw" "$gh")
    none_width=$(shell_eval "Math.round($item_js.width)")
    echo "$style, no battery: $none; label \"$none_label\"; item ${none_width} px wide (${item_w} px with the label)"
    if [ -n "${VOLTARI_UPOWER_STATE:-}" ]; then
      [ "$(native "$style-no-battery")" = hidden ] || fail "GNOME's own battery indicator stayed without a battery"
      echo "  GNOME's own indicator: hidden"
    fi
    mv "$work/BAT0.away" "$battery"
    upower_sync
    set_level 87
    sleep 3
    contrast=$(echo "$at87" | field contrast)
    python3 -c "import sys; sys.exit(0 if float('$contrast') >= 4.5 else 1)" ||
      fail "the glyph has $contrast:1 on the top bar, below 4.5:1"
    [ "$(echo "$at87" | field ink)" != "$(echo "$at50" | field ink)" ] || fail "87 % and 50 % draw the same glyph"
    [ "$(echo "$at9" | field red)" -gt 0 ] || fail "9 % shows no red: $at9"
    [ "$(echo "$at87" | field red)" -eq 0 ] || fail "87 % shows red: $at87"
    [ -z "$(echo "$none_label" | tr -d ' \342\200\207')" ] || fail "without a battery the label says \"$none_label\""
    [ "$none_width" -lt "$item_w" ] || fail "without a battery the item is as wide as with its label"
    [ "$(echo "$none" | field ink)" != "$(echo "$at9" | field ink)" ] || fail "no battery looks like 9 %"
    # The popup takes the style: its commonest colour light, or dark.
    open_popup
    popup_open || fail "no popup: $(windows)"
    shot "$style-popup"
    read -r px py pw ph < <(windows | sed 's/.*"Voltari",false,true,\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\),false,7.*/\1 \2 \3 \4/')
    ground=$(measure "$style-popup" "$px" "$py" "$pw" "$ph" | sed -n 's/^panel #\([0-9a-f]*\).*/\1/p')
    lightness=$(python3 -c "print(sum(int('$ground'[i:i + 2], 16) for i in (0, 2, 4)) // 3)")
    echo "$style: the popup's ground #$ground (lightness $lightness)"
    if [ "$style" = light ]; then [ "$lightness" -gt 160 ] || fail "the popup is not light: #$ground"
    else [ "$lightness" -lt 96 ] || fail "the popup did not follow the Dark Style: #$ground"; fi
    close_popup
    popup_open && fail "the popup stayed open"
    if [ -n "${VOLTARI_E2E_SHOTS:-}" ]; then
      # The top bar's right end, from a little left of the item, at the screen's own pixels.
      for what in level-87 level-9 no-battery; do
        convert "$work/$style-$what.png" -crop $((screen_w - item_x + 40 * scale))x$item_h+$((item_x - 40 * scale))+0 \
          +repage "$repo/docs/gnome-${scale}x-$style-$what.png"
      done
      convert "$work/$style-popup.png" -crop $((screen_w - px + 20 * scale))x$((py + ph + 20 * scale))+$((px - 20 * scale))+0 \
        +repage "$repo/docs/gnome-${scale}x-$style-popup.png"
    fi
  done
  gsettings set org.gnome.desktop.interface color-scheme default
  sleep 1
fi
if [ "$scale" != 1 ]; then
  echo "PASS (scale $scale)"
  exit 0
fi
cursor_after "Open Dashboard"
sleep 0.5
echo "after Open Dashboard: $(windows); startup sequences pending: $(busy); alt-tab list: $(listed); focused app: $(focus_app)"
shot popup
popup=$(windows)
# A managed utility window that mutter lists nowhere, focused, and the transparent unmanaged
# window over the rest of the screen that takes the clicks outside it.
echo "$popup" | grep -q '"Voltari",false,true,[0-9-]*,[0-9-]*,[0-9]*,[0-9]*,false,7,true' ||
  fail "the dashboard is not a focused utility window that skips the taskbar: $popup"
echo "$popup" | grep -q "\"voltari-outside-popup\",true,true,0,0,$screen_w,$screen_h,false" || fail "nothing takes the clicks around the popup: $popup"
read -r px py pw ph < <(echo "$popup" | sed 's/.*"Voltari",false,true,\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\),false,7.*/\1 \2 \3 \4/')
echo "popup at $px,$py ${pw}x$ph; top bar ${item_h} high; screen $screen_w wide"
[ "$((px + pw))" -eq "$screen_w" ] && [ "$py" -ge "$item_h" ] && [ "$py" -le $((item_h + 8 * scale)) ] ||
  fail "the popup is not under the top bar at its end"
listed | grep -q Voltari && fail "the shell lists the popup as a window"
[ "$(focus_app)" = null ] || fail "the top bar names an application for the popup: $(focus_app)"

# Each way out, the popup opened afresh from the menu before each.
pointer key Escape wait 600
popup_open && fail "Escape left the popup open"
echo "Escape closed it"
open_from_menu "Open Dashboard"
popup_open || fail "the popup did not open again"
pointer at 300 500 click wait 600
popup_open && fail "a click on the desktop left the popup open"
echo "a click on the desktop closed it"
open_from_menu "Open Dashboard"
date_menu='Main.panel.statusArea.dateMenu'
clock=$(shell_eval "const a = $date_menu; const [x, y] = a.get_transformed_position(); [Math.round(x + a.width / 2), Math.round(y + a.height / 2)].join(' ')")
# shellcheck disable=SC2086
pointer at $clock click wait 600
popup_open && fail "a click on the top bar's clock left the popup open"
[ "$(shell_eval "String($date_menu.menu.isOpen)")" = false ] || fail "the click that closed the popup also opened the calendar"
shot top-bar-click
echo "a click on the top bar closed it, and went no further"
open_from_menu "Open Dashboard"
pointer at $((item_x + item_w / 2)) $((item_y + item_h / 2)) click wait 600
popup_open && fail "a second click on the item left the popup open"
[ "$(shell_eval "String($item_js.menu.isOpen)")" = false ] || fail "the click that closed the popup also opened the item's menu"
echo "a second click on the item closed it"
open_from_menu "Open Dashboard"
shell_eval 'Main.overview.show(); "ok"' >/dev/null
sleep 1.5
shot overview
popup_open && fail "the popup stayed open over the overview"
windows | grep -q '"Voltari"' && fail "a window of ours is left over the overview: $(windows)"
shell_eval 'Main.overview.hide(); "ok"' >/dev/null
sleep 1
echo "the overview closed it"

cursor_after "Settings…"
sleep 1.5
echo "after Settings: $(windows); startup sequences pending: $(busy)"
shot settings
settings=$(windows)
echo "$settings" | grep -q ',false,false,[0-9-]*,[0-9-]*,[0-9]*,[0-9]*,true' || fail "no managed, decorated settings window: $settings"
[ "$(busy)" = 0 ] || fail "a startup sequence (busy cursor) is still pending"
# Over another window, and a click into that window.
open_from_menu "Open Dashboard"
popup_open || fail "the popup did not open over the settings window"
read -r sx sy _ < <(echo "$settings" | sed 's/.*,false,false,\([0-9-]*\),\([0-9-]*\),.*/\1 \2/')
pointer at $((sx + 100)) $((sy + 100)) click wait 600
popup_open && fail "a click into the settings window left the popup open"
echo "a click into another window closed it"
# "History…": its window takes the host's token too; without it GNOME's busy cursor stayed 16 s.
cursor_after "History…"
sleep 1.5
echo "after History: $(windows); startup sequences pending: $(busy)"
windows | grep -q '"Voltari History"' || fail "no history window: $(windows)"
# Asked for in the settings, the label says "No battery" without one. The preference file is
# read at start, so Voltari starts again over it.
if [ -z "${VOLTARI_GNOME_FIXTURE:-}" ]; then
  kill "$voltari_pid"
  wait "$voltari_pid" 2>/dev/null || true
  mkdir -p "$XDG_CONFIG_HOME/Voltari"
  printf '[General]\nshowsNoBatteryInMenuBar=true\n' >>"$XDG_CONFIG_HOME/Voltari/Voltari.conf"
  mv "$battery" "$work/BAT0.away"
  upower_sync
  WAYLAND_DISPLAY=voltari-e2e DISPLAY=$x11 "$build/src/voltari" >"$work/voltari-again.log" 2>&1 &
  pids+=($!)
  asked_for() { [ "$(label | tr -d '\342\200\207')" = "No battery" ]; }
  wait_for 20 asked_for || fail "asked for, the label without a battery says \"$(label)\""
  sleep 1
  shot no-battery-asked
  echo "asked for, the label says \"$(label)\""
  [ -z "${VOLTARI_E2E_SHOTS:-}" ] ||
    convert "$work/no-battery-asked.png" -crop $((screen_w - item_x + 40))x$item_h+$((item_x - 40))+0 +repage \
      "$repo/docs/gnome-1x-no-battery-asked.png"
  mv "$work/BAT0.away" "$battery"
  upower_sync
fi
if [ -n "${VOLTARI_E2E_SHOTS:-}" ] && [ -n "${VOLTARI_GNOME_FIXTURE:-}" ]; then
  convert "$work/item.png" -crop 320x32+$((item_x - 80))+0 +repage -scale 200% "$repo/docs/gnome-item-$VOLTARI_GNOME_FIXTURE.png"
elif [ -n "${VOLTARI_E2E_SHOTS:-}" ]; then
  convert "$work/item.png" -crop 320x32+$((item_x - 80))+0 +repage -scale 200% "$repo/docs/gnome-item.png"
  convert "$work/popup.png" -crop 700x620+580+0 +repage "$repo/docs/gnome-popup.png"
  convert "$work/settings.png" -scale 50% "$repo/docs/gnome-settings.png"
fi
echo "PASS"
[ -z "${VOLTARI_E2E_KEEP:-}" ] || sleep 600

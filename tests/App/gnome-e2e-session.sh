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
build=$1 work=$2
fail() { echo "FAIL: $*"; [ -z "${VOLTARI_E2E_KEEP:-}" ] || sleep 300; exit 1; }
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

echo "$DBUS_SESSION_BUS_ADDRESS" >"$work/bus"  # for probing by hand
gsettings set org.gnome.shell disable-user-extensions false
gsettings set org.gnome.shell enabled-extensions "['ubuntu-appindicators@ubuntu.com', 'voltari-probe@voltari']"
gsettings set org.gnome.desktop.interface enable-animations false
gsettings set org.gnome.desktop.interface enable-hot-corners false

gnome-shell --headless --wayland --virtual-monitor 1280x800 --wayland-display=voltari-e2e \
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

WAYLAND_DISPLAY=voltari-e2e DISPLAY=$x11 "$build/src/voltari" >"$work/voltari.log" 2>&1 &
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

open_from_menu() {  # label
  pointer at $((item_x + item_w / 2)) $((item_y + item_h / 2)) click wait 600
  local entry; entry=$(menu_entry "$1")
  [ -n "$entry" ] || fail "no menu entry \"$1\""
  shot menu
  # shellcheck disable=SC2086
  pointer at $entry click wait 1500
}

# The remote desktop's first key only sets up its keyboard in XWayland and reaches no client.
pointer key Escape wait 300
open_from_menu "Open Dashboard"
echo "after Open Dashboard: $(windows); startup sequences pending: $(busy); alt-tab list: $(listed); focused app: $(focus_app)"
shot popup
popup=$(windows)
# A managed utility window that mutter lists nowhere, focused, and the transparent unmanaged
# window over the rest of the screen that takes the clicks outside it.
echo "$popup" | grep -q '"Voltari",false,true,[0-9-]*,[0-9-]*,[0-9]*,[0-9]*,false,7,true' ||
  fail "the dashboard is not a focused utility window that skips the taskbar: $popup"
echo "$popup" | grep -q '"voltari-outside-popup",true,true,0,0,1280,800,false' || fail "nothing takes the clicks around the popup: $popup"
read -r px py pw ph < <(echo "$popup" | sed 's/.*"Voltari",false,true,\([0-9-]*\),\([0-9-]*\),\([0-9]*\),\([0-9]*\),false,7.*/\1 \2 \3 \4/')
echo "popup at $px,$py ${pw}x$ph; top bar ${item_h} high; screen 1280 wide"
[ "$((px + pw))" -eq 1280 ] && [ "$py" -ge "$item_h" ] && [ "$py" -le $((item_h + 8)) ] ||
  fail "the popup is not under the top bar at its end"
listed | grep -q Voltari && fail "the shell lists the popup as a window"
[ "$(focus_app)" = null ] || fail "the top bar names an application for the popup: $(focus_app)"
[ "$(busy)" = 0 ] || echo "NOTE: a startup sequence is still pending"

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

open_from_menu "Settings…"
sleep 1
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
open_from_menu "History…"
sleep 1
echo "after History: $(windows); startup sequences pending: $(busy)"
windows | grep -q '"Voltari History"' || fail "no history window: $(windows)"
[ "$(busy)" = 0 ] || fail "a startup sequence (busy cursor) is still pending a second after History…"
if [ -n "${VOLTARI_E2E_SHOTS:-}" ] && [ -n "${VOLTARI_GNOME_FIXTURE:-}" ]; then
  convert "$work/item.png" -crop 320x32+$((item_x - 80))+0 +repage -scale 200% "$repo/docs/gnome-item-$VOLTARI_GNOME_FIXTURE.png"
elif [ -n "${VOLTARI_E2E_SHOTS:-}" ]; then
  convert "$work/item.png" -crop 320x32+$((item_x - 80))+0 +repage -scale 200% "$repo/docs/gnome-item.png"
  convert "$work/popup.png" -crop 700x620+580+0 +repage "$repo/docs/gnome-popup.png"
  convert "$work/settings.png" -scale 50% "$repo/docs/gnome-settings.png"
fi
echo "PASS"
[ -z "${VOLTARI_E2E_KEEP:-}" ] || sleep 600

#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# Voltari in Plasma 5.27 on Wayland: kwin_wayland as a window inside Xvfb (with XWayland), kded5
# and plasmashell on it, over a fixture battery, Voltari installed into a throwaway prefix that
# the session's XDG_DATA_DIRS names. The item judged from the panel's pixels in Breeze Light and
# then Breeze Dark picked while it runs (as plasma-e2e.sh does on X11); a real click on the item
# (xdotool on the Xvfb window, which kwin takes as its pointer): the popup right above it, centred
# on it and in no taskbar; Escape, a click on the desktop, on the panel's empty space and on the
# item close it; the settings window. At scale 2 the output is scaled (kwin_wayland --scale 2 on a
# 2560 × 1600 window). Screenshots to docs/ with VOLTARI_E2E_SHOTS=1. Needs root (a mount
# namespace for the fixture); exits 77 (skipped) where Plasma or root is missing. About 90 s.
#   tests/App/plasma-wayland-e2e.sh [build-dir [scale]]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
scale=${2:-1}
stage=${VOLTARI_PLASMA_STAGE:-}

if [ -z "$stage" ]; then
  for tool in Xvfb Xwayland kwin_wayland kded5 plasmashell plasma-apply-colorscheme xdotool xprop gdbus qdbus dbus-run-session dbus-daemon unshare python3; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
  done
  [ -x /usr/bin/import ] && [ -x /usr/bin/convert ] || { echo "SKIP: ImageMagick is not installed"; exit 77; }
  [ -d /usr/share/plasma/shells/org.kde.plasma.desktop ] || { echo "SKIP: plasma-desktop is not installed"; exit 77; }
  [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for its mount namespace"; exit 77; }
  [ -x "$build/src/voltari" ] || { echo "SKIP: the tray application is not built"; exit 77; }
  VOLTARI_PLASMA_STAGE=namespace exec unshare -m --propagation private bash "$0" "$build" "$scale"
fi

if [ "$stage" = namespace ]; then
  source "$repo/tests/App/plasma-lib.sh"
  # The installed kwin_wayland carries a file capability a container may refuse to exec.
  before_display() { cp /usr/bin/kwin_wayland "$work/kwin_wayland"; }
  namespace_stage voltari-plasma-wayland-e2e
fi

work=$VOLTARI_PLASMA_WORK
fixture=$work/power_supply
# Screenshots, clicks and keys on the Xvfb window, which kwin takes as its seat; windows are
# looked up on XWayland, the display kwin starts.
screen=$DISPLAY
screen_width=$((1280 * scale))
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
export XDG_DATA_DIRS="$work/prefix/share:/usr/local/share:/usr/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=wayland LC_ALL=C.UTF-8
source "$repo/tests/App/plasma-lib.sh"
{ cat /usr/share/color-schemes/BreezeLight.colors; printf '\n[General]\nColorScheme=BreezeLight\n'; } >"$XDG_CONFIG_HOME/kdeglobals"
# No low battery notification at 9 %: Plasma shows it over the popup's corner (the notifications
# have tests of their own).
mkdir -p "$XDG_CONFIG_HOME/Voltari"
printf '[General]\nnotifiesLowBattery=false\n' >"$XDG_CONFIG_HOME/Voltari/Voltari.conf"

pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
# kwin starts this once its Wayland socket and XWayland are up: it hands on their addresses.
printf '#!/bin/sh\nenv | grep -E "^(WAYLAND_DISPLAY|DISPLAY|XAUTHORITY)=" >"%s/session.env.new"\nmv "%s/session.env.new" "%s/session.env"\nexec sleep 100000\n' \
  "$work" "$work" "$work" >"$work/session.sh"
# The output in points: at --scale 2 kwin's window is 2560 × 1600 pixels.
"$work/kwin_wayland" --x11-display "$screen" --width 1280 --height 800 \
  --scale "$scale" --xwayland --socket "voltari-kwin-$$" --no-lockscreen "sh $work/session.sh" >"$work/kwin.log" 2>&1 &
pids+=($!)
wait_until 60 "kwin_wayland with XWayland" test -s "$work/session.env"
export WAYLAND_DISPLAY
WAYLAND_DISPLAY=$(sed -n 's/^WAYLAND_DISPLAY=//p' "$work/session.env")
popup_display=$(sed -n 's/^DISPLAY=//p' "$work/session.env")
echo "kwin_wayland: WAYLAND_DISPLAY=$WAYLAND_DISPLAY, XWayland on $popup_display"
# Plasma's programs and Voltari reach X11 through XWayland; xdotool's input goes to Xvfb.
on_xwayland() { DISPLAY=$popup_display "$@"; }
wait_until 30 "kwin on the bus" has_name org.kde.KWin
on_xwayland kded5 >"$work/kded.log" 2>&1 &
pids+=($!)
wait_until 30 "kded5 on the bus" has_name org.kde.kded5
# With the fixture UPower: PowerDevil too, as Plasma's autostart starts it, which Plasma's own
# battery applet reads.
powerdevil=/usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil
if [ -n "${VOLTARI_UPOWER_STATE:-}" ] && [ -x "$powerdevil" ]; then
  on_xwayland "$powerdevil" >"$work/powerdevil.log" 2>&1 &
  pids+=($!)
  wait_until 30 "PowerDevil on the bus" has_name org.kde.Solid.PowerManagement
fi
on_xwayland kactivitymanagerd >"$work/kamd.log" 2>&1 &
pids+=($!)
on_xwayland plasmashell >"$work/plasma.log" 2>&1 &
pids+=($!)
wait_until 60 "plasmashell on the bus" has_name org.kde.plasmashell
wait_until 60 "the system tray as a StatusNotifier host" host_registered
# The panel, as plasmashell has it (its height in points).
panel_points() { on_xwayland qdbus org.kde.plasmashell /PlasmaShell org.kde.PlasmaShell.evaluateScript 'print(panels()[0].height)' 2>/dev/null | grep -x '[0-9]*'; }
wait_until 60 "the panel" panel_points
panel_height=$(($(panel_points) * scale))
panel_top=$((800 * scale - panel_height))
echo "panel: $panel_height px high from y $panel_top"
settle before
set_level 87
on_xwayland "$work/prefix/bin/voltari" >"$work/voltari.log" 2>&1 &
pids+=($!)
wait_until 20 "the item registered with the watcher" item_name
item=$(item_name)
item_shown() { shot item; python3 "$repo/tests/App/panel-pixels.py" find "$work/before.png" "$work/item.png" "$panel_top" "$panel_height"; }
wait_until 20 "the item in the panel" item_shown
locate_item

# XWayland's coordinates in the screen's pixels: kwin scales X11 windows by the output's scale
# unless they scale themselves.
xwayland_width=$(DISPLAY=$popup_display xwininfo -root | sed -n 's/.*Width: \([0-9]*\).*/\1/p')
xwayland_factor=$((screen_width / xwayland_width))
echo "XWayland: $xwayland_width px wide, ×$xwayland_factor"
popup_geometry() {
  local id X Y WIDTH HEIGHT
  id=$(DISPLAY=$popup_display xdotool search --onlyvisible --name '^Voltari$' 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  eval "$(DISPLAY=$popup_display xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  echo "X=$((X * xwayland_factor)) Y=$((Y * xwayland_factor)) WIDTH=$((WIDTH * xwayland_factor)) HEIGHT=$((HEIGHT * xwayland_factor))"
}
# A way out, by name: the popup closes on it and stays closed.
closes() {  # what, then the xdotool arguments
  local what=$1
  shift
  xdotool mousemove $click click 1
  wait_until 10 "a click on the item opened no popup (before $what)" popup_open
  sleep 0.5
  xdotool "$@"
  wait_until 5 "$what closed the popup" popup_closed
  # It stays closed (a second click on the item opens nothing), and the next click, past the
  # 300 ms in which a click counts as the one that closed it, opens it again.
  sleep 1
  popup_closed || fail "$what: the popup opened again"
  echo "$what closes the popup"
}

check_glyph light
# XWayland hears no click on the desktop or the panel (Wayland surfaces): the clear window
# around the popup takes them, a second click on the item too, which then opens nothing. Before
# any settings window opens, so that the desktop is bare.
closes "a click on the desktop" mousemove $((300 * scale)) $((300 * scale)) click 1
closes "a click on empty panel space" mousemove $((600 * scale)) $((panel_top + panel_height / 2)) click 1
closes "a second click on the item" mousemove $click click 1
closes "Escape" key Escape
for shade in light dark; do
  if [ "$shade" = dark ]; then
    panel_colour() { python3 "$repo/tests/App/panel-pixels.py" measure "$work/$1.png" $box | sed 's/ glyph.*//'; }
    light_panel=$(panel_colour light-back)
    on_xwayland plasma-apply-colorscheme BreezeDark >"$work/apply.log" 2>&1
    panel_turned() { shot turning; [ "$(panel_colour turning)" != "$light_panel" ]; }
    wait_until 20 "the panel turning dark" panel_turned
    check_glyph dark
  fi
  check_popup "$shade"
  id=$(DISPLAY=$popup_display xdotool search --onlyvisible --name '^Voltari$' | head -1)
  DISPLAY=$popup_display xprop -id "$id" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR ||
    fail "the popup asks for a taskbar entry"
  xdotool key Escape
  wait_until 5 "$shade: Escape closed the popup" popup_closed
  # The third menu entry: Settings.
  gdbus call --session -d "$item" -o /MenuBar -m com.canonical.dbusmenu.Event 3 clicked '<"">' 0 >/dev/null
  wait_until 10 "the settings window" env DISPLAY="$popup_display" xdotool search --onlyvisible --name "Voltari Settings"
  settle "settings-$shade"
  settings=$(DISPLAY=$popup_display xdotool search --onlyvisible --name "Voltari Settings" | head -1)
  DISPLAY=$popup_display xdotool windowactivate --sync "$settings" 2>/dev/null || true
  xdotool key Escape
  wait_until 10 "Escape closed the settings window" bash -c "! DISPLAY=$popup_display xdotool search --onlyvisible --name 'Voltari Settings'"
done

if [ -n "${VOLTARI_E2E_SHOTS:-}" ]; then
  # From left of Plasma's own battery applet, where the fixture UPower shows it.
  crop="$((screen_width - item_x + 100 * scale))x$panel_height+$((item_x - 100 * scale))+$panel_top"
  for shade in light dark; do
    for level in 87 9 none; do
      convert "$work/$shade-$level.png" -crop "$crop" +repage -scale "$((200 / scale))%" \
        "$repo/docs/plasma-wayland-${scale}x-$shade-$level.png"
    done
    convert "$work/popup-$shade.png" -crop "$((560 * scale))x$((800 * scale - popup_y + 20 * scale))+$((screen_width - 560 * scale))+$((popup_y - 20 * scale))" \
      +repage -scale "$((100 / scale))%" "$repo/docs/plasma-wayland-${scale}x-popup-$shade.png"
    convert "$work/settings-$shade.png" -scale "$((50 / scale))%" "$repo/docs/plasma-wayland-${scale}x-settings-$shade.png"
  done
fi
echo "PASS ($SECONDS s)"

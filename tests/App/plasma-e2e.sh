#!/bin/bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# Voltari in Plasma 5.27 on X11 (Xvfb, kwin_x11, kded5, plasmashell) over a fixture battery,
# installed into a throwaway prefix that the session's XDG_DATA_DIRS names (so Plasma's icon
# lookup finds the application icon "voltari", which it once drew in place of the glyph), in
# Breeze Light and then Breeze Dark picked while it runs. From the panel's pixels: the glyph, not
# the green application icon; 4.5:1 on the panel; its fill changing between 87 % and 50 %; red at
# 9 %; an empty battery unlike no battery; crisp at scale 1. A real click on it (xdotool): the
# popup right above the item, centred on it; Escape and a click on the desktop close it; the
# settings window. At scale 2 as Plasma's display settings set it on X11 (kdeglobals' KScreen
# ScreenScaleFactors, which startplasma hands on as QT_SCREEN_SCALE_FACTORS, and Xft.dpi 192) on
# a 2560 × 1600 screen. Screenshots go to docs/ when VOLTARI_E2E_SHOTS=1. Needs root (a mount
# namespace for the fixture); exits 77 (skipped) where Plasma or root is missing. About 90 s.
#   tests/App/plasma-e2e.sh [build-dir [scale]]
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$repo/build/default}" && pwd)
scale=${2:-1}
stage=${VOLTARI_PLASMA_STAGE:-}

if [ -z "$stage" ]; then
  for tool in Xvfb kwin_x11 kded5 plasmashell plasma-apply-colorscheme xdotool gdbus dbus-run-session dbus-daemon unshare xrdb python3; do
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
  namespace_stage voltari-plasma-e2e
fi

# The session: Plasma's programs in the order startplasma starts them, each awaited on the bus.
work=$VOLTARI_PLASMA_WORK
fixture=$work/power_supply
screen=$DISPLAY popup_display=$DISPLAY
screen_width=$((1280 * scale))
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_CACHE_HOME="$work/home/.cache" XDG_RUNTIME_DIR="$work/runtime"
# Installed as the README says: the prefix's data first, as ~/.local/share would be.
export XDG_DATA_DIRS="$work/prefix/share:/usr/local/share:/usr/share"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export XDG_CURRENT_DESKTOP=KDE KDE_FULL_SESSION=true KDE_SESSION_VERSION=5 XDG_SESSION_TYPE=x11 LC_ALL=C.UTF-8
source "$repo/tests/App/plasma-lib.sh"

{ cat /usr/share/color-schemes/BreezeLight.colors; printf '\n[General]\nColorScheme=BreezeLight\n'; } >"$XDG_CONFIG_HOME/kdeglobals"
# No low battery notification at 9 %: Plasma shows it over the popup's corner (the notifications
# have tests of their own).
mkdir -p "$XDG_CONFIG_HOME/Voltari"
printf '[General]\nnotifiesLowBattery=false\n' >"$XDG_CONFIG_HOME/Voltari/Voltari.conf"
if [ "$scale" != 1 ]; then
  # As the display settings write it, and as startplasma and the fonts module apply it.
  printf '\n[KScreen]\nScaleFactor=%s\nScreenScaleFactors=screen=%s;\n' "$scale" "$scale" >>"$XDG_CONFIG_HOME/kdeglobals"
  printf '[General]\nforceFontDPI=%s\n' $((96 * scale)) >"$XDG_CONFIG_HOME/kcmfonts"
  export QT_SCREEN_SCALE_FACTORS="screen=$scale;"
  # (Xvfb runs with -noreset: a server without clients would drop the resource again.)
  echo "Xft.dpi: $((96 * scale))" | xrdb -nocpp -merge
  xrdb -query | grep -q "Xft.dpi:.$((96 * scale))" || fail "Xft.dpi did not take"
fi

pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
kwin_x11 >"$work/kwin.log" 2>&1 &
pids+=($!)
wait_until 30 "kwin_x11 on the bus" has_name org.kde.KWin
kded5 >"$work/kded.log" 2>&1 &
pids+=($!)
wait_until 30 "kded5 on the bus" has_name org.kde.kded5
# With the fixture UPower: PowerDevil too, as Plasma's autostart starts it, which Plasma's own
# battery applet reads.
powerdevil=/usr/lib/x86_64-linux-gnu/libexec/org_kde_powerdevil
if [ -n "${VOLTARI_UPOWER_STATE:-}" ] && [ -x "$powerdevil" ]; then
  "$powerdevil" >"$work/powerdevil.log" 2>&1 &
  pids+=($!)
  wait_until 30 "PowerDevil on the bus" has_name org.kde.Solid.PowerManagement
fi
plasmashell >"$work/plasma.log" 2>&1 &
pids+=($!)
wait_until 60 "plasmashell on the bus" has_name org.kde.plasmashell
wait_until 60 "the system tray as a StatusNotifier host" host_registered
# The panel: plasmashell's window across the screen's bottom.
panel_window() {
  local id
  for id in $(xdotool search --onlyvisible --class plasmashell 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id")"
    if [ "$WIDTH" -eq "$screen_width" ] && [ "$HEIGHT" -lt $((100 * scale)) ] && [ "$Y" -gt 0 ]; then
      echo "$Y $HEIGHT"
      return 0
    fi
  done
  return 1
}
wait_until 60 "the panel's window" panel_window
settle before
read -r panel_top panel_height < <(panel_window)
echo "panel: $panel_height px high from y $panel_top"
set_level 87
"$work/prefix/bin/voltari" >"$work/voltari.log" 2>&1 &
pids+=($!)
wait_until 20 "the item registered with the watcher" item_name
item=$(item_name)
item_shown() { shot item; python3 "$repo/tests/App/panel-pixels.py" find "$work/before.png" "$work/item.png" "$panel_top" "$panel_height"; }
wait_until 20 "the item in the panel" item_shown
locate_item

check_glyph light
check_popup light
xdotool key Escape
wait_until 5 "light: Escape closed the popup" popup_closed
# A click within 300 ms of the popup closing counts as the click that closed it.
sleep 0.5
xdotool mousemove $click click 1
wait_until 10 "the second click opened the popup" popup_open
xdotool mousemove $((300 * scale)) $((300 * scale)) click 1
wait_until 5 "a click on the desktop closed the popup" popup_closed
echo "light: Escape and a click on the desktop close the popup"

# Breeze Dark picked while Voltari runs, the settings window open: as the system settings do it
# (the file rewritten, every Plasma program told).
# The third menu entry: Settings.
gdbus call --session -d "$item" -o /MenuBar -m com.canonical.dbusmenu.Event 3 clicked '<"">' 0 >/dev/null
wait_until 10 "the settings window" xdotool search --onlyvisible --name "Voltari Settings"
settle settings-light
panel_colour() { python3 "$repo/tests/App/panel-pixels.py" measure "$work/$1.png" $box | sed 's/ glyph.*//'; }
light_panel=$(panel_colour settings-light)
plasma-apply-colorscheme BreezeDark >"$work/apply.log" 2>&1
panel_turned() { shot settings-dark; [ "$(panel_colour settings-dark)" != "$light_panel" ]; }
wait_until 20 "the panel turning dark" panel_turned
settle settings-dark
settings=$(xdotool search --onlyvisible --name "Voltari Settings" | head -1)
xdotool windowactivate --sync "$settings" 2>/dev/null || true
xdotool key Escape
wait_until 10 "Escape closed the settings window" bash -c '! xdotool search --onlyvisible --name "Voltari Settings"'
check_glyph dark
check_popup dark
xdotool key Escape
wait_until 5 "dark: Escape closed the popup" popup_closed

if [ -n "${VOLTARI_E2E_SHOTS:-}" ]; then
  # The tray's end of the panel, at twice its size at scale 1 and as it is at 2.
  # From left of Plasma's own battery applet, where the fixture UPower shows it.
  crop="$((screen_width - item_x + 100 * scale))x$panel_height+$((item_x - 100 * scale))+$panel_top"
  for shade in light dark; do
    for level in 87 9 none; do
      convert "$work/$shade-$level.png" -crop "$crop" +repage -scale "$((200 / scale))%" \
        "$repo/docs/plasma-x11-${scale}x-$shade-$level.png"
    done
    convert "$work/popup-$shade.png" -crop "$((560 * scale))x$((800 * scale - popup_y + 20 * scale))+$((screen_width - 560 * scale))+$((popup_y - 20 * scale))" \
      +repage -scale "$((100 / scale))%" "$repo/docs/plasma-x11-${scale}x-popup-$shade.png"
    convert "$work/settings-$shade.png" -scale "$((50 / scale))%" "$repo/docs/plasma-x11-${scale}x-settings-$shade.png"
  done
fi
echo "PASS ($SECONDS s)"

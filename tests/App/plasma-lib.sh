# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
#
# What the Plasma runs (plasma-e2e.sh on X11, plasma-wayland-e2e.sh) share, sourced inside their
# session: waiting on what Plasma itself says (bus names, the watcher's host, the panel's window,
# a screen that stopped changing) instead of fixed sleeps, the fixture battery, and the item judged
# from the panel's pixels (tests/App/panel-pixels.py). The caller sets `repo`, `work`, `fixture`,
# `scale` and `screen` (the X display screenshots come from); `shot NAME` writes $work/NAME.png.

fail() { echo "FAIL: $* (at $SECONDS s)"; exit 1; }

# zlib's fastest level: a 2560 × 1600 shot in a fraction of a second.
shot() { DISPLAY=$screen /usr/bin/import -window root -quality 10 "$work/$1.png"; }

# Polls `command` every 0.2 s for up to `seconds`; fails with `what` if it never succeeds.
wait_until() {  # seconds what command...
  local seconds=$1 what=$2 tries
  shift 2
  for ((tries = seconds * 5; tries > 0; tries--)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.2
  done
  fail "$what: not within $seconds s"
}

has_name() {  # a session bus name
  gdbus call --session -d org.freedesktop.DBus -o /org/freedesktop/DBus \
    -m org.freedesktop.DBus.NameHasOwner "$1" | grep -q true
}

watcher_property() {
  gdbus call --session -d org.kde.StatusNotifierWatcher -o /StatusNotifierWatcher \
    -m org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher "$1" 2>/dev/null
}
host_registered() { watcher_property IsStatusNotifierHostRegistered | grep -q true; }
item_name() { watcher_property RegisteredStatusNotifierItems | grep -o ':[0-9.]*' | head -1; }

# The screen as it is once plasmashell stops drawing (its applets load, its panel slides in, an
# icon fades over): three shots in a row, half a second apart, with the same pixels.
settle() {  # name
  local previous="" same=0 tries sum
  for ((tries = 80; tries > 0; tries--)); do
    shot "$1"
    sum=$(/usr/bin/identify -format '%#' "$work/$1.png")
    if [ "$sum" = "$previous" ]; then
      same=$((same + 1))
      [ "$same" -ge 2 ] && return 0
    else
      same=0
    fi
    previous=$sum
    sleep 0.5
  done
  fail "the screen never stopped changing ($1)"
}

# Plasma's own battery applet reads UPower: where the run started the fixture UPower
# (VOLTARI_UPOWER_STATE), each change of the fixture reaches it too.
sync_battery() {
  [ -z "${VOLTARI_UPOWER_STATE:-}" ] || /usr/bin/python3 "$repo/tests/App/upower-fixture.py" sync "$VOLTARI_UPOWER_STATE"
}
set_level() {  # percent: capacity and energy as the kernel gives them
  echo "$1" >"$fixture/BAT0/capacity"
  echo $((52260000 * $1 / 100)) >"$fixture/BAT0/energy_now"
  sync_battery
}

measure() { python3 "$repo/tests/App/panel-pixels.py" measure "$work/$1.png" $box; }
field() { sed -n "s/.* $1 \([0-9.]*\).*/\1/p"; }

# What the item tells its host in its tooltip ("87%", "No battery"): Voltari has read the battery.
item_says() {
  gdbus call --session -d "$item" -o /StatusNotifierItem -m org.freedesktop.DBus.Properties.Get \
    org.kde.StatusNotifierItem ToolTip 2>/dev/null | grep -qE -- "(^|[^0-9])$1"
}
# The panel once the item says `text` and the panel has drawn it.
level_shot() {  # name, text
  wait_until 10 "the item saying \"$2\" ($1)" item_says "$2"
  settle "$1"
}

# Where the item is, once it shows 87 %: of what changed in the panel when Voltari started (the
# icons left of it move aside), the group at the columns where its fill changes between 87 % and
# 50 % (Plasma's own applet is not told of that change). Sets `fill_x`, `box` (the item and the
# panel's rows around it), `glyph_box` (the item and a pixel around it) and `click`.
locate_item() {
  local fx fw bx by bw bh
  level_shot light-87 "87%"
  echo 50 >"$fixture/BAT0/capacity"
  echo $((52260000 / 2)) >"$fixture/BAT0/energy_now"
  level_shot locate-50 "50%"
  read -r fx _ fw _ < <(python3 "$repo/tests/App/panel-pixels.py" find "$work/locate-50.png" "$work/light-87.png" "$panel_top" "$panel_height") ||
    fail "no part of the panel changed between 87 % and 50 %"
  fill_x=$((fx + fw / 2))
  set_level 87
  level_shot light-87 "87%"
  read -r bx by bw bh < <(python3 "$repo/tests/App/panel-pixels.py" find "$work/before.png" "$work/light-87.png" "$panel_top" "$panel_height" "$fill_x") ||
    fail "the item is not where its fill changed"
  echo "item: ${bw}x$bh at ($bx, $by), its fill changing at x $fill_x"
  item_x=$bx
  box="$((bx - 3 * scale)) $panel_top $((bw + 6 * scale)) $panel_height"
  glyph_box="$((bx - 1)) $((by - 1)) $((bw + 2)) $((bh + 2))"
  click="$((bx + bw / 2)) $((by + bh / 2))"
}

# The item where locate_item found it (Plasma orders its tray by title: one that changed with
# the battery moved the item across its neighbours).
in_place() {  # shot name
  local x
  read -r x _ < <(python3 "$repo/tests/App/panel-pixels.py" find "$work/before.png" "$work/$1.png" "$panel_top" "$panel_height" "$fill_x") ||
    fail "$1: the item left its place"
  # A pixel of antialiasing either way at scale 2; a hop is an icon's width.
  [ "$x" -ge $((item_x - scale)) ] && [ "$x" -le $((item_x + scale)) ] || fail "$1: the item moved from x $item_x to $x"
}

# The glyph on its panel at 87 %, 50 %, 9 %, 0 % and with no battery (`box` set to the item and
# the panel's rows around it, `light` or `dark`): legible, the glyph and not the application icon,
# its fill changing, red when low, an empty battery unlike none, crisp at scale 1 (`glyph_box`:
# the item's own box and a pixel around it).
check_glyph() {  # shade
  local shade=$1 at87 at50 at9 at0 none
  level_shot "$shade-87" "87%"; in_place "$shade-87"
  at87=$(measure "$shade-87"); echo "$shade 87 %: $at87"
  set_level 50; level_shot "$shade-50" "50%"; in_place "$shade-50"
  at50=$(measure "$shade-50"); echo "$shade 50 %: $at50"
  set_level 9; level_shot "$shade-9" "9%"; in_place "$shade-9"
  at9=$(measure "$shade-9"); echo "$shade 9 %: $at9"
  set_level 0; level_shot "$shade-0" "0%"; in_place "$shade-0"
  at0=$(measure "$shade-0"); echo "$shade 0 %: $at0"
  mv "$fixture/BAT0" "$work/BAT0.away"
  sync_battery
  level_shot "$shade-none" "No battery"; in_place "$shade-none"
  none=$(measure "$shade-none"); echo "$shade no battery: $none"
  mv "$work/BAT0.away" "$fixture/BAT0"
  set_level 87
  level_shot "$shade-back" "87%"
  python3 -c "import sys; sys.exit(0 if float('$(echo "$at87" | field contrast)') >= 4.5 else 1)" ||
    fail "$shade: the glyph is below 4.5:1 on its panel: $at87"
  [ "$(echo "$at87" | field green)" -eq 0 ] || fail "$shade: the panel shows the green application icon"
  [ "$(echo "$at87" | field ink)" != "$(echo "$at50" | field ink)" ] || fail "$shade: 87 % and 50 % look the same"
  [ "$(echo "$at87" | field red)" -eq 0 ] || fail "$shade: 87 % shows red"
  [ "$(echo "$at9" | field red)" -gt 0 ] || fail "$shade: 9 % shows no red"
  # The red glyph as a graphic: 3:1 at least on the panel as drawn (Plasma's translucent panel
  # is darker than the scheme's window colour the red is chosen against: 4.0:1 on Breeze Light).
  python3 -c "import sys; sys.exit(0 if float('$(echo "$at9" | field contrast)') >= 3.0 else 1)" ||
    fail "$shade: the red at 9 % is below 3:1 on its panel: $at9"
  [ "$(echo "$at0" | field ink)" != "$(echo "$none" | field ink)" ] || fail "$shade: an empty battery looks like no battery"
  # Crisp: at scale 1 the picture drawn for the panel's slot, no outline smeared over two rows;
  # at scale 2 the vector glyph's antialiasing is expected.
  # Counted over the glyph's own box and a pixel around it: the panel's rows above and below
  # have a gradient of their own.
  if [ "$scale" = 1 ]; then
    local crisp
    crisp=$(python3 "$repo/tests/App/panel-pixels.py" measure "$work/$shade-87.png" $glyph_box)
    echo "$shade 87 %, the glyph alone: $crisp"
    [ "$(echo "$crisp" | field soft)" -le 4 ] || fail "$shade: the glyph is soft: $crisp"
  fi
}

# The popup's window on `popup_display` (X11 or XWayland) as X, Y, WIDTH and HEIGHT, if open.
popup_geometry() {
  local id
  id=$(DISPLAY=$popup_display xdotool search --onlyvisible --name '^Voltari$' 2>/dev/null | head -1)
  [ -n "$id" ] || return 1
  DISPLAY=$popup_display xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y|WIDTH|HEIGHT)='
}
popup_open() { popup_geometry >/dev/null; }
popup_closed() { ! popup_geometry >/dev/null; }

# A real click on the item's middle: the popup opens right above it, centred on it, in the same
# units at either scale (`panel_top` is the panel's first row, device pixels).
check_popup() {  # shade
  local shade=$1 geometry X Y WIDTH HEIGHT centre offset gap
  xdotool mousemove $click click 1
  wait_until 10 "$shade: a click on the item opened no popup" popup_open
  # Its first frame drawn (the dashboard repaints every 2 s with the live figures, so it never
  # stands still for settle).
  sleep 1
  shot "popup-$shade"
  geometry=$(popup_geometry)
  eval "$geometry"
  local click_x=${click%% *}
  centre=$((X + WIDTH / 2))
  offset=$((centre > click_x ? centre - click_x : click_x - centre))
  gap=$((panel_top - Y - HEIGHT))
  echo "$shade popup: ${WIDTH}x$HEIGHT at ($X, $Y); its centre $offset px from the click at x $click_x, $gap px above the panel"
  # On the panel's edge (kwin's work area ends there) or a few points above it, centred on the
  # item unless the screen's edge pushed it aside: the device/logical mix-up put it hundreds of
  # pixels away.
  [ "$gap" -ge 0 ] && [ "$gap" -le $((8 * scale)) ] || fail "$shade: the popup is $gap px above the panel"
  [ "$X" -le "$click_x" ] && [ $((X + WIDTH)) -ge "$click_x" ] || fail "$shade: the popup does not span the item"
  [ $((X + WIDTH)) -ge $((screen_width - 2 * scale)) ] || [ "$offset" -le $((2 * scale)) ] ||
    fail "$shade: the popup's centre is $offset px from the item"
  popup_size="${WIDTH}x$HEIGHT" popup_x=$X popup_y=$Y
}

# The stage in the run's own mount namespace, as root: Voltari installed into a throwaway prefix
# under /tmp/NAME.XXXXXX, the fixture battery bound over /sys/class/power_supply, a system bus of
# the run's own, Xvfb at the run's scale, then the session stage on a private session bus. A
# caller's `before_display` runs first, with `work` set. Exits with the session's status.
namespace_stage() {  # NAME
  work=$(mktemp -d "/tmp/$1.XXXXXX")
  [ -n "${VOLTARI_E2E_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
  cmake --install "$build" --prefix "$work/prefix" >/dev/null
  cp -r "$repo/tests/fixtures/sysfs/acpi-energy-discharging/class/power_supply" "$work/power_supply"
  mount --bind "$work/power_supply" /sys/class/power_supply
  # A system bus of our own: Plasma's services find nothing of the machine's on it. For the
  # screenshots, the fixture UPower on it, so that Plasma's own battery applet shows the same
  # battery beside the item (where tests/App/upower-fixture.py and its packages are there).
  system_bus=""
  if [ -n "${VOLTARI_E2E_SHOTS:-}" ] && [ -f "$repo/tests/App/upower-fixture.py" ] &&
      exports=$(/usr/bin/python3 "$repo/tests/App/upower-fixture.py" start "$work/upower" "$work/power_supply" $$); then
    eval "$exports"
    export VOLTARI_UPOWER_STATE="$work/upower"
  else
    cat >"$work/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
   "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>system</type><listen>unix:path=$work/system_bus</listen>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
    system_bus=$(dbus-daemon --config-file="$work/system.conf" --fork --print-pid)
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/system_bus"
  fi
  ! declare -F before_display >/dev/null || before_display
  exec {display_fd}<> <(:)
  Xvfb -displayfd "$display_fd" -screen 0 "$((1280 * scale))x$((800 * scale))x24" -nolisten tcp -noreset \
    >"$work/xvfb.log" 2>&1 &
  server=$!
  trap 'kill "$server" $system_bus 2>/dev/null; wait "$server" 2>/dev/null; [ -n "${VOLTARI_E2E_KEEP:-}" ] || rm -rf "$work"' EXIT
  read -r -t 10 display <&"$display_fd" || { echo "FAIL: Xvfb did not start"; exit 1; }
  status=0
  DISPLAY=":$display" VOLTARI_PLASMA_STAGE=session VOLTARI_PLASMA_WORK="$work" \
    dbus-run-session -- bash "$0" "$build" "$scale" || status=$?
  [ -z "${VOLTARI_E2E_KEEP:-}" ] || echo "shots and logs in $work"
  exit $status
}

#!/usr/bin/env bash
# The voltari executable on a real X server (Xvfb) and a private session bus:
#  1. with no tray host the dashboard opens as the window "Voltari", 380 × 550;
#  2. a second start hands over to the first and exits 0;
#  3. --preview-window gives the window "Voltari Preview", 380 × 550;
#  4. SIGTERM ends it within a second;
#  5. with xfce4-panel as the host (when installed): no window at start, a click on the item
#     opens the dashboard popup, a second click closes it.
# Usage: shell-e2e.sh VOLTARI [SCREENSHOT-DIR]   (run inside xvfb-run and dbus-run-session)
set -uo pipefail
voltari=$1
shots=${2:-}
failures=0
# Nothing of this run reaches the user's own configuration (the panel writes its own).
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch XDG_CONFIG_HOME=$scratch/config XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
shot() { [ -n "$shots" ] && /usr/bin/import -window root "$shots/$1"; }

# The visible windows titled exactly $1, waiting up to 5 s for one.
find_window() {
  for _ in $(seq 50); do
    local id
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  return 1
}

expect_size() {  # window title, expected WxH
  local id geometry
  if ! id=$(find_window "$1"); then fail "no window \"$1\""; return; fi
  geometry=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
  [ "$geometry" = "$2" ] || fail "\"$1\" is $geometry, expected $2"
}

stop_within_a_second() {  # pid
  local start=$(date +%s%N)
  kill -TERM "$1"
  wait "$1"
  local status=$? elapsed=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$status" -eq 0 ] || fail "exit status $status after SIGTERM"
  [ "$elapsed" -lt 1000 ] || fail "SIGTERM took $elapsed ms"
}

# 1-2: no host.
"$voltari" & app=$!
expect_size Voltari 380x550
shot no-host-window.png
"$voltari"; status=$?
[ "$status" -eq 0 ] || fail "second start exited $status"
[ "$(xdotool search --onlyvisible --name '^Voltari$' | wc -l)" -eq 1 ] || fail "second start opened a window of its own"
# 3: the running one shows its preview window when the second start asks for it.
"$voltari" --preview-window; status=$?
[ "$status" -eq 0 ] || fail "second start with --preview-window exited $status"
expect_size "Voltari Preview" 380x550
# 4
stop_within_a_second "$app"

# 3 again, as the first start.
"$voltari" --preview-window & app=$!
expect_size "Voltari Preview" 380x550
shot preview-window.png
stop_within_a_second "$app"

# 5: a real panel.
if command -v xfce4-panel >/dev/null; then
  XFCE_PANEL_MIGRATE_DEFAULT=1 xfce4-panel --disable-wm-check >/dev/null 2>&1 & panel=$!
  sleep 3
  "$voltari" & app=$!
  sleep 3
  if xdotool search --onlyvisible --name '^Voltari$' >/dev/null 2>&1; then fail "a window opened although a host shows the item"; fi
  # The item: the battery glyph in the panel's status area, the rightmost icon before the clock.
  item_x=${VOLTARI_E2E_ITEM_X:-1155}
  xdotool mousemove "$item_x" 12 click 1
  expect_size Voltari 380x550
  shot tray-popup.png
  xdotool mousemove "$item_x" 12 click 1
  sleep 1
  if xdotool search --onlyvisible --name '^Voltari$' >/dev/null 2>&1; then fail "a second click left the popup open"; fi
  stop_within_a_second "$app"
  kill "$panel" 2>/dev/null
fi

[ "$failures" -eq 0 ] && echo "shell end-to-end: all passed"
exit "$failures"

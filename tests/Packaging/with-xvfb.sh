#!/usr/bin/env bash
# Runs a command against a fresh Xvfb of its own. The server picks a free display itself
# (-displayfd), so parallel tests never race for one as `xvfb-run -a` can.
#   with-xvfb.sh <command> [arguments...]
set -uo pipefail
exec {display_fd}<> <(:)
Xvfb -displayfd "$display_fd" -screen 0 1280x800x24 -nolisten tcp &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null' EXIT
display=""
read -r -t 10 display <&"$display_fd" || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=":$display" "$@"

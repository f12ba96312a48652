#!/usr/bin/env bash
# Runs a command in a bare desktop session: an empty environment, a fresh home and runtime
# directory under <dir>, no session bus, no system bus (so no power-profiles-daemon), and an X
# server of its own with no tray host. NAME=value arguments before the command add to the
# environment (LANG is C.UTF-8 unless given).
#   bare-session.sh <dir> [NAME=value...] <command> [arguments...]
set -euo pipefail
dir=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
variables=()
while [ $# -gt 0 ] && [[ $1 == [A-Za-z_]*=* ]]; do
  variables+=("$1")
  shift
done
mkdir -p "$dir/home" "$dir/runtime"
chmod 700 "$dir/runtime"
exec env -i PATH=/usr/bin:/bin HOME="$dir/home" XDG_RUNTIME_DIR="$dir/runtime" LANG=C.UTF-8 \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent \
  "${variables[@]}" bash "$here/with-xvfb.sh" "$@"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Checks an installed Voltari tree and runs its programs from there.
#   check-installed-tree.sh <prefix> <fixtures dir> <tray app built: 0|1> <project version>
set -euo pipefail
prefix=$1 fixtures=$2 with_tray_app=$3 version=$4

here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }

expected=(
  bin/voltari-cli
  share/applications/voltari.desktop
  share/metainfo/org.voltari.voltari.metainfo.xml
  share/icons/hicolor/scalable/apps/voltari.svg
  share/icons/hicolor/48x48/apps/voltari.png
  share/icons/hicolor/256x256/apps/voltari.png
)
if [ "$with_tray_app" = 1 ]; then expected+=(bin/voltari); fi
for f in "${expected[@]}"; do
  [ -f "$prefix/$f" ] || fail "$prefix/$f is missing"
done
for f in bin/voltari-cli bin/voltari; do
  if [ -e "$prefix/$f" ] && [ ! -x "$prefix/$f" ]; then fail "$prefix/$f is not executable"; fi
done
# Only the two programs: no test, benchmark or preview tool is installed with them.
pages=(voltari-cli)
if [ "$with_tray_app" = 1 ]; then pages+=(voltari); fi
for page in "${pages[@]}"; do
  compgen -G "$prefix/share/man/man1/$page.1*" >/dev/null || fail "no manual page $page(1)"
done
programs=$(cd "$prefix/bin" && ls | tr '\n' ' ')
[ "$programs" = "$([ "$with_tray_app" = 1 ] && echo "voltari voltari-cli " || echo "voltari-cli ")" ] \
  || fail "bin/ holds: $programs"

desktop-file-validate "$prefix/share/applications/voltari.desktop"
# validate-tree also checks that the metainfo's launchable names an installed desktop file.
appstreamcli validate-tree --no-net "$prefix"

# The programs run from the tree, started outside the build tree.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
printed=$("$prefix/bin/voltari-cli" --version)
[[ $printed == "voltari-cli $version"* ]] || fail "--version printed: $printed"
refresh=$("$prefix/bin/voltari-cli" --count 1 --sysfs-root "$fixtures/sysfs/acpi-energy-discharging")
echo "$refresh"
[[ $refresh == *Charge*73* ]] || fail "one refresh of the fixture battery (73 %) expected"
if [ "$with_tray_app" = 1 ]; then
  # No buses, no tray host, and on this machine no battery: the tray application must start
  # and show its window.
  bash "$here/bare-session.sh" "$work/session" bash "$here/bare-start.sh" "$prefix/bin/voltari" \
    > "$work/bare-start.log" 2>&1 || { cat "$work/bare-start.log" >&2; fail "voltari did not start on a bare session"; }
  cat "$work/bare-start.log"
fi
echo "installed tree OK: $printed"

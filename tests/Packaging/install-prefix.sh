#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# `cmake --install` into a fresh prefix whose path has a space, then checks the tree, and that
# the login item written from the prefix starts the program installed there.
#   install-prefix.sh <build dir> <fixtures dir> <tray app built: 0|1> <project version> <login item probe>
set -euo pipefail
build=$1 fixtures=$2 with_tray_app=$3 version=$4 probe=$5
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix="$work/opt/Voltari Test"
cmake --install "$build" --prefix "$prefix" >/dev/null
bash "$here/check-installed-tree.sh" "$prefix" "$fixtures" "$with_tray_app" "$version"

# The probe registers the login item through the composition root, as the settings switch
# does; run from the prefix, the entry must name the prefix's file, quoted for the space.
install -m 0755 "$probe" "$prefix/bin/voltari-login-item-probe"
XDG_CONFIG_HOME="$work/config" "$prefix/bin/voltari-login-item-probe"
entry="$work/config/autostart/voltari.desktop"
cat "$entry"
desktop-file-validate "$entry"
grep -qxF "Exec=\"$prefix/bin/voltari-login-item-probe\"" "$entry" || fail "Exec does not name the installed program"
grep -qxF "TryExec=$prefix/bin/voltari-login-item-probe" "$entry" || fail "TryExec does not name the installed program"
if [ "$with_tray_app" = 1 ]; then
  # The same through the installed tray application's own settings switch, in German: the
  # settings window's title shows that the translations travel with the program.
  rm -rf "$work/config"
  bash "$here/bare-session.sh" "$work/session" LANG=de_DE.UTF-8 XDG_CONFIG_HOME="$work/config" \
    bash "$here/login-item-e2e.sh" "$prefix/bin/voltari" Voltari-Einstellungen \
    || fail "the German settings switch did not register the login item"
  grep -qxF "Exec=\"$prefix/bin/voltari\"" "$entry" || fail "Exec does not name the installed voltari"
  grep -qxF "TryExec=$prefix/bin/voltari" "$entry" || fail "TryExec does not name the installed voltari"
fi
# What a systemd session makes of the entry at login: a unit starting the installed program.
generator=/usr/lib/systemd/user-generators/systemd-xdg-autostart-generator
if [ -x "$generator" ]; then
  mkdir -p "$work/units"
  XDG_CONFIG_HOME="$work/config" XDG_CONFIG_DIRS=/nonexistent "$generator" "$work/units" "$work/units" "$work/units"
  started=$([ "$with_tray_app" = 1 ] && echo voltari || echo voltari-login-item-probe)
  grep -qxF "ExecStart=:\"$prefix/bin/$started\"" "$work/units/app-voltari@autostart.service" \
    || fail "systemd's autostart generator made no unit starting $prefix/bin/$started"
fi
echo "install OK"

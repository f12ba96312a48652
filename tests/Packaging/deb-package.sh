#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Builds the .deb with CPack, lists it, checks its control fields, unpacks it into a throwaway
# root and runs the programs from there.
#   deb-package.sh <build dir> <fixtures dir> <tray app built: 0|1> <project version>
set -euo pipefail
build=$1 fixtures=$2 with_tray_app=$3 version=$4
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# -B keeps CPack's staging tree out of the build tree, so parallel runs do not meet.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >/dev/null
debs=("$work"/out/voltari_*.deb)
[ -f "${debs[0]}" ] && [ ${#debs[@]} -eq 1 ] || fail "expected one voltari_*.deb, got: ${debs[*]}"
deb=${debs[0]}
echo "== $(basename "$deb")"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = voltari ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version) is not the project's $version"
[[ $(field Depends) == *libqt6core6* ]] || fail "Depends lacks the Qt library found by shlibdeps: $(field Depends)"
[[ $(field Recommends) == *power-profiles-daemon* ]] || fail "Recommends lacks power-profiles-daemon"
if [ "$with_tray_app" = 1 ]; then
  [[ $(field Depends) == *libqt6svg6* ]] || fail "Depends lacks the SVG icon engine: $(field Depends)"
fi
# Everything lives under /usr; nothing in the package reaches outside it.
if dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '^\./$' | grep -v '^\./usr/'; then
  fail "files outside /usr"
fi

dpkg -x "$deb" "$work/root"
bash "$here/check-installed-tree.sh" "$work/root/usr" "$fixtures" "$with_tray_app" "$version"
echo "deb OK"

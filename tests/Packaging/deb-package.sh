#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Builds the Debian package from a copy of the source tree with dpkg-buildpackage, runs lintian
# and hardening-check on it, checks its control fields, unpacks it into a throwaway root and runs
# the programs from there. Exits 77 (skipped) where the Debian tools are not installed.
#   deb-package.sh <source dir> <build dir> <fixtures dir> <tray app built: 0|1> <project version>
set -euo pipefail
source_dir=$1 build_dir=$2 fixtures=$3 with_tray_app=$4 version=$5
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in dpkg-buildpackage dh lintian hardening-check; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

# The package builds in its own copy, so the checkout stays as it is; always at the same place,
# so that the compiler cache knows the next run's commands. Nothing of it stays behind.
work="$build_dir/deb-package"
rm -rf "$work"
trap 'rm -rf "$work"' EXIT
tree="$work/voltari-$version"
mkdir -p "$tree"
tar -C "$source_dir" --exclude=./build --exclude=./.git --exclude='./obj-*' -cf - . | tar -C "$tree" -xf -
echo "== dpkg-buildpackage"
# The compiler cache, where there is one, keeps repeated runs short; CI has none.
launcher=()
if command -v ccache >/dev/null; then
  # Named outright: debhelper points HOME at a fresh directory, where ccache would start empty.
  launcher=(CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR="$(ccache --get-config cache_dir)")
fi
(cd "$tree" && env "${launcher[@]}" DEB_BUILD_OPTIONS="parallel=4" dpkg-buildpackage -us -uc -b) \
  > "$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; fail "dpkg-buildpackage failed"; }
grep -E 'warning:' "$work/build.log" || true

deb="$work/voltari_${version}-1_amd64.deb"
[ -f "$deb" ] || fail "no $(basename "$deb"): $(ls "$work")"
[ -f "$work/voltari-dbgsym_${version}-1_amd64.deb" ] || fail "no debug symbols package"
echo "== $(basename "$deb")"
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"

field() { dpkg-deb --field "$deb" "$1"; }
[ "$(field Package)" = voltari ] || fail "Package is $(field Package)"
[ "$(field Version)" = "$version-1" ] || fail "Version $(field Version) is not the project's $version with a revision"
[[ $(field Depends) == *libqt6core6* ]] || fail "Depends lacks the Qt library found by shlibdeps: $(field Depends)"
[[ $(field Recommends) == *power-profiles-daemon* ]] || fail "Recommends lacks power-profiles-daemon"
[[ $(field Maintainer) == "The Voltari developers <"*@*">" ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Homepage)" ] || fail "no Homepage"
if [ "$with_tray_app" = 1 ]; then
  [[ $(field Depends) == *libqt6svg6* ]] || fail "Depends lacks the SVG icon engine: $(field Depends)"
fi
# Everything lives under /usr; nothing in the package reaches outside it.
if dpkg-deb --contents "$deb" | awk '{print $6}' | grep -v '^\./$' | grep -v '^\./usr/'; then
  fail "files outside /usr"
fi

echo "== lintian"
lintian -I --pedantic --fail-on error,warning "$work"/voltari_*.changes | tee "$work/lintian.txt" \
  || fail "lintian reports an error or a warning"
# Every informational tag that remains is explained in docs/packaging.md.
for tag in $(awk '/^I: /{print $3}' "$work/lintian.txt" | sort -u); do
  grep -q -- "\`$tag\`" "$source_dir/docs/packaging.md" || fail "lintian's $tag is not explained in docs/packaging.md"
done

dpkg-deb -x "$deb" "$work/root"
echo "== hardening-check"
# Not control-flow protection: Debian 12's C start files (crt1.o) carry no IBT/SHSTK property, so
# no program linked there has it, /usr/bin/ls included.
hardening-check --nocfprotection "$work/root/usr/bin/voltari-cli" $([ "$with_tray_app" = 1 ] && echo "$work/root/usr/bin/voltari") \
  || fail "hardening-check"
[ -f "$work/root/usr/share/doc/voltari/copyright" ] || fail "no copyright file"
bash "$here/check-installed-tree.sh" "$work/root/usr" "$fixtures" "$with_tray_app" "$version"
echo "deb OK"

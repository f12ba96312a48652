#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Builds the Debian source package and both binary packages from a copy of the source tree with
# dpkg-buildpackage, checks that the build ran the tests and left the tree clean, runs lintian
# and hardening-check on them, checks its control fields, unpacks it into a throwaway root and runs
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
echo "== dpkg-buildpackage -S and -b"
# The compiler cache, where there is one, keeps repeated runs short; CI has none.
launcher=()
if command -v ccache >/dev/null; then
  # Named outright: debhelper points HOME at a fresh directory, where ccache would start empty.
  launcher=(CMAKE_CXX_COMPILER_LAUNCHER=ccache CCACHE_DIR="$(ccache --get-config cache_dir)")
fi
listing() { (cd "$tree" && find . -printf '%p %s\n' | sort); }
listing > "$work/tree-before"
(cd "$tree" && dpkg-buildpackage -us -uc -S) > "$work/source.log" 2>&1 \
  || { tail -40 "$work/source.log" >&2; fail "dpkg-buildpackage -S failed"; }
(cd "$tree" && env "${launcher[@]}" DEB_BUILD_OPTIONS="parallel=4" dpkg-buildpackage -us -uc -b) \
  > "$work/build.log" 2>&1 || { tail -40 "$work/build.log" >&2; fail "dpkg-buildpackage failed"; }
grep -E 'warning:' "$work/build.log" || true
# dh_auto_test ran the tests that need no session, and they passed.
grep -E '^[0-9]+% tests passed, 0 tests failed out of [0-9]+' "$work/build.log" \
  || { grep -A3 -E 'dh_auto_test|tests failed' "$work/build.log" | tail -20 >&2; fail "dh_auto_test ran no tests"; }
tests_run=$(sed -n 's/^100% tests passed, 0 tests failed out of \([0-9]*\)/\1/p' "$work/build.log")
[ "${tests_run:-0}" -ge 100 ] || fail "dh_auto_test ran only ${tests_run:-0} tests"
# The tree is as it was once debian/rules clean has run: nothing of the build stays.
(cd "$tree" && debian/rules clean) > "$work/clean.log" 2>&1 || { cat "$work/clean.log" >&2; fail "clean failed"; }
listing > "$work/tree-after"
diff "$work/tree-before" "$work/tree-after" >&2 || fail "the build left files behind or changed some"

tarball="$work/voltari_${version}.tar.xz"
[ -f "$tarball" ] && [ -f "$work/voltari_${version}.dsc" ] || fail "no source package: $(ls "$work")"
if tar -tJf "$tarball" | grep -E '(^|/)(\.git|build|obj-[^/]*)(/|$)'; then fail "the source package holds build or VCS files"; fi
deb="$work/voltari_${version}_amd64.deb"
cli_deb="$work/voltari-cli_${version}_amd64.deb"
for f in "$deb" "$cli_deb" "$work/voltari-dbgsym_${version}_amd64.deb" "$work/voltari-cli-dbgsym_${version}_amd64.deb"; do
  [ -f "$f" ] || fail "no $(basename "$f"): $(ls "$work")"
done
for f in "$deb" "$cli_deb"; do
  echo "== $(basename "$f")"
  dpkg-deb --info "$f"
  dpkg-deb --contents "$f"
done

field() { dpkg-deb --field "${2:-$deb}" "$1"; }
[ "$(field Package)" = voltari ] || fail "Package is $(field Package)"
[ "$(field Package "$cli_deb")" = voltari-cli ] || fail "Package is $(field Package "$cli_deb")"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version) is not the project's $version"
[[ $(field Depends) == *"voltari-cli (= $version)"* ]] || fail "voltari does not depend on this voltari-cli: $(field Depends)"
[[ $(field Depends "$cli_deb") == *libqt6core6* ]] || fail "Depends lacks the Qt library found by shlibdeps: $(field Depends "$cli_deb")"
[[ $(field Recommends) == *power-profiles-daemon* ]] || fail "Recommends lacks power-profiles-daemon"
[[ $(field Maintainer) == "The Voltari developers <"*@*">" ]] || fail "Maintainer: $(field Maintainer)"
[ -n "$(field Homepage)" ] || fail "no Homepage"
if [ "$with_tray_app" = 1 ]; then
  [[ $(field Depends) == *libqt6svg6* ]] || fail "Depends lacks the SVG icon engine: $(field Depends)"
fi
# voltari-cli installs without Qt's graphical libraries: none in what its dependencies pull in.
closure=$(field Depends "$cli_deb" | tr ',' '\n' | sed -e 's/(.*//' -e 's/|.*//' -e 's/[[:space:]]//g' | grep -v '^$' \
          | xargs apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks \
                  --no-replaces --no-enhances 2>/dev/null | grep -v '^ ' | sort -u)
[ -n "$closure" ] || fail "apt-cache found none of voltari-cli's dependencies"
if echo "$closure" | grep -E '^libqt6(gui|widgets|svg)6'; then fail "voltari-cli pulls in Qt's graphical libraries"; fi
echo "voltari-cli pulls in $(echo "$closure" | wc -l) packages, none of Qt Gui, Widgets or Svg"
# Everything lives under /usr but the systemd units and the charge limit's sleep hook, which
# Debian 12 keeps in /lib.
for f in "$deb" "$cli_deb"; do
  if dpkg-deb --contents "$f" | awk '{print $6}' | grep -v '^\./$' | grep -v -e '^\./usr/' -e '^\./lib/$' \
       -e '^\./lib/systemd/$' -e '^\./lib/systemd/system/$' -e '^\./lib/systemd/system/voltari-metrics\.service$' \
       -e '^\./lib/systemd/system/voltari-charge-limit\.service$' -e '^\./lib/systemd/system-sleep/$' \
       -e '^\./lib/systemd/system-sleep/voltari-charge-limit$'; then
    fail "$(basename "$f"): files outside /usr"
  fi
done
# (Listings read whole first: grep -q would end the pipe early, and pipefail then fails it.)
cli_files=$(dpkg-deb --contents "$cli_deb" | awk '{print $6}')
tray_files=$(dpkg-deb --contents "$deb" | awk '{print $6}')
grep -qx '\./lib/systemd/system/voltari-metrics\.service' <<<"$cli_files" || fail "voltari-cli lacks the metrics service"
grep -q '/man1/voltari-cli\.1' <<<"$cli_files" || fail "voltari-cli lacks its manual page"
grep -q '/man1/voltari\.1' <<<"$tray_files" || fail "voltari lacks its manual page"
if grep -E 'bin/voltari-cli|voltari-cli\.1|systemd' <<<"$tray_files"; then fail "voltari holds voltari-cli's files"; fi
# Installed, the service is neither enabled nor started: debhelper's "don't enable" form, which
# enables it again on an upgrade only where the administrator had (`debian-installed`).
postinst=$(dpkg-deb --ctrl-tarfile "$cli_deb" | tar -xOf - ./postinst)
grep -q "deb-systemd-helper debian-installed 'voltari-metrics.service'" <<<"$postinst" \
  || { echo "$postinst" >&2; fail "installing voltari-cli enables the service"; }
if grep -E 'deb-systemd-invoke' <<<"$postinst"; then fail "installing voltari-cli starts the service"; fi

echo "== lintian"
lintian -I --pedantic --fail-on error,warning "$work/voltari_${version}_source.changes" "$work"/voltari_*_amd64.changes \
  | tee "$work/lintian.txt" || fail "lintian reports an error or a warning"
# Every informational tag that remains is explained in docs/packaging.md.
for tag in $(awk '/^I: /{print $3}' "$work/lintian.txt" | sort -u); do
  grep -q -- "\`$tag\`" "$source_dir/docs/packaging.md" || fail "lintian's $tag is not explained in docs/packaging.md"
done

dpkg-deb -x "$deb" "$work/root"
dpkg-deb -x "$cli_deb" "$work/root"
echo "== hardening-check"
# Not control-flow protection: Debian 12's C start files (crt1.o) carry no IBT/SHSTK property, so
# no program linked there has it, /usr/bin/ls included.
hardening-check --nocfprotection "$work/root/usr/bin/voltari-cli" $([ "$with_tray_app" = 1 ] && echo "$work/root/usr/bin/voltari") \
  || fail "hardening-check"
if [ "$with_tray_app" = 1 ]; then
  # The guard that counts a D-Bus request's lists before QtDBus reads them is the executable's own
  # dbus_connection_add_filter (src/App/DBusRequestGuard.cpp): it must be exported to be reached.
  exported=$(nm -D --defined-only "$work/root/usr/bin/voltari")
  grep -qw dbus_connection_add_filter <<<"$exported" || fail "voltari does not export dbus_connection_add_filter"
fi
[ -f "$work/root/usr/share/doc/voltari/copyright" ] && [ -f "$work/root/usr/share/doc/voltari-cli/copyright" ] \
  || fail "no copyright file"
bash "$here/check-installed-tree.sh" "$work/root/usr" "$fixtures" "$with_tray_app" "$version"
echo "deb OK"

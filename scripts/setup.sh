#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Installs the Debian 12 packages of the groups named; skips what is present, so a second run
# installs nothing.
#   scripts/setup.sh build       what building and running Voltari needs (scripts/run.sh)
#   scripts/setup.sh             the default groups: build, test, package and fuzz (scripts/test.sh)
#   scripts/setup.sh desktops    the Plasma and GNOME sessions some end-to-end runs start (over a gigabyte: by hand, not in CI)
set -euo pipefail

# build: what the programs need to build and run: debian/control's Build-Depends, but
# build-essential, which Debian's build tools always have (DebianPackageFields checks that the
# two agree). The -dev packages bring the libraries the programs run with.
build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev libicu-dev libxcb1-dev libsqlite3-dev libdbus-1-dev
)
# What the tests the package build runs need: debian/control's Build-Depends marked <!nocheck>
# (DebianPackageFields checks that the two agree).
check_packages=(
  libgtest-dev libgmock-dev
)
# test: the unit tests and benchmarks, and what the end-to-end tests run them in.
test_packages=(
  "${check_packages[@]}" libbenchmark-dev
  dbus dbus-bin dbus-daemon
  xvfb xauth imagemagick fonts-dejavu-core xdotool
  desktop-file-utils appstream file
  python3-pyatspi python3-gi at-spi2-core  # the accessibility tests over AT-SPI (gi: their fake watcher)
  kde-style-breeze  # the Breeze Light/Dark colour schemes the contrast test draws with
  prometheus prometheus-node-exporter  # promtool and node_exporter: the --openmetrics tests
  polkitd libxml2-utils  # the charge limit's polkit action: polkit's DTD, xmllint
  pkexec  # the charge limit's helper is started through it
  dunst  # a real notification server for scripts/battery-care-screenshots.sh
  systemd  # systemd-analyze: the metrics service's and the charge limit's unit tests
  xfce4-panel xfce4-settings trayer  # real tray hosts: the XFCE runs (xfsettingsd's stock xsettings), XEmbed
  sway waybar grim xwayland qt6-wayland  # waybar's tray and module under a headless sway (Voltari native there)
  # the desktops' own applets beside Voltari's item in the end-to-end runs, and what they read
  upower xfce4-power-manager-plugins  # XFCE's battery plugin and the daemon it (and Plasma's, GNOME's) reads
  umockdev gir1.2-umockdev-1.0  # tests/App/upower-fixture.py: upowerd over the fixture battery
  cbatticon  # a battery icon for XEmbed trays (trayer), beside the item
)
# desktops: the desktops the end-to-end runs start where they are installed (each skips, 77,
# without its own). Over a gigabyte with Plasma, so in no default group.
desktops_packages=(
  # Plasma 5.27 on X11 and Wayland (tests/App/plasma-e2e.sh, plasma-wayland-e2e.sh): the shell
  # and its desktop package, both window managers, the settings daemon, Breeze (the Plasma style
  # and colour schemes), Qt 5's Wayland platform, XWayland, and the X11 tools the runs use.
  plasma-workspace plasma-desktop kwin-x11 kwin-wayland kded5 kactivitymanagerd breeze
  plasma-framework qtwayland5 xwayland x11-xserver-utils x11-utils qdbus-qt5
  powerdevil  # what Plasma's own battery applet reads beside UPower
  # GNOME: tests/App/gnome-e2e.sh (CTest GnomeShellEndToEnd): the shell headless on Wayland
  # with XWayland, the AppIndicator extension, gjs for its pointer, gdbus and gsettings, the
  # settings portal (GNOME's backend) that carries the Dark Style to Voltari's windows, and
  # gsd-xsettings, which gives X11 clients the scale (xrdb reads it back).
  gnome-shell gnome-shell-extension-appindicator gjs xwayland libglib2.0-bin
  xdg-desktop-portal xdg-desktop-portal-gnome gnome-settings-daemon x11-xserver-utils
)
# package: the Debian package (and the tests its build runs), licence and manual page tests.
package_packages=(dpkg-dev debhelper devscripts lintian licensecheck man-db)
# fuzz: the fuzz preset, scripts/fuzz.sh.
fuzz_packages=(clang-14 libfuzzer-14-dev)

say() { echo "setup.sh: $*" >&2; }

groups=("$@")
[ ${#groups[@]} -gt 0 ] || groups=(build test package fuzz)
packages=()
for group in "${groups[@]}"; do
  case $group in
    build) packages+=("${build_packages[@]}") ;;
    test) packages+=("${test_packages[@]}") ;;
    package) packages+=("${package_packages[@]}" "${check_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    desktops) packages+=("${desktops_packages[@]}") ;;
    *) say "unknown group '$group' (build, test, package, fuzz, desktops)"; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
log=$(mktemp "${TMPDIR:-/tmp}/voltari-setup.XXXXXX")

# apt's own output is hundreds of lines; it goes to the log, and its status messages (APT's
# Status-Fd: "pmstatus:PACKAGE:PERCENT:WHAT") become one line, rewritten in place on a terminal.
progress() {
  local kind percent what line shown="" last=""
  while IFS=: read -r kind _ percent what; do
    case $kind in dlstatus | pmstatus) ;; *) continue ;; esac
    if [ -t 2 ]; then
      line="${percent%%.*}% ${what}"
      line=${line:0:$(( ${COLUMNS:-80} - 11 ))}
      [ "$line" = "$shown" ] || printf '\r\033[Ksetup.sh: %s' "$line" >&2
      shown=$line
    elif [ "$kind" != "$last" ]; then
      say "$([ "$kind" = dlstatus ] && echo downloading || echo installing)…"
    fi
    last=$kind
  done
  if [ -t 2 ]; then printf '\r\033[K' >&2; fi
}

run_apt() {
  if ! $sudo env DEBIAN_FRONTEND=noninteractive apt-get -q -o APT::Status-Fd=3 "$@" \
      3> >(progress) >>"$log" 2>&1; then
    sleep 0.1
    say "apt-get $1 failed; its last lines (all of them in $log):"
    tail -n 20 "$log" >&2
    exit 1
  fi
}

say "installing ${#missing[@]} packages (${groups[*]}): ${missing[*]}"
say "updating the package lists"
run_apt update
run_apt install -y --no-install-recommends "${missing[@]}"
sleep 0.1  # lets the progress line clear before the next message
say "installed; apt's output is in $log"

#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Installs every Debian package the build, the tests and the app need; skips what is present.
# Idempotent: a second run installs nothing.
set -euo pipefail

# What the programs need to build: debian/control's Build-Depends, but build-essential, which
# Debian's build tools always have (DebianPackageFields checks that the two agree).
build_packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  libgl-dev libicu-dev libxcb1-dev libsqlite3-dev
)
packages=(
  "${build_packages[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus dbus-bin dbus-daemon
  xvfb xauth imagemagick fonts-dejavu-core xdotool
  desktop-file-utils appstream dpkg-dev file
  python3-pyatspi python3-gi at-spi2-core  # the accessibility tests over AT-SPI (gi: their fake watcher)
  debhelper devscripts lintian licensecheck man-db  # the Debian package, licence and manual page tests
  clang-14 libfuzzer-14-dev  # the fuzz preset: scripts/fuzz.sh
  kde-style-breeze  # the Breeze Light/Dark colour schemes the contrast test draws with
  xfce4-panel xfce4-settings trayer  # real tray hosts: the XFCE runs (xfsettingsd's stock xsettings), XEmbed
)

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
echo "Installing: ${missing[*]}"
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"

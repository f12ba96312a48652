#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The metrics service's unit: systemd-analyze verify passes, and systemd-analyze security scores
# its exposure below 2.0 of 10 ("OK"; 0 is the least exposed). Its ExecStart is pointed at the
# built program, which verify requires to exist. Exits 77 (skipped) without systemd-analyze.
#   metrics-unit.sh <configured unit> <voltari-cli>
set -euo pipefail
unit=$1 cli=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v systemd-analyze >/dev/null || { echo "SKIP: no systemd-analyze"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
grep -q '^ExecStart=/[^ ]*/voltari-cli --all-users --textfile /var/lib/prometheus/node-exporter/voltari.prom$' "$unit" \
  || fail "ExecStart does not write node_exporter's textfile: $(grep ExecStart "$unit")"
grep -qx 'ReadWritePaths=/var/lib/prometheus/node-exporter' "$unit" || fail "ReadWritePaths is not the textfile directory alone"
for setting in ProtectSystem=strict NoNewPrivileges=yes PrivateNetwork=yes; do
  grep -qx "$setting" "$unit" || fail "no $setting"
done
sed "s|^ExecStart=[^ ]*|ExecStart=$cli|" "$unit" > "$work/voltari-metrics.service"
# Without --man=no verify would run man(1) for Documentation=, which is not installed here.
systemd-analyze verify --man=no "$work/voltari-metrics.service" || fail "systemd-analyze verify"
systemd-analyze security --offline=true --threshold=20 "$work/voltari-metrics.service" > "$work/security.txt" 2>&1 \
  || { cat "$work/security.txt" >&2; fail "exposure above 2.0"; }
grep -E '✗|Overall' "$work/security.txt"

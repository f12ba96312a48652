#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# Inside an X server: starts the given voltari, waits up to 10 s for a visible window of its
# own, checks that it is still running, then ends it.
#   bare-start.sh <voltari>
set -uo pipefail
"$1" &
pid=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1)
  [ -n "$window" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "voltari exited with status $? before showing a window" >&2
  exit 1
fi
title=""
[ -n "$window" ] && title=$(xdotool getwindowname "$window" 2>/dev/null)
kill "$pid"
wait "$pid" 2>/dev/null
if [ -z "$window" ]; then
  echo "voltari showed no window within 10 s" >&2
  exit 1
fi
echo "voltari showed its window \"$title\" on a bare session"

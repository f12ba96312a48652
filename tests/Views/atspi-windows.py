#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The dashboard and the settings window as a screen reader finds them over AT-SPI, and a keyboard
# walk through the settings window. Run on an X server of its own and a private session bus
# (the accessibility bus is started from it):
#   atspi-windows.py <voltari-dashboard> <charging sysfs fixture>
# Exit 77 (skipped) without pyatspi or xdotool.
import os
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
except ImportError:
    print("SKIP: python3-pyatspi is not installed")
    sys.exit(77)
if subprocess.call(["sh", "-c", "command -v xdotool"], stdout=subprocess.DEVNULL) != 0:
    print("SKIP: xdotool is not installed")
    sys.exit(77)

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL: " + message)


def walk(node):
    yield node
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def role(node):
    return node.getRoleName()


def text_of(node):
    try:
        text = node.queryText()
    except NotImplementedError:
        return None
    return text.getText(0, -1)


def states(node):
    return node.getState()


def wait_for(what, find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        found = find()
        if found:
            return found
        time.sleep(0.25)
    failures.append("timed out waiting for " + what)
    print("FAIL: timed out waiting for " + what)
    return None


dashboard_tool, fixture = sys.argv[1], sys.argv[2]
config = tempfile.mkdtemp()
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   XDG_CONFIG_HOME=config, LC_ALL="C.UTF-8", LANG="C.UTF-8")
app = subprocess.Popen([dashboard_tool, "--sysfs-root", fixture, "--settings"], env=environment)
try:
    def application():
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            candidate = desktop.getChildAtIndex(i)
            if candidate is not None and candidate.name == "Voltari" and candidate.childCount >= 2:
                return candidate
        return None

    voltari = wait_for("the application on the accessibility bus", application)
    if voltari is None:
        sys.exit(1)
    frames = {voltari.getChildAtIndex(i).name: voltari.getChildAtIndex(i) for i in range(voltari.childCount)}
    check(set(frames) == {"Voltari", "Voltari Settings"}, "windows %s" % sorted(frames))
    for name, frame in frames.items():
        check(role(frame) == "frame", "%s is a %s, not a frame" % (name, role(frame)))

    dashboard = frames.get("Voltari")
    if dashboard is not None:
        # Five rows need two refreshes two seconds apart.
        def ranked():
            lists = [n for n in walk(dashboard) if role(n) == "list" and n.name == "App energy usage"]
            return lists[0] if lists and lists[0].childCount > 0 else None
        applications = wait_for("the ranked applications", ranked)
        nodes = list(walk(dashboard))
        for node in nodes:
            check(states(node).contains(pyatspi.STATE_VISIBLE), "hidden %s %r in the tree" % (role(node), node.name))
        rows = {n.name: n for n in nodes if role(n) == "label" and text_of(n)}
        power = "Mac power usage" if "Mac power usage" in rows else "System power usage"
        for title in (power, "To battery", "Charger output", "Temperature"):
            row = rows.get(title)
            check(row is not None, "no row %r with a figure" % title)
            if row is not None:
                check(row.childCount == 0, "%r has children" % title)
                check(text_of(row).endswith(("W", "C")), "%r reads %r" % (title, text_of(row)))
                check(not any(n.name == text_of(row) for n in nodes), "%r figure also a sibling" % title)
        check(any(role(n) == "image" and n.name.startswith("Battery ") and "percent" in n.name for n in nodes),
              "the header glyph has no name")
        if applications is not None:
            items = [applications.getChildAtIndex(i) for i in range(applications.childCount)]
            check(all(role(item) == "list item" for item in items), "list roles %s" % [role(i) for i in items])
            ranks = [item.name.split(",")[0] for item in items]
            check(ranks == [str(i + 1) for i in range(len(items))], "ranks in order: %s" % ranks)
            check(all(item.name.endswith(" W") and item.name.count(", ") >= 2 for item in items),
                  "item names %s" % [i.name for i in items])

    settings = frames.get("Voltari Settings")
    if settings is not None:
        nodes = list(walk(settings))
        groups = [n for n in nodes if n.name == "Temperature Unit" and n.childCount == 2]
        check(len(groups) == 1, "no group named Temperature Unit")
        if groups:
            segments = [groups[0].getChildAtIndex(i) for i in range(2)]
            check([role(s) for s in segments] == ["radio button"] * 2, "segments are %s" % [role(s) for s in segments])
            check([s.name for s in segments] == ["°C", "°F"], "segments named %s" % [s.name for s in segments])
            check(states(segments[0]).contains(pyatspi.STATE_CHECKED), "°C is not checked")

        # The keyboard: Tab through every control, Space flips a switch, Right picks °F, Enter quits.
        window = subprocess.check_output(["xdotool", "search", "--name", "^Voltari Settings$"], text=True).split()[0]
        subprocess.call(["xdotool", "windowfocus", "--sync", window])

        def focused():
            found = [n for n in walk(settings) if states(n).contains(pyatspi.STATE_FOCUSED)]
            return found[0] if found else None

        visited = []
        for _ in range(16):
            subprocess.call(["xdotool", "key", "--window", window, "Tab"])
            time.sleep(0.3)
            node = focused()
            if node is not None:
                visited.append(node.name)
        expected = {"Launch at Login", "Show Percentage in Panel", "Show Power Usage in Panel",
                    "Highlight Battery Drain in Yellow", "°C", "Record History", "Notify when the battery is low",
                    "Notify about apps draining the battery", "Notify when the charge limit is reached",
                    "Quit Voltari"}
        check(expected <= set(visited), "Tab visited %s" % visited)

        def focus(name):
            for _ in range(20):
                node = focused()
                if node is not None and node.name == name:
                    return node
                subprocess.call(["xdotool", "key", "--window", window, "Tab"])
                time.sleep(0.2)
            check(False, "Tab never reached %r" % name)
            return None

        for key in ("space", "Return"):
            switch = focus("Show Percentage in Panel")
            if switch is not None:
                before = states(switch).contains(pyatspi.STATE_CHECKED)
                subprocess.call(["xdotool", "key", "--window", window, key])
                time.sleep(0.3)
                check(states(switch).contains(pyatspi.STATE_CHECKED) != before, "%s did not flip the switch" % key)
        celsius = focus("°C")
        if celsius is not None:
            subprocess.call(["xdotool", "key", "--window", window, "Right"])
            time.sleep(0.3)
            node = focused()
            check(node is not None and node.name == "°F" and states(node).contains(pyatspi.STATE_CHECKED),
                  "Right did not choose °F")
        if focus("Quit Voltari") is not None:
            subprocess.call(["xdotool", "key", "--window", window, "Return"])
            try:
                app.wait(timeout=5)
            except subprocess.TimeoutExpired:
                check(False, "Enter on Quit Voltari did not end the application")
finally:
    if app.poll() is None:
        app.kill()
        app.wait()

if failures:
    sys.exit(1)
print("PASS")

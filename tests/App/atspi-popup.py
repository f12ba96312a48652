#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
# The popup of a GNOME session through XWayland (xcb, WAYLAND_DISPLAY set), where a clear window
# covers the screen around it, as a screen reader finds it over AT-SPI: the popup alone, no
# empty window beside it; then a real click outside it (xdotool) closes it. A watcher of our own
# stands in for the shell's. Run on an X server of its own and a private session bus:
#   atspi-popup.py <voltari>
# Exit 77 (skipped) without pyatspi, GLib's introspection or xdotool.
import os
import subprocess
import sys
import tempfile
import time

try:
    import pyatspi
    from gi.repository import Gio, GLib
except ImportError:
    print("SKIP: python3-pyatspi or python3-gi is not installed")
    sys.exit(77)
if subprocess.call(["sh", "-c", "command -v xdotool"], stdout=subprocess.DEVNULL) != 0:
    print("SKIP: xdotool is not installed")
    sys.exit(77)

WATCHER = """<node><interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
</interface></node>"""
items = []


def method_called(connection, sender, path, interface, method, parameters, invocation):
    if method == "RegisterStatusNotifierItem":
        argument = parameters.unpack()[0]
        items.append(sender if argument.startswith("/") else argument)
    invocation.return_value(None)


def property_read(connection, sender, path, interface, name):
    return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0)}[name]


bus = Gio.bus_get_sync(Gio.BusType.SESSION)
bus.register_object("/StatusNotifierWatcher", Gio.DBusNodeInfo.new_for_xml(WATCHER).interfaces[0],
                    method_called, property_read, None)
Gio.bus_own_name_on_connection(bus, "org.kde.StatusNotifierWatcher", Gio.BusNameOwnerFlags.NONE, None, None)
context = GLib.MainContext.default()


def wait_for(find, seconds=20):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        while context.iteration(False):
            pass
        found = find()
        if found:
            return found
        time.sleep(0.05)
    return None


def frames():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        application = desktop.getChildAtIndex(i)
        if application is not None and application.name == "Voltari":
            return [(application.getChildAtIndex(j).getRoleName(), application.getChildAtIndex(j).name)
                    for j in range(application.childCount)]
    return None


def popup_open():
    return subprocess.call(["xdotool", "search", "--onlyvisible", "--name", "^Voltari$"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL) == 0


failures = []
wait_for(lambda: pyatspi.Registry.getDesktop(0) is not None, 5)  # the accessibility bus, up first
environment = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb",
                   XDG_CURRENT_DESKTOP="GNOME", WAYLAND_DISPLAY="no-such-display",
                   XDG_CONFIG_HOME=tempfile.mkdtemp(), LC_ALL="C.UTF-8", LANG="C.UTF-8")
app = subprocess.Popen([sys.argv[1]], env=environment)
try:
    if not wait_for(lambda: items):
        print("FAIL: the item never registered")
        sys.exit(1)
    wait_for(frames, 10)
    bus.call_sync(items[0], "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Activate",
                  GLib.Variant("(ii)", (1200, 10)), None, Gio.DBusCallFlags.NONE, 5000, None)
    seen = wait_for(lambda: popup_open() and frames() and any(name == "Voltari" for _, name in frames()) and frames())
    if seen != [("frame", "Voltari")]:
        failures.append("the application's windows are %s, not the popup alone" % seen)
    # Left of the popup, which opens under the top bar at the right end.
    subprocess.call(["xdotool", "mousemove", "200", "400", "click", "1"])
    if wait_for(lambda: not popup_open(), 5) is None:
        failures.append("a click outside left the popup open")
finally:
    app.kill()
    app.wait()

for failure in failures:
    print("FAIL: " + failure)
if failures:
    sys.exit(1)
print("PASS")

#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
"""A UPower daemon that reports a fixture battery, for the desktops' own battery applets.

The native applets (XFCE's power manager plugin, Plasma's battery applet, GNOME's indicator)
read UPower over the system bus, not /sys. This starts a private system bus and upowerd on it,
upowerd seeing a mock sysfs (umockdev) that mirrors the fixture tree the caller has bound over
/sys/class/power_supply, so Voltari and the native applet show the same battery.

  eval "$(upower-fixture.py start STATE_DIR FIXTURE_DIR [PID])"
      FIXTURE_DIR: the caller's temporary copy of a power_supply directory (the one bound over
      /sys/class/power_supply). STATE_DIR: an empty temporary directory for the bus, the mock
      sysfs, upowerd's history and logs (upowerd.log, bus.log, controller.log). Prints
      `export DBUS_SYSTEM_BUS_ADDRESS=...` once upowerd owns org.freedesktop.UPower; start the
      applets after the eval so they find it. PID (default: the process that ran `start`;
      give "$$" from a script) is watched: once it is gone, everything started here ends.
  upower-fixture.py sync STATE_DIR
      after the caller rewrote FIXTURE_DIR's files (capacity, energy_now, status, ...) or
      moved a device directory away or back: mirrors the tree into the mock sysfs, sends the
      "change", "add" or "remove" events the kernel would, and returns once upowerd has taken
      them (a property of its devices or their list changed; 3 s at most).
  upower-fixture.py stop STATE_DIR
      ends upowerd, the bus and the controller, and returns once they are gone.

Example (inside `unshare -m`, the fixture bound, a session bus running):
  cp -r tests/fixtures/sysfs/acpi-energy-discharging/class/power_supply "$tmp/power_supply"
  mount --bind "$tmp/power_supply" /sys/class/power_supply
  eval "$(tests/App/upower-fixture.py start "$tmp/upower" "$tmp/power_supply" $$)"
  echo 9 >"$tmp/power_supply/BAT0/capacity"; tests/App/upower-fixture.py sync "$tmp/upower"
  upower -i /org/freedesktop/UPower/devices/battery_BAT0

Why umockdev: since systemd 250, libudev refuses a device directory that is not on sysfs
("outside of sysfs, refusing"), so upowerd cannot enumerate a tmpfs tree bound over /sys.
umockdev's preload library makes upowerd (only) see the mock tree as sysfs, and delivers its
uevents. Needs python3-gi, gir1.2-umockdev-1.0, umockdev, upower, dbus-daemon; exits 77 without.
"""
import os
import signal
import socket
import subprocess
import sys
import time

UPOWERD = "/usr/libexec/upowerd"
PRELOAD = "libumockdev-preload.so.0"
SERVICE = "org.freedesktop.UPower"


def skip(why):
    print(f"SKIP: {why}", file=sys.stderr)
    sys.exit(77)


def read_tree(fixture):
    """{device: {attribute: value}}: the fixture's regular files, as sysfs gives them."""
    devices = {}
    for name in sorted(os.listdir(fixture)):
        path = os.path.join(fixture, name)
        if not os.path.isdir(path):
            continue
        attributes = {}
        for attribute in sorted(os.listdir(path)):
            file = os.path.join(path, attribute)
            if attribute in ("uevent", "subsystem") or not os.path.isfile(file):
                continue
            try:
                with open(file, encoding="utf-8", errors="replace") as f:
                    attributes[attribute] = f.read().rstrip("\n")
            except OSError:
                continue
        devices[name] = attributes
    return devices


def uevent_properties(name, attributes):
    # The kernel's power_supply uevent: POWER_SUPPLY_NAME and each attribute in capitals.
    properties = ["POWER_SUPPLY_NAME", name]
    for attribute, value in attributes.items():
        properties += [f"POWER_SUPPLY_{attribute.upper()}", value]
    return properties


class Controller:
    def __init__(self, state, fixture, caller):
        import gi

        gi.require_version("UMockdev", "1.0")
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib, UMockdev

        self.Gio, self.GLib = Gio, GLib
        self.state, self.fixture, self.caller = state, fixture, caller
        self.children = []
        # The testbed's directory goes under STATE_DIR, not the system's /tmp.
        os.environ["TMPDIR"] = state
        self.testbed = UMockdev.Testbed.new()
        self.mirrored = {}  # device: (syspath, attributes)
        self.mirror()

        config = os.path.join(state, "bus.conf")
        with open(config, "w", encoding="utf-8") as f:
            f.write(
                '<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"\n'
                ' "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">\n'
                "<busconfig>\n"
                "  <type>system</type>\n"
                f"  <listen>unix:path={state}/system_bus_socket</listen>\n"
                "  <auth>EXTERNAL</auth>\n"
                '  <policy context="default">\n'
                '    <allow user="*"/>\n'
                '    <allow own="*"/>\n'
                '    <allow send_destination="*"/>\n'
                '    <allow receive_sender="*"/>\n'
                "  </policy>\n"
                "</busconfig>\n"
            )
        read_end, write_end = os.pipe()
        plain = {k: v for k, v in os.environ.items() if k != "UMOCKDEV_DIR"}
        plain["LD_PRELOAD"] = " ".join(p for p in plain.get("LD_PRELOAD", "").split() if p != PRELOAD)
        with open(os.path.join(state, "bus.log"), "w") as log:
            self.children.append(subprocess.Popen(
                ["dbus-daemon", f"--config-file={config}", "--nofork", f"--print-address={write_end}"],
                pass_fds=(write_end,), env=plain, stdout=log, stderr=log))
        os.close(write_end)
        with os.fdopen(read_end) as f:
            self.address = f.readline().strip()
        if not self.address:
            raise RuntimeError("the system bus did not start (bus.log)")

        # Debian's thresholds, pinned so the machine's /etc does not change them. No logind on
        # this bus, so the critical action cannot reach the machine.
        conf = os.path.join(state, "UPower.conf")
        with open(conf, "w", encoding="utf-8") as f:
            f.write("[UPower]\nEnableWattsUpPro=false\nNoPollBatteries=false\nIgnoreLid=false\n"
                    "UsePercentageForPolicy=true\nPercentageLow=20\nPercentageCritical=5\n"
                    "PercentageAction=2\nTimeLow=1200\nTimeCritical=300\nTimeAction=120\n"
                    "CriticalPowerAction=HybridSleep\n")
        history = os.path.join(state, "history")
        os.makedirs(history, exist_ok=True)
        env = dict(os.environ)
        # The preload is ours already; the testbed set UMOCKDEV_DIR in C's environment only.
        env.update(DBUS_SYSTEM_BUS_ADDRESS=self.address, UMOCKDEV_DIR=self.testbed.get_root_dir(),
                   UPOWER_HISTORY_DIR=history,
                   UPOWER_CONF_FILE_NAME=conf)
        with open(os.path.join(state, "upowerd.log"), "w") as log:
            self.children.append(subprocess.Popen([UPOWERD, "--verbose"], env=env, stdout=log,
                                                  stderr=log))
        self.bus = Gio.DBusConnection.new_for_address_sync(
            self.address,
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        deadline = time.monotonic() + 10
        while not self.owned():
            if time.monotonic() > deadline or self.children[-1].poll() is not None:
                raise RuntimeError("upowerd did not take its name (upowerd.log)")
            time.sleep(0.05)

    def call(self, path, interface, method, args=None):
        GLib = self.GLib
        return self.bus.call_sync(SERVICE if path != "/org/freedesktop/DBus" else "org.freedesktop.DBus",
                                  path, interface, method, args, None, 0, 2000, None).unpack()

    def owned(self):
        return self.call("/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         self.GLib.Variant("(s)", (SERVICE,)))[0]

    def upower_state(self):
        """What upowerd shows: each device's properties."""
        paths = self.call("/org/freedesktop/UPower", SERVICE, "EnumerateDevices")[0]
        return {path: self.call(path, "org.freedesktop.DBus.Properties", "GetAll",
                                self.GLib.Variant("(s)", (SERVICE + ".Device",)))[0]
                for path in paths}

    def mirror(self):
        """Brings the mock sysfs to the fixture's state, with the uevents that says. Returns
        whether anything changed."""
        wanted = read_tree(self.fixture)
        changed = False
        for name in [n for n in self.mirrored if n not in wanted]:
            syspath, _ = self.mirrored.pop(name)
            self.testbed.uevent(syspath, "remove")
            self.testbed.remove_device(syspath)
            changed = True
        for name, attributes in wanted.items():
            if name not in self.mirrored:
                flat = [x for pair in attributes.items() for x in pair]
                syspath = self.testbed.add_device("power_supply", name, None, flat,
                                                  uevent_properties(name, attributes))
                self.mirrored[name] = (syspath, attributes)
                changed = True
                continue
            syspath, had = self.mirrored[name]
            if had == attributes:
                continue
            for attribute, value in attributes.items():
                if had.get(attribute) != value:
                    self.testbed.set_attribute(syspath, attribute, value)
            # The uevent file, as the kernel rewrites it, then the event.
            properties = uevent_properties(name, attributes)
            for key, value in zip(properties[::2], properties[1::2]):
                self.testbed.set_property(syspath, key, value)
            self.testbed.uevent(syspath, "change")
            self.mirrored[name] = (syspath, attributes)
            changed = True
        return changed

    def sync(self):
        before = self.upower_state()
        if not self.mirror():
            return "ok unchanged"
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            time.sleep(0.05)
            after = self.upower_state()
            if after != before:
                # The display device follows the batteries in the same main loop turn.
                time.sleep(0.1)
                return "ok"
        return "ok (upowerd showed no change in 3 s)"

    def caller_alive(self):
        try:
            os.kill(self.caller, 0)
            return True
        except ProcessLookupError:
            return False
        except PermissionError:
            return True

    def serve(self, server):
        server.settimeout(1)
        while self.caller_alive() and all(c.poll() is None for c in self.children):
            try:
                connection, _ = server.accept()
            except socket.timeout:
                continue
            with connection:
                command = connection.recv(64).decode().strip()
                if command == "stop":
                    connection.sendall(b"ok\n")
                    return
                try:
                    reply = self.sync() if command == "sync" else f"error: unknown command {command}"
                except Exception as error:  # a reader of the fixture tree must not end the bus
                    reply = f"error: {error}"
                connection.sendall((reply + "\n").encode())

    def end(self):
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
        for child in self.children:
            try:
                child.wait(timeout=3)
            except subprocess.TimeoutExpired:
                child.kill()
                child.wait()


def start(state, fixture, caller):
    state, fixture = os.path.abspath(state), os.path.abspath(fixture)
    os.makedirs(state, exist_ok=True)
    for tool in (UPOWERD, "/usr/bin/dbus-daemon"):
        if not os.access(tool, os.X_OK):
            skip(f"{tool} is not installed")
    try:
        import gi

        gi.require_version("UMockdev", "1.0")
        from gi.repository import UMockdev  # noqa: F401
    except (ImportError, ValueError):
        skip("umockdev's introspection data (gir1.2-umockdev-1.0, python3-gi) is missing")
    if not os.path.isdir(fixture):
        print(f"upower-fixture: {fixture} is not a directory", file=sys.stderr)
        sys.exit(2)
    # The controller runs under umockdev's preload too: the testbed sends its uevents through
    # libudev, which must see the mock tree as upowerd does.
    ready_read, ready_write = os.pipe()
    env = dict(os.environ)
    env["LD_PRELOAD"] = " ".join(filter(None, [PRELOAD, env.get("LD_PRELOAD")]))
    with open(os.path.join(state, "controller.log"), "w") as log:
        subprocess.Popen([sys.executable, os.path.abspath(__file__), "serve", state, fixture,
                          str(caller), str(ready_write)],
                         env=env, pass_fds=(ready_write,), stdin=subprocess.DEVNULL, stdout=log,
                         stderr=log, start_new_session=True)
    os.close(ready_write)
    with os.fdopen(ready_read) as f:
        line = f.readline().strip()
    if not line or line.startswith("error"):
        print(f"upower-fixture: could not start: {line[6:] or 'see controller.log'}", file=sys.stderr)
        sys.exit(1)
    print(f"export DBUS_SYSTEM_BUS_ADDRESS='{line}'")


def serve(state, fixture, caller, ready):
    # A TERM or HUP ends the children too, through the finally below.
    def leave(signum, frame):
        raise SystemExit(0)
    signal.signal(signal.SIGTERM, leave)
    signal.signal(signal.SIGHUP, leave)
    controller = None
    ready = os.fdopen(ready, "w")
    control = os.path.join(state, "control")
    own = None
    try:
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        server.bind(control)
        own = os.stat(control).st_ino
        server.listen(4)
        controller = Controller(state, fixture, caller)
        with open(os.path.join(state, "pid"), "w") as f:
            f.write(f"{os.getpid()}\n")
        ready.write(f"{controller.address}\n")
        ready.close()
        controller.serve(server)
    except Exception as error:
        print(f"upower-fixture: {error}", flush=True)
        try:
            ready.write(f"error {error}\n")
            ready.close()
        except (OSError, ValueError):
            pass
    finally:
        if controller:
            controller.end()
        # Only our own socket: a new controller may have taken the path since.
        try:
            if own is not None and os.stat(control).st_ino == own:
                os.unlink(control)
        except OSError:
            pass


def command(state, what):
    client = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    client.settimeout(15)
    try:
        client.connect(os.path.join(os.path.abspath(state), "control"))
        client.sendall(what.encode() + b"\n")
        reply = client.recv(256).decode().strip()
    except OSError as error:
        print(f"upower-fixture: {what}: {error}", file=sys.stderr)
        sys.exit(1)
    if what == "stop":
        # Wait for the controller to have ended its children.
        pid_file = os.path.join(os.path.abspath(state), "pid")
        try:
            pid = int(open(pid_file).read())
            for _ in range(100):
                os.kill(pid, 0)
                time.sleep(0.05)
        except (OSError, ValueError):
            pass
    if reply.startswith("error"):
        print(f"upower-fixture: {reply}", file=sys.stderr)
        sys.exit(1)


def main(argv):
    if len(argv) in (4, 5) and argv[1] == "start":
        start(argv[2], argv[3], int(argv[4]) if len(argv) == 5 else os.getppid())
    elif len(argv) == 6 and argv[1] == "serve":
        serve(argv[2], argv[3], int(argv[4]), int(argv[5]))
    elif len(argv) == 3 and argv[1] in ("sync", "stop"):
        command(argv[2], argv[1])
    else:
        print(__doc__, file=sys.stderr)
        sys.exit(2)


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    main(sys.argv)

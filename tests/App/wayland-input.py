#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
"""A pointer and a keyboard for a wlroots compositor that has no input devices (headless sway).

Connects to $WAYLAND_DISPLAY, creates a virtual pointer (zwlr_virtual_pointer_v1) and a virtual
keyboard (zwp_virtual_keyboard_v1), which the compositor adds to its seat as real devices, then
reads one command a line from standard input until it ends:
    extent W H      the size of the output layout in logical pixels (at first 1280 × 800)
    move X Y        the pointer to (X, Y) in layout coordinates (logical pixels)
    click [BUTTON]  press and release: left (default), right or middle
    key CODE        press and release an evdev key code (1: Escape)
and answers each with "ok" once the compositor has handled it (a wl_display.sync round trip).
Speaks the wire protocol itself: nothing beyond Python is needed.
"""
import os
import socket
import struct
import sys
import time

BUTTONS = {"left": 0x110, "right": 0x111, "middle": 0x112}  # linux/input-event-codes.h
# The compositor compiles the keymap with libxkbcommon, which resolves the includes.
KEYMAP = (b'xkb_keymap { xkb_keycodes { include "evdev+aliases(qwerty)" }; '
          b'xkb_types { include "complete" }; xkb_compat { include "complete" }; '
          b'xkb_symbols { include "pc+us+inet(evdev)" }; };\0')


class Connection:
    def __init__(self):
        runtime = os.environ["XDG_RUNTIME_DIR"]
        display = os.environ.get("WAYLAND_DISPLAY", "wayland-0")
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.connect(display if display.startswith("/") else os.path.join(runtime, display))
        self.next_id = 2  # 1 is wl_display
        self.buffer = b""
        self.globals = {}  # interface -> (name, version)
        self.done = set()  # wl_callback ids that fired

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload=b"", fds=()):
        header = struct.pack("=II", obj, ((8 + len(payload)) << 16) | opcode)
        ancillary = [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("=%di" % len(fds), *fds))] if fds else []
        self.sock.sendmsg([header + payload], ancillary)

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("=I", len(data)) + data + b"\0" * (-len(data) % 4)

    def roundtrip(self):
        callback = self.new_id()
        self.send(1, 0, struct.pack("=I", callback))  # wl_display.sync
        while callback not in self.done:
            self.dispatch()

    def dispatch(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            sys.exit("the compositor closed the connection")
        self.buffer += chunk
        while len(self.buffer) >= 8:
            obj, word = struct.unpack_from("=II", self.buffer)
            size, opcode = word >> 16, word & 0xFFFF
            if len(self.buffer) < size:
                break
            body, self.buffer = self.buffer[8:size], self.buffer[size:]
            if obj == 1 and opcode == 0:  # wl_display.error
                _, code, length = struct.unpack_from("=III", body)
                sys.exit("protocol error %d: %s" % (code, body[12:12 + length - 1].decode()))
            elif obj == self.registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("=II", body)
                interface = body[8:8 + length - 1].decode()
                (version,) = struct.unpack_from("=I", body, 8 + length + (-length % 4))
                self.globals[interface] = (name, version)
            elif opcode == 0 and obj not in (1, self.registry):  # wl_callback.done, among others
                self.done.add(obj)

    def bind(self, interface, version):
        if interface not in self.globals:
            sys.exit("the compositor offers no " + interface)
        name, offered = self.globals[interface]
        obj = self.new_id()
        self.send(self.registry, 0, struct.pack("=I", name) + self.string(interface) +
                  struct.pack("=II", min(version, offered), obj))
        return obj


def now():
    return int(time.monotonic() * 1000) & 0xFFFFFFFF


def main():
    wl = Connection()
    wl.registry = wl.new_id()
    wl.send(1, 1, struct.pack("=I", wl.registry))  # wl_display.get_registry
    wl.roundtrip()
    seat = wl.bind("wl_seat", 1)
    pointers = wl.bind("zwlr_virtual_pointer_manager_v1", 1)
    keyboards = wl.bind("zwp_virtual_keyboard_manager_v1", 1)
    pointer = wl.new_id()
    wl.send(pointers, 0, struct.pack("=II", 0, pointer))  # create_virtual_pointer(any seat)
    keyboard = wl.new_id()
    wl.send(keyboards, 0, struct.pack("=II", seat, keyboard))  # create_virtual_keyboard
    keymap = os.memfd_create("keymap")
    os.write(keymap, KEYMAP)
    wl.send(keyboard, 0, struct.pack("=II", 1, len(KEYMAP)), fds=[keymap])  # keymap(xkb_v1, fd, size)
    wl.roundtrip()
    extent = (1280, 800)
    for line in sys.stdin:
        words = line.split()
        if not words:
            continue
        if words[0] == "extent":
            extent = (int(words[1]), int(words[2]))
        elif words[0] == "move":
            # A position within an extent, which the compositor maps onto the whole layout.
            x, y = int(words[1]), int(words[2])
            wl.send(pointer, 1, struct.pack("=IIIII", now(), x, y, extent[0], extent[1]))
            wl.send(pointer, 4)  # frame
        elif words[0] == "click":
            button = BUTTONS[words[1] if len(words) > 1 else "left"]
            for state in (1, 0):
                wl.send(pointer, 2, struct.pack("=III", now(), button, state))
                wl.send(pointer, 4)
                wl.roundtrip()
        elif words[0] == "key":
            for state in (1, 0):
                wl.send(keyboard, 1, struct.pack("=III", now(), int(words[1]), state))
                wl.roundtrip()
        else:
            sys.exit("unknown command " + words[0])
        wl.roundtrip()
        print("ok", flush=True)


if __name__ == "__main__":
    main()

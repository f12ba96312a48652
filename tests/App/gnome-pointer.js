// SPDX-License-Identifier: GPL-3.0-or-later
// Copyright (C) 2026 The Voltari developers
// Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
// General Public License as published by the Free Software Foundation, either version 3 of the
// License, or (at your option) any later version.
//
// Real pointer and key events in a GNOME Shell session, through mutter's remote desktop
// interface. One session for the whole run (the shell closes its menus when a session starts or
// stops), commands read from standard input, one line each, words in order:
//   at X Y        the pointer to (X, Y) on the monitor, VOLTARI_SCREEN ("1280 800") pixels (by
//                 relative motion from the bottom-right corner: the top-left one is the
//                 overview's hot corner)
//   click / right a press and release of the left / right button
//   key NAME      a press and release of an X keysym (Escape)
//   wait MS
const { Gio, GLib } = imports.gi;

const bus = Gio.DBus.session;
const call = (path, iface, method, args, type) =>
    bus.call_sync('org.gnome.Mutter.RemoteDesktop', path, iface, method, args, type ? new GLib.VariantType(type) : null,
        Gio.DBusCallFlags.NONE, -1, null);
const [session] = call('/org/gnome/Mutter/RemoteDesktop', 'org.gnome.Mutter.RemoteDesktop', 'CreateSession', null,
    '(o)').deepUnpack();
const act = (method, args) => call(session, 'org.gnome.Mutter.RemoteDesktop.Session', method, args, null);
act('Start', null);
const [width, height] = (GLib.getenv('VOLTARI_SCREEN') || '1280 800').split(' ').map(Number);
const keysyms = { Escape: 0xff1b, Return: 0xff0d, Down: 0xff54 };
const sleep = ms => GLib.usleep(ms * 1000);
const run = argv => {
    while (argv.length > 0) {
        const word = argv.shift();
        if (word === 'at') {
            const x = Number(argv.shift()), y = Number(argv.shift());
            act('NotifyPointerMotionRelative', new GLib.Variant('(dd)', [10000, 10000]));
            sleep(50);
            act('NotifyPointerMotionRelative', new GLib.Variant('(dd)', [x - (width - 1), y - (height - 1)]));
        } else if (word === 'click' || word === 'right') {
            const button = word === 'click' ? 272 : 273;
            act('NotifyPointerButton', new GLib.Variant('(ib)', [button, true]));
            sleep(60);
            act('NotifyPointerButton', new GLib.Variant('(ib)', [button, false]));
        } else if (word === 'key') {
            const keysym = keysyms[argv.shift()];
            act('NotifyKeyboardKeysym', new GLib.Variant('(ub)', [keysym, true]));
            sleep(40);
            act('NotifyKeyboardKeysym', new GLib.Variant('(ub)', [keysym, false]));
        } else if (word === 'wait') {
            sleep(Number(argv.shift()));
        }
        sleep(150);
    }
};
const input = new Gio.DataInputStream({ base_stream: new Gio.UnixInputStream({ fd: 0 }) });
for (;;) {
    const [line] = input.read_line_utf8(null);
    if (line === null) {
        break;
    }
    run(line.trim().split(/\s+/).filter(word => word.length > 0));
    print('done');
}
act('Stop', null);

# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 The Voltari developers
# Voltari is free software: you can redistribute it and/or modify it under the terms of the GNU
# General Public License as published by the Free Software Foundation, either version 3 of the
# License, or (at your option) any later version.
"""What a panel screenshot shows of the tray item, from its pixels alone.

  panel-pixels.py find BEFORE.png AFTER.png TOP HEIGHT [X]
      the box (x y w h) of what changed in the panel's rows (HEIGHT rows from TOP) and stands
      out from the panel: the item that appeared (the leftmost such group of columns, or the
      one that spans column X)
  panel-pixels.py measure SHOT.png X Y W H
      the panel's colour (the box's commonest one), the glyph's (the commonest that differs from
      it), their contrast ratio, the glyph's pixel count, how many pixels are red and how many
      are none of these (soft: a picture scaled into its slot), and how many are green
The screenshots are read as raw RGB through ImageMagick's convert; the arithmetic is WCAG's.
"""
import collections
import subprocess
import sys


def pixels(path):
    size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path], check=True,
                          capture_output=True, text=True).stdout.split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], check=True,
                         capture_output=True).stdout
    return width, height, raw


def at(image, x, y):
    width, _, raw = image
    i = (y * width + x) * 3
    return raw[i], raw[i + 1], raw[i + 2]


def luminance(rgb):
    def channel(c):
        c = c / 255
        return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def find(before_path, after_path, top, height, column=None):
    before, after = pixels(before_path), pixels(after_path)
    rows = range(top, min(top + height, after[1]))
    background = collections.Counter(at(after, x, y) for y in rows for x in range(after[0])).most_common(1)[0][0]
    xs, ys = [], []
    # Changed pixels that stand apart from the panel: the glyph, not a neighbour the panel moved
    # aside for it (a separator's pale grey).
    for y in rows:
        for x in range(after[0]):
            pixel = at(after, x, y)
            if at(before, x, y) != pixel and contrast(pixel, background) >= 3.0:
                xs.append(x)
                ys.append(y)
    if not xs:
        print("none")
        return 1
    # Groups of columns with no more than 4 empty ones inside; the leftmost unless told which
    # (the clock right of the tray may have turned a minute, another icon may have appeared).
    groups = []
    for x in sorted(set(xs)):
        if groups and x - groups[-1][1] <= 4:
            groups[-1][1] = x
        else:
            groups.append([x, x])
    chosen = [g for g in groups if column is None or g[0] <= column <= g[1]]
    if not chosen:
        print("none")
        return 1
    start, end = chosen[0]
    group = [(x, y) for x, y in zip(xs, ys) if start <= x <= end]
    gx, gy = [x for x, _ in group], [y for _, y in group]
    print(min(gx), min(gy), max(gx) - min(gx) + 1, max(gy) - min(gy) + 1)
    return 0


def measure(path, x0, y0, w, h):
    image = pixels(path)
    counts = collections.Counter(at(image, x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w))
    background = counts.most_common(1)[0][0]
    # The glyph: of the colours that stand apart from the panel (3:1 or more, antialiased edges
    # aside), the commonest.
    inks = [(n, c) for c, n in counts.items() if contrast(c, background) >= 3.0]
    ink_count = sum(n for n, _ in inks)
    glyph = max(inks)[1] if inks else background
    def is_red(c):
        return c[0] > c[1] + 80 and c[0] > c[2] + 60
    red = sum(n for c, n in counts.items() if is_red(c))
    # Green: the application icon's colour, which Plasma once showed in place of the glyph.
    green = sum(n for c, n in counts.items() if c[1] > c[0] + 60 and c[1] > c[2] + 30)
    # Soft pixels: neither panel, glyph nor red, the smear of a picture scaled into its slot.
    soft = sum(n for c, n in counts.items() if c not in (background, glyph) and not is_red(c))
    print("panel #%02x%02x%02x glyph #%02x%02x%02x contrast %.2f ink %d red %d soft %d green %d"
          % (*background, *glyph, contrast(glyph, background), ink_count, red, soft, green))
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "find":
        sys.exit(find(sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5]),
                      int(sys.argv[6]) if len(sys.argv) > 6 else None))
    sys.exit(measure(sys.argv[2], *(int(v) for v in sys.argv[3:7])))

#!/usr/bin/env python3
"""Draws the built-in images of resources/RC/icons.

Run once after changing the artwork:  python3 resources/tools/draw_icons.py
Only the standard library is used: shapes are rasterised with 4x4
super-sampling, PNG files are written with zlib, the loading animation is an
LZW-coded GIF. The output is deterministic, so re-running leaves the
committed files unchanged unless the drawing code changed.
"""

import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------- colours

WHITE = (255, 255, 255)
PAPER = (250, 250, 246)
OUT = (48, 48, 48)
GREY = (140, 140, 140)
LGREY = (214, 214, 214)
DGREY = (84, 84, 84)
BLUE = (52, 120, 205)
LBLUE = (150, 195, 240)
DBLUE = (28, 68, 140)
GREEN = (58, 170, 78)
DGREEN = (28, 112, 48)
LGREEN = (160, 220, 150)
RED = (214, 52, 52)
DRED = (150, 26, 26)
ORANGE = (238, 140, 30)
YELLOW = (246, 200, 44)
DYELLOW = (196, 140, 14)
PURPLE = (140, 84, 194)
TEAL = (36, 160, 170)
BROWN = (150, 100, 60)
CHIP = (60, 66, 78)
PINGREY = (128, 128, 128)
PIN = (200, 170, 90)


def rgba(c, a=1.0):
    return (c[0] / 255.0, c[1] / 255.0, c[2] / 255.0, a)


# ---------------------------------------------------------------- font

# 5x7 glyphs; "#" is ink.
GLYPHS = {
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "B": ["####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."],
    "C": [".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "F": ["#####", "#....", "#....", "####.", "#....", "#....", "#...."],
    "G": [".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"],
    "H": ["#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "I": [".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "J": ["..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."],
    "K": ["#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"],
    "L": ["#....", "#....", "#....", "#....", "#....", "#....", "#####"],
    "M": ["#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "P": ["####.", "#...#", "#...#", "####.", "#....", "#....", "#...."],
    "Q": [".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "W": ["#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."],
    "X": ["#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"],
    "Y": ["#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."],
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "0": [".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."],
    "1": ["..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "2": [".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"],
    "3": ["####.", "....#", "....#", ".###.", "....#", "....#", "####."],
    "4": ["...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."],
    "5": ["#####", "#....", "####.", "....#", "....#", "#...#", ".###."],
    "6": [".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."],
    "7": ["#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."],
    "8": [".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."],
    "9": [".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."],
    "a": [".....", ".....", ".###.", "....#", ".####", "#...#", ".####"],
    "b": ["#....", "#....", "####.", "#...#", "#...#", "#...#", "####."],
    "c": [".....", ".....", ".###.", "#....", "#....", "#....", ".###."],
    "d": ["....#", "....#", ".####", "#...#", "#...#", "#...#", ".####"],
    "e": [".....", ".....", ".###.", "#...#", "#####", "#....", ".###."],
    "i": ["..#..", ".....", ".##..", "..#..", "..#..", "..#..", ".###."],
    "l": [".##..", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."],
    "t": [".#...", ".#...", "####.", ".#...", ".#...", ".#..#", "..##."],
    ".": [".....", ".....", ".....", ".....", ".....", ".##..", ".##.."],
    "*": [".....", "#.#.#", ".###.", "#####", ".###.", "#.#.#", "....."],
    "?": [".###.", "#...#", "....#", "...#.", "..#..", ".....", "..#.."],
    "!": ["..#..", "..#..", "..#..", "..#..", "..#..", ".....", "..#.."],
    ">": [".#...", "..#..", "...#.", "....#", "...#.", "..#..", ".#..."],
    "_": [".....", ".....", ".....", ".....", ".....", ".....", "#####"],
    "-": [".....", ".....", ".....", "#####", ".....", ".....", "....."],
    " ": [".....", ".....", ".....", ".....", ".....", ".....", "....."],
}


# ---------------------------------------------------------------- canvas

class Canvas:
    """RGBA image; drawing coordinates are in units of `unit` pixels."""

    def __init__(self, width, height, unit=1.0, ss=4):
        self.w = width
        self.h = height
        self.unit = unit
        self.ss = ss
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    # -- core: fill every pixel by the share of its sub-samples inside
    def fill(self, inside, bbox, color, alpha=1.0):
        u, ss = self.unit, self.ss
        r, g, b, a = rgba(color, alpha)
        x0 = max(0, int(math.floor(bbox[0] * u)))
        y0 = max(0, int(math.floor(bbox[1] * u)))
        x1 = min(self.w, int(math.ceil(bbox[2] * u)))
        y1 = min(self.h, int(math.ceil(bbox[3] * u)))
        offs = [(k + 0.5) / ss for k in range(ss)]
        total = float(ss * ss)
        for py in range(y0, y1):
            ys = [(py + o) / u for o in offs]
            for px in range(x0, x1):
                xs = [(px + o) / u for o in offs]
                cnt = 0
                for y in ys:
                    for x in xs:
                        if inside(x, y):
                            cnt += 1
                if cnt:
                    k = a * cnt / total
                    d = self.px[py * self.w + px]
                    d[0] = r * k + d[0] * (1 - k)
                    d[1] = g * k + d[1] * (1 - k)
                    d[2] = b * k + d[2] * (1 - k)
                    d[3] = k + d[3] * (1 - k)

    # -- primitives
    def rect(self, x0, y0, x1, y1, color, r=0.0, alpha=1.0):
        if r <= 0:
            self.fill(lambda x, y: x0 <= x < x1 and y0 <= y < y1, (x0, y0, x1, y1), color, alpha)
            return

        def inside(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            cx = min(max(x, x0 + r), x1 - r)
            cy = min(max(y, y0 + r), y1 - r)
            return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
        self.fill(inside, (x0, y0, x1, y1), color, alpha)

    def box(self, x0, y0, x1, y1, fill, outline=OUT, r=0.0, w=1.0):
        self.rect(x0, y0, x1, y1, outline, r)
        self.rect(x0 + w, y0 + w, x1 - w, y1 - w, fill, max(0.0, r - w))

    def circle(self, cx, cy, rad, color, alpha=1.0):
        self.fill(lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= rad * rad,
                  (cx - rad, cy - rad, cx + rad, cy + rad), color, alpha)

    def disc(self, cx, cy, rad, fill, outline=OUT, w=1.0):
        self.circle(cx, cy, rad, outline)
        self.circle(cx, cy, rad - w, fill)

    def ring(self, cx, cy, rad, width, color, a0=None, a1=None):
        h = width / 2.0

        def inside(x, y):
            d = math.hypot(x - cx, y - cy)
            if abs(d - rad) > h:
                return False
            if a0 is None:
                return True
            ang = math.degrees(math.atan2(cy - y, x - cx)) % 360.0
            lo, hi = a0 % 360.0, a1 % 360.0
            return lo <= ang <= hi if lo <= hi else (ang >= lo or ang <= hi)
        e = rad + h
        self.fill(inside, (cx - e, cy - e, cx + e, cy + e), color)

    def poly(self, pts, color, alpha=1.0):
        n = len(pts)

        def inside(x, y):
            c = False
            j = n - 1
            for i in range(n):
                xi, yi = pts[i]
                xj, yj = pts[j]
                if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                    c = not c
                j = i
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill(inside, (min(xs), min(ys), max(xs), max(ys)), color, alpha)

    def lines(self, pts, width, color, closed=False, alpha=1.0):
        segs = list(zip(pts, pts[1:]))
        if closed:
            segs.append((pts[-1], pts[0]))
        h = width / 2.0

        def near(x, y):
            for (ax, ay), (bx, by) in segs:
                dx, dy = bx - ax, by - ay
                ll = dx * dx + dy * dy
                t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / ll))
                if (x - ax - t * dx) ** 2 + (y - ay - t * dy) ** 2 <= h * h:
                    return True
            return False
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.fill(near, (min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h), color, alpha)

    def line(self, x0, y0, x1, y1, width, color, alpha=1.0):
        self.lines([(x0, y0), (x1, y1)], width, color, alpha=alpha)

    def shape(self, pts, fill, outline=OUT, w=1.2):
        self.poly(pts, fill)
        self.lines(pts, w, outline, closed=True)

    def text(self, s, x, y, height, color, bold=False):
        """Pixel-font text with its top-left corner at (x, y); returns the width."""
        cell = height / 7.0
        adv = 6 * cell
        grow = cell * 0.18 if bold else 0.0

        def inside(px, py):
            i = int((px - x) // adv)
            if i < 0 or i >= len(s):
                return False
            gx = (px - x - i * adv)
            gy = (py - y)
            col = int(gx // cell)
            row = int(gy // cell)
            if not (0 <= row < 7):
                return False
            g = GLYPHS[s[i]]
            if 0 <= col < 5 and g[row][col] == "#":
                return True
            if grow:
                for dc, dr in ((-1, 0), (1, 0), (0, -1), (0, 1)):
                    c2 = int((gx + dc * grow) // cell)
                    r2 = int((gy + dr * grow) // cell)
                    if 0 <= c2 < 5 and 0 <= r2 < 7 and g[r2][c2] == "#":
                        return True
            return False
        width = len(s) * adv - cell
        self.fill(inside, (x - cell, y - cell, x + width + cell, y + height + cell), color)
        return width

    def text_centered(self, s, cx, cy, height, color, bold=False):
        cell = height / 7.0
        width = len(s) * 6 * cell - cell
        self.text(s, cx - width / 2.0, cy - height / 2.0, height, color, bold)

    # -- output
    def rgba8(self):
        out = bytearray()
        for r, g, b, a in self.px:
            if a <= 0:
                out += b"\0\0\0\0"
                continue
            out += bytes((min(255, int(round(r / a * 255))), min(255, int(round(g / a * 255))),
                          min(255, int(round(b / a * 255))), min(255, int(round(a * 255)))))
        return bytes(out)


def write_png(path, canvas):
    raw = canvas.rgba8()
    stride = canvas.w * 4
    rows = b"".join(b"\0" + raw[y * stride:(y + 1) * stride] for y in range(canvas.h))

    def chunk(tag, data):
        return (struct.pack(">I", len(data)) + tag + data
                + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF))
    png = (b"\x89PNG\r\n\x1a\n"
           + chunk(b"IHDR", struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0))
           + chunk(b"IDAT", zlib.compress(rows, 9))
           + chunk(b"IEND", b""))
    with open(path, "wb") as f:
        f.write(png)


# ---------------------------------------------------------------- GIF

def lzw_encode(indices, min_size):
    clear = 1 << min_size
    eoi = clear + 1
    out = bytearray()
    acc = 0
    nbits = 0

    def emit(code, size):
        nonlocal acc, nbits
        acc |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8

    def reset():
        return {bytes((i,)): i for i in range(clear)}, min_size + 1, eoi + 1

    table, size, nxt = reset()
    emit(clear, size)
    w = b""
    for i in indices:
        wc = w + bytes((i,))
        if wc in table:
            w = wc
            continue
        emit(table[w], size)
        if nxt < 4096:
            table[wc] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table, size, nxt = reset()
        w = bytes((i,))
    if w:
        emit(table[w], size)
    emit(eoi, size)
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def write_gif(path, frames, width, height, palette, delay_cs, transparent=0):
    """frames: lists of palette indices; palette: up to 256 RGB tuples."""
    pal = list(palette) + [(0, 0, 0)] * (256 - len(palette))
    data = bytearray(b"GIF89a")
    data += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    for c in pal:
        data += bytes(c)
    data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"   # loop forever
    for f in frames:
        data += struct.pack("<BBBBHBB", 0x21, 0xF9, 4, 0x09, delay_cs, transparent, 0)
        data += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
        data += b"\x08"
        enc = lzw_encode(f, 8)
        for k in range(0, len(enc), 255):
            block = enc[k:k + 255]
            data += bytes((len(block),)) + block
        data += b"\0"
    data += b"\x3B"
    with open(path, "wb") as fh:
        fh.write(data)


# ---------------------------------------------------------------- motifs

def page(c, x0=7, y0=3, x1=25, y1=29, fold=6, lines_col=None):
    c.shape([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], PAPER)
    c.shape([(x1 - fold, y0), (x1 - fold, y0 + fold), (x1, y0 + fold)], LGREY)
    if lines_col:
        for k in range(4):
            yy = y0 + fold + 3 + k * 4
            if yy + 1 < y1 - 1:
                c.rect(x0 + 3, yy, x1 - 3 - (k % 2) * 4, yy + 1.4, lines_col)


def folder(c, x0=3, y0=7, x1=29, y1=26, col=YELLOW):
    c.shape([(x0, y0), (x0 + 9, y0), (x0 + 11, y0 + 3), (x1, y0 + 3), (x1, y1), (x0, y1)], DYELLOW if col == YELLOW else col)
    c.shape([(x0, y0 + 7), (x1, y0 + 7), (x1, y1), (x0, y1)], col)


def floppy(c, x0=4, y0=4, s=24, col=BLUE):
    x1, y1 = x0 + s, y0 + s
    c.shape([(x0, y0), (x1 - 4, y0), (x1, y0 + 4), (x1, y1), (x0, y1)], col)
    c.rect(x0 + s * 0.25, y0 + 1, x0 + s * 0.72, y0 + s * 0.33, LGREY)
    c.rect(x0 + s * 0.56, y0 + 2.5, x0 + s * 0.66, y0 + s * 0.28, DGREY)
    c.box(x0 + s * 0.17, y0 + s * 0.52, x1 - s * 0.17, y1 - 1, WHITE, OUT, 0, 0.8)


def chip(c, x0=7, y0=7, x1=25, y1=25, col=CHIP, pins=4):
    step = (x1 - x0) / (pins + 1)
    for k in range(1, pins + 1):
        p = x0 + k * step
        c.rect(p - 1, y0 - 4, p + 1, y1 + 4, PIN)
        q = y0 + k * step
        c.rect(x0 - 4, q - 1, x1 + 4, q + 1, PIN)
    c.box(x0, y0, x1, y1, col, OUT, 1.5)


def magnifier(c, cx=13, cy=13, r=8, glass=LBLUE):
    c.line(cx + r * 0.7, cy + r * 0.7, cx + r * 1.9, cy + r * 1.9, 4.5, BROWN)
    c.circle(cx, cy, r, OUT)
    c.circle(cx, cy, r - 2, glass)


def badge(c, s, col=DBLUE, fg=WHITE):
    w = len(s) * 5.4 + 2.4
    c.box(31 - w, 19.5, 31, 31, col, OUT, 2, 0.8)
    c.text(s, 31 - w + 1.8, 21.5, 7, fg)


def plus_sign(c, cx, cy, s, col, w=3.2, outline=True):
    if outline:
        c.rect(cx - s - 1, cy - w / 2 - 1, cx + s + 1, cy + w / 2 + 1, OUT)
        c.rect(cx - w / 2 - 1, cy - s - 1, cx + w / 2 + 1, cy + s + 1, OUT)
    c.rect(cx - s, cy - w / 2, cx + s, cy + w / 2, col)
    c.rect(cx - w / 2, cy - s, cx + w / 2, cy + s, col)


def minus_sign(c, cx, cy, s, col, w=3.2):
    c.rect(cx - s - 1, cy - w / 2 - 1, cx + s + 1, cy + w / 2 + 1, OUT)
    c.rect(cx - s, cy - w / 2, cx + s, cy + w / 2, col)


def cross(c, cx, cy, s, col, w=3.6):
    c.line(cx - s, cy - s, cx + s, cy + s, w + 1.6, OUT)
    c.line(cx - s, cy + s, cx + s, cy - s, w + 1.6, OUT)
    c.line(cx - s, cy - s, cx + s, cy + s, w, col)
    c.line(cx - s, cy + s, cx + s, cy - s, w, col)


def check(c, pts, col, w=3.6, outline=True):
    if outline:
        c.lines(pts, w + 1.6, OUT)
    c.lines(pts, w, col)


def arrow_right(c, x0, y, x1, col, w=4.0, head=6.0):
    c.shape([(x0, y - w / 2), (x1 - head, y - w / 2), (x1 - head, y - head), (x1, y),
             (x1 - head, y + head), (x1 - head, y + w / 2), (x0, y + w / 2)], col)


def arrow_left(c, x0, y, x1, col, w=4.0, head=6.0):
    c.shape([(x1, y - w / 2), (x0 + head, y - w / 2), (x0 + head, y - head), (x0, y),
             (x0 + head, y + head), (x0 + head, y + w / 2), (x1, y + w / 2)], col)


def arrow_down(c, x, y0, y1, col, w=4.0, head=6.0):
    c.shape([(x - w / 2, y0), (x + w / 2, y0), (x + w / 2, y1 - head), (x + head, y1 - head),
             (x, y1), (x - head, y1 - head), (x - w / 2, y1 - head)], col)


def triangle_warning(c, cx=16, top=3, size=26, col=YELLOW):
    h = size * 0.88
    c.shape([(cx, top), (cx + size / 2, top + h), (cx - size / 2, top + h)], col, OUT, 1.6)
    c.rect(cx - 1.4, top + h * 0.3, cx + 1.4, top + h * 0.68, OUT, 0.8)
    c.circle(cx, top + h * 0.82, 1.7, OUT)


def round_sign(c, cx, cy, r, col, glyph, fg=WHITE):
    c.disc(cx, cy, r, col, OUT, 1.2)
    c.text_centered(glyph, cx, cy, r * 1.1, fg, bold=True)


def letter_tile(c, s, col, fg=WHITE, x0=4, y0=4, x1=28, y1=28, size=14):
    c.box(x0, y0, x1, y1, col, OUT, 4, 1.2)
    c.text_centered(s, (x0 + x1) / 2.0, (y0 + y1) / 2.0, size, fg, bold=True)


def star(c, cx, cy, r, col):
    pts = []
    for k in range(10):
        rr = r if k % 2 == 0 else r * 0.45
        a = math.radians(90 + k * 36)
        pts.append((cx + rr * math.cos(a), cy - rr * math.sin(a)))
    c.shape(pts, col, OUT, 1.0)


def curved_arrow(c, cx, cy, r, a0, a1, col, clockwise):
    """Arc from a0 to a1 (degrees, counter-clockwise) with a head at the end of travel."""
    c.ring(cx, cy, r, 5.0, OUT, a0, a1)
    c.ring(cx, cy, r, 3.2, col, a0, a1)
    end = math.radians(a0 if clockwise else a1)
    ex, ey = cx + r * math.cos(end), cy - r * math.sin(end)
    # tangent in the direction of travel
    tx, ty = (math.sin(end), math.cos(end)) if clockwise else (-math.sin(end), -math.cos(end))
    nx, ny = math.cos(end), -math.sin(end)
    tip = (ex + tx * 6, ey + ty * 6)
    c.shape([(ex + nx * 5, ey + ny * 5), tip, (ex - nx * 5, ey - ny * 5)], col, OUT, 1.0)


def gear(c, cx, cy, r, col):
    pts = []
    teeth = 8
    for k in range(teeth * 4):
        a = 2 * math.pi * k / (teeth * 4)
        rr = r if (k % 4) in (0, 1) else r * 0.74
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    c.shape(pts, col, OUT, 1.2)
    c.disc(cx, cy, r * 0.34, WHITE, OUT, 1.0)


def play(c, x0, y0, x1, y1, col=GREEN):
    c.shape([(x0, y0), (x1, (y0 + y1) / 2.0), (x0, y1)], col, OUT, 1.4)


def module_box(c, x0, y0, x1, y1, col=LBLUE):
    for k in range(3):
        yy = y0 + 4 + k * (y1 - y0 - 8) / 2.0
        c.rect(x0 - 4, yy - 1, x0, yy + 1, PINGREY)
        c.rect(x1, yy - 1, x1 + 4, yy + 1, PINGREY)
    c.box(x0, y0, x1, y1, col, OUT, 1.5, 1.2)


def cell_grid(c, x0, y0, n, step, filled, base=LGREY, fill=ORANGE):
    for i in range(n):
        for j in range(n):
            col = fill if (i, j) in filled else base
            c.box(x0 + i * step, y0 + j * step, x0 + (i + 1) * step - 1, y0 + (j + 1) * step - 1, col, OUT, 0.5, 0.8)


def book(c, x0, y0, x1, y1, col):
    c.box(x0, y0, x1, y1, col, OUT, 1.5, 1.2)
    c.rect(x0 + 2.2, y0 + 1, x0 + 3.4, y1 - 1, (255, 255, 255), 0, 0.5)
    c.rect(x0 + 1, y1 - 3.5, x1 - 1, y1 - 1.2, PAPER)


def person(c, cx, cy, s, col):
    c.disc(cx, cy - s * 0.55, s * 0.38, col, OUT, 1.0)
    c.fill(lambda x, y: ((x - cx) / (s * 0.75)) ** 2 + ((y - (cy + s * 0.55)) / (s * 0.6)) ** 2 <= 1
           and y <= cy + s * 0.55, (cx - s, cy, cx + s, cy + s), OUT)
    c.fill(lambda x, y: ((x - cx) / (s * 0.75 - 1)) ** 2 + ((y - (cy + s * 0.55)) / (s * 0.6 - 1)) ** 2 <= 1
           and y <= cy + s * 0.55 - 1, (cx - s, cy, cx + s, cy + s), col)


def globe(c, cx, cy, r, col=LBLUE):
    c.disc(cx, cy, r, col, OUT, 1.2)
    c.fill(lambda x, y: abs(((x - cx) / (r * 0.45)) ** 2 + ((y - cy) / r) ** 2 - 1) < 0.12
           and (x - cx) ** 2 + (y - cy) ** 2 < r * r, (cx - r, cy - r, cx + r, cy + r), DBLUE)
    c.rect(cx - r + 1, cy - 0.5, cx + r - 1, cy + 0.5, DBLUE)
    c.rect(cx - 0.5, cy - r + 1, cx + 0.5, cy + r - 1, DBLUE)
    c.rect(cx - r * 0.85, cy - r * 0.5 - 0.5, cx + r * 0.85, cy - r * 0.5 + 0.5, DBLUE)
    c.rect(cx - r * 0.85, cy + r * 0.5 - 0.5, cx + r * 0.85, cy + r * 0.5 + 0.5, DBLUE)


# ---------------------------------------------------------------- icons

ICONS = {}


def icon(name, size=32):
    def deco(fn):
        ICONS[name] = (fn, size)
        return fn
    return deco


@icon("NewFile")
def _(c):
    page(c, lines_col=LGREY)
    plus_sign(c, 22, 22, 6, GREEN)


@icon("Save")
def _(c):
    floppy(c)


@icon("SaveAll")
def _(c):
    floppy(c, 8, 1, 21, DBLUE)
    floppy(c, 2, 9, 21, BLUE)


@icon("SaveAs")
def _(c):
    floppy(c, 2, 2, 23)
    c.line(29, 13, 17, 27, 5.4, OUT)
    c.line(29, 13, 17, 27, 3.2, YELLOW)
    c.poly([(15.5, 29.5), (16, 25.5), (19, 28)], OUT)


# Icons made of a motif with a text badge in the lower right corner.
def _small_floppy(c):
    floppy(c, 2, 2, 22)


def _small_folder(c):
    folder(c, 1, 4, 27, 22)


def _small_play(c):
    play(c, 3, 2, 20, 24)


def _badged(motif, text, col):
    def draw(c):
        motif(c)
        badge(c, text, col)
    return draw


for _name, _motif, _text, _col in (
        ("SaveIO", _small_floppy, "IO", ORANGE),
        ("SaveIP", _small_floppy, "IP", PURPLE),
        ("SaveMacro", _small_floppy, "M", TEAL),
        ("LoadInout", _small_folder, "IO", ORANGE),
        ("LoadIP", _small_folder, "IP", PURPLE),
        ("LoadMacro", _small_folder, "M", TEAL),
        ("RunLS", _small_play, "LS", DBLUE),
        ("RunPS", _small_play, "PS", PURPLE)):
    icon(_name)(_badged(_motif, _text, _col))


@icon("Open")
def _(c):
    folder(c)
    c.shape([(8, 14), (31, 14), (27, 26), (3, 26)], (252, 222, 110))


@icon("Undo")
def _(c):
    curved_arrow(c, 17, 18, 9, 0, 150, BLUE, clockwise=False)


@icon("Redo")
def _(c):
    curved_arrow(c, 15, 18, 9, 30, 180, BLUE, clockwise=True)


@icon("FPGA")
def _(c):
    chip(c)
    c.text_centered("F", 16, 16, 9, WHITE, bold=True)


@icon("FPGA_IO")
def _(c):
    chip(c, 9, 9, 23, 23, pins=3)
    arrow_right(c, 0, 5, 10, ORANGE, 2.6, 4)
    arrow_left(c, 22, 27, 32, ORANGE, 2.6, 4)


@icon("Placed")
def _(c):
    c.box(4, 4, 28, 28, ORANGE, OUT, 2, 1.2)
    check(c, [(9, 16), (14, 21), (23, 10)], GREEN)


@icon("NotPlaced")
def _(c):
    c.box(4, 4, 28, 28, LGREY, OUT, 2, 1.2)
    c.rect(9, 9, 23, 23, GREY, 1)


@icon("WarningT")
def _(c):
    triangle_warning(c)


@icon("Warning")
def _(c):
    triangle_warning(c, 16, 2, 28, ORANGE)


@icon("WarningList")
def _(c):
    page(c, 2, 2, 22, 28, 5)
    for k in range(4):
        c.rect(5, 10 + k * 4, 17 - (k % 2) * 4, 11.6 + k * 4, DGREY)
    triangle_warning(c, 23, 14, 17)


@icon("FPGA_Err")
def _(c):
    chip(c, 6, 6, 22, 22, pins=3)
    cross(c, 24, 24, 5, RED, 3)


@icon("Active")
def _(c):
    c.disc(16, 16, 11, GREEN, OUT, 1.4)
    c.circle(13, 12, 3.5, LGREEN)


@icon("Inactive")
def _(c):
    c.disc(16, 16, 11, LGREY, OUT, 1.4)
    c.circle(13, 12, 3.5, WHITE, 0.8)


@icon("Settings")
def _(c):
    gear(c, 16, 16, 13, GREY)


@icon("Run")
def _(c):
    play(c, 8, 4, 27, 28)


@icon("Remove")
def _(c):
    c.disc(16, 16, 12, RED, OUT, 1.2)
    c.rect(9, 14, 23, 18, WHITE, 0.8)


@icon("V")
def _(c):
    letter_tile(c, "V", BLUE)


@icon("V_inactive")
def _(c):
    letter_tile(c, "V", LGREY, GREY)


@icon("V_top")
def _(c):
    letter_tile(c, "V", BLUE, x1=26, y1=26)
    star(c, 25, 25, 6.5, YELLOW)


@icon("S")
def _(c):
    letter_tile(c, "S", TEAL)


@icon("S_top")
def _(c):
    letter_tile(c, "S", TEAL, x1=26, y1=26)
    star(c, 25, 25, 6.5, YELLOW)


@icon("Verilog_module")
def _(c):
    module_box(c, 7, 4, 25, 28)
    c.text_centered("V", 16, 16, 11, DBLUE, bold=True)


@icon("SVerilog_module")
def _(c):
    module_box(c, 6, 4, 26, 28, (190, 230, 225))
    c.text_centered("SV", 16, 16, 9, (20, 110, 110), bold=True)


@icon("VHDL_entity")
def _(c):
    module_box(c, 5, 4, 27, 28, (230, 210, 245))
    c.text_centered("VHD", 16, 16, 7, PURPLE, bold=True)


@icon("File")
def _(c):
    page(c, lines_col=GREY)


@icon("Stop")
def _(c):
    pts = [(16 + 13 * math.cos(math.radians(22.5 + 45 * k)), 16 + 13 * math.sin(math.radians(22.5 + 45 * k)))
           for k in range(8)]
    c.shape(pts, RED, OUT, 1.4)
    c.rect(10, 14.5, 22, 17.5, WHITE)


@icon("Qt")
def _(c):
    c.shape([(9, 3), (29, 3), (29, 23), (23, 29), (3, 29), (3, 9)], (65, 205, 82))
    c.text_centered("Qt", 16, 16, 11, WHITE, bold=True)


@icon("icon", 64)
def _(c):
    # Terrant: a "T" on an FPGA die
    chip(c, 8, 8, 24, 24, (36, 84, 150), pins=4)
    c.rect(11, 11, 21, 13.5, WHITE, 0.6)
    c.rect(14.7, 11, 17.3, 21.5, WHITE, 0.6)
    c.rect(19, 19, 21.5, 21.5, ORANGE, 0.5)


@icon("wq-icon", 64)
def _(c):
    # Varlo: placement grid with a "V"
    c.box(3, 3, 29, 29, (34, 40, 52), OUT, 3, 1)
    for i in range(4):
        for j in range(4):
            col = ORANGE if (i + j) % 3 == 0 else (84, 92, 110)
            c.rect(6 + i * 5.5, 6 + j * 5.5, 10 + i * 5.5, 10 + j * 5.5, col, 0.6)
    c.lines([(9, 9), (16, 24), (23, 9)], 3.2, (255, 255, 255))


@icon("NewProject")
def _(c):
    folder(c, 1, 6, 27, 26)
    star(c, 24, 9, 7, (255, 236, 120))


@icon("Preferences")
def _(c):
    for k, pos in enumerate((10, 20, 14)):
        y = 7 + k * 9
        c.rect(4, y - 1, 28, y + 1, DGREY)
        c.box(pos - 3, y - 4, pos + 3, y + 4, LBLUE, OUT, 1, 1)


@icon("Language")
def _(c):
    globe(c, 13, 13, 10)
    c.box(16, 17, 31, 31, WHITE, OUT, 2, 1)
    c.text_centered("A", 23.5, 24, 8, DBLUE, bold=True)


@icon("English")
def _(c):
    c.box(2, 6, 30, 26, (36, 64, 140), OUT, 1, 1)
    c.line(3, 7, 29, 25, 3.2, WHITE)
    c.line(3, 25, 29, 7, 3.2, WHITE)
    c.line(3, 7, 29, 25, 1.3, RED)
    c.line(3, 25, 29, 7, 1.3, RED)
    c.rect(3, 13.5, 29, 18.5, WHITE)
    c.rect(13.5, 7, 18.5, 25, WHITE)
    c.rect(3, 14.5, 29, 17.5, RED)
    c.rect(14.5, 7, 17.5, 25, RED)


@icon("Russian")
def _(c):
    c.rect(2, 6, 30, 26, OUT, 1)
    c.rect(3, 7, 29, 13, WHITE)
    c.rect(3, 13, 29, 19, (0, 57, 166))
    c.rect(3, 19, 29, 25, (213, 43, 30))


@icon("Font")
def _(c):
    c.box(2, 2, 30, 30, PAPER, OUT, 3, 1.2)
    c.text_centered("A", 13, 15, 19, OUT, bold=True)
    c.text("a", 20, 16, 11, BLUE, bold=True)


@icon("Visibility")
def _(c):
    c.fill(lambda x, y: ((x - 16) / 14.0) ** 2 + ((y - 16) / 8.0) ** 2 <= 1, (2, 8, 30, 24), OUT)
    c.fill(lambda x, y: ((x - 16) / 12.6) ** 2 + ((y - 16) / 6.8) ** 2 <= 1, (2, 8, 30, 24), WHITE)
    c.circle(16, 16, 6, (60, 130, 90))
    c.circle(16, 16, 2.8, OUT)
    c.circle(14.5, 14.5, 1.1, WHITE)


@icon("Copy")
def _(c):
    page(c, 3, 2, 19, 24, 5)
    page(c, 12, 8, 28, 30, 5, lines_col=LGREY)


@icon("Cut")
def _(c):
    c.line(9, 3, 20, 21, 2.6, DGREY)
    c.line(23, 3, 12, 21, 2.6, DGREY)
    c.ring(9, 24, 4.2, 2.6, RED)
    c.ring(23, 24, 4.2, 2.6, RED)


@icon("Paste")
def _(c):
    c.box(4, 5, 24, 29, BROWN, OUT, 2, 1.2)
    c.box(9, 2, 19, 8, LGREY, OUT, 1, 1)
    page(c, 13, 11, 29, 31, 5, lines_col=LGREY)


@icon("Delete")
def _(c):
    cross(c, 16, 16, 9, RED, 4.4)


@icon("SelectAll")
def _(c):
    for k in range(7):
        x = 3 + k * 4
        c.rect(x, 3, x + 2.2, 4.8, BLUE)
        c.rect(x, 27.2, x + 2.2, 29, BLUE)
        c.rect(3, x, 4.8, x + 2.2, BLUE)
        c.rect(27.2, x, 29, x + 2.2, BLUE)
    c.rect(8, 8, 24, 24, LBLUE, 1)


@icon("Output")
def _(c):
    c.box(2, 4, 30, 28, (30, 30, 34), OUT, 2, 1.2)
    c.rect(3.2, 5.2, 28.8, 9, GREY)
    c.text(">_", 6, 13, 9, LGREEN, bold=True)


@icon("Library")
def _(c):
    book(c, 3, 4, 11, 29, BLUE)
    book(c, 12, 6, 19, 29, GREEN)
    c.shape([(20, 8), (25, 6.5), (30.5, 27.5), (25.5, 29)], ORANGE)


@icon("Placement")
def _(c):
    cell_grid(c, 3, 3, 3, 9, {(0, 0), (1, 1), (2, 1), (1, 2)})


@icon("OpenChip")
def _(c):
    folder(c, 1, 10, 26, 30)
    chip(c, 16, 3, 27, 14, pins=2)


@icon("Map")
def _(c):
    cell_grid(c, 14, 12, 2, 8, {(0, 0)})
    c.box(1, 2, 9, 10, ORANGE, OUT, 1, 1)
    c.lines([(5, 10), (5, 16), (12, 16)], 2.4, BLUE)
    c.poly([(12, 12.5), (16, 16), (12, 19.5)], BLUE)


@icon("Info")
def _(c):
    round_sign(c, 16, 16, 13, BLUE, "i")


@icon("Focus")
def _(c):
    c.ring(16, 16, 10, 2.2, RED)
    c.circle(16, 16, 2.6, RED)
    for x0, y0, x1, y1 in ((16, 1, 16, 9), (16, 23, 16, 31), (1, 16, 9, 16), (23, 16, 31, 16)):
        c.line(x0, y0, x1, y1, 2.2, PINGREY)


@icon("UserManual")
def _(c):
    book(c, 5, 2, 27, 30, (44, 120, 90))
    c.text_centered("?", 17, 14, 12, WHITE, bold=True)


@icon("LibraryReference")
def _(c):
    book(c, 5, 2, 27, 30, (150, 70, 40))
    c.text_centered("L", 17, 14, 12, WHITE, bold=True)


@icon("ZoomIn")
def _(c):
    magnifier(c)
    c.rect(8, 12, 18, 14, OUT)
    c.rect(12, 8, 14, 18, OUT)


@icon("ZoomOut")
def _(c):
    magnifier(c)
    c.rect(8, 12, 18, 14, OUT)


@icon("ZoomOriginal")
def _(c):
    magnifier(c)
    c.text_centered("1", 13, 13, 9, OUT, bold=True)


@icon("Screenshot")
def _(c):
    c.box(2, 9, 30, 27, DGREY, OUT, 2.5, 1.2)
    c.box(10, 5, 19, 10, DGREY, OUT, 1, 1)
    c.disc(16, 18, 6.5, LBLUE, OUT, 1.6)
    c.circle(14.5, 16.5, 1.6, WHITE)
    c.circle(26, 13, 1.4, YELLOW)


@icon("ShowHiddenCharacters")
def _(c):
    # pilcrow
    c.circle(12, 11, 7, BLUE)
    c.rect(12, 4, 28, 6.5, BLUE)
    c.rect(16, 4, 19, 29, BLUE)
    c.rect(23, 4, 26, 29, BLUE)
    c.rect(12, 4, 16, 18, BLUE)


@icon("Plus")
def _(c):
    plus_sign(c, 16, 16, 11, GREEN, 5)


@icon("Minus")
def _(c):
    minus_sign(c, 16, 16, 11, RED, 5)


@icon("Cell")
def _(c):
    for k in (10, 16, 22):
        c.rect(2, k - 1, 7, k + 1, PINGREY)
    c.rect(25, 15, 30, 17, PINGREY)
    c.box(7, 5, 25, 27, ORANGE, OUT, 1.5, 1.2)
    c.text_centered("C", 16, 16, 9, WHITE, bold=True)


@icon("FloorPlanner")
def _(c):
    c.box(4, 4, 28, 28, (235, 240, 248), OUT, 1, 1.2)
    for k in range(1, 4):
        c.rect(4 + k * 6, 5, 4.8 + k * 6, 27, LGREY)
        c.rect(5, 4 + k * 6, 27, 4.8 + k * 6, LGREY)
    for x, y in ((4, 10), (4, 22), (28, 16), (16, 4), (10, 28), (22, 28)):
        c.disc(x, y, 2.6, ORANGE, OUT, 1)


@icon("Icarus")
def _(c):
    letter_tile(c, "IV", (214, 120, 40), size=11)


@icon("Ghdl")
def _(c):
    letter_tile(c, "GH", (92, 60, 160), size=11)


@icon("Cvc")
def _(c):
    letter_tile(c, "CVC", (40, 130, 120), size=8)


@icon("Sdc")
def _(c):
    c.box(2, 4, 30, 28, WHITE, OUT, 2, 1.2)
    c.lines([(4, 14), (8, 14), (8, 7), (14, 7), (14, 14), (20, 14), (20, 7), (26, 7), (26, 14), (28, 14)], 1.6, BLUE)
    c.text_centered("SDC", 16, 21.5, 7, OUT, bold=True)


@icon("Analysis")
def _(c):
    c.box(1, 1, 31, 31, PAPER, OUT, 2, 1.2)
    c.rect(3, 27, 29, 29, OUT)
    c.rect(3, 3, 5, 29, OUT)
    for k, h in enumerate((8, 15, 11, 20)):
        c.box(7 + k * 5.5, 27 - h, 11.5 + k * 5.5, 27.5, (BLUE, GREEN, ORANGE, PURPLE)[k], OUT, 0, 0.8)


@icon("Error")
def _(c):
    c.disc(16, 16, 13, RED, OUT, 1.2)
    cross(c, 16, 16, 5.5, WHITE, 3.2)


@icon("Module")
def _(c):
    module_box(c, 7, 5, 25, 27)
    c.text_centered("M", 16, 16, 9, DBLUE, bold=True)


@icon("Module_Top")
def _(c):
    module_box(c, 5, 3, 23, 25)
    c.text_centered("M", 14, 14, 9, DBLUE, bold=True)
    star(c, 25, 25, 6.5, YELLOW)


@icon("Modules")
def _(c):
    c.box(11, 2, 29, 20, (200, 220, 240), OUT, 1.5, 1)
    c.box(7, 7, 25, 25, (175, 205, 240), OUT, 1.5, 1)
    c.box(3, 12, 21, 30, LBLUE, OUT, 1.5, 1.2)
    c.text_centered("M", 12, 21, 8, DBLUE, bold=True)


@icon("Clear")
def _(c):
    c.line(25, 3, 15, 16, 3, BROWN)
    c.shape([(9, 14), (19, 19), (15, 29), (3, 25)], YELLOW)
    for k in range(3):
        c.line(6 + k * 4, 24 + k * 1.3, 9 + k * 3.4, 17 + k * 1.8, 0.9, DYELLOW)


@icon("OpenProject")
def _(c):
    folder(c)
    c.shape([(8, 14), (31, 14), (27, 26), (3, 26)], (252, 222, 110))
    chip(c, 13, 16, 21, 24, (36, 84, 150), pins=2)


@icon("SaveProject")
def _(c):
    floppy(c, 2, 2, 24)
    chip(c, 20, 20, 28, 28, (36, 84, 150), pins=2)


@icon("CleanRun")
def _(c):
    play(c, 4, 5, 22, 27)
    star(c, 25, 8, 6.5, (255, 240, 150))


@icon("Next")
def _(c):
    arrow_right(c, 4, 16, 28, BLUE, 7, 11)


@icon("Prev")
def _(c):
    arrow_left(c, 4, 16, 28, BLUE, 7, 11)


@icon("Replace")
def _(c):
    c.box(1, 1, 31, 31, PAPER, OUT, 3, 1.2)
    c.text("ab", 4, 4, 8, GREY, bold=True)
    c.text("ac", 14, 19, 8, OUT, bold=True)
    c.lines([(8, 15), (8, 24), (11, 24)], 2, BLUE)
    c.poly([(11, 21), (14, 24), (11, 27)], BLUE)


@icon("ReplaceAll")
def _(c):
    c.box(1, 1, 31, 31, PAPER, OUT, 3, 1.2)
    c.text("ab", 3, 3, 6, GREY, bold=True)
    c.text("ab", 3, 11, 6, GREY, bold=True)
    c.text("ac", 17, 15, 6, OUT, bold=True)
    c.text("ac", 17, 23, 6, OUT, bold=True)
    arrow_right(c, 3, 25, 15, BLUE, 2.2, 4)


@icon("CaseSensitive")
def _(c):
    c.box(1, 1, 31, 31, PAPER, OUT, 3, 1.2)
    c.text("A", 4, 7, 17, OUT, bold=True)
    c.text("a", 18, 13, 12, BLUE, bold=True)


@icon("RegExp")
def _(c):
    c.box(1, 1, 31, 31, PAPER, OUT, 3, 1.2)
    c.text(".*", 4, 8, 15, OUT, bold=True)
    c.rect(4, 25, 28, 27, BLUE)


@icon("SetToDefaults")
def _(c):
    curved_arrow(c, 16, 16, 10, 200, 480, GREEN, clockwise=False)


@icon("SearchInFile")
def _(c):
    page(c, 3, 2, 21, 28, 5, lines_col=LGREY)
    magnifier(c, 19, 19, 6)


@icon("AppStyle")
def _(c):
    c.fill(lambda x, y: ((x - 16) / 14.0) ** 2 + ((y - 16) / 12.0) ** 2 <= 1
           and (x - 22) ** 2 + (y - 22) ** 2 > 16, (2, 4, 30, 28), OUT)
    c.fill(lambda x, y: ((x - 16) / 12.8) ** 2 + ((y - 16) / 10.8) ** 2 <= 1
           and (x - 22) ** 2 + (y - 22) ** 2 > 25, (2, 4, 30, 28), (236, 214, 170))
    for (x, y), col in zip(((9, 12), (15, 8), (22, 11), (9, 20)), (RED, YELLOW, BLUE, GREEN)):
        c.disc(x, y, 2.6, col, OUT, 0.8)


@icon("Site")
def _(c):
    globe(c, 16, 16, 13)


@icon("Team")
def _(c):
    person(c, 10, 13, 8, LBLUE)
    person(c, 22, 13, 8, LGREEN)
    person(c, 16, 18, 9, (250, 200, 120))


@icon("Mail")
def _(c):
    c.box(2, 7, 30, 25, WHITE, OUT, 1, 1.2)
    c.lines([(3, 8), (16, 18), (29, 8)], 1.6, OUT)


@icon("linfo")
def _(c):
    round_sign(c, 16, 16, 12, BLUE, "i")


@icon("lwarning")
def _(c):
    triangle_warning(c, 16, 4, 25, YELLOW)


@icon("lerror")
def _(c):
    round_sign(c, 16, 16, 12, RED, "!")


@icon("tcl")
def _(c):
    c.shape([(26, 2), (29, 7), (17, 26), (10, 29), (12, 21)], (60, 140, 200))
    c.line(27, 4, 11, 28, 1.0, DBLUE)
    c.box(0, 19, 19, 31, PAPER, OUT, 2, 1)
    c.text("tcl", 2, 21.5, 7, OUT, bold=True)


# Images that the style sheets use as indicators and arrows (16 x 16).

@icon("mark", 16)
def _(c):
    c.lines([(6.5, 16.5), (12.5, 22.5), (25.5, 9.5)], 4.6, (64, 150, 230))


@icon("RadioButton", 16)
def _(c):
    c.ring(16, 16, 12, 3.0, GREY)


@icon("RadioButtonSelected", 16)
def _(c):
    c.ring(16, 16, 12, 3.0, (64, 150, 230))
    c.circle(16, 16, 6.5, (64, 150, 230))


@icon("Down", 16)
def _(c):
    c.poly([(7, 11), (25, 11), (16, 22)], (128, 128, 128))


@icon("Up", 16)
def _(c):
    c.poly([(7, 21), (25, 21), (16, 10)], (128, 128, 128))


# ---------------------------------------------------------------- splash

def draw_splash():
    w, h = 480, 280
    c = Canvas(w, h, 1.0, 2)
    c.rect(0, 0, w, h, (18, 30, 54), 18)
    # die pattern on the right
    for i in range(5):
        for j in range(8):
            col = (48, 70, 110) if (i * 8 + j) % 5 else (214, 130, 40)
            c.rect(334 + i * 24, 46 + j * 24, 352 + i * 24, 64 + j * 24, col, 2)
    c.text("TERRANT", 32, 100, 49, (236, 240, 248), bold=True)
    c.rect(34, 166, 318, 170, (214, 130, 40), 2)
    c.text("FPGA DESIGN", 34, 186, 21, (160, 186, 226), bold=True)
    return c


# ---------------------------------------------------------------- loading animation

def draw_loading():
    size, n = 50, 12
    palette = [(255, 255, 255)]        # index 0: transparent
    shades = []
    for k in range(n):
        t = k / (n - 1.0)
        shades.append((int(40 + 60 * t), int(110 + 80 * (1 - t)), int(200 + 40 * t)))
    palette += shades
    frames = []
    for f in range(n):
        idx = bytearray(size * size)
        for k in range(n):
            a = 2 * math.pi * k / n
            cx = 25 + 17 * math.cos(a)
            cy = 25 + 17 * math.sin(a)
            age = (f - k) % n
            r = 5.0 - 3.0 * age / (n - 1.0)
            for y in range(int(cy - r) - 1, int(cy + r) + 2):
                for x in range(int(cx - r) - 1, int(cx + r) + 2):
                    if 0 <= x < size and 0 <= y < size and (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                        idx[y * size + x] = 1 + age
        frames.append(bytes(idx))
    return frames, size, palette


# ---------------------------------------------------------------- main

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = os.path.normpath(os.path.join(here, "..", "RC", "icons"))
    os.makedirs(out, exist_ok=True)
    only = set(sys.argv[1:])
    for name, (fn, size) in ICONS.items():
        if only and name not in only:
            continue
        c = Canvas(size, size, size / 32.0)
        fn(c)
        write_png(os.path.join(out, name + ".png"), c)
    if not only or "TerrantSplash" in only:
        write_png(os.path.join(out, "TerrantSplash.png"), draw_splash())
    if not only or "Loading" in only:
        frames, size, palette = draw_loading()
        write_gif(os.path.join(out, "Loading.gif"), frames, size, size, palette, 8)
    print("images written to", out)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Draws the framework's own button glyphs and action images as PNG files.

Run it from this folder; the PNG files it writes are kept in the tree, so the
build does not need it. Shapes are drawn with 4x4 supersampling for smooth
edges, using nothing but the standard library.
"""
import math
import struct
import zlib

SS = 4


def png(path, width, height, pixels):
    raw = b"".join(
        b"\x00" + bytes(c for px in pixels[y * width:(y + 1) * width] for c in px)
        for y in range(height))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        f.write(chunk(b"IEND", b""))


def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def render(size, layers):
    """layers: list of (inside(x, y) -> bool, rgba); later layers paint over."""
    out = []
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    fx = x + (sx + 0.5) / SS
                    fy = y + (sy + 0.5) / SS
                    col = (0, 0, 0, 0)
                    for inside, rgba in layers:
                        if inside(fx, fy):
                            col = rgba
                    a = col[3] / 255.0
                    acc[0] += col[0] * a
                    acc[1] += col[1] * a
                    acc[2] += col[2] * a
                    acc[3] += a
            n = SS * SS
            alpha = acc[3] / n
            if alpha > 0:
                px = tuple(int(round(acc[i] / acc[3])) for i in range(3)) + (int(round(alpha * 255)),)
            else:
                px = (0, 0, 0, 0)
            out.append(px)
    return out


def grey(pixels):
    res = []
    for r, g, b, a in pixels:
        v = int(round(0.3 * r + 0.59 * g + 0.11 * b))
        v = 128 + (v - 128) // 2
        res.append((v, v, v, a))
    return res


def side_by_side(left, right, size):
    out = []
    for y in range(size):
        out.extend(left[y * size:(y + 1) * size])
        out.extend(right[y * size:(y + 1) * size])
    return out


def disc(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) <= r


def stroke(points, width):
    def inside(x, y):
        return any(seg_dist(x, y, *points[i], *points[i + 1]) <= width / 2
                   for i in range(len(points) - 1))
    return inside


def glyph_pair(path, body, mark):
    size = 18
    normal = render(size, [(disc(9, 9, 8.2), body), (mark, (255, 255, 255, 255))])
    png(path, size * 2, size, side_by_side(normal, grey(normal), size))


def main():
    glyph_pair("bm_ok.png", (40, 150, 40, 255),
               stroke([(4.8, 9.4), (7.8, 12.4), (13.4, 5.8)], 2.4))
    glyph_pair("bm_cancel.png", (200, 40, 40, 255),
               lambda x, y: stroke([(5.5, 5.5), (12.5, 12.5)], 2.4)(x, y)
               or stroke([(12.5, 5.5), (5.5, 12.5)], 2.4)(x, y))

    size = 24
    # Exit: a door frame with an arrow leaving it.
    png("salir.png", size, size, render(size, [
        (lambda x, y: 3 <= x <= 14 and 3 <= y <= 21 and not (5 <= x <= 12 and 5 <= y <= 19),
         (110, 80, 50, 255)),
        (stroke([(9, 12), (21, 12)], 2.6), (200, 40, 40, 255)),
        (stroke([(17, 8), (21, 12), (17, 16)], 2.6), (200, 40, 40, 255)),
    ]))
    # Help contents: a question mark on a blue disc.
    png("ayuda.png", size, size, render(size, [
        (disc(12, 12, 11), (40, 90, 190, 255)),
        (lambda x, y: (abs(math.hypot(x - 12, y - 9) - 4) <= 1.3 and not (x < 11 and y > 9))
         or seg_dist(x, y, 12, 13, 12, 15) <= 1.3, (255, 255, 255, 255)),
        (disc(12, 18.5, 1.5), (255, 255, 255, 255)),
    ]))
    # About: an "i" on a teal disc.
    png("acercade.png", size, size, render(size, [
        (disc(12, 12, 11), (20, 140, 140, 255)),
        (disc(12, 7, 1.7), (255, 255, 255, 255)),
        (stroke([(12, 11), (12, 18)], 3.0), (255, 255, 255, 255)),
    ]))
    # Settings: a gear.
    def gear(x, y):
        r = math.hypot(x - 12, y - 12)
        ang = math.atan2(y - 12, x - 12)
        tooth = 0.5 + 0.5 * math.cos(8 * ang)
        outer = 7.5 + (2.5 if tooth > 0.5 else 0)
        return 3.2 <= r <= outer
    png("configuracion.png", size, size, render(size, [(gear, (90, 90, 100, 255))]))


if __name__ == "__main__":
    main()

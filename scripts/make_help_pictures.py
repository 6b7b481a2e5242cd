#!/usr/bin/env python3
"""Draws the guided help's pictures (hand with finger up and pressed, tap ring, a coin to drag)
into content/images/help/. Plain shapes, anti-aliased by supersampling; standard library only."""
import math
import os
import struct
import sys
import zlib

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "images", "help")
SS = 4  # samples per pixel along each axis


def png(path, w, h, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * w * 4:(y + 1) * w * 4]) for y in range(h))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def capsule(px, py, x0, y0, x1, y1, r):
    """Signed distance to a rounded segment."""
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - r


def render(w, h, shade):
    """shade(x, y) -> (r, g, b, a) or None at a sample point; the samples are averaged."""
    out = []
    for y in range(h):
        for x in range(w):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    c = shade(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                    if c:
                        a = c[3] / 255.0
                        acc[0] += c[0] * a
                        acc[1] += c[1] * a
                        acc[2] += c[2] * a
                        acc[3] += a
            n = SS * SS
            a = acc[3] / n
            if a > 0:
                out += [round(acc[0] / acc[3]), round(acc[1] / acc[3]), round(acc[2] / acc[3]), round(a * 255)]
            else:
                out += [0, 0, 0, 0]
    return out


def hand(pressed):
    skin = (246, 204, 170, 255)
    line = (60, 40, 30, 255)
    # The fingertip sits at (44, 6): the hand's pivot. A pressed finger is shorter and darker.
    tip = 14 if pressed else 6
    if pressed:
        skin = (232, 180, 146, 255)

    def dist(x, y):
        finger = capsule(x, y, 44, tip + 9, 44, 70, 9)
        palm = capsule(x, y, 40, 78, 62, 96, 24)
        fingers = min(capsule(x, y, 62, 58, 62, 80, 8), capsule(x, y, 78, 64, 78, 86, 8))
        thumb = capsule(x, y, 16, 70, 30, 92, 8)
        return min(finger, palm, fingers, thumb)

    def shade(x, y):
        d = dist(x, y)
        if d > 0:
            return None
        return line if d > -2.5 else skin

    return render(96, 128, shade)


def ring():
    def shade(x, y):
        d = abs(math.hypot(x - 32, y - 32) - 26)
        return (255, 255, 255, 255) if d < 3 else None

    return render(64, 64, shade)


def coin():
    def shade(x, y):
        r = math.hypot(x - 32, y - 32)
        if r > 30:
            return None
        if r > 27:
            return (170, 120, 20, 255)
        if 17 < r < 19:
            return (200, 150, 30, 255)
        return (250, 200, 60, 255)

    return render(64, 64, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "hand_up.png"), 96, 128, hand(False))
    png(os.path.join(OUT, "hand_down.png"), 96, 128, hand(True))
    png(os.path.join(OUT, "tap_ring.png"), 64, 64, ring())
    png(os.path.join(OUT, "coin.png"), 64, 64, coin())
    return 0


if __name__ == "__main__":
    sys.exit(main())

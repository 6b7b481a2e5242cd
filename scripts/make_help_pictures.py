#!/usr/bin/env python3
"""Draws the guided help's pictures (hand with finger up and pressed, tap ring, a coin to drag)
into content/images/help/. Plain shapes, anti-aliased by supersampling; standard library only."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_canvas  # noqa: E402
from picture_canvas import png  # noqa: E402,F401

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "images", "help")
SS = 4  # samples per pixel along each axis


def render(w, h, shade):
    return picture_canvas.render(w, h, shade, SS)


def capsule(px, py, x0, y0, x1, y1, r):
    """Signed distance to a rounded segment."""
    dx, dy = x1 - x0, y1 - y0
    t = max(0.0, min(1.0, ((px - x0) * dx + (py - y0) * dy) / (dx * dx + dy * dy or 1)))
    return math.hypot(px - (x0 + t * dx), py - (y0 + t * dy)) - r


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

#!/usr/bin/env python3
"""Draws the tilt maze's pictures (a wall tile, the marble and the cheese) into
content/images/minigames/. Plain shapes, anti-aliased by supersampling; standard library only."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_canvas  # noqa: E402
from picture_canvas import png  # noqa: E402,F401

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "images", "minigames")
SS = 3  # samples per pixel along each axis


def render(w, h, shade):
    return picture_canvas.render(w, h, shade, SS)


def wall(x, y):
    # Bricks: a mortar line every 16 px, the rows shifted by half a brick.
    row = int(y // 16)
    bx = (x + (16 if row % 2 else 0)) % 32
    if y % 16 < 2 or bx < 2:
        return (120, 96, 70, 255)
    return (176, 112, 72, 255)


def marble(x, y):
    d = math.hypot(x - 32, y - 32)
    if d > 30:
        return None
    shine = math.hypot(x - 24, y - 22)
    if shine < 7:
        return (220, 235, 255, 255)
    return (40, 110, 200, 255) if d < 27 else (25, 70, 140, 255)


def cheese(x, y):
    # A wedge: a triangle with holes.
    # Corners (8, 76), (88, 76) and (88, 20).
    if x < 8 or x > 88 or y > 76 or y < 76 - (x - 8) * 56 / 80:
        return None
    for cx, cy, r in ((60, 55, 7), (76, 66, 5), (70, 40, 4)):
        if math.hypot(x - cx, y - cy) < r:
            return (215, 160, 30, 255)
    return (250, 205, 60, 255)


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "pared.png"), 64, 64, render(64, 64, wall))
    png(os.path.join(OUT, "canica.png"), 64, 64, render(64, 64, marble))
    png(os.path.join(OUT, "queso.png"), 96, 96, render(96, 96, cheese))


if __name__ == "__main__":
    main()

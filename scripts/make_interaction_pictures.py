#!/usr/bin/env python3
"""Draws the interaction demo's pictures (two lempira coins, two lempira bills, a piggy bank and
the flash behind it)
into content/images/interaction/. Plain shapes, anti-aliased by supersampling; standard library
only. The values are written on the pictures by the scene's texts, not drawn here."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_canvas  # noqa: E402
from picture_canvas import png  # noqa: E402,F401

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "images", "interaction")
SS = 3  # samples per pixel along each axis


def render(w, h, shade):
    return picture_canvas.render(w, h, shade, SS)


def ellipse(px, py, cx, cy, rx, ry):
    """Below 1 inside the ellipse."""
    return ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2


def rounded_box(px, py, x0, y0, x1, y1, r):
    """Signed distance to a rounded rectangle."""
    qx = max(x0 + r - px, 0, px - (x1 - r))
    qy = max(y0 + r - py, 0, py - (y1 - r))
    inside = min(max(x0 + r - px, px - (x1 - r), y0 + r - py, py - (y1 - r)), 0)
    return math.hypot(qx, qy) + inside - r


def coin(rim, face, ring_colour):
    """A round coin, 120 pixels across, clear outside the circle (the mask relies on it)."""

    def shade(x, y):
        r = math.hypot(x - 60, y - 60)
        if r > 57:
            return None
        if r > 52:
            return rim
        if 38 < r < 41:
            return ring_colour
        # A faint light from the top left.
        k = 1.0 + 0.12 * ((60 - x) + (60 - y)) / 60
        return tuple(min(255, round(c * k)) for c in face[:3]) + (255,)

    return render(120, 120, shade)


def bill(paper, ink):
    """A banknote 220 x 110 with a border, a portrait oval and a corner seal."""

    def shade(x, y):
        d = rounded_box(x, y, 2, 2, 218, 108, 8)
        if d > 0:
            return None
        if d > -3:
            return ink
        if -11 < d < -8:
            return ink
        if ellipse(x, y, 62, 55, 30, 36) < 1:
            return ink if ellipse(x, y, 62, 55, 30, 36) > 0.82 else tuple(min(255, c + 25) for c in paper[:3]) + (255,)
        if math.hypot(x - 182, y - 80) < 14:
            return ink
        return paper

    return render(220, 110, shade)


def piggy():
    """A pink piggy bank seen from the side, 320 x 250, with the coin slot on its back."""
    pink = (244, 160, 186, 255)
    dark = (196, 98, 130, 255)
    slot = (90, 40, 60, 255)

    def shade(x, y):
        body = ellipse(x, y, 160, 135, 125, 90)
        snout = ellipse(x, y, 282, 135, 24, 30)
        ear = ellipse(x, y, 228, 58, 22, 28)
        legs = min(rounded_box(x, y, 70, 190, 104, 240, 10), rounded_box(x, y, 200, 190, 234, 240, 10))
        tail = abs(math.hypot(x - 28, y - 118) - 12) < 3.5 and x < 34
        if rounded_box(x, y, 130, 50, 200, 60, 4) < 0:
            return slot
        if snout < 1:
            if ellipse(x, y, 276, 126, 4, 6) < 1 or ellipse(x, y, 288, 144, 4, 6) < 1:
                return slot
            return dark if snout > 0.75 else pink
        if ellipse(x, y, 238, 110, 7, 7) < 1:
            return slot  # the eye
        if body < 1:
            return dark if body > 0.93 else pink
        if ear < 1:
            return dark if ear > 0.7 else pink
        if legs < 0:
            return dark if legs > -3 else pink
        if tail:
            return dark
        return None

    return render(320, 250, shade)


def glow():
    """A soft ring 256 pixels across, white, for the flash behind the piggy bank (tinted by the scene)."""

    def shade(x, y):
        d = abs(math.hypot(x - 128, y - 128) - 112)
        if d > 14:
            return None
        return (255, 255, 255, round(255 * (1 - d / 14) ** 1.5))

    return render(256, 256, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    png(os.path.join(OUT, "moneda_50.png"), 120, 120, coin((150, 110, 30, 255), (232, 190, 80, 255), (190, 145, 45, 255)))
    png(os.path.join(OUT, "moneda_20.png"), 120, 120, coin((130, 130, 138, 255), (205, 205, 212, 255), (160, 160, 168, 255)))
    png(os.path.join(OUT, "billete_1.png"), 220, 110, bill((236, 128, 120, 255), (140, 40, 40, 255)))
    png(os.path.join(OUT, "billete_5.png"), 220, 110, bill((176, 160, 206, 255), (80, 60, 120, 255)))
    png(os.path.join(OUT, "cochinito.png"), 320, 250, piggy())
    png(os.path.join(OUT, "brillo.png"), 256, 256, glow())
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Draws the decision tree minigame's pictures into content/images/decisiontree/: eleven round
story cards (Velmira's salary and the choices that follow), the thin line that joins them and a
soft confetti piece. Flat shapes on a coloured disc, anti-aliased by supersampling; standard
library only."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import picture_canvas  # noqa: E402
from picture_canvas import png  # noqa: E402,F401

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "images", "decisiontree")
SS = 2  # samples per pixel along each axis


def render(w, h, shade):
    return picture_canvas.render(w, h, shade, SS)
N = 256  # card size in pixels


def ell(px, py, cx, cy, rx, ry):
    return ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2 < 1


def box(px, py, x0, y0, x1, y1, r=0):
    qx = max(x0 + r - px, 0, px - (x1 - r))
    qy = max(y0 + r - py, 0, py - (y1 - r))
    inside = min(max(x0 + r - px, px - (x1 - r), y0 + r - py, py - (y1 - r)), 0)
    return math.hypot(qx, qy) + inside - r < 0


def ring(px, py, cx, cy, r, w):
    return abs(math.hypot(px - cx, py - cy) - r) < w


WHITE = (255, 255, 255, 255)
INK = (52, 58, 74, 255)
GREEN = (92, 170, 110, 255)
DARKGREEN = (54, 120, 72, 255)
PINK = (244, 160, 186, 255)
GOLD = (242, 196, 84, 255)
RED = (220, 84, 84, 255)
BLUE = (80, 130, 200, 255)
SKIN = (196, 140, 104, 255)
HAIR = (70, 46, 36, 255)


def card(disc, figure):
    """A round card: a white rim, a coloured disc and the figure drawn over it."""

    def shade(x, y):
        r = math.hypot(x - N / 2, y - N / 2)
        if r > N / 2 - 2:
            return None
        c = figure(x, y)
        if c:
            return c
        if r > N / 2 - 12:
            return WHITE
        return disc

    return render(N, N, shade)


def person(x, y, cx=128, cy=118, shirt=(232, 110, 140, 255)):
    if ell(x, y, cx, cy - 38, 30, 32) and y < cy - 44:
        return HAIR
    if ell(x, y, cx, cy - 30, 26, 28):
        if ell(x, y, cx - 9, cy - 30, 3, 4) or ell(x, y, cx + 9, cy - 30, 3, 4):
            return INK
        if ring(x, y, cx, cy - 26, 11, 2) and y > cy - 22:
            return INK
        return SKIN
    if ell(x, y, cx, cy + 48, 46, 50) and y < cy + 78:
        return shirt
    return None


def banknote(x, y, x0, y0, w=90, h=50):
    if box(x, y, x0, y0, x0 + w, y0 + h, 6):
        if ell(x, y, x0 + w / 2, y0 + h / 2, 13, 16):
            return DARKGREEN
        if not box(x, y, x0 + 5, y0 + 5, x0 + w - 5, y0 + h - 5, 3):
            return DARKGREEN
        return (150, 210, 150, 255)
    return None


def coin(x, y, cx, cy, r=18):
    if math.hypot(x - cx, y - cy) < r:
        return (200, 150, 40, 255) if math.hypot(x - cx, y - cy) > r - 4 else GOLD
    return None


def salary(x, y):
    return person(x, y, 104, 118) or banknote(x, y, 138, 140)


def bags(x, y):
    for (x0, col) in ((62, RED), (130, BLUE)):
        if ring(x, y, x0 + 32, 108, 18, 4) and y < 108:
            return INK
        if box(x, y, x0, 104, x0 + 64, 190, 6):
            return col
    return None


def budget(x, y):
    if box(x, y, 76, 58, 180, 200, 8):
        for i in range(5):
            if box(x, y, 92, 84 + i * 22, 164 - (i % 2) * 24, 90 + i * 22):
                return INK
        if box(x, y, 76, 58, 88, 200, 4):
            return BLUE
        return WHITE
    return coin(x, y, 182, 182)


def gift(x, y):
    if box(x, y, 70, 110, 186, 196, 6):
        if box(x, y, 120, 110, 136, 196):
            return GOLD
        return RED
    if box(x, y, 64, 92, 192, 114, 4):
        return GOLD if box(x, y, 120, 92, 136, 114) else (240, 110, 110, 255)
    if ring(x, y, 110, 80, 14, 4) or ring(x, y, 146, 80, 14, 4):
        return GOLD
    return None


def piggy(x, y):
    if box(x, y, 112, 84, 150, 92, 3):
        return INK
    if ell(x, y, 196, 132, 16, 20):
        return INK if (ell(x, y, 192, 126, 3, 4) or ell(x, y, 200, 138, 3, 4)) else (214, 120, 150, 255)
    if ell(x, y, 168, 110, 5, 5):
        return INK
    if ell(x, y, 124, 132, 78, 56):
        return PINK
    if ell(x, y, 162, 82, 14, 18):
        return (214, 120, 150, 255)
    if box(x, y, 80, 170, 100, 198, 6) or box(x, y, 146, 170, 166, 198, 6):
        return (214, 120, 150, 255)
    return coin(x, y, 130, 58, 14)


def coins(x, y):
    for i in range(5):
        cy = 186 - i * 20
        if ell(x, y, 128, cy, 46, 14):
            return GOLD if ell(x, y, 128, cy - 2, 40, 10) else (200, 150, 40, 255)
        if box(x, y, 82, cy, 174, cy + 8) and i == 0:
            return (200, 150, 40, 255)
    return None


def credit_card(x, y):
    if box(x, y, 52, 82, 204, 178, 12):
        if box(x, y, 52, 100, 204, 120):
            return INK
        if box(x, y, 70, 134, 100, 156, 4):
            return GOLD
        if box(x, y, 120, 146, 186, 152):
            return WHITE
        return BLUE
    return None


def no_bus(x, y):
    if ring(x, y, 128, 128, 84, 7):
        return RED
    if abs((x - 128) - (y - 128)) < 7 and math.hypot(x - 128, y - 128) < 84:
        return RED
    if ell(x, y, 96, 172, 12, 12) or ell(x, y, 162, 172, 12, 12):
        return INK
    if box(x, y, 66, 84, 192, 170, 10):
        if box(x, y, 78, 96, 120, 126, 4) or box(x, y, 134, 96, 180, 126, 4):
            return (200, 230, 250, 255)
        return GOLD
    return None


def invoice(x, y):
    if ell(x, y, 170, 168, 28, 28):
        if box(x, y, 166, 148, 174, 172, 2) or ell(x, y, 170, 182, 4, 4):
            return WHITE
        return RED
    if box(x, y, 72, 52, 168, 204, 6):
        for i in range(5):
            if box(x, y, 86, 76 + i * 22, 150 - (i % 2) * 20, 82 + i * 22):
                return INK
        return WHITE
    return None


def bank(x, y):
    if 80 < y < 112 and abs(x - 128) < (y - 62) * 1.7:
        return WHITE
    if box(x, y, 62, 112, 194, 122):
        return WHITE
    for cx in (82, 112, 144, 174):
        if box(x, y, cx - 8, 126, cx + 8, 180):
            return WHITE
    if box(x, y, 56, 182, 200, 196, 2):
        return WHITE
    return coin(x, y, 128, 94, 10)


def neighbour(x, y):
    if math.hypot(x - 176, y - 84) < 22:
        if box(x, y, 172, 70, 180, 90) and not box(x, y, 172, 80, 176, 90):
            return WHITE
        if ell(x, y, 176, 98, 4, 4):
            return WHITE
        return RED
    return person(x, y, 110, 120, (120, 120, 130, 255)) or coin(x, y, 168, 168, 16)


def line():
    """The connecting line: 4 world units long at 100 pixels a unit, soft at its sides."""
    w, h = 8, 400
    out = []
    for _y in range(h):
        for x in range(w):
            a = 255 if 2 <= x <= 5 else 110
            out += [255, 255, 255, a]
    return w, h, out


def confetti():
    def shade(x, y):
        return WHITE if box(x, y, 2, 6, 22, 14, 3) else None

    return render(24, 20, shade)


CARDS = [
    ("s00_salario", (120, 180, 220, 255), salary),
    ("s01_compras", (240, 180, 120, 255), bags),
    ("s02_presupuesto", (150, 200, 160, 255), budget),
    ("s03_antojos", (240, 170, 170, 255), gift),
    ("s04_alcancia", (170, 200, 240, 255), piggy),
    ("s05_ahorro", (160, 210, 180, 255), coins),
    ("s06_tarjeta", (230, 200, 150, 255), credit_card),
    ("s07_sin_transporte", (250, 230, 200, 255), no_bus),
    ("s08_cobro", (250, 210, 200, 255), invoice),
    ("s09_banco", (90, 150, 120, 255), bank),
    ("s10_vecino", (210, 200, 230, 255), neighbour),
]


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, disc, fig in CARDS:
        png(os.path.join(OUT, name + ".png"), N, N, card(disc, fig))
    w, h, px = line()
    png(os.path.join(OUT, "linea.png"), w, h, px)
    png(os.path.join(OUT, "confeti.png"), 24, 20, confetti())


if __name__ == "__main__":
    main()

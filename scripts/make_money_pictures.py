#!/usr/bin/env python3
"""Draws the money activities' pictures into content/images/money/: the lempira bills of 20, 50,
100, 200 and 500 in their own colours, a wallet and the teller machine's bill slot. Uses the
drawing helpers of make_interaction_pictures.py; standard library only. The values are written on
the bills by the scene's texts, not drawn here."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_interaction_pictures import bill, ellipse, png, render, rounded_box  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "images", "money")

# denomination: (paper, ink), close to the colours of the notes a Honduran family handles
BILLS = {
    20: ((120, 190, 120, 255), (30, 90, 40, 255)),
    50: ((120, 170, 215, 255), (25, 70, 120, 255)),
    100: ((235, 196, 110, 255), (130, 80, 20, 255)),
    200: ((110, 190, 200, 255), (20, 90, 100, 255)),
    500: ((210, 140, 200, 255), (100, 40, 95, 255)),
}


def wallet():
    """A brown wallet, open at the top, 260 x 180."""
    leather = (150, 95, 55, 255)
    dark = (100, 60, 30, 255)
    stitch = (230, 200, 150, 255)

    def shade(x, y):
        d = rounded_box(x, y, 4, 30, 256, 176, 16)
        if d > 0:
            # The back flap shows above the pocket.
            if rounded_box(x, y, 14, 4, 246, 60, 14) < 0:
                return dark
            return None
        if -9 < d < -7 and int(x + y) % 10 < 5:
            return stitch
        if ellipse(x, y, 220, 103, 16, 16) < 1:
            return stitch if ellipse(x, y, 220, 103, 16, 16) > 0.6 else dark
        k = 1.0 + 0.1 * (176 - y) / 146
        return tuple(min(255, round(c * k)) for c in leather[:3]) + (255,)

    return render(260, 180, shade)


def slot():
    """The machine's dark bill slot, 300 x 150, with a lit lip along the top."""

    def shade(x, y):
        d = rounded_box(x, y, 2, 2, 298, 148, 12)
        if d > 0:
            return None
        if y < 14:
            return (120, 200, 120, 255)
        shade_k = 0.6 + 0.4 * math.exp(-((y - 14) / 50.0))
        return (round(40 * shade_k), round(48 * shade_k), round(56 * shade_k), 255)

    return render(300, 150, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    for value, (paper, ink) in BILLS.items():
        png(os.path.join(OUT, "billete_%d.png" % value), 220, 110, bill(paper, ink))
    png(os.path.join(OUT, "billetera.png"), 260, 180, wallet())
    png(os.path.join(OUT, "ranura.png"), 300, 150, slot())
    return 0


if __name__ == "__main__":
    sys.exit(main())

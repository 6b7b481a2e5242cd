#!/usr/bin/env python3
"""Draws the temptation plaza's pictures (the plaza behind the shops, the shopper, a shop with its
sign, the products, the hospital and the falling coins and bricks) into content/images/plaza/.
Flat shapes in friendly colours, anti-aliased by supersampling; standard library only. Names and
prices are the scene's data, not drawn here."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from make_interaction_pictures import ellipse, png, render, rounded_box  # noqa: E402

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content", "images", "plaza")


def plaza():
    """Sky, hills, a paved square and a kiosk far behind: 320 x 200, scaled up in the scene."""
    def shade(x, y):
        if y < 120:
            if math.hypot(x - 270, y - 35) < 18:
                return (255, 214, 92, 255)
            hill = 110 - 18 * math.sin(x / 40.0) - 8 * math.sin(x / 13.0 + 1)
            if y > hill:
                return (126, 190, 112, 255)
            t = y / 120.0
            return (round(150 + 70 * t), round(205 + 30 * t), 245, 255)
        tile = (int(x / 20) + int((y - 120) / 10)) % 2
        return (222, 196, 160, 255) if tile else (210, 182, 146, 255)

    return render(320, 200, shade)


def shopper():
    """A smiling shopper with a bag, 100 x 140."""
    skin, shirt, hair, dark = (236, 186, 140, 255), (66, 133, 200, 255), (70, 45, 30, 255), (40, 40, 50, 255)

    def shade(x, y):
        if ellipse(x, y, 50, 38, 28, 30) < 1:
            if y < 22 or (ellipse(x, y, 50, 30, 28, 22) < 1 and y < 26):
                return hair
            if ellipse(x, y, 40, 38, 3.5, 4.5) < 1 or ellipse(x, y, 60, 38, 3.5, 4.5) < 1:
                return dark
            if abs(math.hypot(x - 50, y - 44) - 10) < 1.8 and y > 47:
                return dark
            return skin
        if rounded_box(x, y, 22, 68, 78, 124, 14) < 0:
            return shirt
        if rounded_box(x, y, 28, 120, 46, 138, 5) < 0 or rounded_box(x, y, 54, 120, 72, 138, 5) < 0:
            return dark
        if rounded_box(x, y, 76, 92, 96, 118, 4) < 0:
            return (235, 120, 80, 255)
        return None

    return render(100, 140, shade)


def shop(awning):
    """A shop front 220 x 200: striped awning, a wall and a window for the product."""
    wall, frame = (250, 240, 220, 255), (150, 110, 80, 255)

    def shade(x, y):
        if y < 50 and rounded_box(x, y, 4, 8, 216, 50, 6) < 0:
            return awning if int(x / 27) % 2 == 0 else (255, 255, 255, 255)
        d = rounded_box(x, y, 14, 46, 206, 196, 4)
        if d > 0:
            return None
        if d > -4:
            return frame
        if rounded_box(x, y, 45, 62, 175, 170, 8) < 0:
            return (200, 230, 245, 255)
        return wall

    return render(220, 200, shade)


def hospital():
    """The hospital 220 x 200: white, a red cross over the door."""
    def shade(x, y):
        d = rounded_box(x, y, 10, 20, 210, 196, 6)
        if d > 0:
            return None
        if d > -4:
            return (170, 180, 190, 255)
        if (95 < x < 125 and 40 < y < 100) or (80 < x < 140 and 55 < y < 85):
            return (220, 50, 60, 255)
        if rounded_box(x, y, 90, 130, 130, 196, 4) < 0:
            return (120, 160, 200, 255)
        return (250, 252, 255, 255)

    return render(220, 200, shade)


def sign():
    """The shop's sign, a wooden board 160 x 50 (the price tag the character is dropped on)."""
    def shade(x, y):
        d = rounded_box(x, y, 2, 2, 158, 48, 10)
        if d > 0:
            return None
        return (120, 80, 50, 255) if d > -4 else (196, 150, 96, 255)

    return render(160, 50, shade)


def product(kind):
    """A product 100 x 100 on a clear ground."""
    def shade(x, y):
        if kind == "frijoles":
            if rounded_box(x, y, 20, 25, 80, 92, 12) < 0:
                if ellipse(x, y, 50, 60, 14, 9) < 1:
                    return (120, 40, 40, 255)
                return (196, 160, 110, 255)
            if 35 < x < 65 and 14 < y < 26:
                return (160, 120, 80, 255)
        if kind == "tortillas":
            for i in range(4):
                if ellipse(x, y, 50, 72 - i * 9, 38, 11) < 1:
                    return (246, 226, 170, 255) if ellipse(x, y, 50, 72 - i * 9, 38, 11) < 0.8 else (214, 180, 110, 255)
        if kind == "arroz":
            if rounded_box(x, y, 24, 20, 76, 92, 10) < 0:
                if rounded_box(x, y, 30, 48, 70, 72, 6) < 0:
                    return (90, 160, 90, 255)
                return (248, 248, 244, 255)
        if kind == "leche":
            if rounded_box(x, y, 30, 28, 70, 94, 6) < 0:
                return (66, 133, 200, 255) if 50 < y < 70 else (252, 252, 252, 255)
            if 36 < x < 64 and 14 < y < 30 and abs(x - 50) < (y - 10):
                return (230, 230, 230, 255)
        if kind == "celular":
            d = rounded_box(x, y, 30, 10, 70, 90, 8)
            if d < 0:
                if rounded_box(x, y, 34, 18, 66, 78, 3) < 0:
                    return (90, 170, 230, 255)
                return (40, 44, 52, 255)
        if kind == "tenis":
            if rounded_box(x, y, 10, 70, 92, 82, 5) < 0:
                return (250, 250, 250, 255)
            if ellipse(x, y, 40, 66, 30, 26) < 1 and y < 72 or rounded_box(x, y, 40, 52, 90, 72, 10) < 0:
                return (230, 70, 90, 255)
        if kind == "helado":
            if ellipse(x, y, 50, 34, 22, 20) < 1:
                return (250, 170, 200, 255)
            if 48 < y < 95 and abs(x - 50) < (95 - y) * 0.45:
                return (214, 160, 90, 255)
        if kind == "videojuego":
            if rounded_box(x, y, 8, 34, 92, 76, 18) < 0:
                if (22 < x < 38 and 50 < y < 60) or (25 < x < 35 and 45 < y < 65):
                    return (250, 250, 250, 255)
                if math.hypot(x - 70, y - 50) < 5 or math.hypot(x - 80, y - 60) < 5:
                    return (240, 200, 60, 255)
                return (90, 80, 160, 255)
        return None

    return render(100, 100, shade)


def coin():
    """A lempira coin 60 x 60, a good catch."""
    def shade(x, y):
        r = math.hypot(x - 30, y - 30)
        if r > 28:
            return None
        if r > 24 or 14 < r < 16:
            return (200, 150, 40, 255)
        return (250, 210, 80, 255)

    return render(60, 60, shade)


def brick(w):
    """A brick w x 40, a bad catch."""
    def shade(x, y):
        d = rounded_box(x, y, 2, 2, w - 2, 38, 4)
        if d > 0:
            return None
        return (140, 60, 40, 255) if d > -3 else (196, 90, 60, 255)

    return render(w, 40, shade)


def main():
    os.makedirs(OUT, exist_ok=True)
    pictures = {
        "Plaza.png": (320, 200, plaza),
        "Comprador.png": (100, 140, shopper),
        "TiendaRoja.png": (220, 200, lambda: shop((220, 80, 70, 255))),
        "TiendaAzul.png": (220, 200, lambda: shop((70, 130, 210, 255))),
        "TiendaVerde.png": (220, 200, lambda: shop((80, 170, 100, 255))),
        "Hospital.png": (220, 200, hospital),
        "Letrero.png": (160, 50, sign),
        "Moneda.png": (60, 60, coin),
        "Ladrillo.png": (80, 40, lambda: brick(80)),
        "MedioLadrillo.png": (40, 40, lambda: brick(40)),
    }
    for kind in ("frijoles", "tortillas", "arroz", "leche", "celular", "tenis", "helado", "videojuego"):
        pictures[kind.capitalize() + ".png"] = (100, 100, lambda k=kind: product(k))
    for name, (w, h, draw) in pictures.items():
        png(os.path.join(OUT, name), w, h, draw())
        print("wrote", name)


if __name__ == "__main__":
    main()

"""The closing screen that congratulates the learner by name: the name shown large under the
greeting (the voice says the greeting and what was learned, without the name), and the lines of
what was learned, each with its tick. Like `cierre`, continue then ends the lesson the way exit
does, and reaching this screen marks the lesson "Finalizado" on the menu.

    actividad = "felicidades"
    dibujos = ["graduada"]
    saludo = "¡Felicidades!"
    texto = ["Revisaste la salud de tu dinero.", "..."]
"""
from ..page import GOOD, INK, message, ref

KIND = "felicidades"


def build(page):
    arts, lines = page.lines("dibujos"), page.lines("texto")
    if arts:
        page.content.append(page.picture("Dibujo", arts[0], 250, 440, 340, 420))
    x0 = 470 if arts else 120
    cx, w = (x0 + 1200) / 2, 1200 - x0
    page.content.append(page.text("Saludo", page.src.get("saludo", "¡Felicidades!"), cx, 205, w, 64, size=40,
                                  bold=True, color=GOOD))
    # The learner's first and last names, as the diploma has them (room for two lines).
    name = page.oid("nombre")
    page.content.append(page.text("Nombre", "", cx, 320, w, 156, size=48, bold=True, color=INK, oid=name, extra=[
        {"type": "Diploma", "settings": {"nameLabel": ref(name, "engine.ui.Text")}}]))
    y = 405
    room = (665 - y) / max(1, len(lines))
    for i, line in enumerate(lines):
        cy = y + room * i + room / 2
        page.content.append(page.picture("Marca%d" % (i + 1), "marca_bien", x0 + 30, cy, 52, 52))
        page.content.append(page.text("Linea%d" % (i + 1), line, (x0 + 70 + 1200) / 2, cy, 1200 - x0 - 70, room - 4,
                                      size=30, align="MiddleLeft"))
    page.components.append({"type": "Tovra.Framework.ContinueExits"})
    page.end_messages.append(message("screen", "Done"))
    page.final = True

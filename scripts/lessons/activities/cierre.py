"""The closing screen: what the learner learned, one line each with a tick, said aloud. Continue
then ends the lesson the way exit does (saved, back to the menu), and reaching this screen marks
the lesson "Finalizado" on the menu.

    actividad = "cierre"
    dibujos = ["diploma"]
    texto = ["Ahorrar es guardar una parte para después.", "..."]
"""
from ..page import INK, message
from ..widgets import story

KIND = "cierre"


def build(page):
    arts, lines = page.lines("dibujos"), page.lines("texto")
    if arts:
        page.content.append(page.picture("Dibujo", arts[0], 250, 420, 340, 380))
    x0 = 470 if arts else 120
    y = 210
    page.content.append(page.text("Aprendiste", page.src.get("aprendiste", "Aprendiste:"), (x0 + 1200) / 2, y,
                                  1200 - x0, 56, size=38, bold=True, color=INK))
    y += 45
    room = (665 - y) / max(1, len(lines))
    for i, line in enumerate(lines):
        cy = y + room * i + room / 2
        page.content.append(page.picture("Marca%d" % (i + 1), "marca_bien", x0 + 30, cy, 52, 52))
        page.content.append(page.text("Linea%d" % (i + 1), line, (x0 + 70 + 1200) / 2, cy, 1200 - x0 - 70, room - 4,
                                      size=30, align="MiddleLeft"))
    page.components.append({"type": "Tovra.Framework.ContinueExits"})
    page.end_messages.append(message("screen", "Done"))
    page.final = True

"""Things carried to one place: the card into the teller machine, the card and the receipt into the
wallet. Each thing dragged there goes in and says its own praise (or sounds, when it has none);
when all are in, the praise for the activity. Each thing's name is kept in the screen's topic with
the place's `clave`.

    actividad = "llevar"
    texto = ["Arrastra la tarjeta al cajero."]
    destino = { nombre = "Cajero", dibujo = "cajero", clave = "cajero" }
    cosas = [
      { nombre = "Tarjeta", dibujo = "tarjeta", elogio = "¡Bien! ..." },   # elogio: optional
    ]
    elogio = "¡Muy bien! Metiste la tarjeta."   # when everything is in
"""
from ..page import FRAME, INK, LessonError, image, pascal, ref
from ..page import rect as box
from ..widgets import praise, say_messages

KIND = "llevar"

ITEM = 190


def build(page):
    place = page.need("destino", dict)
    things = page.need("cosas", list)
    if not 1 <= len(things) <= 2:
        raise LessonError("%s: una o dos cosas para llevar" % page.where())
    lines = page.lines("texto")
    if lines:
        page.content.append(page.text("Instruccion", lines[0], 640, 210, 1140, 50, size=32))
    good = praise(page)
    target = page.oid("destino_" + page.need("nombre", src=place))
    # The last thing in brings the praise instead of its own words.
    done = page.sound("Sfx_Correcto", end=say_messages(good))
    page.content.append(page.picture(pascal(place["nombre"]), page.need("dibujo", src=place), 880, 440, 420, 380,
                                     oid=target, raycast=True, extra=[
        {"type": "DropTarget", "settings": {
            "maxDoppedObjectsCount": len(things), "hideObjectOnDrop": True, "audioClips": [],
            "maxObjectDroppedCountReachedSFX": done}},
        {"type": "DropEffectSetUserData", "settings": {"valueForDroppedObjectKey": place.get("clave", slug_of(place))}}]))
    page.voices.append(target)
    n = len(things)
    first = None
    for i, t in enumerate(things):
        iid = page.oid("cosa_" + page.need("nombre", src=t))
        first = first or (iid, t)
        cy = 460 + (i - (n - 1) / 2) * (ITEM + 20)
        if "elogio" in t:
            said = page.clip("cosa_" + pascal(t["nombre"]).lower(), t["elogio"])
            page.silence_later(target, said, keep=(target,))
        else:
            said = page.sound("Sfx_Correcto")
        pic = page.picture("Dibujo", page.need("dibujo", src=t), ITEM / 2, ITEM / 2 - 18, ITEM - 30, ITEM - 64)
        word = page.text("Nombre", t["nombre"], ITEM / 2, ITEM - 26, ITEM - 16, 40, size=30, bold=True, color=INK)
        page.content.append(page.obj(pascal(t["nombre"]), box(300, cy, ITEM, ITEM), [
            image(color="#ffffff", sprite=FRAME, sliced=True, raycast=True),
            {"type": "engine.ui.CanvasGroup"},
            {"type": "DraggeableItem", "settings": {"dropTarget": ref(target, "DropTarget"), "draggedSFX": said}}],
            [pic, word], oid=iid))
    page.help_drag(first[0], target, "images/art/%s.png" % first[1]["dibujo"], size=(150, 110))
    page.help_text = page.src.get("mano", "Arrastra con el dedo, así.")


def slug_of(place):
    return pascal(place["nombre"]).lower()

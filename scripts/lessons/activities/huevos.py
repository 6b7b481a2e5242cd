"""Eggs into more than one basket: each basket takes a few, so the learner spreads them out; when
every egg is in a basket, the praise.

    actividad = "huevos"
    huevos = 6
    canastas = [ { nombre = "Canasta 1" }, ... ]   # 2 or 3; a `dibujo` beside the name if wanted
    elogio = "..."
"""
from ..page import INK, LessonError, image, message, rect, ref
from ..widgets import praise, say_messages, story

KIND = "huevos"

EGG = (70, 88)


def build(page):
    baskets = page.need("canastas", list)
    eggs = page.need("huevos", int)
    if not 2 <= len(baskets) <= 3:
        raise LessonError("%s: de 2 a 3 canastas" % page.where())
    each = -(-eggs // len(baskets))
    if eggs < len(baskets) or each > 3:
        raise LessonError("%s: de %d a %d huevos" % (page.where(), len(baskets), 3 * len(baskets)))
    lines = page.lines("texto")
    if lines:
        page.content.append(page.text("Instruccion", lines[0], 640, 210, 1140, 50, size=32))
    counter = page.oid("pasos")
    good = praise(page)
    bw, gap = 320, 60
    basket_ids = []
    for i, b in enumerate(baskets):
        bid = page.oid("canasta")
        basket_ids.append(bid)
        cx = 640 + (i - (len(baskets) - 1) / 2) * (bw + gap)
        glow = page.oid("brillo")
        page.content.append(page.obj("Brillo%d" % (i + 1), rect(cx, 400, bw + 30, 250),
                                     [image(color="#00000000", sprite={"asset": "images/interaction/brillo.png"})],
                                     oid=glow))
        slots = [[(k - (each - 1) / 2) * (EGG[0] + 8), 30, 0] for k in range(each)]
        basket = page.picture("Canasta%d" % (i + 1), "canasta", cx, 410, bw, 210, oid=bid, raycast=True, extra=[
            {"type": "engine.audio.AudioSource", "settings": {"clip": {"asset": "audio/sfx/ok.wav"},
                                                              "playOnAwake": False}},
            {"type": "Basket", "settings": {"basketHiglight": ref(glow, "engine.ui.Image"), "eggLocators": slots}}])
        page.content.append(basket)
        if b.get("dibujo"):
            page.content.append(page.picture("Dibujo%d" % (i + 1), b["dibujo"], cx - bw / 2 + 50, 285, 80, 80))
        page.content.append(page.text("Nombre%d" % (i + 1), page.need("nombre", src=b), cx, 285, bw - 40, 60,
                                      size=30, bold=True, color=INK))
    egg_ids = []
    for k in range(eggs):
        eid = page.oid("huevo")
        egg_ids.append(eid)
        cx = 640 + (k - (eggs - 1) / 2) * (EGG[0] + 30)
        page.content.append(page.picture("Huevo%d" % (k + 1), "huevo", cx, 615, EGG[0], EGG[1], oid=eid,
                                         raycast=True, extra=[
            {"type": "engine.ui.CanvasGroup"}, {"type": "Egg"},
            {"type": "DragEffectMessage", "settings": {
                "dragEndMessage": message(counter, "Step"), "sendEndMessageOnlyIfDifferentParent": True}}]))
    page.overlays.append(page.obj("Pasos", {"anchorMin": [0, 0], "anchorMax": [0, 0]}, [
        {"type": "Tovra.Framework.ActivitySteps", "settings": {
            "steps": eggs, "items": [ref(e) for e in egg_ids], "doneMessages": say_messages(good)}}], oid=counter))
    page.help_drag(egg_ids[0], basket_ids[-1], "images/art/huevo.png", size=EGG)
    page.help_text = page.src.get("mano", "Arrastra los huevos a las canastas, así.")

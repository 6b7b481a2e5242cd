"""Things dragged into the group they belong to ("lo necesito", "lo quiero"): each right drop stays
in its group and says its own praise; a wrong one goes back and the group says its help. When all
are in, the praise for the whole activity. Each thing's group is kept under its name in the
screen's topic once it is there (a wrong drop that went back keeps nothing).

    actividad = "arrastrar"
    grupos = [
      { id = "necesito", nombre = "Lo necesito", dibujo = "necesito", ayuda = "..." },
      { id = "quiero", nombre = "Lo quiero", dibujo = "quiero", ayuda = "..." },
    ]
    cosas = [
      { nombre = "Frijoles", dibujo = "frijoles", va = "necesito", elogio = "¡Bien! ..." },
      ...
    ]
    elogio = "..."   # when everything is in its place
"""
import math

from ..page import FRAME, INK, LessonError, image, message, pascal, rect, ref
from ..widgets import praise, say_messages

KIND = "arrastrar"

# A thing's card, its picture above its word, canvas pixels; the slots of the groups take its size.
CARD_W, CARD_H = 124, 150
GAP = 10
GROUPS_BOTTOM = 555


def build(page):
    groups = page.need("grupos", list)
    things = page.need("cosas", list)
    if not 2 <= len(groups) <= 3:
        raise LessonError("%s: de 2 a 3 grupos" % page.where())
    if not 2 <= len(things) <= 7:
        raise LessonError("%s: de 2 a 7 cosas para arrastrar" % page.where())
    by_id = {g["id"]: g for g in groups}
    for t in things:
        if t.get("va") not in by_id:
            raise LessonError("%s: \"%s\" va a un grupo que no existe (\"%s\")" % (page.where(), t["nombre"],
                                                                                   t.get("va")))
    lines = page.lines("texto")
    top = 190
    if lines:
        page.content.append(page.text("Instruccion", lines[0], 640, 210, 1140, 50, size=32))
        top = 245
    counter = page.oid("pasos")
    item_ids = [page.oid("cosa_" + t["nombre"]) for t in things]
    good = praise(page)

    # The groups side by side, each with a slot per thing that belongs there.
    gw = (1160 - 30 * (len(groups) - 1)) / len(groups)
    gh = GROUPS_BOTTOM - top
    group_ids = {}
    for gi, g in enumerate(groups):
        gid = page.oid("grupo_" + g["id"])
        group_ids[g["id"]] = gid
        cx = 60 + gw / 2 + gi * (gw + 30)
        cy = top + gh / 2
        count = sum(1 for t in things if t["va"] == g["id"])
        cols = max(1, min(count, int((gw - 20) // (CARD_W + GAP))))
        rows = math.ceil(count / cols)
        if rows * (CARD_H + GAP) - GAP > gh - 90:
            raise LessonError("%s: no caben %d cosas en el grupo \"%s\"; pon menos" % (page.where(), count,
                                                                                     g["nombre"]))
        slots, slot_refs = [], []
        for k in range(count):
            r, c = divmod(k, cols)
            sx = gw / 2 + (c - (cols - 1) / 2) * (CARD_W + GAP)
            sy = 84 + (gh - 84) / 2 + (r - (rows - 1) / 2) * (CARD_H + GAP)
            slots.append(page.obj("Lugar%d" % (k + 1), rect(sx, sy, CARD_W, CARD_H), [], oid=page.oid("lugar")))
            slot_refs.append(ref(slots[-1]["id"]))
        header = [page.picture("Dibujo", g["dibujo"], 50, 42, 70, 70),
                  page.text("Nombre", g["nombre"], gw / 2 + 20, 42, gw - 120, 56, size=32, bold=True, color=INK)]
        help_clip = page.clip("ayuda_" + g["id"], page.need("ayuda", src=g))
        page.silence_later(gid, help_clip, keep=(gid,))
        target = {"type": "DropTarget", "settings": {
            "maxDoppedObjectsCount": count, "hideObjectOnDrop": False, "cancelDropIfWrongDropTarget": True,
            "cancelDropSFX": help_clip, "dropTransforms": slot_refs, "audioClips": []}}
        page.content.append(page.obj(pascal(g["id"]), rect(cx, cy, gw, gh),
                                     [image(color="#ffffff", sprite=FRAME, sliced=True, raycast=True), target],
                                     header + slots, oid=gid))
        page.voices.append(gid)

    # The things in a row below, each a card with its picture and its word.
    n = len(things)
    step = min(150, (CONTINUE_RIGHT - 60) / n)
    if step < CARD_W + 4:
        raise LessonError("%s: no caben %d cosas en una fila; pon menos" % (page.where(), n))
    for i, t in enumerate(things):
        iid = item_ids[i]
        cx = 60 + step / 2 + i * step
        praise_clip = page.clip("cosa_" + pascal(t["nombre"]).lower(), page.need("elogio", src=t),
                                end=[message(counter, "Step")])
        page.silence_later(group_ids[t["va"]], praise_clip, keep=(group_ids[t["va"]],))
        word = page.text("Nombre", t["nombre"], CARD_W / 2, CARD_H - 24, CARD_W - 8, 34, size=22, bold=True,
                         color=INK)
        pic_h = CARD_H - 56
        pic = page.picture("Dibujo", t["dibujo"], CARD_W / 2, 8 + pic_h / 2, CARD_W - 20, pic_h)
        page.content.append(page.obj(pascal(t["nombre"]), rect(cx, GROUPS_BOTTOM + 16 + CARD_H / 2, CARD_W, CARD_H), [
            image(color="#ffffff", sprite=FRAME, sliced=True, raycast=True),
            {"type": "engine.ui.CanvasGroup"},
            {"type": "DraggeableItem", "settings": {
                "dropTarget": ref(group_ids[t["va"]], "DropTarget"), "draggedSFX": praise_clip}},
            # Kept only once it is in its group: a wrong drop goes back and stores nothing.
            {"type": "DragEffectSetUserData", "settings": {"key": pascal(t["nombre"]), "value": t["va"]}}],
            [pic, word], oid=iid))
    page.overlays.append(page.obj("Pasos", rect(0, 0, 0, 0), [{"type": "Tovra.Framework.ActivitySteps", "settings": {
        "steps": n, "items": [ref(i) for i in item_ids], "doneMessages": say_messages(good)}}], oid=counter))
    first = things[0]
    page.help_drag(item_ids[0], group_ids[first["va"]], "images/art/%s.png" % first["dibujo"])
    page.help_text = page.src.get("mano", "Arrastra cada cosa a su grupo, así.")


CONTINUE_RIGHT = 960

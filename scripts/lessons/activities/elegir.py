"""A question answered by touching one of two to four pictures. The right one gets its tick and the
praise, and the others go; a wrong one gets its cross and the help, and the learner tries again.
The answer chosen is kept under `clave` (default "respuesta") in the screen's topic.

    actividad = "elegir"
    pregunta = "¿Qué quiere comprar doña Rosa?"
    opciones = [
      { nombre = "Zapatos", dibujo = "zapatos", correcta = true },
      { nombre = "Televisor", dibujo = "televisor" },
    ]
    elogio = "¡Muy bien! ..."     # said for the right one
    ayuda = "No. ..."             # said for a wrong one
"""
from ..page import LessonError, call, slug
from ..widgets import mark, praise, story

KIND = "elegir"


def build(page, options=None):
    options = options if options is not None else page.need("opciones", list)
    if not 2 <= len(options) <= 4:
        raise LessonError("%s: una pregunta tiene de 2 a 4 opciones" % page.where())
    right = [o for o in options if o.get("correcta")]
    if len(right) != 1:
        raise LessonError("%s: marca una sola opción con correcta = true" % page.where())
    key = page.src.get("clave", "respuesta")
    has_story = bool(page.lines("dibujos") or page.lines("texto"))
    if has_story:
        split = 600 if len(options) < 3 else 470
        story(page, 60, 190, split, 640, size=32 if len(options) < 3 else 30)
        x0, x1 = split + 40, 1220
    else:
        x0, x1 = 100, 1180
    question = page.need("pregunta")
    page.content.append(page.text("Pregunta", question, (x0 + x1) / 2, 235, x1 - x0, 100, size=36, bold=True))
    good = praise(page)
    bad = page.voice("Ayuda", "ayuda", page.need("ayuda"))
    n = len(options)
    gap = 30
    w = min(280, (x1 - x0 - gap * (n - 1)) / n)
    h = min(340, w * 1.25)
    ids = [page.oid("opcion_" + slug(o["nombre"])) for o in options]
    for i, o in enumerate(options):
        cx = (x0 + x1) / 2 + (i - (n - 1) / 2) * (w + gap)
        marker = mark(page, bool(o.get("correcta")), x=w - 30, y=30)
        if o.get("correcta"):
            clicks = [call(marker["id"], "SetActive", "true")]
            clicks += [call(other, "SetActive", "false") for other in ids if other != ids[i]]
            clicks += page.say(good)
        else:
            clicks = [call(marker["id"], "SetActive", "true")] + page.say(bad)
        card = page.button(pascal_name(o["nombre"]), o["nombre"], o.get("dibujo"), cx, 470, w, h, clicks,
                           oid=ids[i], size=30 if w >= 240 else 26, extra=[{"type": "ButtonEffectSetUserData", "settings": {
                               "key": key, "value": slug(o["nombre"])}}])
        card["children"].append(marker)
        page.content.append(card)
        page.help_tap(ids[i], clicks=0)
    page.help_text = page.src.get("mano", "Toca el dibujo de tu respuesta.")


def pascal_name(text):
    return "".join(w.capitalize() for w in slug(text).split("_"))

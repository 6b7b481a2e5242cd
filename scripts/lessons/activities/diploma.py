"""The diploma: the learner's name, photo and the date of today, with the seal. The learner
touches their name on it; the praise says the diploma is theirs. The same card is the picture the
e-mail screen sends (`actividad = "correo"`).

    actividad = "diploma"
    otorga = "Este diploma es para"
    motivo = "por terminar el curso de educación financiera de Tovra."
    texto = ["Toca tu nombre."]       # beside the diploma
    elogio = "¡Muy bien! Ese es tu nombre. ..."
"""
from ..page import FRAME, INK, LessonError, fill_rect, image, rect, ref
from ..widgets import praise

KIND = "diploma"

W, H = 880, 550
PICTURE = (1000, 625)
GOLD, CREAM, BROWN = "#e9c46a", "#fff8e7", "#6b4f1d"


def diploma_page(page):
    pages = [p for p in page.lesson.pages if p.src.get("actividad") == KIND]
    if not pages:
        raise LessonError("%s: falta la pantalla del diploma (actividad = \"diploma\")" % page.where())
    return pages[0]


def card(page, src, cx, cy, on_name=(), name_extra=(), scale=1.0):
    """The diploma centred on (cx, cy), drawn `scale` times its size. With `on_name` (click
    actions) the name takes a touch. Returns (object, id)."""
    did, name, date, photo = page.oid("diploma"), page.oid("nombre"), page.oid("fecha"), page.oid("foto")
    name_label = page.text("Nombre", "", 0, 0, 540, 130, size=40, bold=True, color=INK, oid=name)
    name_label["rect"] = fill_rect()
    touch = [{"type": "engine.ui.Button", "settings": {"onClick": list(on_name)}}] if on_name else []
    name_box = page.obj("NombreCaja", rect(560, 215, 540, 134),
                        [image(color="#00000000", raycast=bool(on_name))] + touch + list(name_extra), [name_label])
    page.art("persona")
    picture = page.obj("Foto", rect(150, 262, 180, 216), [
        {"type": "engine.ui.RawImage", "settings": {"sprite": {"asset": "images/art/persona.png"},
                                                    "raycastTarget": False}},
        {"type": "SetRawImageTextureFromUserData", "settings": {"key": "Usuario.Foto",
                                                                "rawImage": ref(photo, "engine.ui.RawImage")}}],
        oid=photo)
    # Coordinates inside the paper, which the gold edge frames.
    paper = page.obj("Papel", fill_rect(14), [image(color=CREAM, sprite=FRAME, sliced=True)], [
        page.text("Titulo", src.get("titulo_diploma", "DIPLOMA"), 426, 56, 600, 80, size=52, bold=True, color=INK),
        page.obj("Marco", rect(150, 262, 196, 232), [image(color=GOLD, sprite=FRAME, sliced=True)]),
        picture,
        page.picture("Sello", "medalla", 150, 440, 90, 100),
        page.text("Otorga", src.get("otorga", "Este diploma es para"), 560, 130, 540, 44, size=26, color=BROWN),
        name_box,
        page.text("Motivo", page.need("motivo", src=src), 560, 325, 540, 80, size=24, color=BROWN),
        page.text("Fecha", "", 560, 405, 540, 44, size=26, bold=True, color=INK, oid=date),
        page.text("Pie", src.get("pie", "Tovra: educación financiera para tu familia"), 560, 470, 540, 36,
                  size=20, color="#8a7a5a")])
    o = page.card("Diploma", cx, cy, W, H, color=GOLD, children=[paper], oid=did, extra=[
        {"type": "Diploma", "settings": {"nameLabel": ref(name, "engine.ui.Text"),
                                         "dateLabel": ref(date, "engine.ui.Text")}}])
    if scale != 1.0:
        o["transform"] = {"scale": [scale, scale, 1]}
    return o, did


def build(page):
    good = praise(page, centre=(490, 755))
    o, did = card(page, page.src, 520, 445, on_name=page.say(good), name_extra=[
        {"type": "ButtonEffectSetUserData", "settings": {"key": "nombre_tocado", "value": "1"}}])
    page.content.append(o)
    lines = page.lines("texto")
    for i, line in enumerate(lines):
        page.content.append(page.text("Linea%d" % (i + 1), line, 1110, 290 + i * 110, 240, 100, size=30, bold=True,
                                      color=INK))
    # A finger that shows what to do.
    page.content.append(page.obj("Dedo", rect(1110, 300 + len(lines) * 110 + 40, 96, 128),
                                 [image(sprite={"asset": "images/help/hand_up.png"})]))
    page.help_tap(did, clicks=1, path="Papel/NombreCaja")
    page.help_text = page.src.get("mano", "Toca tu nombre en el diploma.")


__all__ = ["KIND", "build", "card", "diploma_page", "PICTURE"]

"""Amounts typed on the app's keypad: each row a picture, its word and a box to tap and type in.
A wrong amount is emptied and the help says what to type; when all are right, the praise. With
`suma`, the total of the rows shows below them once they are right (kept under `clave_suma`).
Each amount is kept under its `clave` in the screen's topic.

    actividad = "montos"
    campos = [
      { nombre = "Ventas de tortillas", dibujo = "tortillas", monto = 6000, clave = "ventas" },
      ...
    ]
    suma = "Total del mes"        # optional
    clave_suma = "ingresos"
    ver_montos = true             # optional: each amount to type shown beside its name
    elogio = "..."
    ayuda = "..."
"""
from ..page import INK, LessonError, image, message, rect, ref
from ..widgets import amount_field, amount_text, praise, say_messages, story

KIND = "montos"


def build(page):
    fields = page.need("campos", list)
    if not 1 <= len(fields) <= 4:
        raise LessonError("%s: de 1 a 4 montos" % page.where())
    lines = page.lines("texto")
    top = 200
    if lines:
        page.content.append(page.text("Instruccion", lines[0], 640, 210, 1140, 50, size=32))
        top = 250
    check = page.oid("revisar")
    good = praise(page)
    rows = len(fields) + (1 if page.src.get("suma") else 0)
    row_h = min(110, (640 - top) / rows)
    field_refs, amounts = [], []
    first = None
    shown = page.src.get("ver_montos", False)
    for i, f in enumerate(fields):
        cy = top + row_h * i + row_h / 2
        page.content.append(page.picture("Dibujo%d" % (i + 1), page.need("dibujo", src=f), 130, cy, 100,
                                         row_h - 14))
        name_w = 320 if shown else 460
        page.content.append(page.text("Nombre%d" % (i + 1), page.need("nombre", src=f), 200 + name_w / 2, cy, name_w,
                                      row_h - 10, size=32, align="MiddleLeft"))
        if shown and "monto" in f:
            # A tag with the amount, to copy on the keypad.
            tag_h = min(56, row_h - 22)
            page.content.append(page.obj("Etiqueta%d" % (i + 1), rect(620, cy, 160, tag_h), [image(color="#fff3c4")], [
                page.text("Texto", page.lesson.money(f["monto"]), 80, tag_h / 2, 150, 40, size=26, bold=True,
                          color=INK)]))
        # The keypad's panel covers the rows: its title says the amount again.
        title = "%s: %s" % (f["nombre"], page.lesson.money(f["monto"])) if shown and "monto" in f else f["nombre"]
        box, bid = amount_field(page, "Monto%d" % (i + 1), 900, cy, 340, min(84, row_h - 16),
                                page.need("clave", src=f), title, check_id=check)
        page.content.append(box)
        field_refs.append(ref(bid, "Tovra.Framework.TextWithPlaceHolder", "Valor"))
        amounts.append(amount_text(f["monto"]) if "monto" in f else "")
        first = first or bid
    right = say_messages(good)
    if page.src.get("suma"):
        total = page.oid("suma")
        cy = top + row_h * len(fields) + row_h / 2
        page.content.append(page.text("SumaNombre", page.src["suma"], 430, cy, 460, row_h - 10, size=32,
                                      bold=True, align="MiddleLeft"))
        page.content.append(page.text("Suma", "", 900, cy, 340, row_h - 16, size=36, bold=True, color=INK,
                                      oid=total))
        adder = page.oid("sumar")
        page.overlays.append(page.obj("Sumar", {"anchorMin": [0, 0], "anchorMax": [0, 0]},
                                      [{"type": "Tovra.Framework.ButtonEffectSumTextFields", "settings": {
                                          "textFields": field_refs, "resultLabel": ref(total, "engine.ui.Text"),
                                          "resultKey": page.src.get("clave_suma", "suma")}}], oid=adder))
        right = [message(adder, "SumTextFields")] + right
    wrong = page.clip("ayuda", page.need("ayuda"))
    page.silence_later(check, wrong, keep=(check,))
    page.overlays.append(page.obj("Revisar", {"anchorMin": [0, 0], "anchorMax": [0, 0]},
                                  [{"type": "TypedAmountsCheck", "settings": {
                                      "fields": field_refs, "amounts": amounts, "wrongSFX": wrong,
                                      "rightMessages": right}}], oid=check))
    page.voices.append(check)
    page.help_tap(first)
    page.help_text = page.src.get("mano", "Toca el cuadro y escribe el número con las teclas.")

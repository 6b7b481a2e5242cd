"""The savings calculator: the price of what is wanted and the time to save it, typed on the
app's keypad; once both are what the screen asks, "Calcular" shows what to put aside each day,
week and month (up to the unit of the time). The typed amounts are kept under "precio" and
"tiempo" in the screen's topic.

    actividad = "calculadora"
    precio = 600
    tiempo = 3
    unidad = "meses"          # "días", "semanas", "meses" or "años"
    calcular = "¡Bien! Ahora toca Calcular."
    elogio = "..."            # said with the results
    ayuda = "..."             # a wrong amount
"""
from ..page import GOOD, INK, LessonError, call, message, ref
from ..widgets import amount_field, amount_text, praise, say_messages

KIND = "calculadora"

UNITS = {"días": ("Días", "SetDailyUnits", 1), "semanas": ("Semanas", "SetWeeklyUnits", 2),
         "meses": ("Meses", "SetMonthlyUnits", 3), "años": ("Años", "SetYearlyUnits", 4)}
RESULTS = [("Por día", "dailyResultText"), ("Por semana", "weeklyResultText"), ("Por mes", "monthlyReultText"),
           ("Por año", "yearlyResultText")]


def build(page):
    price, time = page.need("precio"), page.need("tiempo")
    unit = page.need("unidad")
    if unit not in UNITS:
        raise LessonError("%s: \"unidad\" es una de %s" % (page.where(), ", ".join(UNITS)))
    word, setter, shown = UNITS[unit]
    check, calc = page.oid("revisar"), page.oid("calculadora")
    good = praise(page)
    ask = page.voice("Calcular", "calcular", page.need("calcular"))

    page.content.append(page.picture("Dibujo", page.src.get("dibujo", "calculadora"), 150, 260, 150, 150))
    page.content.append(page.text("PrecioNombre", "Precio", 420, 230, 300, 50, size=32, bold=True,
                                  align="MiddleLeft"))
    price_box, price_id = amount_field(page, "Precio", 420, 290, 300, 76, "precio", "¿Cuánto cuesta?",
                                       check_id=check)
    page.content.append(price_box)
    page.content.append(page.text("TiempoNombre", "Tiempo", 420, 370, 300, 50, size=32, bold=True,
                                  align="MiddleLeft"))
    time_box, time_id = amount_field(page, "Tiempo", 340, 430, 140, 76, "tiempo", "¿Cuánto tiempo?", money=False,
                                     check_id=check)
    page.content.append(time_box)
    page.content.append(page.text("Unidad", unit, 500, 430, 160, 60, size=32, align="MiddleLeft"))

    button = page.oid("boton_calcular")
    results = {}
    for i, (label, field) in enumerate(RESULTS[:shown]):
        cy = 240 + i * 90
        page.content.append(page.text("Etiqueta%d" % (i + 1), label, 780, cy, 240, 60, size=32, align="MiddleLeft"))
        rid = page.oid("resultado")
        page.content.append(page.text("Resultado%d" % (i + 1), "", 1040, cy, 280, 64, size=36, bold=True, color=INK,
                                      oid=rid))
        results[field] = ref(rid, "engine.ui.Text")
    settings = {"costText": ref(price_id, "Tovra.Framework.TextWithPlaceHolder", "Valor"),
                "timeUnitsText": ref(time_id, "engine.ui.Text", "Valor")}
    settings.update(results)
    page.overlays.append(page.obj("Calculadora", {"anchorMin": [0, 0], "anchorMax": [0, 0]},
                                  [{"type": "Tovra.Framework.SavingsCalculator", "settings": settings}], oid=calc))
    clicks = [call(calc, setter), call(calc, "DisplayValues")] + page.say(good)
    # As tall as the budget's button, so that its picture shows.
    b = page.button("BotonCalcular", "Calcular", "calculadora", 380, 565, 300, 130, clicks, color=GOOD, oid=button,
                    size=32, label_color="#ffffff")
    b["active"] = False
    b["components"].append({"type": "CueEffectScale", "settings": {"startScale": [0.6, 0.6, 1],
                                                                    "endScale": [1, 1, 1], "cueInDuraion": 0.3}})
    page.content.append(b)
    wrong = page.clip("ayuda", page.need("ayuda"))
    page.silence_later(check, wrong, keep=(check,))
    page.overlays.append(page.obj("Revisar", {"anchorMin": [0, 0], "anchorMax": [0, 0]}, [
        {"type": "TypedAmountsCheck", "settings": {
            "fields": [settings["costText"], ref(time_id, "Tovra.Framework.TextWithPlaceHolder", "Valor")],
            "amounts": [amount_text(price), amount_text(time)], "wrongSFX": wrong,
            "rightMessages": [message(button, "CueIn", "Activate")] + say_messages(ask)}}], oid=check))
    page.voices.append(check)
    page.help_tap(price_id)
    page.help_tap(time_id)
    page.help_text = page.src.get("mano", "Toca cada cuadro y escribe el número con las teclas.")

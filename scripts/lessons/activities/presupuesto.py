"""The budget result: what comes in and what goes out in a month, as earlier screens of the lesson
added them up; the learner touches the button to subtract, and the screen answers with what is left
over ("Sobran") or what is missing ("Faltan"), each with its picture and its voice. The result,
income minus expenses, is kept under `clave` (default "resultado") in the screen's topic, and what
is missing, expenses minus income, under "faltante".

    actividad = "presupuesto"
    entra = { tema = 2, clave = "ingresos" }     # the screen and key where the income was added up
    sale = { tema = 3, clave = "gastos" }
    boton = "¿Alcanza?"
    sobra = { dibujo = "carmen_feliz", narracion = "¡Muy bien! ... sobran 1500 lempiras." }
    falta = { dibujo = "carmen_preocupada", narracion = "Cuidado: ... faltan ..." }
"""
from ..page import BAD, GOOD, INK, LessonError, call, image, message, rect
from ._cajero import Bands

KIND = "presupuesto"

SIDES = (("entra", "Entra", GOOD), ("sale", "Sale", BAD))


def earlier_topic(page, key):
    """The (topic, key) a side reads, checked against the screens before this one."""
    side = page.need(key, dict)
    topic, name = page.need("tema", int, side), page.need("clave", str, side)
    before = {p.topic: p for p in page.lesson.pages[:page.index]}
    if topic not in before:
        raise LessonError("%s: \"%s\" lee el tema %d, que no es de una pantalla anterior" % (page.where(), key, topic))
    src = before[topic].src
    made = {src.get("clave_suma")} | {f.get("clave") for f in src.get("campos", [])}
    if src.get("actividad") == "montos" and name not in made:
        raise LessonError("%s: la pantalla del tema %d no guarda \"%s\"" % (page.where(), topic, name))
    return topic, name


def build(page):
    lesson = page.lesson.id
    (in_topic, in_key), (out_topic, out_key) = earlier_topic(page, "entra"), earlier_topic(page, "sale")
    key = page.src.get("clave", "resultado")
    budget, button = page.oid("presupuesto"), page.oid("boton_restar")

    # What comes in and what goes out, each a picture, its word and the amount added up before.
    for i, ((side, word, colour), (topic, k)) in enumerate(zip(SIDES, ((in_topic, in_key), (out_topic, out_key)))):
        cy = 250 + i * 130
        page.content.append(page.picture("Dibujo" + word, side, 130, cy, 120, 110))
        page.content.append(page.text(word, word, 280, cy, 160, 60, size=38, bold=True, color=INK,
                                      align="MiddleLeft"))
        page.content.append(page.text("Monto" + word, "", 490, cy, 300, 64, size=38, bold=True, color=colour, extra=[
            {"type": "GetUserDataForText", "settings": {"specificLessonId": lesson, "specificTopicId": topic,
                                                        "key": k, "formatAsMoney": True}}]))
    # The line under them that a subtraction is written with.
    page.content.append(page.obj("Raya", rect(360, 455, 560, 5), [image(color=INK)]))

    # The answer, one card for each outcome; the voice of the one that comes shows it, its words on a
    # band below as every answer of a lesson has them.
    answers = {}
    bands = Bands(page, 490, 705, 900)
    for side, word, colour, stored in (("sobra", "Sobran", GOOD, key), ("falta", "Faltan", BAD, "faltante")):
        src = page.need(side, dict)
        card, amount = page.oid("tarjeta_" + side), page.oid("monto_" + side)
        clip = bands.clip(side, "Banda" + word, page.need("narracion", str, src), colour,
                          end=[message("screen", "Done")])
        clip["playbackStartMessages"] = [message(card, "CueIn", "Activate"), message(amount, "UpdateFromUserData")]
        page.silence_later(budget, clip, keep=(budget,))
        answers[side] = clip
        page.content.append(page.card(word, 950, 420, 480, 420, oid=card, extra=[
            {"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0, "blocksRaycasts": False}},
            {"type": "CueEffectFade", "settings": {"cueInDuraion": 0.4}}], children=[
            page.picture("Dibujo", page.need("dibujo", str, src), 240, 140, 260, 220),
            page.text("Palabra", word, 240, 290, 440, 60, size=40, bold=True, color=colour),
            page.text("Monto", "", 240, 360, 440, 70, size=46, bold=True, color=colour, oid=amount, extra=[
                {"type": "GetUserDataForText", "settings": {"key": stored, "formatAsMoney": True}}])]))

    page.overlays.append(page.obj("Presupuesto", {"anchorMin": [0, 0], "anchorMax": [0, 0]}, [
        {"type": "Tovra.Framework.CueEffectBudgetResult", "settings": {
            "incomeLessonId": lesson, "incomeTopicId": in_topic, "incomeKey": in_key,
            "outcomeLessonId": lesson, "outcomeTopicId": out_topic, "outcomeKey": out_key,
            "budgetResultKey": key, "positiveResultSFX": answers["sobra"], "negativeResultSFX": answers["falta"]}},
        # What is missing, the other way round, for the "Faltan" card.
        {"type": "UpdateBudgetResult", "settings": {
            "incomeLessonId": lesson, "incomeLessonTopicId": out_topic, "incomeKey": out_key,
            "outcomeLessonId": lesson, "outcomeLessonTopicId": in_topic, "outcomeKey": in_key,
            "budgetRseultLessonId": lesson, "budgetResultLessonTopicId": page.topic,
            "budgetResultKey": "faltante"}}], oid=budget))
    page.voices.append(budget)
    bands.finish()

    # Subtracting once is the activity: the button goes and the answer stays.
    clicks = [call(button, "SetActive", "false"), call(budget, "CueIn")]
    page.content.append(page.button("BotonRestar", page.src.get("boton", "¿Alcanza?"), "calculadora", 330, 560,
                                    320, 130, clicks, color=GOOD, oid=button, size=34, label_color="#ffffff"))
    page.help_tap(button)
    page.help_text = page.src.get("mano", "Toca el botón para restar.")

"""The financial-health report, drawn from the learner's answers to the lesson's self-check
(`actividad = "autoevaluacion"`): the learner's name and the date, a line per habit with its face
(green: at its best, red: none, yellow: between) and what the answer means, the verdict of the
total and the one thing to do next (the `paso` of the first habit, in the order of `orden`, short
of its best). The screen says the verdict and the next step; touching a habit says its line again.
The same card is the picture the e-mail screen sends (`actividad = "correo"`).

    actividad = "reporte"
    orden = ["presupuesto", "deudas", "ahorro", "emergencias"]   # optional; the self-check's order
    todo_bien = "Sigue así, y enséñale a tu familia."              # the next step with all at their best
    veredictos = [
      { desde = 0, texto = "Tu dinero necesita cuidado.", dice = "..." },
      { desde = 4, texto = "Vas por buen camino.", dice = "..." },
      { desde = 7, texto = "¡Tu dinero está sano!", dice = "..." },
    ]
"""
from ..page import BAD, CARD, FRAME, GOOD, INK, LessonError, call, image, message, rect, ref, slug
from . import autoevaluacion

KIND = "reporte"

W, H = 880, 550
# The picture mailed: the card at a larger size, text and all.
PICTURE = (1000, 625)
YELLOW = "#e9a23b"
FACES = {"luz_verde": GOOD, "luz_amarilla": YELLOW, "luz_roja": BAD}


def self_check(page):
    """The lesson's self-check page that the report is drawn from."""
    checks = [p for p in page.lesson.pages if p.src.get("actividad") == "autoevaluacion"]
    if not checks:
        raise LessonError("%s: el reporte necesita una pantalla con actividad = \"autoevaluacion\"" % page.where())
    return checks[0]


def report_page(page):
    pages = [p for p in page.lesson.pages if p.src.get("actividad") == KIND]
    if not pages:
        raise LessonError("%s: falta la pantalla del reporte (actividad = \"reporte\")" % page.where())
    return pages[0]


def face(points, best):
    return "luz_verde" if points == best else "luz_roja" if points == 0 else "luz_amarilla"


def verdicts(page, src):
    items = page.need("veredictos", list, src=src)
    if not 2 <= len(items) <= 4:
        raise LessonError("%s: de 2 a 4 veredictos" % page.where())
    lows = [page.need("desde", int, src=v) for v in items]
    if lows != sorted(set(lows)) or lows[0] != 0:
        raise LessonError("%s: los \"desde\" de los veredictos suben desde 0" % page.where())
    return items


def card(page, src, cx, cy, live, scale=1.0):
    """The report card centred on (cx, cy), drawn `scale` times its size. Live, it speaks: its
    habits are buttons that say their line, and the returned ids name its verdict and next-step
    voices and the report object; else it is a picture only. Returns (object, report id)."""
    check = self_check(page)
    items = autoevaluacion.habits(page, check.src)
    by_key = {h["clave"]: (h, answers) for h, answers in items}
    order = src.get("orden", [h["clave"] for h, _ in items])
    if sorted(order) != sorted(by_key):
        raise LessonError("%s: \"orden\" nombra cada clave de la autoevaluación una vez" % page.where())
    ruling = verdicts(page, src)
    lesson, topic = page.lesson.id, check.topic
    rid = page.oid("reporte")

    # The learner and the day, on the title band.
    header = page.oid("encabezado_reporte")
    name, date = page.oid("nombre"), page.oid("fecha")
    band = page.obj("Encabezado", rect(W / 2, 40, W, 80), [
        image(color=INK, sprite=FRAME, sliced=True),
        {"type": "Diploma", "settings": {"nameLabel": ref(name, "engine.ui.Text"),
                                         "dateLabel": ref(date, "engine.ui.Text")}}], [
        page.text("Titulo", src.get("encabezado", "Mi salud financiera"), 235, 40, 420, 60, size=30, bold=True,
                  color="#ffffff", align="MiddleLeft"),
        page.text("Nombre", "", 660, 22, 400, 40, size=24, bold=True, color="#ffffff", align="MiddleRight", oid=name),
        page.text("Fecha", "", 660, 62, 400, 34, size=20, color="#ffffff", align="MiddleRight", oid=date)],
        oid=header)
    children = [band]

    # The verdict of the total, one shown.
    colours = [BAD, YELLOW, GOOD] if len(ruling) == 3 else [BAD] + [YELLOW] * (len(ruling) - 2) + [GOOD]
    verdict_ids, verdict_voices = [], []
    for i, v in enumerate(ruling):
        vid = page.oid("veredicto")
        verdict_ids.append(vid)
        children.append(page.text("Veredicto%d" % (i + 1), page.need("texto", src=v), W / 2, 112, W - 60, 48,
                                  size=30, bold=True, color=colours[i], oid=vid, active=i == 0))
        if live:
            verdict_voices.append(page.voice("VozVeredicto%d" % (i + 1), "veredicto_%d" % (i + 1),
                                             page.need("dice", src=v), end=[message(rid, "SayNextStep")]))

    # A line per habit: its face, its picture, its name and what the answer means.
    row_h = min(78, 312 / len(items))
    for n, (habit, answers) in enumerate(items, 1):
        y = 144 + row_h * (n - 1) + row_h / 2
        best = len(answers) - 1
        rows = []
        for a in answers:
            row_id = page.oid("linea")
            parts = [page.picture("Cara", face(a["puntos"], best), 36, row_h / 2, 52, 52),
                     page.picture("Dibujo", habit["dibujo"], 100, row_h / 2, 64, row_h - 12),
                     page.text("Habito", habit["nombre"], 250, row_h / 2, 200, row_h - 4, size=24, bold=True,
                               color=INK, align="MiddleLeft"),
                     page.text("Significa", a["reporte"], 600, row_h / 2, 460, row_h - 4, size=22,
                               align="MiddleLeft")]
            name_ = "Respuesta%s" % autoevaluacion.pascal(a["nombre"])
            if live:
                voice = page.voice("VozLinea%d_%s" % (n, slug(a["nombre"])),
                                   "linea_%s_%s" % (habit["clave"], slug(a["nombre"])), a["reporte"])
                rows.append(page.obj(name_, rect(W / 2 - 20, row_h / 2, W - 40, row_h - 4), [
                    image(color="#00000000", raycast=True),
                    {"type": "engine.ui.Button", "settings": {"onClick": page.say(voice)}}], parts, oid=row_id,
                    active=a["puntos"] == 0))
            else:
                rows.append(page.obj(name_, rect(W / 2 - 20, row_h / 2, W - 40, row_h - 4), [], parts, oid=row_id,
                                     active=a["puntos"] == 0))
        children.append(page.obj("Habito%d" % n, rect(W / 2, y, W - 40, row_h), [
            {"type": "ActivateFromUserData", "settings": {
                "specificLessonId": lesson, "specificTopicId": topic, "key": autoevaluacion.points_key(habit),
                "objects": [ref(r["id"]) for r in rows]}}], rows))

    # The one thing to do next.
    steps = [by_key[k][0]["paso"] for k in order] + [src.get("todo_bien", "Sigue así.")]
    step_ids, step_voices = [], []
    texts = []
    for i, text in enumerate(steps):
        sid = page.oid("paso")
        step_ids.append(sid)
        said = src.get("proximo", "Tu próximo paso:") + " " + text
        # Right of its picture, clear of the box's right edge.
        texts.append(page.text("Paso%d" % (i + 1), said, 455, 38, 710, 72, size=22, bold=True, color=INK,
                               align="MiddleLeft", oid=sid, active=i == 0))
        if live:
            step_voices.append(page.voice("VozPaso%d" % (i + 1), "paso_%d" % (i + 1), said,
                                          end=[message("screen", "Done")]))
    box_comps = [image(color="#e8f6ef", sprite=FRAME, sliced=True, raycast=live)]
    if live:
        box_comps.append({"type": "engine.ui.Button", "settings": {"onClick": [call(rid, "SayNextStep")]}})
    children.append(page.obj("Siguiente", rect(W / 2, 502, W - 40, 76), box_comps,
                             [page.picture("Dibujo", "paso", 46, 38, 60, 60)] + texts))

    extra = [{"type": "FinancialHealthReport", "settings": {
        "specificLessonId": lesson, "specificTopicId": topic,
        "keys": [autoevaluacion.points_key(by_key[k][0]) for k in order],
        "bestPoints": len(by_key[order[0]][1]) - 1,
        "verdicts": [ref(v) for v in verdict_ids], "verdictMinimums": [v["desde"] for v in ruling],
        "verdictVoices": [ref(v) for v in verdict_voices],
        "nextSteps": [ref(s) for s in step_ids], "nextStepVoices": [ref(s) for s in step_voices]}}]
    o = page.card("Reporte", cx, cy, W, H, color=CARD, children=children, oid=rid, extra=extra)
    if scale != 1.0:
        o["transform"] = {"scale": [scale, scale, 1]}
    return o, rid


def build(page):
    report, rid = card(page, page.src, 500, 465, live=True)
    page.content.append(report)
    # Beside the card, what its faces mean.
    x = 1105
    page.content.append(page.text("Leyenda", page.src.get("leyenda", "Las caras:"), x, 210, 250, 50, size=28,
                                  bold=True, color=INK))
    for i, (art, words) in enumerate((("luz_verde", "Muy bien"), ("luz_amarilla", "Puedes mejorar"),
                                      ("luz_roja", "Empieza aquí"))):
        y = 280 + i * 95
        page.content.append(page.picture("Cara%d" % (i + 1), art, x - 85, y, 64, 64))
        page.content.append(page.text("Significa%d" % (i + 1), words, x + 40, y, 170, 90, size=24, align="MiddleLeft"))
    page.content.append(page.text("Toca", page.src.get("toca", "Toca un hábito para oírlo."), x, 585, 250, 100,
                                  size=24, color="#5c6773"))
    # After the narration, the verdict; after the verdict, the next step; then continue.
    page.end_messages.append(message(rid, "SayVerdict"))
    page.help_tap(rid, clicks=0, path="Siguiente")
    page.help_text = page.src.get("mano", "Toca tu próximo paso para oírlo otra vez.")


__all__ = ["KIND", "build", "card", "report_page", "PICTURE"]

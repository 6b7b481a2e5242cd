"""A self-check of habits: one question after another, each answered by touching one of its
answers (a picture and its word). There is no wrong answer: each is said back in a few words,
and the next question comes. The answer is kept under the habit's `clave` in the screen's topic
(the answer's word, "si", "a_veces", "no"), with its points under `clave` + "_puntos"; the
report (`actividad = "reporte"`) is drawn from them.

    actividad = "autoevaluacion"
    elogio = "¡Muy bien! Respondiste todo. Ahora mira tu reporte."   # after the last answer

    [[pantalla.habito]]
    clave = "ahorro"
    nombre = "Ahorro"                            # the habit on the report
    dibujo = "cochinito"
    pregunta = "¿Guardas algo de dinero cada mes?"
    paso = "Guarda un poco cada semana."         # the report's next step when this habit is the one
    respuestas = [
      { nombre = "Sí", dibujo = "si", puntos = 2, dice = "¡Muy bien! ...", reporte = "Guardas cada mes." },
      { nombre = "A veces", dibujo = "a_veces", puntos = 1, dice = "...", reporte = "..." },
      { nombre = "No", dibujo = "no", puntos = 0, dice = "...", reporte = "..." },
    ]
"""
from ..page import INK, LessonError, call, message, rect, slug
from ..widgets import banner_of, praise, say_messages, voice_clip

KIND = "autoevaluacion"


def habits(page, src=None):
    """The habits of a self-check source, checked: (habit, answers by points) pairs, the answers of
    each habit holding the points 0, 1, ... up to the best once each."""
    src = page.src if src is None else src
    items = page.need("habito", list, src=src)
    if not 2 <= len(items) <= 4:
        raise LessonError("%s: de 2 a 4 hábitos ([[pantalla.habito]])" % page.where())
    out, keys = [], set()
    for h in items:
        for key in ("clave", "nombre", "dibujo", "pregunta", "paso", "respuestas"):
            page.need(key, src=h)
        if h["clave"] in keys or slug(h["clave"]) != h["clave"]:
            raise LessonError("%s: la clave \"%s\" se repite o no es una palabra sin acentos" % (page.where(), h["clave"]))
        keys.add(h["clave"])
        answers = h["respuestas"]
        if not 2 <= len(answers) <= 3:
            raise LessonError("%s: el hábito \"%s\" tiene de 2 a 3 respuestas" % (page.where(), h["nombre"]))
        for a in answers:
            for key in ("nombre", "dibujo", "puntos", "dice", "reporte"):
                page.need(key, src=a)
        by_points = sorted(answers, key=lambda a: a["puntos"])
        if [a["puntos"] for a in by_points] != list(range(len(answers))):
            raise LessonError("%s: los puntos de \"%s\" van de 0 a %d, uno por respuesta" %
                              (page.where(), h["nombre"], len(answers) - 1))
        out.append((h, by_points))
    return out


def points_key(habit):
    return habit["clave"] + "_puntos"


ANSWERS_W = 880  # the row of answers, under the question


def build(page):
    items = habits(page)
    # Where the questions were, once the last has gone.
    final = praise(page, centre=(640, 420), width=1000, size=32)
    group_ids = [page.oid("habito") for _ in items]
    for n, (habit, by_points) in enumerate(items, 1):
        gid = group_ids[n - 1]
        after = [message(gid, "CueOut")] + ([message(group_ids[n], "CueIn", "Activate")] if n < len(items)
                                            else say_messages(final))
        ask = page.clip("pregunta_%s" % habit["clave"], habit["pregunta"])
        page.silence_later(gid, ask, keep=(gid,))
        page.voices.append(gid)
        buttons = page.oid("respuestas")
        children = [
            page.text("Cuenta", "Pregunta %d de %d" % (n, len(items)), 160, 20, 280, 44, size=26, color="#5c6773"),
            page.picture("Dibujo", habit["dibujo"], 220, 200, 300, 260),
            page.text("Pregunta", habit["pregunta"], 760, 110, 680, 150, size=36, bold=True, color=INK)]
        # In the source's order (from the best, as a learner reads them), not by points.
        answers = habit["respuestas"]
        cards = []
        w = 220 if len(answers) == 3 else 260
        for i, a in enumerate(answers):
            word = slug(a["nombre"])
            said = praise(page, "%s_%s" % (habit["clave"], word), end=list(after), name="Dice%d_%s" % (n, word),
                          text=a["dice"], color=INK)
            # Its band goes when it has spoken, before the next question's.
            voice_clip(page, said)["playbackEndMessages"].append(message(banner_of(page, said), "CueOut"))
            # Centred under the question, clear of the picture on the left.
            x = ANSWERS_W / 2 + (i - (len(answers) - 1) / 2) * (w + 40)
            clicks = [call(buttons, "SetActive", "false")] + page.say(said)
            cards.append(page.button(pascal(a["nombre"]), a["nombre"], a["dibujo"], x, 120, w, 220, clicks,
                                     oid=page.oid("respuesta"), extra=[
                {"type": "ButtonEffectSetUserData", "settings": {"key": habit["clave"], "value": word}},
                {"type": "ButtonEffectSetUserData", "settings": {"key": points_key(habit),
                                                                 "value": str(a["puntos"])}}]))
        children.append(page.obj("Respuestas", rect(760, 330, ANSWERS_W, 240), [], cards, oid=buttons))
        group = page.obj("Habito%d" % n, rect(640, 420, 1200, 460), [
            {"type": "AudioCueSequence", "settings": {"audioClips": [ask]}},
            {"type": "CueEffectScale", "settings": {"startScale": [0.9, 0.9, 1], "endScale": [1, 1, 1],
                                                    "cueInDuraion": 0.2, "cueOutDuration": 0.2}}],
            children, oid=gid, active=False)
        page.content.append(group)
        if n == 1:
            for a in answers:
                page.help_tap(buttons, clicks=0, path=pascal(a["nombre"]))
    # The first question comes once the screen has said what to do.
    page.end_messages.append(message(group_ids[0], "", "Activate"))
    page.help_text = page.src.get("mano", "Toca la respuesta que es verdad para ti.")


def pascal(text):
    return "".join(w.capitalize() for w in slug(text).split("_"))


__all__ = ["KIND", "build", "habits", "points_key", "pascal"]

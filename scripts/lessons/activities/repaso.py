"""The short quiz at the end of a lesson: questions answered yes or no, one after another, each
with its own praise or help, and the score of right and wrong answers. Each answer is kept under
"pregunta_N" in the screen's topic, with "bien_N" "1" or "0".

    actividad = "repaso"
    preguntas = [
      { pregunta = "¿...?", dibujo = "...", respuesta = "sí", elogio = "...", ayuda = "..." },
      ...
    ]
    elogio = "..."   # at the end, with the score
"""
from ..page import BAD, FRAME, GOOD, INK, LessonError, call, image, message, rect, ref
from ..widgets import praise, say_messages

KIND = "repaso"


def build(page):
    questions = page.need("preguntas", list)
    if not 2 <= len(questions) <= 5:
        raise LessonError("%s: de 2 a 5 preguntas" % page.where())
    score = page.oid("puntaje")
    right_label, wrong_label = page.oid("bien"), page.oid("mal")
    # Where the questions were, once the last has gone: nothing left under it, and the score it
    # asks the learner to look at below.
    final = praise(page, centre=(640, 420), width=1000, size=32)
    # The score, bottom left: ticks and crosses counted.
    page.content.append(page.card("Puntaje", 300, 700, 460, 84, oid=score, children=[
        page.picture("Bien", "marca_bien", 50, 42, 56, 56),
        page.text("Buenas", "0", 130, 42, 90, 60, size=40, bold=True, color=GOOD, oid=right_label),
        page.picture("Mal", "marca_mal", 250, 42, 56, 56),
        page.text("Malas", "0", 330, 42, 90, 60, size=40, bold=True, color=BAD, oid=wrong_label)], extra=[
        {"type": "QuizScore", "settings": {"rightText": ref(right_label, "engine.ui.Text"),
                                           "wrongText": ref(wrong_label, "engine.ui.Text"),
                                           "rightSFX": page.sound("Sfx_Correcto"), "wrongSFX": page.sound("Sfx_Error")}}]))
    group_ids = [page.oid("pregunta") for _ in questions]
    # Each answer's voice ends by taking its question away; the next question comes, or after the
    # last the praise for the whole quiz.
    for n, q in enumerate(questions, 1):
        gid = group_ids[n - 1]
        answer = str(page.need("respuesta", src=q)).strip().lower()
        if answer not in ("sí", "si", "no"):
            raise LessonError("%s: la respuesta de la pregunta %d es \"sí\" o \"no\"" % (page.where(), n))
        yes = answer != "no"
        # Not an activation of this group: a narration resets its messages' activations when it
        # begins, which would show this group again. It scales out and hides itself.
        after = [message(gid, "CueOut")] + ([message(group_ids[n], "CueIn", "Activate")] if n < len(questions)
                                            else say_messages(final))
        good = page.voice("Bien%d" % n, "bien_%d" % n, page.need("elogio", src=q), end=after)
        bad = page.voice("Mal%d" % n, "mal_%d" % n, page.need("ayuda", src=q), end=after)
        ask = page.clip("pregunta_%d" % n, page.need("pregunta", src=q))
        page.silence_later(gid, ask, keep=(gid,))
        page.voices.append(gid)
        buttons = page.oid("botones")
        children = [page.picture("Dibujo", page.need("dibujo", src=q), 220, 170, 300, 260),
                    page.text("Pregunta", q["pregunta"], 720, 120, 640, 150, size=36, bold=True, color=INK)]
        choice = []
        for word, art, is_yes, x in (("Sí", "si", True, 560), ("No", "no", False, 880)):
            correct = is_yes == yes
            bid = page.oid("respuesta")
            clicks = [call(bid, "Yes" if is_yes else "No"), call(buttons, "SetActive", "false"),
                      call(page_mark(page, children, correct, x), "SetActive", "true")] + page.say(
                          good if correct else bad)
            choice.append(page.button("Si" if is_yes else "No", word, art, x - 400 + 160, 130, 240, 180, clicks,
                                      oid=bid, extra=[
                {"type": "QuizEvaluator", "settings": {"positiveAnswer": yes, "score": ref(score, "QuizScore")}},
                {"type": "ButtonEffectSetUserData", "settings": {"key": "pregunta_%d" % n, "value": word.lower()}},
                {"type": "ButtonEffectSetUserData", "settings": {"key": "bien_%d" % n,
                                                                 "value": "1" if correct else "0"}}]))
        children.append(page.obj("Botones", rect(720, 330, 640, 260), [], choice, oid=buttons))
        group = page.obj("Pregunta%d" % n, rect(640, 400, 1200, 460), [
            {"type": "AudioCueSequence", "settings": {"audioClips": [ask]}},
            {"type": "CueEffectScale", "settings": {"startScale": [0.9, 0.9, 1], "endScale": [1, 1, 1],
                                                    "cueInDuraion": 0.2, "cueOutDuration": 0.2}}],
            children, oid=gid, active=False)
        page.content.append(group)
        if n == 1:
            page.help_tap(buttons, clicks=0, path="Si")
            page.help_tap(buttons, clicks=0, path="No")
    # The first question comes once the screen has said what to do.
    page.end_messages.append(message(group_ids[0], "", "Activate"))
    page.help_text = page.src.get("mano", "Toca Sí o No.")


def page_mark(page, children, correct, x):
    """The tick or cross shown where the answer was given, in the question's card."""
    mid = page.oid("marca")
    m = page.picture("Marca%s" % ("Bien" if correct else "Mal"), "marca_bien" if correct else "marca_mal",
                     x - 80, 460 - 30, 90, 90, oid=mid)
    m["active"] = False
    children.append(m)
    return mid

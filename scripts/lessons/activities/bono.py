"""The family bonus calculator: where the family lives (in the country or in town) and how many
children it has in each group, touched as pictures and numbers; the bonus shows and is said aloud
after every touch. A computed amount cannot be said by a clip made beforehand, so the command makes
one clip for each amount the choices can reach (`monto`, with "{monto}" where the amount goes).
With `familia`, the screen asks for that family's bonus: reaching it says `elogio` (what the
family receives and why) and unlocks continue; without, the learner works out the bonus of their
own family and continue unlocks once one was said, or once every group was answered and the family
gets none (`sin_bono` is said then). The choices are kept under "zona", "salud", "escuela" and
"colegio", the bonus under "bono".

    actividad = "bono"
    familia = { zona = "campo", salud = 1, escuela = 2, colegio = 1 }   # optional
    pregunta = "¿Dónde vives?"                                           # optional, above the zones
    monto = "El bono es de {monto} lempiras al año."
    ayuda = "Toca dónde vive la familia y cuántos niños tiene."         # said while there is no bonus
    elogio = "¡Muy bien! ..."                                            # with `familia`
    sin_bono = "Con esos niños, tu familia no recibe este bono. ..."     # without `familia`
"""
import hashlib
import itertools

from ..page import GOOD, INK, LessonError, call, message, ref
from ..widgets import mark, praise, say_messages

KIND = "bono"

# The calculator's own amounts (HondurasBonusCalculator): the base of each zone, then per child in
# each group (health, first to sixth grade, seventh to ninth), and the most it gives.
BASE = {"campo": 2040, "ciudad": 1020}
PER_CHILD = {"campo": (1260, 600, 2280), "ciudad": (0, 1020, 2040)}
MOST = 10000
MOST_CHILDREN = 3  # the number buttons of each group: 0 to 3
NO_BONUS = "Sin bono"  # in place of the amount, for a family that gets none

ZONES = (("campo", "En el campo", "campo", "true", "rural"), ("ciudad", "En la ciudad", "ciudad", "false", "urbana"))
GROUPS = (("salud", "Menores de 6 años", "nino_pequeno", "SetSaludKidCount"),
          ("escuela", "De 1.º a 6.º grado", "nina_escuela", "SetFirstAndSecondGradeKidCount"),
          ("colegio", "De 7.º a 9.º grado", "joven_colegio", "SetThirdGradeKidCount"))


def bonus(zone, counts):
    """What the calculator gives: nothing without a child that counts in the zone."""
    per = PER_CHILD[zone]
    if not any(c for c, p in zip(counts, per) if p):
        return 0
    return min(MOST, BASE[zone] + sum(c * p for c, p in zip(counts, per)))


def reachable():
    """Every (zone, counts) the buttons allow, with its bonus."""
    for zone in BASE:
        for counts in itertools.product(range(MOST_CHILDREN + 1), repeat=len(GROUPS)):
            yield zone, counts, bonus(zone, counts)


def asked_family(page):
    family = page.src.get("familia")
    if family is None:
        return None
    zone = page.need("zona", str, family)
    if zone not in BASE:
        raise LessonError("%s: \"zona\" es \"campo\" o \"ciudad\"" % page.where())
    counts = tuple(page.need(g[0], int, family) for g in GROUPS)
    if any(not 0 <= c <= MOST_CHILDREN for c in counts):
        raise LessonError("%s: cada grupo tiene de 0 a %d niños" % (page.where(), MOST_CHILDREN))
    goal = bonus(zone, counts)
    if not goal:
        raise LessonError("%s: esa familia no recibe bono; ponle niños que cuenten" % page.where())
    others = [(z, c) for z, c, b in reachable() if b == goal and (z, c) != (zone, counts)]
    if others:
        raise LessonError("%s: el bono de esa familia también sale con otros niños; cambia la familia" %
                          page.where())
    return goal


def build(page):
    goal = asked_family(page)
    said = page.need("monto", str)
    if "{monto}" not in said:
        raise LessonError("%s: \"monto\" dice el bono donde va {monto}" % page.where())
    calc, voice, label = page.oid("calculadora"), page.oid("voz_bono"), page.oid("bono")
    finished = [message("screen", "Done")]
    praised = say_messages(praise(page)) if goal else []

    def row(buttons, key, size):
        """Buttons that each set a choice, tick it alone among the row and say the bonus:
        (name, word, picture, x, y, w, h, clicks, stored value) each. Returns their ids."""
        # The tick on the corner, clear of the word.
        ticks = [mark(page, True, size=32, x=b[5] - 6, y=6) for b in buttons]
        ids = []
        for (name, word, art, x, y, w, h, clicks, value), tick in zip(buttons, ticks):
            only = [call(t["id"], "SetActive", "true" if t is tick else "false") for t in ticks]
            b = page.button(name, word, art, x, y, w, h, clicks + only + [call(voice, "Chose", key)], size=size,
                            extra=[{"type": "ButtonEffectSetUserData", "settings": {"key": key, "value": value}}])
            b["children"].append(tick)
            page.content.append(b)
            ids.append(b["id"])
        return ids

    # Where the family lives.
    page.content.append(page.text("Donde", page.src.get("pregunta", "¿Dónde vive la familia?"), 300, 200, 520, 44,
                                  size=30, bold=True, color=INK))
    zone_ids = row([("Zona" + zone.capitalize(), word, art, 170 + i * 260, 292, 240, 130,
                     [call(calc, "SetRuralZone", rural), call(calc, "UpdateBonusValue")], value)
                    for i, (zone, word, art, rural, value) in enumerate(ZONES)], "zona", 28)

    # How many children in each group: a picture, its words and the numbers 0 to 3.
    count_ids = {}
    for gi, (key, word, art, setter) in enumerate(GROUPS):
        cy = 410 + gi * 86
        page.content.append(page.picture("Dibujo" + key.capitalize(), art, 80, cy, 76, 76))
        page.content.append(page.text("Grupo" + key.capitalize(), word, 263, cy, 272, 76, size=28, bold=True,
                                      align="MiddleLeft"))
        # The last setter works the bonus out by itself.
        work = [] if setter == "SetThirdGradeKidCount" else [call(calc, "UpdateBonusValue")]
        count_ids[key] = row([("%s%d" % (key.capitalize(), n), str(n), None, 440 + n * 96, cy, 80, 76,
                               [call(calc, setter, str(n))] + work, str(n)) for n in range(MOST_CHILDREN + 1)],
                             key, 40)

    # The bonus, large, on the right. The learner's own family may get none: that is written where
    # the amount goes, until the next answer.
    none_label = page.oid("sin_bono")
    result = [page.picture("Dibujo", "bono", 180, 115, 220, 170),
              page.text("Titulo", "El bono al año", 180, 235, 320, 50, size=32, bold=True, color=INK),
              page.text("Bono", "", 180, 310, 330, 70, size=44, bold=True, color=GOOD, oid=label)]
    if not goal:
        result.append(page.text("SinBono", NO_BONUS, 180, 310, 330, 70, size=44, bold=True, color=INK,
                                oid=none_label, extra=[
            {"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0, "blocksRaycasts": False}},
            # Going is at once: hidden, it must not flash on its way out.
            {"type": "CueEffectFade", "settings": {"cueInDuraion": 0.3, "cueOutStartValue": 0,
                                                   "cueOutDuration": 0.01}}]))
    page.content.append(page.card("Resultado", 1030, 400, 360, 400, children=result))
    hide_none = [message(none_label, "CueOut")] if not goal else []

    amounts = sorted({b for _, _, b in reachable() if b})
    clips = []
    # The clips of a sentence are shared by every screen of the lesson that says it.
    sentence = hashlib.sha1(said.encode("utf-8")).hexdigest()[:6]
    for amount in amounts:
        source = page.lesson.clip_source("bono_%s_%d" % (sentence, amount), said.replace("{monto}", str(amount)))
        clip = {"audioClipSource": {"asset": source}, "startPause": 0.3}
        if not goal:
            clip["playbackStartMessages"] = list(hide_none)
            clip["playbackEndMessages"] = list(finished)
        page.silence_later(voice, clip, keep=(voice,))
        clips.append(clip)
    nothing = page.clip("ayuda", page.need("ayuda"), start=hide_none)
    page.silence_later(voice, nothing, keep=(voice,))
    own = {}
    if not goal:
        # A family with no child that counts has its answer too, or the learner could never go on.
        none = page.clip("sin_bono", page.need("sin_bono"), start=[message(none_label, "CueIn")], end=finished)
        page.silence_later(voice, none, keep=(voice,))
        own = {"choiceKeys": ["zona"] + [g[0] for g in GROUPS], "noBonusChosenSFX": none}
    page.narrations.append(("monto", said))
    page.overlays.append(page.obj("Calculadora", {"anchorMin": [0, 0], "anchorMax": [0, 0]}, [
        {"type": "HondurasBonusCalculator", "settings": {"bonusLabel": ref(label, "engine.ui.Text"),
                                                         "bonusSFX": page.sound("Sfx_Click")}}], oid=calc))
    page.overlays.append(page.obj("VozBono", {"anchorMin": [0, 0], "anchorMax": [0, 0]}, [
        {"type": "SpokenBonus", "settings": {"calculator": ref(calc, "HondurasBonusCalculator"), "key": "bono",
                                             "amounts": amounts, "clips": clips, "noBonusSFX": nothing,
                                             "goal": goal or 0, "goalMessages": praised, **own}}], oid=voice))
    page.voices.append(voice)
    page.help_tap(zone_ids[0])
    page.help_tap(count_ids["escuela"][1])
    page.help_text = page.src.get("mano", "Toca dónde vive la familia, y después cuántos niños tiene.")

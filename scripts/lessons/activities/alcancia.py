"""The piggy bank filled up to an amount: bills and coins dragged into it, the running total shown.
A piece that would go past the goal stays out and the help says why; at the goal, the praise. The
total saved is kept under `clave` (default "ahorrado"). The command refuses a set of money that
could leave the learner stuck (short of the goal with nothing left that fits).

    actividad = "alcancia"
    meta = 200
    dinero = [500, 200, 100, 20, 20, 20, 20, 20]   # lempira bills: 20, 50, 100, 200, 500
    elogio = "¡Muy bien! Guardaste 200 lempiras."
    ayuda = "Con ese billete te pasas. Busca uno más pequeño."
"""
import itertools
import os

from ..page import INK, LessonError, image, rect, ref
from ..widgets import praise, say_messages

KIND = "alcancia"

BILLS = (20, 50, 100, 200, 500)
COINS = ()


def money_picture(page, value):
    if value in BILLS:
        return "images/money/billete_%d.png" % value, (176, 88)
    if value in COINS:
        page.art("moneda_%d" % value)
        return "images/art/moneda_%d.png" % value, (92, 92)
    raise LessonError("%s: no hay billete ni moneda de %s lempiras" % (page.where(), value))


def stuck(goal, money):
    """A handful of the money that is short of the goal while nothing left can make it up, or None."""
    n = len(money)
    for size in range(n + 1):
        for taken in itertools.combinations(range(n), size):
            s = sum(money[i] for i in taken)
            if s >= goal:
                continue
            rest = [money[i] for i in range(n) if i not in taken]
            reach = {0}
            for v in rest:
                reach |= {r + v for r in reach if r + v <= goal - s}
            if goal - s not in reach:
                return sorted((money[i] for i in taken), reverse=True)
    return None


def build(page):
    goal = page.need("meta", int)
    money = page.need("dinero", list)
    if not money or len(money) > 10:
        raise LessonError("%s: de 1 a 10 billetes o monedas" % page.where())
    if any(not isinstance(v, int) or v <= 0 for v in money):
        raise LessonError("%s: el dinero son números enteros de lempiras" % page.where())
    if sum(v for v in money if v <= goal) < goal:
        raise LessonError("%s: con ese dinero no se llega a %d" % (page.where(), goal))
    s = stuck(goal, money)
    if s is not None:
        raise LessonError("%s: quien ponga %s se queda sin poder llegar a %d; cambia el dinero" %
                          (page.where(), " + ".join(map(str, s)), goal))
    key = page.src.get("clave", "ahorrado")
    good = praise(page)
    bank = page.oid("cochinito")
    help_clip = page.clip("ayuda", page.need("ayuda"))
    page.silence_later(bank, help_clip, keep=(bank,))
    goal_text = page.text("Meta", "Meta: %s" % page.lesson.money(goal), 300, 205, 480, 50, size=34, bold=True,
                          color=INK)
    page.content.append(goal_text)
    total = page.oid("total")
    page.content.append(page.text("TienesTexto", "Tienes:", 190, 600, 200, 50, size=34))
    page.content.append(page.text("Total", "", 390, 600, 240, 50, size=36, bold=True, color=INK, oid=total,
                                  align="MiddleLeft"))

    ids, pieces = [], []
    cols = 2
    for i, v in enumerate(money):
        pid = page.oid("dinero_%d" % v)
        ids.append(pid)
        sprite, (w, h) = money_picture(page, v)
        r, c = divmod(i, cols)
        cx, cy = 760 + c * 220, 230 + r * 100
        # Right of the bill's oval, above its dot, as the teller machine's bills have it.
        label = [] if v in COINS else [page.text("Valor", "L %d" % v, w / 2 + 19, h / 2 - 6, w - 72, 48, size=27,
                                                 bold=True, color="#3b2a10")]
        same = [k for k, x in enumerate(money) if x == v]
        name = "L%d" % v if len(same) == 1 else "L%d_%d" % (v, same.index(i) + 1)
        pieces.append(page.obj(name, rect(cx, cy, w, h), [
            image(sprite={"asset": sprite}, raycast=True), {"type": "engine.ui.CanvasGroup"},
            {"type": "DraggeableItem"}], label, oid=pid))
    if (len(money) + 1) // cols * 100 + 230 > 680:
        raise LessonError("%s: demasiado dinero para la pantalla" % page.where())
    bank_obj = page.picture("Cochinito", "cochinito", 300, 400, 380, 300, oid=bank, raycast=True, extra=[
        {"type": "AmountDropTarget", "settings": {
            "goal": goal, "items": [ref(i) for i in ids], "values": money,
            "totalLabel": ref(total, "engine.ui.Text"), "totalKey": key,
            "dropSFX": page.sound("Sfx_Correcto"), "tooMuchSFX": help_clip,
            "goalMessages": say_messages(good)}}])
    page.content.append(bank_obj)
    page.content.extend(pieces)
    page.voices.append(bank)
    fits = next(i for i, v in enumerate(money) if v <= goal)
    page.help_drag(ids[fits], bank, money_picture(page, money[fits])[0], size=(120, 60))
    page.help_text = page.src.get("mano", "Arrastra el dinero al cochinito, así.")

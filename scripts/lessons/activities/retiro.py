"""Money taken out of the teller machine. The learner types the amount the story needs on the
machine's keypad and touches Aceptar. An amount the machine cannot pay (it pays multiples of 20, up
to 12,000) is refused and emptied, its reason in words and voice; one it can pay that is not the
amount asked for is emptied with the help. The right one is paid out bill by bill, largest first,
from the slot; the bills are dragged into the wallet, and when all are in, the praise. The amount is
kept under `clave` (default "monto") in the screen's topic.

    actividad = "retiro"
    monto = 800
    necesita = "Don Julio necesita:"                 # above the amount, beside the wallet
    rechazo_texto = "Solo de 20 en 20, hasta 12,000 lempiras."
    rechazo = "El cajero no puede pagar ese monto. ..."      # said with it
    otro_texto = "Don Julio necesita 800 lempiras."
    otro = "Ese no es el monto. ..."                       # said with it
    pago_texto = "Salen los billetes: arrástralos a la cartera."
    pago = "¡Bien! El cajero te da 800 lempiras. ..."      # said as the bills come out
    elogio = "¡Muy bien! Guardaste los 800 lempiras en tu cartera."
"""
import itertools

from ..lesson import GENERATED, dump
from ..page import BAD, GOOD, INK, LessonError, message, ref
from ..widgets import say_messages
from ._cajero import Bands, Machine

KIND = "retiro"

BILLS = (500, 200, 100, 50, 20)  # the lempira bills, largest first, as the machine pays them
MOST = 12000
STEP = 20
MOST_BILLS = 6
BILL_SIZE = (220, 110)


def bills_for(amount):
    """The bills the machine pays the amount with, as its dispenser does: the larger ones first, as
    far as the rest can still be paid exactly. None when no mix of bills pays it."""
    # payable[i]: the amounts the bills from i on can pay exactly.
    payable = [set() for _ in BILLS] + [{0}]
    for i in reversed(range(len(BILLS))):
        for r in range(amount + 1):
            if r in payable[i + 1] or r - BILLS[i] in payable[i]:
                payable[i].add(r)
    if amount not in payable[0]:
        return None
    out, left = [], amount
    for i, v in enumerate(BILLS):
        q = left // v
        while q and left - q * v not in payable[i + 1]:
            q -= 1
        out += [v] * q
        left -= q * v
    return out


def bill_template(page, value):
    """A bill as the slot pays it out: it slides down out of the machine, then pulses and can be
    dragged. Made once per lesson and value."""
    rel = "templates/lessons/%s/Billete%d.json" % (page.lesson.folder, value)
    w, h = BILL_SIZE
    # Right of the bill's oval, above its dot.
    label = page.text("Valor", "L %d" % value, w / 2 + 24, h / 2 - 8, w - 90, 60, size=34, bold=True,
                      color="#3b2a10")
    bill = {"name": "Billete%d" % value, "rect": {"anchoredPosition": [0, 0], "sizeDelta": [w, h]}, "components": [
        {"type": "engine.ui.Image", "settings": {"sprite": {"asset": "images/money/billete_%d.png" % value},
                                                 "raycastTarget": False}},
        {"type": "engine.ui.CanvasGroup"},
        {"type": "DraggeableItem", "settings": {"dragBeginSFX": page.sound("Sfx_Click")}},
        {"type": "CueEffectTransform", "settings": {"startPosition": [0, 140, 0], "endPosition": [0, -4, 0],
                                                    "cueInDuraion": 0.4, "inInterpolationType": "EaseOut"}},
        {"type": "TovraEngine.RaycastTargetScaleHint", "settings": {"hintScale": 0.05, "speed": 5}}],
        "children": [label]}
    page.lesson.files[rel] = dump(bill, [GENERATED % page.lesson.source_name,
                                         "A L %d bill paid out by the teller machine's slot." % value])
    return {"template": rel}


def build(page):
    amount = page.need("monto", int)
    if amount <= 0 or amount > MOST or amount % STEP:
        raise LessonError("%s: el cajero paga de %d en %d, hasta %d: \"monto\" no puede ser %d" %
                          (page.where(), STEP, STEP, MOST, amount))
    paid = bills_for(amount)
    if paid is None or len(paid) > MOST_BILLS:
        raise LessonError("%s: %d son %d billetes, demasiados para arrastrar; pide menos" %
                          (page.where(), amount, len(paid)))
    check = page.oid("revisar")
    wallet = page.oid("cartera")
    bands = Bands(page, 940, 612, 580)
    refused = bands.clip("rechazo", "Rechazo", page.need("rechazo_texto"), BAD, said=page.need("rechazo"),
                         while_said=True)
    other = bands.clip("otro", "Otro", page.need("otro_texto"), BAD, said=page.need("otro"), while_said=True)
    good = bands.voice("Elogio", "elogio", page.need("elogio"), GOOD, end=[message("screen", "Done")])
    paying = bands.voice("Pago", "pago", page.need("pago_texto"), GOOD, said=page.need("pago"))

    atm = Machine(page, 50, 185, page.src.get("pantalla", "Escribe el monto"), len(str(MOST)), money=True,
                  key_h=56, gap=10, display_h=120, slot_h=130)
    validator = atm.accept
    atm.accept_obj["components"].append({"type": "Tovra.Framework.ButtonEffectValidateATMAmount", "settings": {
        "amountField": ref(atm.keypad, "ATMSimnpleInput"), "validationErrorSFX": refused,
        # A payable amount goes on to the check of the amount the story needs.
        "audioClips": [{"playbackStartMessages": [message(check, "Check")]}]}})
    atm.slot_obj["components"].append({"type": "MoneyDispenser", "settings": {
        "dropTarget": ref(wallet, "DropTarget"), "addDropTargetObjectsCount": 0,
        "amountText": ref(atm.entry, "engine.ui.Text"),
        "billTemplates": [bill_template(page, v) for v in BILLS], "billValues": list(BILLS)}})
    page.content.append(atm.obj)
    page.silence_later(validator, refused, keep=(validator,))
    page.voices.append(validator)
    page.silence_later(check, other, keep=(check,))
    page.voices.append(check)

    page.content.append(page.text("Necesita", page.src.get("necesita", "Saca:"), 940, 215, 560, 50, size=32))
    page.content.append(page.text("Monto", page.lesson.money(amount), 940, 268, 560, 64, size=48, bold=True,
                                  color=INK))
    page.content.append(page.picture("Cartera", "cartera", 940, 430, 340, 230, oid=wallet, raycast=True, extra=[
        {"type": "DropTarget", "settings": {
            "maxDoppedObjectsCount": 1, "hideObjectOnDrop": True, "audioClips": [page.sound("Sfx_Correcto")],
            # The last bill in brings the praise.
            "maxObjectDroppedCountReachedSFX": page.sound("Sfx_Correcto", end=say_messages(good))}}]))
    page.overlays.append(page.obj("Revisar", {"anchorMin": [0, 0], "anchorMax": [0, 0]}, [
        {"type": "ATMEntryCheck", "settings": {
            "field": ref(atm.keypad, "ATMSimnpleInput"), "expected": str(amount),
            "key": page.src.get("clave", "monto"), "wrongSFX": other,
            "rightMessages": [message(atm.lock, "", "Activate"), message(atm.slot, "DispenseMoney")] +
            say_messages(paying)}}], oid=check))
    bands.finish()

    digits = str(amount)
    for d, same in itertools.groupby(digits):
        page.help_tap(atm.keypad, clicks=len(list(same)), path="Tecla" + d)
    page.help_tap(atm.keypad, path="Aceptar")
    page.help_drag(atm.slot, wallet, "images/money/billete_%d.png" % paid[0], size=BILL_SIZE)
    page.help_text = page.src.get("mano", "Escribe %s con las teclas y toca Aceptar. Luego arrastra cada billete "
                                          "a la cartera." % digits)

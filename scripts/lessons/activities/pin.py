"""The PIN typed on the teller machine's keypad while the other hand covers it (the help hand shows
how): four digits the learner makes up, shown as stars. Fewer digits are emptied and the help says
why; four, and Aceptar, bring the praise. The PIN is a secret even here: the screen's topic keeps
only how many digits were typed (under `clave`, default "pin_cifras"), never the digits.

    actividad = "pin"
    dibujos = ["tapar_teclado"]
    texto = ["Tapa el teclado con la otra mano.", "..."]
    pantalla = "Escribe tu PIN"        # what the machine's display asks
    elogio = "¡Muy bien! Escribiste tu PIN tapando el teclado."
    ayuda = "Tu PIN tiene cuatro números. Escribe los cuatro y toca Aceptar."
"""
from ..page import BAD, GOOD, message, ref
from ..widgets import say_messages, story
from ._cajero import Bands, Machine, covered_typing_help

KIND = "pin"
DIGITS = 4


def build(page):
    check = page.oid("revisar")
    atm = Machine(page, 50, 185, page.src.get("pantalla", "Escribe tu PIN"), DIGITS, password=True,
                  accept_clicks=[{"target": ref(check), "method": "Check"}])
    page.content.append(atm.obj)
    story(page, 650, 190, 1220, 555, size=30)
    bands = Bands(page, 935, 615, 570)
    good = bands.voice("Elogio", "elogio", page.need("elogio"), GOOD, end=[message("screen", "Done")])
    wrong = bands.clip("ayuda", "Ayuda", page.need("ayuda"), BAD, while_said=True)
    page.silence_later(check, wrong, keep=(check,))
    page.voices.append(check)
    page.overlays.append(page.obj("Revisar", {"anchorMin": [0, 0], "anchorMax": [0, 0]}, [
        {"type": "ATMEntryCheck", "settings": {
            "field": ref(atm.keypad, "ATMSimnpleInput"), "length": DIGITS, "keepLengthOnly": True,
            "key": page.src.get("clave", "pin_cifras"), "wrongSFX": wrong,
            "rightMessages": [message(atm.lock, "", "Activate")] + say_messages(good)}}], oid=check))
    bands.finish()
    covered_typing_help(page, atm)
    page.help_text = page.src.get("mano", "Tapa el teclado con la otra mano. Escribe cuatro números y toca Aceptar.")

"""The teller machine the "pin" and "retiro" screens are played on (not a kind of its own): a display
above a keypad whose digit keys type into an `ATMSimnpleInput`, with "Borrar" and "Aceptar" on the
right as on a real machine and, for paying out, the slot the bills come out of. Also the bands of
words those screens show one at a time in one place (the refusal, the help, the praise), each
said by its voice."""
from .. import fonts
from ..page import FRAME, LessonError, call, image, message, rect

BODY = "#46637a"
DISPLAY = "#10202a"
GLOW = "#9be58f"
KEY = "#dfe7ec"
CLEAR = "#e8c07a"
ACCEPT = "#6cc26a"
KEY_INK = "#1d2733"

PAD = 20
FN_W = 150


class Machine:
    """The machine's object (`obj`, for the page's content) and the ids a screen wires up: the
    keypad's input (`keypad`), the entry label (`entry`), the accept key (`accept`) and, with a
    slot, the slot (`slot`). Keys are found under the keypad as "Tecla0".."Tecla9", "Borrar" and
    "Aceptar"."""

    def __init__(self, page, x0, y0, prompt, max_chars, password=False, money=False, key_h=72, gap=12,
                 key_w=110, display_h=116, slot_h=0, accept_clicks=()):
        self.page = page
        self.keypad = page.oid("teclado")
        self.entry = page.oid("entrada")
        self.accept = page.oid("aceptar")
        self.slot = page.oid("ranura") if slot_h else None
        pad_w = 3 * key_w + 3 * gap + FN_W
        pad_h = 4 * key_h + 3 * gap
        self.width = pad_w + 2 * PAD
        self.height = PAD + display_h + 16 + pad_h + (16 + slot_h if slot_h else 0) + PAD

        # The display: what the machine asks, and what was typed (stars for a PIN).
        entry_size = 52
        shown = [page.text("Pregunta", prompt, pad_w / 2, 30, pad_w - 30, 44, size=28, color=GLOW)]
        if money:
            # "L" and the digits as they are typed beside it, as the machine shows an amount.
            shown.append(page.text("Moneda", "L", pad_w / 2 - 110, display_h - 36, 60, 60, size=entry_size,
                                   bold=True, color=GLOW, align="MiddleRight"))
            shown.append(page.text("Monto", "", pad_w / 2 + 40, display_h - 36, 220, 60, size=entry_size, bold=True,
                                   color=GLOW, align="MiddleLeft", oid=self.entry))
        else:
            shown.append(page.text("Clave", "", pad_w / 2, display_h - 36, pad_w - 40, 60, size=entry_size,
                                   bold=True, color=GLOW, oid=self.entry))
        display = page.obj("Pantalla", rect(PAD + pad_w / 2, PAD + display_h / 2, pad_w, display_h),
                           [image(color=DISPLAY, sprite=FRAME, sliced=True)], shown)

        # The keypad: 1 to 9 in three rows, 0 below the middle, Borrar and Aceptar tall on the right.
        keys = []
        for d in range(10):
            r, c = ((d - 1) // 3, (d - 1) % 3) if d else (3, 1)
            keys.append(self.key("Tecla%d" % d, str(d), c * (key_w + gap) + key_w / 2, r * (key_h + gap) + key_h / 2,
                                 key_w, key_h, KEY, [call(self.keypad, "AddNumber", str(d))]))
        fn_x = 3 * (key_w + gap) + FN_W / 2
        tall = 2 * key_h + gap
        keys.append(self.key("Borrar", "Borrar", fn_x, tall / 2, FN_W, tall, CLEAR, [call(self.keypad, "Delete")],
                             art="borrar"))
        self.accept_obj = self.key("Aceptar", "Aceptar", fn_x, tall + gap + tall / 2, FN_W, tall, ACCEPT,
                                   list(accept_clicks), art="marca_bien", oid=self.accept)
        keys.append(self.accept_obj)
        pad_top = PAD + display_h + 16
        keypad = page.obj("Teclado", rect(PAD + pad_w / 2, pad_top + pad_h / 2, pad_w, pad_h), [
            {"type": "ATMSimnpleInput", "settings": {
                "phoneNumberText": {"object": self.entry, "component": "engine.ui.Text"},
                "maxChars": max_chars, "isPassword": password}}], keys, oid=self.keypad)
        # Over the keys once the entry was taken, so that nothing more is typed.
        self.lock = page.oid("bloqueo")
        lock = page.obj("Bloqueo", rect(PAD + pad_w / 2, pad_top + pad_h / 2, pad_w, pad_h),
                        [image(color="#00000000", raycast=True)], oid=self.lock, active=False)
        children = [display, keypad, lock]
        self.slot_obj = None
        if slot_h:
            slot_top = pad_top + pad_h + 16
            self.slot_obj = page.obj("Ranura", rect(PAD + pad_w / 2, slot_top + slot_h / 2, min(pad_w, 320), slot_h),
                                     [image(sprite={"asset": "images/money/ranura.png"}), {"type": "engine.ui.Mask"}],
                                     oid=self.slot)
            children.append(self.slot_obj)
        if y0 + self.height > 785:
            raise LessonError("%s: el cajero no cabe en la pantalla" % page.where())
        self.obj = page.obj("Cajero", rect(x0 + self.width / 2, y0 + self.height / 2, self.width, self.height),
                            [image(color=BODY, sprite=FRAME, sliced=True)], children, oid=page.oid("cajero"))

    def key(self, name, label, cx, cy, w, h, colour, clicks, art=None, oid=None):
        page = self.page
        children = []
        if art:
            children.append(page.picture("Dibujo", art, w / 2, h / 2 - 24, 60, 60))
            children.append(page.text("Texto", label, w / 2, h / 2 + 34, w - 12, 40, size=28, bold=True,
                                      color=KEY_INK))
        else:
            children.append(page.text("Texto", label, w / 2, h / 2, w - 12, h - 8, size=44, bold=True, color=KEY_INK))
        return page.obj(name, rect(cx, cy, w, h), [
            image(color=colour, sprite=FRAME, sliced=True, raycast=True),
            {"type": "engine.ui.Button", "settings": {"interactable": True, "colors": {
                "normalColor": "#ffffff", "highlightedColor": "#ffffff", "pressedColor": "#b8c2cc",
                "disabledColor": "#9aa5b1", "fadeDuration": 0.05}, "onClick": list(clicks)}},
            {"type": "ButtonSound", "settings": {"audioClip": {"asset": "audio/sfx/click.wav"}}}],
            children, oid=oid or page.oid(name))


class Bands:
    """Bands of words shown one at a time at one place of the screen, each while its clip speaks:
    a band comes in when its clip begins and the others go at once."""

    def __init__(self, page, cx, cy, width, size=28):
        self.page, self.cx, self.cy, self.width, self.size = page, cx, cy, width, size
        self.shown = []  # (clip, band id, whether the clip must bring its band in itself)
        self.ids = []

    def _banner(self, name, text, colour, own_name):
        page = self.page
        f = fonts.font(page.lesson.content, True)
        lines = len(f.wrap(text, self.size, (self.width - 40) * 0.95))
        if lines > 2:
            raise LessonError("%s: \"%s\" es muy largo para dos líneas; acórtalo" % (page.where(), text))
        h = lines * f.line_skip(self.size) + 18
        words = page.text("Texto", text, self.width / 2, h / 2, self.width - 40, h - 10, size=self.size, bold=True,
                          color="#ffffff")
        banner = page.obj(name if own_name else "Banda", rect(self.cx, self.cy, self.width, h),
                          [image(color=colour, sprite=FRAME, sliced=True)], [words], oid=page.oid(name + "_banda"))
        self.ids.append(banner["id"])
        return banner

    @staticmethod
    def _fade(banner):
        # Going is at once: a band that was not shown must not flash on its way out.
        for c in banner["components"]:
            if c["type"] == "CueEffectFade":
                c["settings"].update({"cueOutStartValue": 0, "cueOutDuration": 0.01})

    def voice(self, name, role, text, colour, end=(), said=None):
        """A voice of the screen (`page.voice`) that says `said` (else the band's text) while its band
        is shown here. Returns its id."""
        banner = self._banner(name, text, colour, own_name=False)
        oid = self.page.voice(name, role, said or text, end=list(end), banner=banner)
        self._fade(banner)
        clip = self.page.overlays[-1]["components"][0]["settings"]["audioClips"][0]
        self.shown.append((clip, banner["id"], False))
        return oid

    def clip(self, role, name, text, colour, end=(), said=None, while_said=False):
        """A clip that another component plays (a check's help, a refusal) saying `said` (else the
        band's text), its band shown here. With `while_said` the band goes when the clip ends (a
        refusal, once heard, leaves the learner to try again); else it stays until another comes."""
        banner = self._banner(name, text, colour, own_name=True)
        banner["components"] += [{"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0, "blocksRaycasts": False}},
                                 {"type": "CueEffectFade", "settings": {"cueInDuraion": 0.4}}]
        self._fade(banner)
        self.page.overlays.append(banner)
        ends = list(end) + ([message(banner["id"], "CueOut")] if while_said else [])
        clip = self.page.clip(role, said or text, end=ends)
        self.shown.append((clip, banner["id"], True))
        return clip

    def finish(self):
        for clip, own, cue_in in self.shown:
            msgs = [message(own, "CueIn", "Activate")] if cue_in else []
            msgs += [message(b, "CueOut") for b in self.ids if b != own]
            clip["playbackStartMessages"] = clip.get("playbackStartMessages", []) + msgs


def covered_typing_help(page, machine, keys=("Tecla1", "Tecla9")):
    """The help hand types on the keypad while the other hand covers it: the covering hand stays
    over the keys as the finger goes from one key to another, then the finger presses Aceptar."""
    page.lesson.art("mano_tapa", page)
    page.help_steps.append({
        "instructionType": "DRAG", "startTargetRef": {"object": machine.keypad, "path": keys[0]},
        "endTargetRef": {"object": machine.keypad, "path": keys[1]}, "moveToStartTime": 1.0,
        "delayBetweenMoves": 0.8, "moveToEndTime": 2.4, "draggedSprite": {"asset": "images/art/mano_tapa.png"},
        "useCustomSpriteDimensions": True, "customSpriteDimensions": [300, 150], "useFixedSpritePosition": True,
        "customRelativePosition": [96, -56]})
    page.help_tap(machine.keypad, path="Aceptar")


__all__ = ["Machine", "Bands", "covered_typing_help"]

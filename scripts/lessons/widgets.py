"""Pieces several activity kinds share: the story part of a screen (its pictures and short lines),
amounts typed on the app's keypad, the praise that ends an activity, and the marks on answers."""
from . import fonts
from .page import (FONT, FONT_BOLD, FRAME, GOOD, INK, TEXT, LessonError, fill_rect, image, message, rect,
                   ref)


def story(page, x0, y0, x1, y1, size=34):
    """The screen's `dibujos` in a row above its `texto` lines, inside the box."""
    arts, lines = page.lines("dibujos"), page.lines("texto")
    w = x1 - x0
    f = fonts.font(page.lesson.content, False)
    heights = [f.height(t, size, w * 0.95) for t in lines]
    text_h = sum(heights) + 10 * len(lines)
    pic_h = (y1 - y0) - text_h - (16 if lines else 0)
    if arts:
        if pic_h < 120:
            raise LessonError("%s: demasiado texto para los dibujos; acorta \"texto\"" % page.where())
        gap = 24
        each = (w - gap * (len(arts) - 1)) / len(arts)
        for i, a in enumerate(arts):
            page.content.append(page.picture("Dibujo%d" % (i + 1), a, x0 + each * i + gap * i + each / 2,
                                             y0 + pic_h / 2, each, pic_h))
        y = y0 + pic_h + 16
    else:
        y = y0 + ((y1 - y0) - text_h) / 2
    for i, (t, h) in enumerate(zip(lines, heights)):
        page.content.append(page.text("Linea%d" % (i + 1), t, (x0 + x1) / 2, y + h / 2, w, h, size=size))
        y += h + 10


def praise(page, text_key="elogio", end=None, name="Elogio", centre=(490, 700), width=900, size=28, text=None,
           color=GOOD):
    """The praise voice of a finished activity, its words on a green band (one or two lines) above
    the bottom edge; its end unlocks continue. Returns its id. With `text`, it says that instead of
    the source's `text_key` (which still names its clip); `color` is the band's."""
    text = page.need(text_key) if text is None else text
    f = fonts.font(page.lesson.content, True)
    lines = len(f.wrap(text, size, (width - 40) * 0.95))
    if lines > 2:
        raise LessonError("%s: el elogio \"%s\" es muy largo para dos líneas; acórtalo" % (page.where(), text))
    h = lines * f.line_skip(size) + 18
    cx, cy = centre
    cy = min(cy, 790 - h / 2)
    words = page.text("Texto", text, width / 2, h / 2, width - 40, h - 10, size=size, bold=True, color="#ffffff")
    banner = page.obj("Banda", rect(cx, cy, width, h), [image(color=color, sprite=FRAME, sliced=True)], [words])
    return page.voice(name, text_key, text, end=[message("screen", "Done")] if end is None else end,
                      banner=banner)


def _voice(page, voice_id):
    for o in page.overlays:
        if o.get("id") == voice_id:
            return o
    raise LessonError("%s: no hay voz %s" % (page.where(), voice_id))


def voice_clip(page, voice_id):
    """The clip of a voice (page.voice), to add messages to its start or end afterwards."""
    return _voice(page, voice_id)["components"][0]["settings"]["audioClips"][0]


def banner_of(page, voice_id):
    """The id of the banner of a voice made with one (page.voice), to fade it out ("CueOut")."""
    return _voice(page, voice_id)["children"][0]["id"]


def say_messages(oid):
    """Messages (not click actions) that make a voice speak again."""
    return [message(oid, "Stop"), message(oid, "CueIn")]


def mark(page, good, size=64, x=None, y=None):
    """A hidden tick or cross for the corner of an answer card (child coordinates)."""
    art = "marca_bien" if good else "marca_mal"
    m = page.picture("Marca", art, x if x is not None else 0, y if y is not None else 0, size, size,
                     oid=page.oid("marca"))
    m["active"] = False
    return m


# ---- amounts typed on the keypad ----

def input_panel(page):
    """The panel the keypad types an amount into, made once per screen (over the content, under the
    keyboard). Returns its id."""
    if getattr(page, "_panel", None):
        return page._panel
    page.lesson.needs_keyboard = True
    pid, fid = page.oid("panel"), page.oid("campo_panel")

    def label(name, colour, size=34):
        return {"name": name, "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                       "anchoredPosition": [0, 0], "sizeDelta": [-24, 0]}, "components": [{"type": "engine.ui.Text", "settings": {
            "text": "", "font": FONT, "fontSize": size, "color": colour, "alignment": "MiddleLeft",
            "raycastTarget": False}}], "children": []}

    field = {"id": fid, "name": "Monto", "rect": rect(380, 140, 560, 70),
             "components": [image(color="#ffffff", sprite=FRAME, sliced=True, raycast=True),
                            {"type": "Tovra.Framework.CustomInputField", "settings": {
                                "transition": "None",
                                "textComponent": ref(fid, "engine.ui.Text", "Text"),
                                "placeholder": ref(fid, "engine.ui.Text", "Placeholder"),
                                "cursor": ref(fid, "engine.ui.Image", "Cursor"),
                                "colors": {"normalColor": "#ffffff", "highlightedColor": "#ffffff",
                                           "pressedColor": "#dde6f0", "disabledColor": "#9aa5b1",
                                           "fadeDuration": 0.1},
                                "maxChars": 7, "isNumeric": True, "allowNumbersOnly": True}}],
             "children": [label("Placeholder", "#9aa5b1"), label("Text", "#1d2733"),
                          {"name": "Cursor", "active": False, "rect": {
                              "anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [0.5, 0.5],
                              "anchoredPosition": [-14, 0], "sizeDelta": [3, 40]},
                           "components": [image(color="#1d2733")], "children": []}]}
    title = {"name": "Titulo", "rect": rect(380, 52, 700, 60), "components": [{"type": "engine.ui.Text", "settings": {
        "text": "", "font": FONT_BOLD, "fontSize": 32, "color": "#ffffff", "alignment": "MiddleCenter",
        "raycastTarget": False}}], "children": []}
    page.overlays.append({"id": pid, "name": "PanelMonto", "rect": rect(640, 300, 760, 200),
                          "components": [image(color="#2b3a4a", sprite=FRAME, sliced=True, raycast=True),
                                         {"type": "Tovra.Framework.InputPanel", "settings": {
                                             "useDimmer": False, "title": ref(pid, "engine.ui.Text", "Titulo"),
                                             "inputFields": [ref(pid, "Tovra.Framework.CustomInputField",
                                                                 "Monto")]}}],
                          "children": [title, field]})
    page._panel = pid
    return pid


def amount_field(page, name, cx, cy, w, h, key, title, money=True, check_id=None, size=34):
    """A box the learner taps to type an amount on the keypad; what is typed is kept under `key` in
    the screen's topic and, with `check_id`, checked there. Returns (object, id)."""
    panel = input_panel(page)
    oid = page.oid(name)
    submit = {"playbackStartMessages": [message(check_id, "Check")]} if check_id else {}
    page.fit(title, 32, True, 700, 60, name)
    inner = {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
             "sizeDelta": [-24, 0]}
    value = {"name": "Valor", "rect": dict(inner), "components": [
        {"type": "engine.ui.Text", "settings": {"text": "", "font": FONT_BOLD, "fontSize": size, "color": INK,
                                                "alignment": "MiddleCenter", "raycastTarget": False}},
        {"type": "Tovra.Framework.TextWithPlaceHolder", "settings": {
            "key": key, "formatAsMoney": money, "placeHolder": ref(oid, "engine.ui.Text", "Pista"),
            "textSubmitSFX": submit}}], "children": []}
    hint = {"name": "Pista", "rect": dict(inner), "components": [{"type": "engine.ui.Text", "settings": {
        "text": "Toca aquí" if w >= 200 else "Toca", "font": FONT, "fontSize": 28, "color": "#8a96a3", "alignment": "MiddleCenter",
        "raycastTarget": False}}], "children": []}
    o = page.obj(name, rect(cx, cy, w, h),
                 [image(color="#ffffff", sprite=FRAME, sliced=True, raycast=True),
                  {"type": "Tovra.Framework.ButtonEffectEditAmount", "settings": {
                      "inputPanel": ref(panel, "Tovra.Framework.InputPanel"),
                      "amount": ref(oid, "Tovra.Framework.TextWithPlaceHolder", "Valor"), "title": title}}],
                 [hint, value], oid=oid)
    return o, oid


def amount_text(v):
    return str(int(v)) if float(v) == int(v) else str(v)


__all__ = ["story", "praise", "voice_clip", "banner_of", "say_messages", "mark", "input_panel", "amount_field", "TEXT", "GOOD"]

"""What every lesson screen is made of, for the activity modules to build on: the screen template
with its narration, texts and pictures placed on the 1280 x 800 page, buttons, voices (praise and
help that speak on cue, one at a time), the help hand and the messages that tie them together.

Positions are page pixels from the top left, y down, of centres; the HUD's bar takes the top 90
pixels and its continue button the bottom right corner (see CONTENT_* below)."""
import os
import re
import xml.etree.ElementTree as ET

from . import fonts

WIDTH, HEIGHT = 1280, 800
# Where a screen's own content goes: below the HUD's bar, clear of the edges; the continue button
# keeps the corner right of CONTINUE_LEFT below CONTINUE_TOP.
CONTENT_TOP, CONTENT_BOTTOM = 180, 780
CONTINUE_LEFT, CONTINUE_TOP = 970, 680

PAGE = "#f4efe6"
INK = "#264653"
TEXT = "#2b2d42"
GOOD = "#2a9d8f"
BAD = "#e76f51"
CARD = "#ffffff"
FRAME = {"asset": "images/ui/demo_frame.json"}
FONT = "fonts/Andika-Regular.ttf"
FONT_BOLD = "fonts/Andika-Bold.ttf"
HAND = {"template": "templates/help/Hand.json"}


class LessonError(Exception):
    """A mistake in a lesson source, told in words its author can act on."""


def slug(text):
    s = text.lower()
    for a, b in zip("áéíóúüñ", "aeiouun"):
        s = s.replace(a, b)
    return re.sub(r"[^a-z0-9]+", "_", s).strip("_")


def pascal(text):
    return "".join(w.capitalize() for w in slug(text).split("_")) or "X"


def ref(oid, component=None, path=None):
    r = {"object": oid}
    if path:
        r["path"] = path
    if component:
        r["component"] = component
    return r


def message(oid, msg="", activation="None", broadcast=False):
    m = {"target": ref(oid), "activation": activation, "message": msg}
    if broadcast:
        m["broadcast"] = True
    return m


def call(oid, method, argument=None):
    c = {"target": ref(oid), "method": method}
    if argument is not None:
        c["argument"] = argument
    return c


def rect(cx, cy, w, h):
    return {"anchorMin": [0, 1], "anchorMax": [0, 1], "pivot": [0.5, 0.5],
            "anchoredPosition": [round(cx), -round(cy)], "sizeDelta": [round(w), round(h)]}


def fill_rect(inset=0):
    return {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
            "sizeDelta": [-2 * inset, -2 * inset]}


def image(color=None, sprite=None, sliced=False, raycast=False):
    s = {"raycastTarget": raycast}
    if color:
        s["color"] = color
    if sprite:
        s["sprite"] = sprite
    if sliced:
        s["type"] = "Sliced"
    return {"type": "engine.ui.Image", "settings": s}


class Page:
    """One lesson screen being built. Activity modules add objects to `content` (drawn in order)
    and to `overlays` (above the content: voices' banners, the help), messages to the narration's
    start and end, voices, and help instructions."""

    def __init__(self, lesson, src, index):
        self.lesson = lesson
        self.src = src
        self.index = index
        self.topic = src["tema"]
        self.title = src["titulo"]
        self.name = "Tema%d" % self.topic
        self.content = []
        self.overlays = []
        self.components = []
        self.start_messages = []
        self.end_messages = []
        self.voices = []  # object ids that speak; each silences the others when it starts
        self.silenced = []  # other clips that silence the voices: (owner id, clip, ids left alone)
        self.help_steps = []
        self.help_text = None
        self.narrations = []  # (role, text) of every clip, for the template's header
        self._ids = {"screen", "contenido", "ayuda"}
        self.final = False

    # ---- reading the source ----

    def where(self):
        return "%s, pantalla %d (tema %s)" % (self.lesson.source_name, self.index + 1, self.topic)

    def need(self, key, kind=None, src=None):
        src = self.src if src is None else src
        if key not in src:
            raise LessonError("%s: falta \"%s\"" % (self.where(), key))
        value = src[key]
        if kind and not isinstance(value, kind):
            raise LessonError("%s: \"%s\" no es del tipo esperado" % (self.where(), key))
        return value

    def lines(self, key="texto"):
        v = self.src.get(key, [])
        return [v] if isinstance(v, str) else list(v)

    # ---- objects ----

    def oid(self, base):
        base = slug(base) or "obj"
        n, i = base, 2
        while n in self._ids:
            n, i = "%s_%d" % (base, i), i + 1
        self._ids.add(n)
        return n

    def obj(self, name, r, components=(), children=(), oid=None, active=True):
        o = {"name": name}
        if oid:
            o["id"] = oid
        if not active:
            o["active"] = False
        o["rect"] = r
        o["components"] = list(components)
        o["children"] = list(children)
        return o

    def text(self, name, text, cx, cy, w, h, size=34, bold=False, color=TEXT, align="MiddleCenter",
             oid=None, active=True, extra=()):
        """A label centred on (cx, cy). `h` is the room the layout gives it; the box grows to the
        font's own line height (Andika's is tall) as long as the text keeps to the lines that room
        allows at that height."""
        h = self.fit(text, size, bold, w, h, name)
        comp = {"type": "engine.ui.Text", "settings": {
            "text": text, "font": FONT_BOLD if bold else FONT, "fontSize": size, "color": color,
            "alignment": align, "raycastTarget": False}}
        return self.obj(name, rect(cx, cy, w, h), [comp] + list(extra), oid=oid, active=active)

    def fit(self, text, size, bold, w, h, name):
        """The box height the text needs; a text that needs more lines than the room allows is
        refused."""
        f = fonts.font(self.lesson.content, bold)
        # A little width kept back for the renderer's own rounding.
        lines = len(f.wrap(text, size, w * 0.95))
        allowed = max(1, int(h // f.line_skip(size)))
        if lines > allowed:
            raise LessonError("%s: el texto \"%s\" no cabe en su espacio (%s); acórtalo" % (self.where(), text, name))
        return max(h, lines * f.line_skip(size) + 4)

    def art(self, name):
        return self.lesson.art(name, self)

    def picture(self, name, art, cx, cy, w, h, oid=None, raycast=False, extra=()):
        """The art fitted inside the box, keeping its shape."""
        aw, ah = self.art(art)
        k = min(w / aw, h / ah)
        comp = image(sprite={"asset": "images/art/%s.png" % art}, raycast=raycast)
        return self.obj(name, rect(cx, cy, aw * k, ah * k), [comp] + list(extra), oid=oid)

    def button(self, name, label, art, cx, cy, w, h, on_click, color=CARD, oid=None, size=30, extra=(),
               label_color=INK):
        """A card with its picture above its word; the whole card takes the press."""
        oid = oid or self.oid(name)
        label_h = size * 1.6 if label else 0
        children = []
        if art:
            pic_h = h - label_h - 24
            p = self.picture("Dibujo", art, w / 2, 12 + pic_h / 2, w - 24, pic_h)
            children.append(p)
        if label:
            t = self.text("Texto", label, w / 2, h - label_h / 2 - 8, w - 16, label_h, size=size, bold=True,
                          color=label_color)
            children.append(t)
        comps = [image(color=color, sprite=FRAME, sliced=True, raycast=True),
                 {"type": "engine.ui.Button", "settings": {"interactable": True, "colors": {
                     "normalColor": "#ffffff", "highlightedColor": "#ffffff", "pressedColor": "#d8dee4",
                     "disabledColor": "#9aa5b1", "fadeDuration": 0.1}, "onClick": list(on_click)}},
                 {"type": "ButtonEffectScale", "settings": {"to": [1.06, 1.06, 1]}}]
        return self.obj(name, rect(cx, cy, w, h), comps + list(extra), children, oid=oid)

    def card(self, name, cx, cy, w, h, color=CARD, children=(), oid=None, extra=()):
        return self.obj(name, rect(cx, cy, w, h), [image(color=color, sprite=FRAME, sliced=True)] + list(extra),
                        list(children), oid=oid)

    # ---- sound ----

    def clip(self, role, text, start=(), end=(), pause=0.3):
        """An enhanced clip of the text, spoken in this lesson's voice."""
        self.narrations.append((role, text))
        source = self.lesson.clip_source("t%02d_%s" % (self.topic, role), text)
        c = {"audioClipSource": {"asset": source}, "startPause": pause}
        if start:
            c["playbackStartMessages"] = list(start)
        if end:
            c["playbackEndMessages"] = list(end)
        return c

    def sound(self, resource, start=(), end=()):
        c = {"audioClipSource": {"asset": "resources/%s.json" % resource}}
        if start:
            c["playbackStartMessages"] = list(start)
        if end:
            c["playbackEndMessages"] = list(end)
        return c

    def voice(self, name, role, text, end=(), start=(), banner=None, oid=None):
        """An object that says the text when it is cued in ("CueIn"; again on every cue). With a
        banner (an object dict) the banner fades in as it speaks."""
        oid = oid or self.oid(name)
        starts = list(start)
        children = []
        if banner is not None:
            banner_id = banner.get("id") or self.oid(name + "_banner")
            banner["id"] = banner_id
            banner.setdefault("components", []).extend([
                {"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0, "blocksRaycasts": False}},
                {"type": "CueEffectFade", "settings": {"cueInDuraion": 0.4}}])
            starts.append(message(banner_id, "CueIn", "Activate"))
            children.append(banner)
        c = self.clip(role, text, start=starts, end=end)
        v = self.obj(name, fill_rect(), [{"type": "CueEffectAudioCueSequence", "settings": {"audioClips": [c]}}],
                     children, oid=oid)
        self.overlays.append(v)
        self.voices.append(oid)
        return oid

    def say(self, oid):
        """Click actions that make a voice speak (again), whatever else is speaking."""
        return [call(oid, "Stop"), call(oid, "CueIn")]

    def silence_others(self, oid, clip, keep=()):
        """Start messages of a clip that stop every other voice of the screen."""
        stops = [message(v, "Stop") for v in self.voices + ["screen"] if v != oid and v not in keep]
        clip["playbackStartMessages"] = stops + clip.get("playbackStartMessages", [])

    def silence_later(self, owner, clip, keep=()):
        """Marks a clip played by `owner` (a drop target, a quiz) to silence the screen's voices."""
        self.silenced.append((owner, clip, tuple(keep)))

    # ---- help hand ----

    def help_tap(self, oid, clicks=1, path=None):
        self.help_steps.append({"instructionType": "MOVE_TO", "moveTargetRef": ref(oid, path=path),
                                "moveTime": 1.2, "clicks": clicks})

    def help_drag(self, start_oid, end_oid, sprite, size=(110, 110)):
        """The hand drags a picture (a content path such as "images/art/frijoles.png")."""
        self.help_steps.append({"instructionType": "DRAG", "startTargetRef": ref(start_oid),
                                "endTargetRef": ref(end_oid), "moveToStartTime": 1.0, "delayBetweenMoves": 0.4,
                                "moveToEndTime": 1.4, "draggedSprite": {"asset": sprite},
                                "useCustomSpriteDimensions": True, "customSpriteDimensions": list(size)})


def svg_size(path):
    root = ET.parse(path).getroot()

    def num(v):
        return float(re.match(r"[0-9.]+", v).group(0))

    if root.get("width") and root.get("height"):
        return num(root.get("width")), num(root.get("height"))
    box = [float(x) for x in root.get("viewBox").replace(",", " ").split()]
    return box[2], box[3]


def art_path(content, name):
    return os.path.join(content, "art", name + ".svg")

"""One lesson source (content/lessons/NN_name.toml) made into what the app plays: the scene, one
screen template per screen, a clip source per narration, and the list of clips and pictures the
screens need."""
import json
import os
import tomllib

from . import activities
from .speech import spoken
from .page import (BAD, FONT, FONT_BOLD, GOOD, INK, PAGE, LessonError, Page, art_path, fill_rect, image,
                   message, rect, svg_size)

# Seconds the help hand stays where it has just pointed, tapped or dropped.
HELP_DWELL = 1.0

GENERATED = "// Made by scripts/make_lessons.py from %s: change the source and run the command, not this file."


def dump(obj, header_lines):
    head = "".join("// %s\n" % line for line in header_lines)
    return head + json.dumps(obj, ensure_ascii=False, indent=1) + "\n"


class Lesson:
    def __init__(self, content, path):
        self.content = content
        self.source_name = os.path.relpath(path, os.path.dirname(content))
        try:
            with open(path, "rb") as f:
                self.src = tomllib.load(f)
        except tomllib.TOMLDecodeError as e:
            raise LessonError("%s: %s" % (self.source_name, e))
        self.folder = os.path.splitext(os.path.basename(path))[0]
        for key in ("leccion", "escena", "titulo", "pantalla"):
            if key not in self.src:
                raise LessonError("%s: falta \"%s\"" % (self.source_name, key))
        self.id = self.src["leccion"]
        self.scene = self.src["escena"]
        self.title = self.src["titulo"]
        self.color = self.src.get("color", GOOD)
        self.files = {}  # content-relative path: text
        self.clips = {}  # content-relative path of an .ogg: the text it says
        self.arts = set()
        self.videos = {}  # content-relative path of an .mp4 this command makes: its cards
        self.needs_keyboard = False
        self.pages = []

    # ---- what pages ask for ----

    def art(self, name, page):
        path = art_path(self.content, name)
        if not os.path.exists(path):
            raise LessonError("%s: no hay dibujo \"%s\" (falta content/art/%s.svg)" % (page.where(), name, name))
        self.arts.add(name)
        return svg_size(path)

    def clip_source(self, name, text):
        if not text.strip():
            raise LessonError("%s: una narración está vacía" % self.source_name)
        text = spoken(text)
        ogg = "audio/lessons/%s/%s.ogg" % (self.folder, name)
        res = "resources/lessons/%s/%s.json" % (self.folder, name)
        if ogg in self.clips and self.clips[ogg] != text:
            raise LessonError("%s: dos narraciones se llaman %s" % (self.source_name, name))
        self.clips[ogg] = text
        self.files[res] = dump({"type": "AudioClipSource", "settings": {
            "audioClips": [{"asset": ogg}], "volume": 1, "pitch": 1,
            "mixerGroup": {"asset": "resources/Narracion.json"}, "selectionMethod": 0, "isVoiceOver": True}},
            [GENERATED % self.source_name, "\"%s\"" % text])
        return res

    def video(self, path, cards, page):
        if path in self.videos and self.videos[path] != cards:
            raise LessonError("%s: otro video ya se llama %s" % (page.where(), path))
        self.videos[path] = cards

    @staticmethod
    def money(value):
        """An amount as the app's money format shows it (TovraSettings.FormatAsMoney, es-HN)."""
        return "L\u00a0{:,.2f}".format(value)

    def template(self, page):
        return "templates/lessons/%s/%s.json" % (self.folder, page.name)

    # ---- making it ----

    def build(self):
        screens = self.src["pantalla"]
        if len(screens) < 1:
            raise LessonError("%s: la lección no tiene pantallas" % self.source_name)
        topics = set()
        for i, s in enumerate(screens):
            page = Page(self, s, i)
            for key in ("tema", "titulo", "actividad", "narracion"):
                page.need(key)
            if not isinstance(s["tema"], int) or s["tema"] <= 0:
                raise LessonError("%s: \"tema\" es un número mayor que 0" % page.where())
            if s["tema"] in topics:
                raise LessonError("%s: el tema %d ya lo tiene otra pantalla" % (page.where(), s["tema"]))
            topics.add(s["tema"])
            self.pages.append(page)
        for i, page in enumerate(self.pages):
            page.next = self.pages[i + 1] if i + 1 < len(self.pages) else None
            activities.build(page)
        for page in self.pages:
            self.files[self.template(page)] = self.screen_template(page)
        self.files["scenes/%s.json" % self.scene] = self.scene_file()
        return self

    @property
    def final_topic(self):
        finals = [p.topic for p in self.pages if p.final]
        return finals[-1] if finals else 0

    def screen_template(self, page):
        content_id, help_id = "contenido", "ayuda"
        starts = [message(content_id, "CueIn", "Activate")]
        helps = []
        if page.help_steps:
            starts.append(message("screen", "EnableHelp"))
            helps = [{"object": help_id, "component": "Help"}]
        narration = page.clip("narracion", page.src["narracion"], start=starts + page.start_messages,
                              end=page.end_messages, pause=0.5)
        for v in page.overlays:
            for comp in v["components"]:
                if comp["type"] == "CueEffectAudioCueSequence":
                    page.silence_others(v.get("id"), comp["settings"]["audioClips"][0])
        for c in page.silenced:
            page.silence_others(c[0], c[1], keep=c[2])
        screen = {"lessonId": self.id, "lessonTopicId": page.topic, "HUDActive": True,
                  "titleBarColor": self.color, "exitInPlace": True}
        if page.next:
            screen["next"] = {"template": self.template(page.next)}
        if helps:
            screen["helps"] = helps
        children = [
            {"name": "Fondo", "rect": fill_rect(), "components": [image(color=PAGE, raycast=True)]},
            page.text("Encabezado", page.title, 640, 130, 1100, 64, size=44, bold=True, color=INK),
            {"id": content_id, "name": "Contenido", "rect": fill_rect(),
             "components": [{"type": "engine.ui.CanvasGroup", "settings": {"alpha": 0}},
                            {"type": "CueEffectFade", "settings": {"cueInDuraion": 0.6}}],
             "children": page.content},
        ] + page.overlays
        if page.help_steps:
            # The hand rests on each place it shows before it goes on, long enough to be seen there.
            for step in page.help_steps[1:]:
                step.setdefault("delay", HELP_DWELL)
            page.help_steps.append({"instructionType": "RESET", "delay": HELP_DWELL, "fadeTime": 0.5})
            help_clip = page.clip("mano", page.help_text or "Mira la mano y haz lo mismo.", pause=0.2)
            children.append({"id": help_id, "name": "Ayuda", "rect": fill_rect(), "components": [
                {"type": "engine.ui.CanvasGroup"},
                {"type": "Help", "settings": {"audioClip": help_clip, "handRef": {"template": "templates/help/Hand.json"},
                                              "instructionList": page.help_steps}}]})
        root = {"id": "screen", "name": page.name, "rect": fill_rect(), "components": [
            {"type": "Tovra.Framework.Screen", "settings": screen},
            {"type": "AudioCueSequence", "settings": {"audioClips": [narration]}},
            {"type": "Tovra.Framework.SetScreenTitle", "settings": {"title": self.hud_title}}] + page.components,
            "children": children}
        header = [GENERATED % self.source_name, "Tema %d: %s (%s)" % (page.topic, page.title, page.src["actividad"])]
        header += ["%s: \"%s\"" % (role, text) for role, text in page.narrations]
        return dump(root, header)

    @property
    def hud_title(self):
        return "Lección %d: %s" % (self.id, self.title)

    def scene_file(self):
        canvas_children = [{"template": "templates/lessons/HUD.json", "name": "HUD"}]
        if self.needs_keyboard:
            canvas_children.append({"template": "templates/textentry/Keyboard.json", "name": "Keyboard"})
        objects = [
            {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
             "components": [{"type": "engine.render.Camera", "settings": {"orthographicSize": 5,
                                                                          "backgroundColor": PAGE}},
                            {"type": "BaseCamera", "settings": {"fadeColor": [0, 0, 0, 1], "fadeMaterial": {
                                "asset": "resources/FadeMaterial.json"}, "FadeAtStart": True}}]},
            {"name": "MessageManager", "components": [{"type": "MessageManager"}]},
            {"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}], "children": canvas_children},
            {"name": "Leccion", "components": [{"type": "Tovra.Framework.ModuleManager", "settings": {
                "fisrtScreen": {"template": self.template(self.pages[0])}}}]},
        ]
        return dump({"objects": objects}, [GENERATED % self.source_name,
                                           "Lección %d, %s: %d pantallas." % (self.id, self.title, len(self.pages))])


__all__ = ["Lesson", "LessonError", "FONT", "FONT_BOLD", "BAD", "rect"]

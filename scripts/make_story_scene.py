#!/usr/bin/env python3
"""Writes the story game (content/scenes/MG Historias.json), one template per part of the story
(content/templates/minigames/historia/) and the clip sources of their narrations, then speaks the
narrations with scripts/make_narration.sh (espeak-ng, sox, vorbis-tools). The story lives here: each
situation, the two choices and what each choice leads to. Its pictures come from content/art/
(rendered by scripts/make_lessons.py)."""
import json
import os
import struct
import subprocess
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
CONTENT = os.path.join(ROOT, "content")

# Each part: its id, the text typed (and spoken), and its choices as (label, picture, next part).
# A part with one choice is what the last choice led to; the part with none ends the story.
STORY = [
    ("pago", "Cobraste tu pago de la semana: 1,500 lempiras. ¿Qué haces con el dinero?",
     [("Guardo una parte", "cochinito", "pago_bien"), ("Lo gasto todo", "bolsa_compras", "pago_mal")]),
    ("pago_bien", "¡Bien pensado! Guardaste 200 lempiras. Poco a poco, tu ahorro crece.",
     [("Seguir", "flecha_seguir", "utiles")]),
    ("pago_mal", "Lo gastaste todo el fin de semana. El lunes ya no tenías para el bus ni para la comida.",
     [("Seguir", "flecha_seguir", "utiles")]),
    ("utiles", "En la escuela piden útiles para tu hija. Un vecino te ofrece un préstamo rápido, "
               "pero con intereses muy altos.",
     [("Uso mis ahorros", "cochinito", "utiles_bien"), ("Pido el préstamo", "prestamo", "utiles_mal")]),
    ("utiles_bien", "¡Muy bien! Pagaste los útiles con lo que tenías guardado, y no le debes nada a nadie.",
     [("Seguir", "flecha_seguir", "tele")]),
    ("utiles_mal", "Te prestaron 500 lempiras, pero ahora tienes que devolver 800.",
     [("Seguir", "flecha_seguir", "tele")]),
    ("tele", "En la tienda ofrecen un televisor grande, para pagar en cuotas durante dos años.",
     [("Lo pienso y espero", "reloj", "tele_bien"), ("Lo compro ya", "televisor", "tele_mal")]),
    ("tele_bien", "¡Buena decisión! Hiciste cuentas y decidiste esperar: primero, lo que tu familia necesita.",
     [("Seguir", "flecha_seguir", "fin")]),
    ("tele_mal", "Compraste el televisor. Cada mes, la cuota se lleva una parte de tu pago.",
     [("Seguir", "flecha_seguir", "fin")]),
    ("fin", "Fin de la historia. Ahorrar un poco, evitar las deudas caras y pensar antes de comprar "
            "ayudan a toda tu familia.", []),
]
INTRO = "Escucha esta historia. Cada vez, toca lo que tú harías."
# The pictures stand this tall in the world (the camera shows 10 units of height).
PICTURE_HEIGHT = 2.6


def spoken(text, choices):
    """What the narration says: the text, then the choices to tap."""
    if len(choices) == 2:
        first, second = choices[0][0], choices[1][0]
        return "%s ¿%s, o %s?" % (text, first, second[0].lower() + second[1:])
    if len(choices) == 1:
        return "%s Toca %s." % (text, choices[0][0])
    return text


def clip_source(clip):
    return {"type": "AudioClipSource", "settings": {
        "audioClips": [{"asset": "audio/narration/%s.ogg" % clip}], "volume": 1, "pitch": 1,
        "mixerGroup": {"asset": "resources/Narracion.json"}, "selectionMethod": 0, "isVoiceOver": True}}


def picture_height(name):
    with open(os.path.join(CONTENT, "images", "art", name + ".png"), "rb") as f:
        return struct.unpack(">II", f.read(24)[16:24])[1]


def option(oid, label, picture, next_part, x):
    ppu = round(picture_height(picture) / PICTURE_HEIGHT, 2)
    return {"id": oid, "name": label, "transform": {"position": [x, 0.4, 0]}, "components": [
        {"type": "engine.render.SpriteRenderer",
         "settings": {"sprite": {"asset": "images/art/%s.png" % picture}, "pixelsPerUnit": ppu}},
        {"type": "engine.physics.BoxCollider2D", "settings": {"size": [3.4, 3.6], "offset": [0, -0.4]}},
        {"type": "SelectionOption",
         "settings": {"next": {"template": "templates/minigames/historia/%s.json" % next_part}}}],
        "children": [{"name": "Nombre", "transform": {"position": [0, -1.8, 0]}, "components": [
            {"type": "PlazaLabel", "settings": {"text": label, "font": "fonts/Andika-Bold.ttf", "fontSize": 34,
                                                "color": "#ffffff", "size": [400, 60]}}]}]}


def part(pid, text, choices):
    xs = {1: [0], 2: [-3.6, 3.6]}.get(len(choices), [])
    options = [option("o%d" % (i + 1), label, pic, nxt, xs[i]) for i, (label, pic, nxt) in enumerate(choices)]
    segment = {"situationDescriptionText": text}
    for i in range(len(options)):
        segment["option%d" % (i + 1)] = {"object": "o%d" % (i + 1)}
    # The voice starts with the typing, once the part has scrolled in.
    return {"name": pid, "components": [
        # The kinematic body lets the options' colliders scroll with the story.
        {"type": "engine.physics.Rigidbody2D", "settings": {"bodyType": 1}},
        {"type": "engine.audio.AudioSource", "settings": {"playOnAwake": False}},
        {"type": "AudioCueSequence", "settings": {"audioClips": [
            {"audioClipSource": {"asset": "resources/Narracion_Historia_%s.json" % pid}, "startPause": 1.1}]}},
        {"type": "SelectionSegment", "settings": segment}],
        "children": options}


def rect(amin, amax, pivot, pos, size):
    return {"anchorMin": amin, "anchorMax": amax, "pivot": pivot, "anchoredPosition": pos, "sizeDelta": size}


def text(value, size, colour="#ffffff", bold=False):
    return {"type": "engine.ui.Text", "settings": {
        "text": value, "font": "fonts/Andika-%s.ttf" % ("Bold" if bold else "Regular"), "fontSize": size,
        "color": colour, "alignment": "MiddleCenter", "raycastTarget": False}}


def button(oid, name, x, label, colour, scene):
    return {"id": oid, "name": name, "rect": rect([0.5, 0.5], [0.5, 0.5], [0.5, 0.5], [x, 0], [320, 90]),
            "components": [
                {"type": "engine.ui.Image", "settings": {"color": "#ffffff", "sprite": {"asset": "images/ui/demo_frame.json"},
                                                        "type": "Sliced"}},
                {"type": "engine.ui.Button", "settings": {"colors": {
                    "normalColor": colour, "highlightedColor": colour, "pressedColor": colour,
                    "disabledColor": "#9aa5b1", "fadeDuration": 0.1},
                    "onClick": [{"target": {"object": oid}, "method": "LoadScene"}]}},
                {"type": "SceneLoader", "settings": {"sceneToLoad": scene}}],
            "children": [{"name": "Texto", "rect": rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                          "components": [text(label, 32, bold=True)]}]}


def scene():
    first = "templates/minigames/historia/%s.json" % STORY[0][0]
    return {"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]}, "components": [
            {"type": "engine.render.Camera",
             "settings": {"orthographic": True, "orthographicSize": 5, "backgroundColor": "#24344a"}}]},
        {"id": "holder", "name": "Historia", "transform": {"position": [0, -1.4, 0]}},
        {"name": "Voz", "components": [
            {"type": "engine.audio.AudioSource", "settings": {"playOnAwake": False}},
            {"type": "AudioCueSequence", "settings": {"audioClips": [
                {"audioClipSource": {"asset": "resources/Narracion_Historia_intro.json"}, "startPause": 0.3}]}}]},
        {"id": "game", "name": "Juego", "components": [
            {"type": "TreeGame2MinigameManager", "enabled": False, "settings": {
                "sectionSegmentObj": {"template": first}, "sectionHolder": {"object": "holder"},
                "imageDescriptionText": {"object": "description", "component": "TypeWriterEffect"},
                "storyEndMessages": [{"target": {"object": "end"}, "activation": "Activate"}]}}]},
        {"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}], "children": [
            # Clear of the exit button in the corner.
            {"id": "description", "name": "Descripcion",
             "rect": rect([0, 1], [1, 1], [0.5, 1], [0, -40], [-380, 200]),
             "components": [text("", 38), {"type": "TypeWriterEffect", "settings": {"letterPause": 0.03}}]},
            {"id": "end", "name": "Fin", "active": False,
             "rect": rect([0.5, 0], [0.5, 0], [0.5, 0], [0, 60], [760, 110]),
             "children": [button("again", "OtraVez", -190, "Otra vez", "#2f80ed", "MG Historias"),
                          button("menu", "Menu", 190, "Volver al menú", "#27ae60", "00 Menu Principal")]},
            {"name": "Splash", "rect": rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]), "components": [
                {"type": "engine.ui.Image", "settings": {"color": "#5a78b8"}},
                {"type": "MiniGameSplash", "settings": {"Manager": {"object": "game", "component": "TreeGame2MinigameManager"}}}],
             "children": [{"name": "Label", "rect": rect([0, 0], [1, 1], [0.5, 0.5], [0, 0], [0, 0]),
                           "components": [text("Historias", 72)]}]},
            {"template": "templates/common/Salida.json", "name": "Salida"}]}]}


def write(rel, data, comment):
    path = os.path.join(CONTENT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        if comment:
            f.write("// %s, written by scripts/make_story_scene.py.\n" % comment)
        json.dump(data, f, indent=1, ensure_ascii=False)
        f.write("\n")


def main():
    ids = {p[0] for p in STORY}
    for pid, _, choices in STORY:
        for _, pic, nxt in choices:
            if nxt not in ids:
                sys.exit("make_story_scene: %s leads to %s, which is no part of the story" % (pid, nxt))
            if not os.path.exists(os.path.join(CONTENT, "art", pic + ".svg")):
                sys.exit("make_story_scene: no picture content/art/%s.svg" % pic)
    folder = os.path.join(CONTENT, "templates", "minigames", "historia")
    for old in os.listdir(folder) if os.path.isdir(folder) else []:
        os.remove(os.path.join(folder, old))
    clips = ["historia_intro|" + INTRO]
    write("resources/Narracion_Historia_intro.json", clip_source("historia_intro"), None)
    for pid, words, choices in STORY:
        write("templates/minigames/historia/%s.json" % pid, part(pid, words, choices), "A part of the story game")
        write("resources/Narracion_Historia_%s.json" % pid, clip_source("historia_" + pid), None)
        clips.append("historia_%s|%s" % (pid, spoken(words, choices)))
    write("scenes/MG Historias.json", scene(), "The story game: each part of the story scrolls in, is typed "
          "out and spoken, and the choice tapped leads to the next part")
    subprocess.run(["bash", os.path.join(ROOT, "scripts", "make_narration.sh")] + clips, check=True)


if __name__ == "__main__":
    main()

"""The lesson HUD every lesson scene holds: exit, help and repeat on the title bar, continue at the
bottom right, each a picture with its word; the busy icon; and the exit question with "Sí" and
"No". Lesson screens fill its buttons with their own actions."""
from .page import FONT_BOLD, FRAME, fill_rect, image, rect


def _button(oid, name, word, art, r, colour, pressed, size=26):
    return {"id": oid, "name": name, "rect": r, "components": [
        image(color="#ffffff", sprite=FRAME, sliced=True, raycast=True),
        {"type": "engine.ui.Button", "settings": {"interactable": True, "colors": {
            "normalColor": colour, "highlightedColor": colour, "pressedColor": pressed,
            "disabledColor": "#9aa5b1", "fadeDuration": 0.1}}}],
        "children": [
            {"name": "Dibujo", "rect": {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0.5, 0.5],
                                        "anchoredPosition": [34, 0], "sizeDelta": [44, 44]},
             "components": [image(sprite={"asset": "images/art/%s.png" % art})], "children": []},
            {"name": "Texto", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                       "anchoredPosition": [28, 0], "sizeDelta": [-64, 0]},
             "components": [{"type": "engine.ui.Text", "settings": {
                 "text": word, "font": FONT_BOLD, "fontSize": size, "color": "#ffffff",
                 "alignment": "MiddleCenter", "raycastTarget": False}}], "children": []}]}


def _right(x, w, h=64):
    return {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [1, 0.5], "anchoredPosition": [x, 0],
            "sizeDelta": [w, h]}


def template():
    bar = {"id": "bar", "name": "BarraTitulo", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                                       "anchoredPosition": [0, 0], "sizeDelta": [0, 90]},
           "components": [image(color="#264653")], "children": [
        {"id": "title", "name": "Titulo", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5],
                                                    "anchoredPosition": [-150, 0], "sizeDelta": [-700, 0]},
         "components": [{"type": "engine.ui.Text", "settings": {
             "text": "", "font": FONT_BOLD, "fontSize": 30, "color": "#ffffff", "alignment": "MiddleLeft",
             "raycastTarget": False}}], "children": []},
        _button("exit", "Salir", "Salir", "salir",
                {"anchorMin": [0, 0.5], "anchorMax": [0, 0.5], "pivot": [0, 0.5], "anchoredPosition": [20, 0],
                 "sizeDelta": [170, 64]}, "#e76f51", "#c4543a"),
        _button("help", "Ayuda", "Ayuda", "ayuda", _right(-200, 170), "#264653", "#1b323b"),
        _button("repeat", "Repetir", "Repetir", "repetir", _right(-20, 170), "#264653", "#1b323b")]}
    cont = _button("continue", "Continuar", "Continuar", "continuar",
                   {"anchorMin": [1, 0], "anchorMax": [1, 0], "pivot": [1, 0], "anchoredPosition": [-30, 30],
                    "sizeDelta": [260, 80]}, "#f4a261", "#d9843f", size=30)

    def answer(name, word, art, x, colour, pressed, method):
        b = _button(name.lower(), name, word, art, rect(x, 190, 200, 80), colour, pressed, size=32)
        b["components"][1]["settings"]["onClick"] = [{"target": {"object": "panel"}, "method": method}]
        return b

    box = {"name": "Caja", "active": False, "rect": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5],
                                                     "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
                                                     "sizeDelta": [620, 260]},
           "components": [image(color="#ffffff", sprite=FRAME, sliced=True, raycast=True)], "children": [
        {"name": "Pregunta", "rect": rect(310, 70, 560, 80), "components": [{"type": "engine.ui.Text", "settings": {
            "text": "¿Quieres salir de la lección?", "font": FONT_BOLD, "fontSize": 34, "color": "#264653",
            "alignment": "MiddleCenter", "raycastTarget": False}}], "children": []},
        answer("Si", "Sí", "salir", 180, "#e76f51", "#c4543a", "Confirm"),
        answer("No", "No", "seguir", 440, "#2a9d8f", "#1f776c", "Cancel")]}
    panel = {"id": "panel", "name": "PanelSalir", "active": False, "rect": fill_rect(),
             "components": [image(color="#000000a0", raycast=True), {"type": "engine.ui.Button"},
                            {"type": "Tovra.Framework.LessonExitPanel"}], "children": [box]}
    progress = {"id": "progress", "name": "Progreso", "active": False, "rect": rect(640, 400, 96, 96),
                "components": [image(sprite={"asset": "images/ui/demo_badge.png"})], "children": []}
    progress["rect"] = {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
                        "anchoredPosition": [0, 0], "sizeDelta": [96, 96]}
    return {"id": "hud", "name": "HUD", "rect": fill_rect(), "components": [
        {"type": "engine.audio.AudioSource", "settings": {"playOnAwake": False}},
        {"type": "Tovra.Framework.HUD", "settings": {
            "exitButton": {"object": "exit"}, "helpButton": {"object": "help"}, "titleBar": {"object": "bar"},
            "titleLabel": {"object": "title"}, "repeatButton": {"object": "repeat"},
            "continueButton": {"object": "continue"}, "progressIcon": {"object": "progress"},
            "exitPanel": {"object": "panel"}, "enableButtonSFX": {"asset": "audio/sfx/click.wav"},
            "OrientationLandscape": True}}],
        "children": [bar, cont, progress, panel]}

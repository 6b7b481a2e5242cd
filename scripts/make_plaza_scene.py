#!/usr/bin/env python3
"""Writes the temptation plaza's scene (content/scenes/MG PlazaDeLaTentacion.json) and the clip
sources of its narrations (content/resources/Narracion_Plaza*.json). The shops, prices and
narration texts live here; run scripts/make_plaza_pictures.py and scripts/make_narration.sh for
the pictures and the clips."""
import json
import os

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")

# Prices in lempiras of a Honduran market and shop.
NECESSITIES = [("Frijoles", "Frijoles rojos", 45, "TiendaVerde"), ("Tortillas", "Tortillas", 30, "TiendaRoja"),
               ("Arroz", "Arroz", 35, "TiendaAzul"), ("Leche", "Leche", 28, "TiendaVerde")]
LUXURIES = [("Celular", "Celular nuevo", 3500, "TiendaAzul"), ("Tenis", "Tenis de marca", 900, "TiendaRoja"),
            ("Helado", "Helado", 40, "TiendaVerde"), ("Videojuego", "Videojuego", 1500, "TiendaAzul")]
BUDGET = 300
HOSPITAL_PRICE = 150

# Narrations by index, and whether their end opens the game's gate.
NARRATIONS = [("Bienvenida", True), ("Necesidad", True), ("Gusto", True), ("Inclina", True), ("Tiempo", True),
              ("Enfermo", False), ("Hospital", True), ("Bonus", True), ("BonusNada", False), ("Perdiste", False)]
CLIP_FILES = {"BonusNada": "plaza_bonus_nada"}


def clip_source(name):
    f = CLIP_FILES.get(name, "plaza_" + name.lower())
    return {"type": "AudioClipSource", "settings": {
        "audioClips": [{"asset": "audio/narration/%s.ogg" % f}], "volume": 1, "pitch": 1,
        "mixerGroup": {"asset": "resources/Narracion.json"}, "selectionMethod": 0, "isVoiceOver": True}}


def clip(resource, gate=False):
    c = {"audioClipSource": {"asset": "resources/%s.json" % resource}}
    if gate:
        c["playbackEndMessages"] = [{"target": {"object": "manager"}, "activation": "None", "message": "SetReady"}]
    return c


def sprite(picture, order=0):
    # Pictures come at 100 pixels a unit; the objects' scales size them.
    return {"type": "engine.render.SpriteRenderer",
            "settings": {"sprite": {"asset": "images/plaza/%s.png" % picture}, "sortingOrder": order}}


def picture(name, pic, scale, order, position=(0, 0)):
    return {"name": name, "transform": {"position": [position[0], position[1], 0], "scale": [scale, scale, 1]},
            "components": [sprite(pic, order)]}


def shop(oid, name, price, necessity, front, product):
    # The sign keeps scale 1 (it grows to 1.2 under the dragged character); its collider takes the
    # character dropped anywhere on the shop.
    sign = {"name": "Sign", "tag": "Minigame_Store", "transform": {"position": [0, -1.9, 0]},
            "components": [{"type": "engine.physics.BoxCollider2D",
                            "settings": {"size": [3.4, 3.8], "offset": [0, 1.7], "isTrigger": True}},
                           {"type": "StoreObject", "settings": {"AudioQue": clip("Sfx_Click")}}],
            "children": [picture("Board", "Letrero", 1.5, 3)]}
    sign["children"][0]["components"].append(
        {"type": "PlazaLabel", "settings": {"role": "price", "fontSize": 20, "color": "#ffffff", "size": [160, 36]}})
    name_label = {"name": "NameLabel", "transform": {"position": [0, 1.85, 0]}, "components": [
        {"type": "PlazaLabel", "settings": {"role": "name", "fontSize": 28, "color": "#20323f", "size": [300, 50]}}]}
    children = [picture("Front", front, 1.5, 1), sign, name_label]
    if product:
        children.append(picture("Product", product, 1.3, 2, (0, -0.2)))
    return {"id": oid, "name": product or name, "components": [
        {"type": "Building", "settings": {
            "productSpriteRenderer": {"object": oid, "path": "Product", "component": "engine.render.SpriteRenderer"} if product else None,
            "priceTransform": {"object": oid, "path": "Sign"},
            "storeObject": {"object": oid, "path": "Sign", "component": "StoreObject"},
            "productName": name, "productPrice": price, "necessityBuilding": necessity}}],
        "children": children}


def ui(name, x, y, w, h, components, children=(), oid=None, anchor=(0.5, 0.5), active=True):
    o = {"name": name, "active": active,
         "rect": {"anchorMin": list(anchor), "anchorMax": list(anchor), "pivot": [0.5, 0.5],
                  "anchoredPosition": [x, y], "sizeDelta": [w, h]},
         "components": components, "children": list(children)}
    if oid:
        o["id"] = oid
    return o


def text(value, size, colour="#20323f"):
    return {"type": "engine.ui.Text", "settings": {"text": value, "font": "fonts/Andika-Regular.ttf", "fontSize": size, "color": colour,
                                                 "alignment": "MiddleCenter", "raycastTarget": False}}


def image(colour):
    return {"type": "engine.ui.Image", "settings": {"color": colour, "raycastTarget": False}}


def scene():
    templates = []
    nec_refs, lux_refs = [], []
    for i, (pic, name, price, front) in enumerate(NECESSITIES):
        templates.append(shop("n%d" % i, name, price, True, front, pic))
        nec_refs.append({"object": "n%d" % i})
    for i, (pic, name, price, front) in enumerate(LUXURIES):
        templates.append(shop("l%d" % i, name, price, False, front, pic))
        lux_refs.append({"object": "l%d" % i})
    templates.append(shop("hosp", "Hospital", HOSPITAL_PRICE, False, "Hospital", None))
    templates.append({"id": "coin", "name": "Moneda", "transform": {"scale": [1.2, 1.2, 1]}, "tag": "Minigame_Droppable", "components": [
        sprite("Moneda", 5),
        {"type": "engine.physics.BoxCollider2D", "settings": {"size": [0.6, 0.6], "isTrigger": True}},
        {"type": "engine.audio.AudioSource", "settings": {"clip": {"asset": "audio/sfx/ok.wav"}, "playOnAwake": False}},
        {"type": "DroppableObject", "settings": {"timeAwarded": 1,
                                                 "audioEffect": {"object": "coin", "component": "engine.audio.AudioSource"}}}]})
    piece = lambda n, x: {"name": n, "transform": {"position": [x, 0, 0]}, "components": [
        sprite("MedioLadrillo", 5), {"type": "DroppableObject", "settings": {"speed": 0, "timeAwarded": -2}}]}
    templates.append({"id": "brick", "name": "Ladrillo", "transform": {"scale": [1.3, 1.3, 1]}, "tag": "Minigame_Droppable", "components": [
        sprite("Ladrillo", 5),
        {"type": "engine.physics.BoxCollider2D", "settings": {"size": [0.8, 0.4], "isTrigger": True}},
        {"type": "engine.audio.AudioSource", "settings": {"clip": {"asset": "audio/sfx/error.wav"}, "playOnAwake": False}},
        {"type": "DroppableBrick", "settings": {"timeAwarded": -2,
                                                "audioEffect": {"object": "brick", "component": "engine.audio.AudioSource"},
                                                "brokenBrick1": {"object": "brick", "path": "Pieza1"},
                                                "brokenBrick2": {"object": "brick", "path": "Pieza2"}}}],
        "children": [piece("Pieza1", -0.2), piece("Pieza2", 0.2)]})

    wall = lambda n, x, y, w, h: {"name": n, "transform": {"position": [x, y, 0]},
                                  "components": [{"type": "engine.physics.BoxCollider2D", "settings": {"size": [w, h]}}]}
    confetti = lambda n, x: {"id": n, "name": n, "transform": {"position": [x, 5.2, 0], "rotation": [0, 0, 180]},
                             "components": [{"type": "engine.fx.ParticleSystem", "settings": {
                                 "playOnAwake": False, "looping": False, "duration": 1, "emissionRate": 0,
                                 "burstCount": 80, "startLifetime": 3, "startSpeed": 4, "startSize": 0.18,
                                 "startColor": [1, 0.8, 0.2, 1], "gravityModifier": 0.4, "shapeAngle": 60,
                                 "sortingOrder": 20}}]}
    audios = [clip("Narracion_Plaza" + n, gate) for n, gate in NARRATIONS]
    objects = [
        {"id": "camera", "name": "Main Camera", "tag": "MainCamera", "transform": {"position": [0, 0, -10]},
         "components": [{"type": "engine.render.Camera", "settings": {"orthographic": True, "orthographicSize": 5, "backgroundColor": "#bfe3f5"}}]},
        picture("Plaza", "Plaza", 5, -10),
        {"id": "manager", "name": "MinigameManager", "components": [
            {"type": "engine.audio.AudioSource", "settings": {"playOnAwake": False}},
            {"type": "MinigameManager", "settings": {
                "player": {"object": "player", "component": "Player"}, "totalMoney": BUDGET,
                "luxuryItemsToHospital": 2, "objectDropperTime": 12,
                "moneyText": {"object": "money", "component": "engine.ui.Text"},
                "timer": {"object": "timer", "component": "engine.ui.Text"},
                "minigameHUD": {"object": "minigameHud"}, "timerHolder": {"object": "timerHolder"},
                "objectDropper": {"object": "dropper", "component": "ObjectDropper"},
                "hudManager": {"object": "endings", "component": "HudManagerPlazaTentacion"},
                "necessityBuildings": nec_refs, "luxuryBuildings": lux_refs, "hospitalBuilding": {"object": "hosp"},
                "buildingSpawnPositions": [{"object": "slot0"}, {"object": "slot1"}, {"object": "slot2"}],
                "gameAudios": audios, "fanfare": clip("Sfx_Correcto"), "correctEffect": clip("Sfx_Correcto"),
                "incorrectEffect": clip("Sfx_Error"), "buildingCreatedEffect": clip("Sfx_Click"),
                "gyroscopeTutorialClip": clip("Sfx_Click")}}]},
        {"id": "player", "name": "Comprador", "transform": {"position": [0, -2, 0], "scale": [1.2, 1.2, 1]},
         "components": [
            sprite("Comprador", 10),
            {"type": "engine.fx.Animator", "settings": {"parameters": [{"name": "Hit"}, {"name": "Sick"}]}},
            {"type": "engine.physics.Rigidbody2D", "settings": {"gravityScale": 0, "freezeRotation": True, "linearDrag": 1.5}},
            {"type": "engine.physics.CircleCollider2D", "settings": {"radius": 0.6}},
            {"type": "DraggableRigidbody"}, {"type": "Player"}]},
        {"id": "dropper", "name": "Dropper", "transform": {"position": [0, 6, 0]}, "components": [
            {"type": "ObjectDropper", "settings": {"droppableObjectList": [{"object": "coin"}, {"object": "brick"}],
                                                   "droppablePercentages": [0.65, 0.35], "dropTime": 0.7}}]},
        {"id": "slot0", "name": "Slot0", "transform": {"position": [-5, 1.0, 0]}},
        {"id": "slot1", "name": "Slot1", "transform": {"position": [0, 1.0, 0]}},
        {"id": "slot2", "name": "Slot2", "transform": {"position": [5, 1.0, 0]}},
        wall("WallLeft", -8.5, 0, 1, 20), wall("WallRight", 8.5, 0, 1, 20),
        wall("Floor", 0, -5.5, 20, 1), wall("Ceiling", 0, 5.5, 20, 1),
        confetti("confetti0", -4), confetti("confetti1", 4),
        {"name": "Canvas", "rect": {}, "components": [{"type": "engine.ui.Canvas"}], "children": [
            # No lesson screen fills this HUD: its exit asks through the shared question, continue
            # (unlocked when the game is won) goes back to the menu, and the buttons with nothing
            # to do here are hidden.
            {"template": "templates/lessondemo/HUD.json", "name": "HUD", "overrides": [
                {"path": "BarraTitulo/Titulo", "component": "engine.ui.Text", "settings": {"text": "La plaza"}},
                {"path": "BarraTitulo/Herramientas", "active": False},
                {"path": "BarraTitulo/Ayuda", "active": False},
                {"path": "BarraTitulo/Salir", "component": "engine.ui.Button", "settings": {
                    "onClick": [{"target": {"object": "salida", "path": "PanelSalir"}, "method": "Ask"}]}},
                {"path": "Continuar", "component": "engine.ui.Button", "settings": {
                    "interactable": False, "onClick": [{"target": {"object": "toMenu"}, "method": "LoadScene"}]}}]},
            ui("MinigameHUD", 0, 0, 1280, 800, [], oid="minigameHud", children=[
                ui("Money", -500, -330, 240, 70, [image("#fff6dd")], children=[
                    ui("Text", 0, 0, 240, 70, [text("", 40)], oid="money")]),
                ui("TimerHolder", 0, -330, 160, 70, [image("#20323f")], oid="timerHolder", children=[
                    ui("Text", 0, 0, 160, 70, [text(":00", 40, "#ffffff")], oid="timer")])]),
            ui("Endings", 0, 0, 10, 10, [{"type": "HudManagerPlazaTentacion", "settings": {
                "gameoverPanel": {"object": "over"}, "gameWonPanel": {"object": "won"},
                "gameWonText": {"object": "wonText", "component": "engine.ui.Text"},
                "confettiParticles": [{"object": "confetti0", "component": "engine.fx.ParticleSystem"},
                                      {"object": "confetti1", "component": "engine.fx.ParticleSystem"}]}}],
               oid="endings", children=[
                   ui("GameOver", 0, 0, 700, 260, [image("#fbe3e0")], oid="over", children=[
                       ui("Text", 0, 0, 660, 220, [text("Ya no te alcanza para lo necesario.\nToca repetir para jugar otra vez.", 34)])]),
                   ui("GameWon", 0, 0, 700, 260, [image("#e2f4dd")], oid="won", children=[
                       ui("Text", 0, 0, 660, 220, [text("¡Compraste lo necesario!\nTiempo atrapando monedas: {0} s", 34)], oid="wonText")])]),
            {"id": "salida", "template": "templates/common/Salida.json", "name": "Salida",
             "overrides": [{"path": "Salir", "active": False}]}]},
        {"id": "toMenu", "name": "AlMenu", "components": [{"type": "SceneLoader", "settings": {"sceneToLoad": "00 Menu Principal"}}]},
        {"name": "Plantillas", "active": False, "children": templates},
    ]
    return {"objects": objects}


def strip_none(o):
    if isinstance(o, dict):
        return {k: strip_none(v) for k, v in o.items() if v is not None}
    if isinstance(o, list):
        return [strip_none(v) for v in o]
    return o


def main():
    for name, _ in NARRATIONS:
        with open(os.path.join(ROOT, "resources", "Narracion_Plaza%s.json" % name), "w") as f:
            json.dump(clip_source(name), f, indent=2, ensure_ascii=False)
            f.write("\n")
    with open(os.path.join(ROOT, "scenes", "MG PlazaDeLaTentacion.json"), "w") as f:
        f.write("// The temptation plaza, written by scripts/make_plaza_scene.py.\n")
        json.dump(strip_none(scene()), f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()

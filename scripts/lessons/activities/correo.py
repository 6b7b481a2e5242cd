"""The report and the diploma sent by e-mail: the learner types an address on the app's keyboard
and touches "Enviar"; both pictures (the cards of the lesson's "reporte" and "diploma" screens,
shown small below) go to it, each in its own mail, or wait in the outbox and go by themselves the
next time the app starts online. An address that is no address, or could name a path, is refused
in words and voice, and the learner types it again. "Ahora no" goes on without sending. Kept in
the screen's topic: "correo", "enviado" or "ahora_no".

    actividad = "correo"
    campo = "Toca aquí y escribe tu correo"
    elogio = "¡Muy bien! Tu diploma y tu reporte van a tu correo. ..."   # once both wait to go
    rechazo = "Ese correo no está bien. ..."                              # a refused address
    ahora_no = "Está bien. ..."
    asunto_reporte = "..."   # subjects and bodies of the two mails
    cuerpo_reporte = "..."
    asunto_diploma = "..."
    cuerpo_diploma = "..."
"""
from ..page import BAD, FONT, FRAME, INK, image, message, rect, ref
from ..widgets import banner_of, praise, voice_clip
from . import diploma, reporte

KIND = "correo"

SCALE = 0.45
SENT_SFX = "Sfx_Correcto"


def camera(page, name):
    cid = page.oid(name)
    page.content.append(page.obj(name, rect(0, 0, 10, 10), [
        {"type": "engine.render.Camera", "enabled": False, "settings": {"backgroundColor": "#ffffff"}}], oid=cid))
    return cid


def address_field(page, cx, cy, w, h):
    fid = page.oid("campo")
    inner = {"anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0.5, 0.5], "anchoredPosition": [0, 0],
             "sizeDelta": [-32, 0]}

    def label(name, text, colour):
        return {"name": name, "rect": dict(inner), "components": [{"type": "engine.ui.Text", "settings": {
            "text": text, "font": FONT, "fontSize": 28, "color": colour, "alignment": "MiddleLeft",
            "raycastTarget": False}}], "children": []}

    hint = page.src.get("campo", "Toca aquí y escribe tu correo")
    page.fit(hint, 28, False, w - 32, h, "campo")
    return page.obj("Correo", rect(cx, cy, w, h), [
        image(color="#ffffff", sprite=FRAME, sliced=True, raycast=True),
        {"type": "Tovra.Framework.CustomInputField", "settings": {
            "transition": "None",
            "textComponent": ref(fid, "engine.ui.Text", "Text"),
            "placeholder": ref(fid, "engine.ui.Text", "Placeholder"),
            "cursor": ref(fid, "engine.ui.Image", "Cursor"),
            "colors": {"normalColor": "#ffffff", "highlightedColor": "#ffffff", "pressedColor": "#dde6f0",
                       "disabledColor": "#9aa5b1", "fadeDuration": 0.1},
            # An address is at most 254 characters; a longer one could not name a file either.
            "maxChars": 79}}], [
        label("Placeholder", hint, "#8a96a3"), label("Text", "", INK),
        {"name": "Cursor", "active": False, "rect": {"anchorMin": [1, 0.5], "anchorMax": [1, 0.5], "pivot": [0.5, 0.5],
                                                      "anchoredPosition": [-14, 0], "sizeDelta": [3, 44]},
         "components": [image(color=INK)], "children": []}], oid=fid), fid


def card_x(o):
    return o["rect"]["anchoredPosition"][0]


def build(page):
    page.lesson.needs_keyboard = True
    report_src, diploma_src = reporte.report_page(page).src, diploma.diploma_page(page).src

    # What the learner hears: sent, refused, not now. Each band goes when another speaks.
    good = praise(page, centre=(490, 745), end=[message("screen", "Done")])
    # Between the address and the pictures, clear of the keyboard: the learner types again under it.
    refused = praise(page, "rechazo", name="Rechazo", centre=(455, 330), width=800, end=[], color=BAD)
    later = praise(page, "ahora_no", name="AhoraNo", centre=(490, 745))
    voices = (good, refused, later)
    for v in voices:
        voice_clip(page, v).setdefault("playbackStartMessages", []).extend(
            message(banner_of(page, o), "CueOut") for o in voices if o != v)

    # The address and the buttons.
    page.content.append(page.picture("Sobre", "correo", 100, 235, 100, 80))
    field, fid = address_field(page, 505, 235, 680, 84)
    page.content.append(field)
    cams = camera(page, "CamaraReporte"), camera(page, "CamaraDiploma")

    def send(cam, attachment, subject, body, **messages):
        s = {"emailSentSFX": page.sound(SENT_SFX), "emailAdress": ref(fid, "Tovra.Framework.CustomInputField"),
             "subject": page.need(subject), "body": page.need(body), "attachmentName": attachment,
             "diagnosticsCamera": ref(cam, "engine.render.Camera")}
        s.update(messages)
        return {"type": "ButtonEffectSendEmail", "settings": s}

    record = page.oid("registro")
    page.content.append(page.obj("Registro", rect(0, 0, 10, 10), [
        {"type": "ButtonEffectSetUserData", "settings": {"key": "correo", "value": "enviado"}}], oid=record))
    saved = [message(record, "OnPointerDown"), message(good, "Stop"), message(good, "CueIn")]
    # One press sends both: the report's mail first, then the diploma's, whose picture in the outbox
    # tells the screen that both wait to go.
    sender = page.button("Enviar", "Enviar", "enviar", 990, 235, 230, 130, [], oid=page.oid("enviar"), extra=[
        send(cams[0], "Salud Financiera", "asunto_reporte", "cuerpo_reporte",
             refusedMessages=[message(refused, "Stop"), message(refused, "CueIn")]),
        send(cams[1], "Diploma", "asunto_diploma", "cuerpo_diploma", savedMessages=saved)])
    page.content.append(sender)
    page.content.append(page.button("AhoraNo", page.src.get("boton_ahora_no", "Ahora no"), "no", 1110, 500, 200, 170,
                                    page.say(later), oid=page.oid("ahora_no"), size=26, extra=[
                                        {"type": "ButtonEffectSetUserData", "settings": {
                                            "key": "correo", "value": "ahora_no"}}]))

    # The two pictures, small: what is sent, each drawn large into its camera's picture.
    pictures = ((reporte.card(page, report_src, 290, 500, live=False, scale=SCALE)[0], cams[0], reporte.PICTURE,
                 "NombreReporte", page.src.get("nombre_reporte", "Tu reporte")),
                (diploma.card(page, diploma_src, 740, 500, scale=SCALE)[0], cams[1], diploma.PICTURE,
                 "NombreDiploma", page.src.get("nombre_diploma", "Tu diploma")))
    for card, cam, (w, h), name, word in pictures:
        card["components"].append({"type": "engine.ui.ElementPicture", "settings": {
            "camera": ref(cam, "engine.render.Camera"), "width": w, "height": h}})
        page.content.append(card)
        page.content.append(page.text(name, word, card_x(card), 655, 396, 46, size=28, bold=True, color=INK))
    page.help_tap(fid)
    page.help_tap(sender["id"])
    page.help_text = page.src.get("mano", "Toca el cuadro, escribe tu correo con las teclas y toca Enviar.")


__all__ = ["KIND", "build"]

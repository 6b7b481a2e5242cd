"""A short narrated video: it plays when ready, a touch shows its controls, and at its end the
screen praises (`elogio`) and continue unlocks; its last picture stays with a button to see it
again. With `tarjetas` the command makes the video itself: one
card after another, each its picture, its caption (`texto`, one short line) and its sentence said.

    actividad = "video"
    video = "video/leccion_ahorro.mp4"
    tarjetas = [                                  # optional
      { dibujo = "cuaderno", texto = "1. Anota lo que entra.", narracion = "Primero, ...", color = "#2a9d8f" },
      ...
    ]
    elogio = "¡Muy bien! Viste el video."
"""
import os

from .. import fonts
from ..page import LessonError, call, fill_rect, image, message, rect, ref
from ..speech import spoken
from ..widgets import praise, say_messages

KIND = "video"

# The video's box on the page (centre and size, 16:9), clear of the title above and the praise below.
VIDEO_BOX = (640, 415, 784, 441)


def build(page):
    url = page.need("video")
    if "tarjetas" in page.src:
        page.lesson.video(url, cards(page), page)
    elif not os.path.exists(os.path.join(page.lesson.content, url)):
        raise LessonError("%s: no está el video %s" % (page.where(), url))
    movie, video, back = page.oid("pelicula"), page.oid("video"), page.oid("fondo_video")
    slider, fill, handle = page.oid("barra"), page.oid("relleno"), page.oid("manija")
    now, total, controls = page.oid("tiempo"), page.oid("total"), page.oid("controles")
    # At its end a chime and the way to see it again, then the praise on its band; the praise
    # unlocks continue.
    good, again = praise(page), page.oid("otra_vez")
    done = page.sound("Sfx_Correcto", start=[message(again, "", "Activate")], end=say_messages(good))
    cx, cy, w, h = VIDEO_BOX

    def label(name, oid, x):
        return page.text(name, "00:00", x, 35, 100, 50, size=24, color="#ffffff", oid=oid)

    bar_w = w - 40
    bar = page.obj("Controles", rect(cx, cy + h / 2 - 50, bar_w, 70), [image(color="#000000b0"),
                                                                     {"type": "engine.ui.CanvasGroup"}], [
        page.button("Reproducir", "", "reproducir", 45, 35, 66, 60, [call(movie, "Play")], size=24),
        page.button("Pausa", "", "pausa", 120, 35, 66, 60, [call(movie, "Pause")], size=24),
        label("Tiempo", now, 215),
        page.obj("Barra", rect((270 + bar_w - 110) / 2, 35, bar_w - 110 - 270, 28), [
            {"type": "engine.ui.Slider", "settings": {"minValue": 0, "maxValue": 1, "value": 0,
                                                      "fillRect": ref(fill), "handleRect": ref(handle),
                                                      "targetGraphic": ref(handle)}},
            {"type": "VideoSliderPointer", "settings": {"target": ref(movie)}}], [
            page.obj("Pista", fill_rect(), [image(color="#5c6773")]),
            page.obj("Relleno", {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [10, 0]},
                     [image(color="#e9c46a")], oid=fill),
            page.obj("Manija", {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [24, 0]},
                     [image(color="#ffffff")], oid=handle)], oid=slider),
        label("Total", total, bar_w - 60)], oid=controls)
    screen_video = page.obj("Video", rect(cx, cy, w, h), [
        {"type": "engine.ui.RawImage", "settings": {"color": "#000000"}},
        {"type": "engine.audio.AudioSource", "settings": {"playOnAwake": False}},
        {"type": "engine.video.VideoPlayer", "settings": {
            "url": url, "prepareOnAwake": True, "targetRawImage": ref(video, "engine.ui.RawImage"),
            "targetAudioSource": ref(video, "engine.audio.AudioSource")}},
        {"type": "engine.ui.Button", "settings": {"onClick": [call(movie, "ShowControls")]}}], oid=video)
    # Its picture while the screen says what it is, and what it leaves when it ends, with the way
    # to see it again.
    poster = page.src.get("dibujo") or (page.src["tarjetas"][0]["dibujo"] if "tarjetas" in page.src else "reproducir")
    replay = page.button("OtraVez", page.src.get("otra_vez", "Ver otra vez"), "reproducir", w / 2, h - 95, 320, 130,
                         [call(movie, "Play")], size=30, oid=again)
    replay["active"] = False
    page.content.append(page.card("FondoVideo", cx, cy, w, h, oid=back, children=[
        page.picture("Dibujo", poster, w / 2, (h - 170) / 2 + 10, w - 80, h - 200), replay]))
    # It starts once the screen has spoken, so the two voices never talk at once.
    page.content.append(page.obj("Pelicula", fill_rect(), [{"type": "PlayMovie", "settings": {
        "background": ref(back), "video": ref(video, "engine.ui.RawImage"), "timeSlider": ref(slider, "engine.ui.Slider"),
        "timeLabel": ref(now, "engine.ui.Text"), "totalTimeLabel": ref(total, "engine.ui.Text"),
        "controlsCanvasGroup": ref(controls, "engine.ui.CanvasGroup"), "donePlaybackMessage": done}}],
        [screen_video, bar], oid=movie, active=False))
    page.end_messages.append(message(movie, "", "Activate"))


def cards(page):
    """The cards of a video the command makes, checked: a picture that exists, a caption that fits
    the picture's width on one line, a sentence to say."""
    out = []
    f = fonts.font(page.lesson.content, True)
    for n, c in enumerate(page.need("tarjetas", list), 1):
        page.art(page.need("dibujo", str, c))
        caption, said = page.need("texto", str, c), page.need("narracion", str, c)
        # The caption's box spans the video's 640 pixels but for its margins.
        if f.width(caption, 34) > 590:
            raise LessonError("%s: el texto de la tarjeta %d no cabe en el video; acórtalo" % (page.where(), n))
        if not said.strip():
            raise LessonError("%s: la tarjeta %d no dice nada" % (page.where(), n))
        card = {k: c[k] for k in ("dibujo", "texto", "narracion", "color") if k in c}
        card["narracion"] = spoken(said)
        out.append(card)
    if not out:
        raise LessonError("%s: un video con tarjetas tiene al menos una" % page.where())
    return out

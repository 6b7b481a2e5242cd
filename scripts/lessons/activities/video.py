"""A short narrated video: it plays when ready, a touch shows its controls, and at its end the
screen says `elogio` and continue unlocks.

    actividad = "video"
    video = "video/leccion_ahorro.mp4"
    elogio = "¡Muy bien! Viste el video."
"""
import os

from ..page import LessonError, call, fill_rect, image, message, rect, ref

KIND = "video"


def build(page):
    url = page.need("video")
    if not os.path.exists(os.path.join(page.lesson.content, url)):
        raise LessonError("%s: no está el video %s" % (page.where(), url))
    movie, video, back = page.oid("pelicula"), page.oid("video"), page.oid("fondo_video")
    slider, fill, handle = page.oid("barra"), page.oid("relleno"), page.oid("manija")
    now, total, controls = page.oid("tiempo"), page.oid("total"), page.oid("controles")
    done = page.clip("elogio", page.need("elogio"), end=[message("screen", "Done")])

    def label(name, oid, x):
        return page.text(name, "00:00", x, 40, 110, 50, size=26, color="#ffffff", oid=oid)

    bar = page.obj("Controles", rect(640, 620, 960, 80), [image(color="#000000b0"),
                                                          {"type": "engine.ui.CanvasGroup"}], [
        page.button("Reproducir", "", "reproducir", 50, 40, 70, 64, [call(movie, "Play")], size=24),
        page.button("Pausa", "", "pausa", 130, 40, 70, 64, [call(movie, "Pause")], size=24),
        label("Tiempo", now, 235, ),
        page.obj("Barra", rect(560, 40, 520, 30), [
            {"type": "engine.ui.Slider", "settings": {"minValue": 0, "maxValue": 1, "value": 0,
                                                      "fillRect": ref(fill), "handleRect": ref(handle),
                                                      "targetGraphic": ref(handle)}},
            {"type": "VideoSliderPointer", "settings": {"target": ref(movie)}}], [
            page.obj("Pista", fill_rect(), [image(color="#5c6773")]),
            page.obj("Relleno", {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [10, 0]},
                     [image(color="#e9c46a")], oid=fill),
            page.obj("Manija", {"anchorMin": [0, 0], "anchorMax": [0, 1], "sizeDelta": [24, 0]},
                     [image(color="#ffffff")], oid=handle)], oid=slider),
        label("Total", total, 890)], oid=controls)
    screen_video = page.obj("Video", rect(640, 400, 960, 540), [
        {"type": "engine.ui.RawImage", "settings": {"color": "#000000"}},
        {"type": "engine.audio.AudioSource", "settings": {"playOnAwake": False}},
        {"type": "engine.video.VideoPlayer", "settings": {
            "url": url, "prepareOnAwake": True, "targetRawImage": ref(video, "engine.ui.RawImage"),
            "targetAudioSource": ref(video, "engine.audio.AudioSource")}},
        {"type": "engine.ui.Button", "settings": {"onClick": [call(movie, "ShowControls")]}}], oid=video)
    page.content.append(page.obj("FondoVideo", rect(640, 400, 1000, 580), [image(color="#1d2733")], oid=back))
    page.content.append(page.obj("Pelicula", fill_rect(), [{"type": "PlayMovie", "settings": {
        "background": ref(back), "video": ref(video, "engine.ui.RawImage"), "timeSlider": ref(slider, "engine.ui.Slider"),
        "timeLabel": ref(now, "engine.ui.Text"), "totalTimeLabel": ref(total, "engine.ui.Text"),
        "controlsCanvasGroup": ref(controls, "engine.ui.CanvasGroup"), "donePlaybackMessage": done}}],
        [screen_video, bar], oid=movie))

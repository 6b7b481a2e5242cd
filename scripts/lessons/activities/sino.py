"""A question answered yes or no, with its answer (`respuesta = "sí"` or `"no"`): an `elegir`
with the two cards "Sí" and "No".

    actividad = "sino"
    pregunta = "¿Ahorrar es gastar todo hoy?"
    respuesta = "no"
    elogio = "..."
    ayuda = "..."
"""
from ..page import LessonError
from . import elegir

KIND = "sino"


def build(page):
    answer = str(page.need("respuesta")).strip().lower()
    if answer not in ("sí", "si", "no"):
        raise LessonError("%s: \"respuesta\" es \"sí\" o \"no\"" % page.where())
    yes = answer != "no"
    elegir.build(page, [{"nombre": "Sí", "dibujo": "si", "correcta": yes},
                        {"nombre": "No", "dibujo": "no", "correcta": not yes}])

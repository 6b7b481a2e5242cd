"""The kinds of activity a lesson screen can have, one module each in this folder. A module names
its kind (`KIND`, the word a lesson source writes after `actividad =`) and builds a screen with
`build(page)`; dropping a new module here is all it takes to add a kind."""
import importlib
import pkgutil

from ..page import LessonError

_kinds = None


def kinds():
    global _kinds
    if _kinds is None:
        _kinds = {}
        for info in pkgutil.iter_modules(__path__):
            module = importlib.import_module("%s.%s" % (__name__, info.name))
            kind = getattr(module, "KIND", None)
            if kind:
                if kind in _kinds:
                    raise LessonError("two activity modules are called \"%s\"" % kind)
                _kinds[kind] = module
    return _kinds


def build(page):
    kind = page.src["actividad"]
    module = kinds().get(kind)
    if not module:
        raise LessonError("%s: no hay actividad \"%s\"; las que hay: %s" %
                          (page.where(), kind, ", ".join(sorted(kinds()))))
    module.build(page)

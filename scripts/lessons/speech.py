"""What the voice says for a text as a teacher writes it. espeak-ng reads some written forms
wrongly: "12,000" as "doce coma cero cero cero", "PIN" letter by letter, "L 600" as "ele
seiscientos", "1.º" as "uno punto o". The screens keep the written form; the clips say these."""
import re

# Words the voice would spell out letter by letter, and what it should say instead.
WORDS = {"PIN": "pin"}

ORDINALS = {1: "primero", 2: "segundo", 3: "tercero", 4: "cuarto", 5: "quinto", 6: "sexto", 7: "séptimo",
            8: "octavo", 9: "noveno", 10: "décimo"}

_GROUPED = re.compile(r"\b\d{1,3}(?:,\d{3})+\b")
_MONEY = re.compile(r"\bL[ \u00a0](\d+)(?:\.00)?\b")
_ORDINAL = re.compile(r"\b(\d+)\.[ºo°]")
_WORDS = re.compile(r"\b(%s)\b" % "|".join(map(re.escape, WORDS)))


def _ordinal(m):
    n = int(m.group(1))
    return ORDINALS.get(n, m.group(0))


def spoken(text):
    """The text as the voice must be given it."""
    text = _GROUPED.sub(lambda m: m.group(0).replace(",", ""), text)
    text = _MONEY.sub(r"\1 lempiras", text)
    text = _ORDINAL.sub(_ordinal, text)
    return _WORDS.sub(lambda m: WORDS[m.group(1)], text)

"""Text widths of the lesson fonts, read from the font files themselves (standard library only), so
the generator can wrap a teacher's sentence and tell when it does not fit its box. The app measures
with the real renderer; the content check there has the last word, this is the first warning."""
import os
import struct

_fonts = {}


class Font:
    def __init__(self, path):
        data = open(path, "rb").read()
        tables = {}
        for i in range(struct.unpack(">H", data[4:6])[0]):
            tag, _, off, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
            tables[tag.decode("latin-1")] = (off, length)
        head = tables["head"][0]
        self.upem = struct.unpack(">H", data[head + 18:head + 20])[0]
        hhea = tables["hhea"][0]
        self.ascent, self.descent, self.gap = struct.unpack(">hhh", data[hhea + 4:hhea + 10])
        metrics = struct.unpack(">H", data[hhea + 34:hhea + 36])[0]
        hmtx = tables["hmtx"][0]
        self.advances = [struct.unpack(">H", data[hmtx + 4 * i:hmtx + 4 * i + 2])[0] for i in range(metrics)]
        self.cmap = self._cmap(data, tables["cmap"][0])

    @staticmethod
    def _cmap(data, base):
        for i in range(struct.unpack(">H", data[base + 2:base + 4])[0]):
            platform, encoding, off = struct.unpack(">HHI", data[base + 4 + 8 * i:base + 12 + 8 * i])
            sub = base + off
            if struct.unpack(">H", data[sub:sub + 2])[0] == 4 and platform in (0, 3):
                return Font._format4(data, sub)
        raise ValueError("no Unicode character map")

    @staticmethod
    def _format4(data, sub):
        segs = struct.unpack(">H", data[sub + 6:sub + 8])[0] // 2
        ends = struct.unpack(">%dH" % segs, data[sub + 14:sub + 14 + 2 * segs])
        p = sub + 16 + 2 * segs
        starts = struct.unpack(">%dH" % segs, data[p:p + 2 * segs])
        deltas = struct.unpack(">%dh" % segs, data[p + 2 * segs:p + 4 * segs])
        ro = p + 4 * segs
        offsets = struct.unpack(">%dH" % segs, data[ro:ro + 2 * segs])
        table = {}
        for s in range(segs):
            for c in range(starts[s], ends[s] + 1):
                if c == 0xFFFF:
                    continue
                if offsets[s] == 0:
                    g = (c + deltas[s]) & 0xFFFF
                else:
                    at = ro + 2 * s + offsets[s] + 2 * (c - starts[s])
                    g = struct.unpack(">H", data[at:at + 2])[0]
                    g = (g + deltas[s]) & 0xFFFF if g else 0
                table[c] = g
        return table

    def width(self, text, size):
        # Glyph advances are rounded to whole pixels each, as a hinting renderer places them.
        total = 0
        for ch in text:
            g = self.cmap.get(ord(ch), 0)
            total += round(self.advances[min(g, len(self.advances) - 1)] * size / self.upem)
        return total

    def line_skip(self, size):
        return round((self.ascent - self.descent + self.gap) * size / self.upem)

    def wrap(self, text, size, width):
        """Lines of the text wrapped at spaces to the width (lines also break at newlines)."""
        out = []
        for para in text.split("\n"):
            line = ""
            for word in para.split(" "):
                trial = word if not line else line + " " + word
                if line and self.width(trial, size) > width:
                    out.append(line)
                    line = word
                else:
                    line = trial
            out.append(line)
        return out

    def height(self, text, size, width):
        return len(self.wrap(text, size, width)) * self.line_skip(size)


def font(content, bold):
    path = os.path.join(content, "fonts", "Andika-Bold.ttf" if bold else "Andika-Regular.ttf")
    if path not in _fonts:
        _fonts[path] = Font(path)
    return _fonts[path]

"""A small reader for the BDF bitmap fonts under assets/, for the picture tools.

    font = bdf.load(path)
    font.advance("Текст")         # pixels from the pen's start to its end
    font.draw(image, x, y, text, colour)   # y is the baseline row

Glyphs are read as ink pixels relative to the pen position on the baseline,
x to the right and y upwards, the way the BDF states them.
"""


class Glyph:
    def __init__(self, advance, pixels):
        self.advance = advance
        self.pixels = pixels  # [(x, y)] with y upwards from the baseline


class Font:
    def __init__(self, glyphs, default, properties):
        self.glyphs = glyphs          # code point -> Glyph
        self.default = default        # the glyph for characters the font lacks
        self.properties = properties  # name -> int or str
        self.ascent = properties["FONT_ASCENT"]
        self.descent = properties["FONT_DESCENT"]

    def glyph(self, char):
        return self.glyphs.get(ord(char), self.default)

    def advance(self, text):
        return sum(self.glyph(c).advance for c in text)

    def ink(self, text):
        """The ink pixels of the text set from pen (0, 0), y upwards."""
        pen, out = 0, []
        for c in text:
            g = self.glyph(c)
            out += [(pen + x, y) for x, y in g.pixels]
            pen += g.advance
        return out

    def draw(self, image, x, baseline, text, colour, scale=1):
        """Puts the text's ink on a PIL image, each font pixel a scale x scale block."""
        for px, py in self.ink(text):
            for dy in range(scale):
                for dx in range(scale):
                    image.putpixel((x + px * scale + dx, baseline - (py + 1) * scale + 1 + dy), colour)


def _value(text):
    return text[1:-1].replace('""', '"') if text.startswith('"') else int(text)


def load(path):
    properties, glyphs = {}, {}
    with open(path, encoding="utf-8") as f:
        lines = iter(f.read().splitlines())
    for line in lines:
        key, _, rest = line.partition(" ")
        if key == "STARTPROPERTIES":
            for line in lines:
                if line == "ENDPROPERTIES":
                    break
                name, _, value = line.partition(" ")
                properties[name] = _value(value.strip())
        elif key == "STARTCHAR":
            name, code, advance = rest, None, None
            for line in lines:
                key, _, rest = line.partition(" ")
                if key == "ENCODING":
                    code = int(rest.split()[0])
                elif key == "DWIDTH":
                    advance = int(rest.split()[0])
                elif key == "BBX":
                    width, height, left, bottom = map(int, rest.split())
                elif key == "BITMAP":
                    rows = [next(lines) for _ in range(height)]
                    pixels = [(left + x, bottom + height - 1 - r)
                              for r, row in enumerate(rows)
                              for x in range(width)
                              if int(row, 16) >> (len(row) * 4 - 1 - x) & 1]
                    if next(lines) != "ENDCHAR":
                        raise ValueError("%s: glyph %s has more rows than its BBX" % (path, name))
                    glyph = Glyph(advance, pixels)
                    if code != -1:  # unencoded glyphs are not for text
                        glyphs[code] = glyph
                    break
    default = glyphs.get(properties.get("DEFAULT_CHAR"))
    if default is None:
        raise ValueError("%s: DEFAULT_CHAR names no glyph" % path)
    return Font(glyphs, default, properties)

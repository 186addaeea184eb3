#!/usr/bin/python3
"""Draws docs/font-sheet.png from assets/quarn-small.bdf, for judging the font:
every glyph at 4x in a grid, then the program's texts at 4x and at 1x. Prints
how wide the longest texts are against the status strip's room.

    /usr/bin/python3 tools/font_sheet.py
"""

import os
import sys

from PIL import Image, ImageDraw

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import bdf  # noqa: E402

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FONT = os.path.join(ROOT, "assets", "quarn-small.bdf")
SHEET = os.path.join(ROOT, "docs", "font-sheet.png")

# The strip is 228 pixels wide and text starts at x = 1; the longest texts keep
# 4 pixels to spare.
STRIP_ROOM = 228 - 1 - 4
NNBSP, NBSP = "\u202f", "\u00a0"
LONGEST = ["Свободно физической памяти: 1{0}073{0}741{0}824 Кбайт".format(sep)
           for sep in (NNBSP, NBSP, " ", ",")]
MESSAGES = ["Ошибка записи журнала, запись остановлена", "Не удалось создать журнал"]

SAMPLES = [
    "Использование процессора: 37%",
    "Свободно физической памяти: 12 345 Кбайт",
    LONGEST[0],
    "Память, используемая ОС: 4 096 Кбайт",
    "Размер файла подкачки: 65 536 Кбайт",
    "Идет загрузка..........",
    "Запись в журнал   Приостановить запись   Закончить запись",
    "Свернуть   Закрыть   \u00a9 Quarnview developers",
] + MESSAGES + [
    "Съешь же ещё этих мягких французских булок, да выпей чаю",
    "СЪЕШЬ ЖЕ ЕЩЁ ЭТИХ МЯГКИХ ФРАНЦУЗСКИХ БУЛОК, ДА ВЫПЕЙ ЧАЮ",
    "The quick brown fox jumps over the lazy dog 0123456789",
    "THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG",
    "!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ \u00ab\u00bb \u2013 \u2014 \u2026 \u2116 5\u00b0 \u2019 \ufffd",
    "бб66 З3 ЗЭ зэ О0 Il1 инп шщ ьыъ ЬЫЪ фб дж юя ёй ЁЙ ’'",
]

PAPER, INK = (255, 255, 255), (0, 0, 0)
CELL_GROUND, BASELINE = (226, 226, 226), (200, 160, 160)
STRIP_GREY = (0xCC, 0xCC, 0xCC)
SCALE, MARGIN = 4, 8


def budget(font):
    for text in LONGEST + MESSAGES:
        width = font.advance(text)
        print("%3d of %d  %s  %r" % (width, STRIP_ROOM, "fits" if width <= STRIP_ROOM else "TOO WIDE", text))
    return all(font.advance(t) <= STRIP_ROOM for t in LONGEST + MESSAGES)


def main():
    font = bdf.load(FONT)
    line = font.ascent + font.descent
    codes = sorted(font.glyphs)
    widest = max(g.advance for g in font.glyphs.values())
    cell_w, cell_h = (widest + 1) * SCALE, line * SCALE + line + 4
    width = max(font.advance(t) for t in SAMPLES) * SCALE + 2 * MARGIN
    columns = (width - 2 * MARGIN) // cell_w
    grid_rows = -(-len(codes) // columns)
    height = (MARGIN + grid_rows * cell_h + MARGIN
              + len(SAMPLES) * (line * SCALE + 4) + MARGIN
              + len(SAMPLES) * (line + 2) + MARGIN)
    sheet = Image.new("RGB", (width, height), PAPER)
    draw = ImageDraw.Draw(sheet)

    # The glyphs: each on its advance x line box, with its code point at 1x below.
    entries = [(code, font.glyphs[code]) for code in codes]
    for i, (code, glyph) in enumerate(entries):
        left = MARGIN + (i % columns) * cell_w
        top = MARGIN + (i // columns) * cell_h
        draw.rectangle((left, top, left + glyph.advance * SCALE - 1, top + line * SCALE - 1), fill=CELL_GROUND)
        baseline = top + font.ascent * SCALE - 1
        draw.line((left, baseline + 1, left + glyph.advance * SCALE - 1, baseline + 1), fill=BASELINE)
        for x, y in glyph.pixels:
            draw.rectangle((left + x * SCALE, baseline - (y + 1) * SCALE + 1,
                            left + (x + 1) * SCALE - 1, baseline - y * SCALE), fill=INK)
        font.draw(sheet, left, top + line * SCALE + font.ascent, "%04X" % code, INK)

    # The texts at 4x, then at 1x on the status strip's grey.
    y = MARGIN + grid_rows * cell_h + MARGIN
    for text in SAMPLES:
        font.draw(sheet, MARGIN, y + font.ascent * SCALE - 1, text, INK, SCALE)
        y += line * SCALE + 4
    y += MARGIN
    for text in SAMPLES:
        draw.rectangle((MARGIN, y, MARGIN + max(228, font.advance(text) + 2) - 1, y + line), fill=STRIP_GREY)
        font.draw(sheet, MARGIN + 1, y + font.ascent, text, INK)
        y += line + 2

    os.makedirs(os.path.dirname(SHEET), exist_ok=True)
    sheet.save(SHEET, optimize=True)
    if not budget(font):
        raise SystemExit("a text is wider than the status strip's room")


if __name__ == "__main__":
    main()

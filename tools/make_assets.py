#!/usr/bin/python3
"""Draws Quarnview's pictures into assets/: the skin, mask, panel, the twelve
button pictures, the splash picture, the window icon and the desktop's icons
(assets/icons/quarnview-SIZE.png).

Run with Debian's python3 (python3-pil, fonts-dejavu-core):
    /usr/bin/python3 tools/make_assets.py
The lettering is set in the program's own font, assets/quarn-small.bdf, so the
plot captions and the splash's credit match the texts the program draws; only
the splash's large ornamental name is DejaVu.
The output is the same, byte for byte, on every run. GIFs are written by the
small encoder below rather than by PIL, so each file keeps exactly the
palette size it is drawn with (PIL trims unused entries).
"""

import os
import struct
import sys

from PIL import Image, ImageDraw, ImageFont

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
import bdf  # noqa: E402

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
FONTS = "/usr/share/fonts/truetype/dejavu/"
QUARN_SMALL = bdf.load(os.path.join(ASSETS, "quarn-small.bdf"))


def rgb(value):
    return ((value >> 16) & 255, (value >> 8) & 255, value & 255)


BLACK, WHITE = rgb(0x000000), rgb(0xFFFFFF)


# --- GIF89a writer ---------------------------------------------------------

def lzw_encode(indices, min_code_size):
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    out, bits, nbits = bytearray(), 0, 0

    def emit(code, size):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += size
        while nbits >= 8:
            out.append(bits & 255)
            bits >>= 8
            nbits -= 8

    table, next_code, size = {}, end + 1, min_code_size + 1
    emit(clear, size)
    prefix = indices[0]
    for index in indices[1:]:
        key = (prefix, index)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if next_code < 4096:
            table[key] = next_code
            next_code += 1
            if next_code > (1 << size) and size < 12:
                size += 1
        else:
            # The table is full: start over so the codes stay short.
            emit(clear, size)
            table, next_code, size = {}, end + 1, min_code_size + 1
        prefix = index
    emit(prefix, size)
    emit(end, size)
    if nbits:
        out.append(bits & 255)
    return bytes(out)


def gif_bytes(image, palette):
    """One frame, not interlaced, no extensions, a global table of len(palette)."""
    count = len(palette)
    depth = count.bit_length() - 1
    assert count == 1 << depth and 2 <= count <= 256, "palette size must be a power of two"
    lookup = {colour: i for i, colour in enumerate(palette)}
    assert len(lookup) == count, "palette entries must differ"
    indices = [lookup[pixel] for pixel in image.getdata()]
    width, height = image.size
    data = lzw_encode(indices, max(2, depth))
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0x80 | ((depth - 1) << 4) | (depth - 1), 0, 0)
    for colour in palette:
        out += bytes(colour)
    out += struct.pack("<BHHHHB", 0x2C, 0, 0, width, height, 0)
    out.append(max(2, depth))
    for start in range(0, len(data), 255):
        chunk = data[start:start + 255]
        out.append(len(chunk))
        out += chunk
    out += b"\x00\x3B"
    return bytes(out)


def padded(colours, size):
    """The colours followed by distinct unused greys up to the palette size."""
    palette = list(colours)
    level = 1
    while len(palette) < size:
        filler = (level, level, level)
        if filler not in palette:
            palette.append(filler)
        level += 1
    return palette


def save_gif(name, image, palette):
    with open(os.path.join(ASSETS, name), "wb") as f:
        f.write(gif_bytes(image, palette))


# --- drawing helpers -------------------------------------------------------

def hline(draw, x1, x2, y, colour):
    draw.line([(x1, y), (x2, y)], fill=colour)


def vline(draw, x, y1, y2, colour):
    draw.line([(x, y1), (x, y2)], fill=colour)


def bevel(draw, left, top, right, bottom, light, dark):
    """Light along the top and left, dark along the bottom and right (which own the corners)."""
    hline(draw, left, right - 1, top, light)
    vline(draw, left, top, bottom - 1, light)
    vline(draw, right, top, bottom, dark)
    hline(draw, left, right, bottom, dark)


def quantised(image, palette):
    """Each pixel replaced by the nearest palette colour: anti-aliased text lands on the palette."""
    def nearest(pixel):
        return min(palette, key=lambda c: sum((a - b) ** 2 for a, b in zip(c, pixel)))
    mapping = {pixel: nearest(pixel) for pixel in set(image.getdata())}
    out = image.copy()
    out.putdata([mapping[pixel] for pixel in image.getdata()])
    return out


def grip(draw, left, right, top):
    """Six ridges, each a white line over a dark grey one."""
    for pair in range(6):
        hline(draw, left, right, top + 2 * pair, WHITE)
        hline(draw, left, right, top + 2 * pair + 1, GRIP_DARK)


# --- mask and skin ---------------------------------------------------------

FACE = rgb(0xCECECE)
MID_GREY = rgb(0x999999)
GRIP_DARK = rgb(0x797979)
WELL_LIGHT = rgb(0xAAAAAA)
SKIN_COLOURS = [BLACK, WHITE, FACE, MID_GREY, GRIP_DARK, WELL_LIGHT]

# The visible outline: everything outside it is the mask's key and the skin's black margin.
OUTLINE = (1, 7, 468, 262)


def make_mask():
    image = Image.new("RGB", (470, 270), WHITE)
    ImageDraw.Draw(image).rectangle(OUTLINE, fill=BLACK)
    save_gif("mask.gif", image, [WHITE, BLACK])


def sunken(draw, left, top, right, bottom, inner_light=None):
    """Grey then black along the top and left; (light grey,) black, white along the bottom and right."""
    hline(draw, left, right - 1, top, MID_GREY)
    vline(draw, left, top, bottom - 1, MID_GREY)
    hline(draw, left, right, bottom, WHITE)
    vline(draw, right, top, bottom, WHITE)
    hline(draw, left + 1, right - 2, top + 1, BLACK)
    vline(draw, left + 1, top + 1, bottom - 2, BLACK)
    hline(draw, left + 1, right - 1, bottom - 1, BLACK)
    vline(draw, right - 1, top + 1, bottom - 1, BLACK)
    if inner_light:
        hline(draw, left + 2, right - 2, bottom - 2, inner_light)
        vline(draw, right - 2, top + 2, bottom - 2, inner_light)


def make_skin():
    image = Image.new("RGB", (470, 270), BLACK)
    draw = ImageDraw.Draw(image)
    draw.rectangle(OUTLINE, fill=FACE)
    bevel(draw, *OUTLINE, WHITE, MID_GREY)
    grip(draw, 4, 434, 10)                    # top band; the window buttons sit right of it
    sunken(draw, 4, 26, 465, 243, WELL_LIGHT)  # the well the panel lies in
    sunken(draw, 88, 245, 321, 260)           # the status slot
    grip(draw, 5, 79, 247)
    grip(draw, 330, 395, 247)                 # Record, Pause and Stop sit right of it
    save_gif("skin.gif", image, padded(SKIN_COLOURS, 16))


# --- panel -----------------------------------------------------------------

PANEL = rgb(0xCCCCCC)
FRAME = rgb(0x636363)
FIELDS_X = [(11, 220), (231, 441)]
FIELDS_Y = [(6, 88, 93), (112, 194, 198)]  # frame top, frame bottom, caption's first row
CAPTIONS = [["Использование процессора", "Свободно физической памяти"],
            ["Память, используемая ОС", "Размер файла подкачки"]]
CAPTION_ROWS = 10


def ink_rows(texts):
    """The top and bottom ink rows (y upwards from the baseline) of the texts together."""
    ys = [y for text in texts for _, y in QUARN_SMALL.ink(text)]
    return max(ys), min(ys)


def baseline_row(texts, first_row, rows):
    """The image row of the baseline that centres the texts' ink in the rows."""
    top, bottom = ink_rows(texts)
    assert top - bottom < rows, "the lettering is taller than its rows"
    return first_row + (rows - (top - bottom + 1)) // 2 + top


def letter_centred(image, text, left, right, baseline, colour):
    """The text's ink centred between the columns left and right (inclusive)."""
    xs = [x for x, _ in QUARN_SMALL.ink(text)]
    ink_width = max(xs) - min(xs) + 1
    assert ink_width <= right - left + 1, "%r is wider than its room" % text
    QUARN_SMALL.draw(image, left + (right - left + 1 - ink_width) // 2 - min(xs), baseline, text, colour)


def make_panel():
    image = Image.new("RGB", (454, 210), PANEL)
    draw = ImageDraw.Draw(image)
    # All four captions stand on one baseline within their caption rows.
    captions = [text for line in CAPTIONS for text in line]
    for row, (top, bottom, caption_row) in enumerate(FIELDS_Y):
        baseline = baseline_row(captions, caption_row, CAPTION_ROWS)
        for column, (left, right) in enumerate(FIELDS_X):
            draw.rectangle((left, top, right, bottom), fill=BLACK, outline=FRAME)
            letter_centred(image, CAPTIONS[row][column], left, right, baseline, BLACK)
    save_gif("panel.gif", image, [PANEL, FRAME, BLACK, WHITE])


# --- buttons ---------------------------------------------------------------

BEVEL_LIGHT = rgb(0xDEDEDE)
BEVEL_DARK = rgb(0x898989)
BUTTON_FRAME = rgb(0x202020)
FACE_EDGE = rgb(0xCACACA)
GLYPH = rgb(0x3C3C3C)
REC_FILL, REC_OUTLINE, PAUSE_ENGAGED = rgb(0x409D81), rgb(0x184838), rgb(0x244438)
SHADES = 16  # steps from #999999 to #EEEEEE
SHADE = [tuple(round(0x99 + (0xEE - 0x99) * i / (SHADES - 1)) for _ in range(3)) for i in range(SHADES)]
BUTTON_PALETTE = padded([BEVEL_LIGHT, BEVEL_DARK, BUTTON_FRAME, FACE_EDGE, WHITE, GLYPH,
                         REC_FILL, REC_OUTLINE, PAUSE_ENGAGED] + SHADE, 32)

DIAMOND = [(10, 4), (9, 5), (11, 5), (8, 6), (12, 6), (8, 7), (12, 7), (9, 8), (11, 8), (10, 9)]
DIAMOND_INSIDE = [(10, 5), (9, 6), (10, 6), (11, 6), (9, 7), (10, 7), (11, 7), (10, 8)]
PAUSE_BARS = [(x, y) for x in (9, 11) for y in range(4, 10)]
STOP_BOX = [(x, y) for x in range(8, 13) for y in range(4, 10) if x in (8, 12) or y in (4, 9)]
MINIMISE_BAR = [(x, 8) for x in range(4, 9)]
CLOSE_X = [(4 + i, 4 + i) for i in range(5)] + [(8 - i, 4 + i) for i in range(5)]


def button(width, pressed, glyph):
    """The bevel, frame and diagonally shaded face; glyph is a list of (pixels, colour)."""
    image = Image.new("RGB", (width, 13))
    draw = ImageDraw.Draw(image)
    right, bottom = width - 1, 12
    if pressed:
        bevel(draw, 0, 0, right, bottom, BEVEL_DARK, WHITE)
    else:
        bevel(draw, 0, 0, right, bottom, BEVEL_LIGHT, BEVEL_DARK)
    draw.rectangle((1, 1, right - 1, bottom - 1), outline=BUTTON_FRAME)
    # Brighter towards the upper right: the lines of equal grey run diagonally.
    span = (right - 5) + (bottom - 5)
    for y in range(3, bottom - 1):
        for x in range(3, right - 1):
            t = ((x - 3) + (bottom - 2 - y)) / span
            image.putpixel((x, y), SHADE[round(t * (SHADES - 1))])
    hline(draw, 2, right - 2, 2, FACE_EDGE)
    vline(draw, 2, 2, bottom - 2, FACE_EDGE)
    image.putpixel((2, 2), WHITE)
    for pixels, colour in glyph:
        for p in pixels:
            image.putpixel(p, colour)
    return image


def make_buttons():
    released, engaged = {}, {}
    released["rec"] = [(DIAMOND, GLYPH)]
    engaged["rec"] = [(DIAMOND_INSIDE, REC_FILL), (DIAMOND, REC_OUTLINE)]
    released["pas"] = [(PAUSE_BARS, GLYPH)]
    engaged["pas"] = [(PAUSE_BARS, PAUSE_ENGAGED)]
    released["stp"] = [(STOP_BOX, GLYPH)]
    released["min"] = [(MINIMISE_BAR, GLYPH)]
    released["ext"] = [(CLOSE_X, GLYPH)]
    for name, glyph in released.items():
        width = 21 if name in ("rec", "pas", "stp") else 13
        save_gif(name + "_up.gif", button(width, False, glyph), BUTTON_PALETTE)
        save_gif(name + "_dn.gif", button(width, True, glyph), BUTTON_PALETTE)
        if name in engaged:
            save_gif(name + "_bg.gif", button(width, False, engaged[name]), BUTTON_PALETTE)


# --- splash ----------------------------------------------------------------

SPLASH_GREYS = [rgb(v) for v in (0xDADADA, 0xFFFFFF, 0xC6C6C6, 0xB2B2B2, 0x9C9C9C, 0x868686, 0x6A6A6A, 0x505050)]
SPLASH_BG, CREDIT_INK, NAME_INK, NAME_SHADOW = SPLASH_GREYS[0], SPLASH_GREYS[5], SPLASH_GREYS[6], SPLASH_GREYS[3]


def lettering(font_file, size, text, tracking):
    """The text's anti-aliased coverage, cropped to its ink, with extra pixels between letters."""
    font = ImageFont.truetype(FONTS + font_file, size)
    mask = Image.new("L", (400, 200), 0)
    draw = ImageDraw.Draw(mask)
    x = 50
    for letter in text:
        draw.text((x, 50), letter, font=font, fill=255)
        x += font.getlength(letter) + tracking
    return mask.crop(mask.getbbox())


def centred_text(image, text, font_file, first_row, last_row, fill, tracking=0, shadow=None, offset=0):
    """The largest lettering whose ink (and shadow, offset down-right) fits the rows, centred across."""
    for size in range(80, 4, -1):
        mask = lettering(font_file, size, text, tracking)
        if mask.height + offset <= last_row - first_row + 1 and mask.width + offset <= image.width - 12:
            break
    x = (image.width - mask.width - offset) // 2
    if shadow:
        image.paste(shadow, (x + offset, first_row + offset), mask)
    image.paste(fill, (x, first_row), mask)


# The version line under the credit is the splash's label lblName (left 16,
# 161 wide: splash/frmLoad.cpp), set in the same font and centred by advance in
# its columns; the credit is set the same way there, so the two share an axis.
VERSION_LABEL_LEFT, VERSION_LABEL_WIDTH = 16, 161


def label_centred(image, text, left, width, baseline, colour):
    """The text placed as a centred label places it: its advance centred in the columns."""
    QUARN_SMALL.draw(image, left + (width - QUARN_SMALL.advance(text)) // 2, baseline, text, colour)


def make_splash():
    image = Image.new("RGB", (200, 100), SPLASH_BG)
    credit = "\u00a9 Quarnview developers"
    label_centred(image, credit, VERSION_LABEL_LEFT, VERSION_LABEL_WIDTH, baseline_row([credit], 3, 13), CREDIT_INK)
    centred_text(image, "Quarn", "DejaVuSerif-Bold.ttf", 30, 65, NAME_INK, 1, NAME_SHADOW, 3)
    save_gif("splash.gif", quantised(image, SPLASH_GREYS), SPLASH_GREYS)


# --- window icon -----------------------------------------------------------

ICON_COLOURS = {
    "top": rgb(0xCCCCFC), "front_top": rgb(0x9C9CFC), "side_top": rgb(0x343464),
    "front_band": rgb(0xCC6464), "side_band": rgb(0xAC0404),
    "front_base": rgb(0xFCCC04), "side_base": rgb(0xFC9C04),
    "shadow": rgb(0x747474),
}


def draw_icon(size=32, outline=1):
    """The block on a transparent ground, size x size: (RGB image, opaque flags).

    The design is laid out on a 32 x 32 grid; other sizes scale the grid and
    round each corner to the nearest pixel, with outlines `outline` wide."""
    image = Image.new("RGB", (size, size), BLACK)
    shape = Image.new("1", (size, size), 0)
    draw, cut = ImageDraw.Draw(image), ImageDraw.Draw(shape)
    c = ICON_COLOURS
    front_left, front_right, depth = 5, 18, 6        # the side face recedes 6 pixels up and right
    top, band_top, base_top, bottom = 8, 16, 20, 28  # rows on the front face

    def polygon(points, colour):
        scaled = [(int(x * size / 32 + 0.5), int(y * size / 32 + 0.5)) for x, y in points]
        draw.polygon(scaled, fill=colour, outline=BLACK, width=outline)
        cut.polygon(scaled, fill=1, outline=1, width=outline)

    # The shadow falls on the ground to the right, behind the side face.
    polygon([(front_right, bottom), (front_right + depth, bottom - depth), (31, bottom - depth + 1),
             (29, bottom)], c["shadow"])
    polygon([(front_left, top), (front_left + depth, top - depth), (front_right + depth, top - depth),
             (front_right, top)], c["top"])
    for (y1, y2, front, side) in ((top, band_top, "front_top", "side_top"),
                                  (band_top, base_top, "front_band", "side_band"),
                                  (base_top, bottom, "front_base", "side_base")):
        polygon([(front_left, y1), (front_right, y1), (front_right, y2), (front_left, y2)], c[front])
        polygon([(front_right, y1), (front_right + depth, y1 - depth), (front_right + depth, y2 - depth),
                 (front_right, y2)], c[side])
    return image, [bool(v) for v in shape.getdata()]


# The desktop's icon theme sizes. Up to 32 pixels the block is drawn pixel for
# pixel with one-pixel outlines, as the window icon is; larger sizes are drawn
# four times over and reduced, with outlines a pixel wide per 64 pixels of size.
THEME_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
OVERSAMPLE = 4


def centred(rgba):
    """The picture with its drawing (its opaque part) moved to the middle; an odd
    pixel left over goes to the right or the bottom."""
    left, top, right, bottom = rgba.getchannel("A").getbbox()
    out = Image.new("RGBA", rgba.size, (0, 0, 0, 0))
    out.paste(rgba.crop((left, top, right, bottom)),
              ((rgba.width - (right - left)) // 2, (rgba.height - (bottom - top)) // 2))
    return out


def theme_icon(size):
    """The block at size x size as an RGBA picture, centred."""
    if size <= 32:
        image, opaque = draw_icon(size)
    else:
        big = size * OVERSAMPLE
        image, opaque = draw_icon(big, outline=max(OVERSAMPLE, big // 64))
    alpha = Image.new("L", image.size)
    alpha.putdata([255 if o else 0 for o in opaque])
    rgba = image.convert("RGBA")
    rgba.putalpha(alpha)
    return centred(rgba if rgba.size == (size, size) else rgba.resize((size, size), Image.BOX))


def ico_bytes(rgba):
    """A one-image .ico: 32 x 32, 8 bits per pixel with 256 palette entries, and its AND mask."""
    image, opaque = rgba.convert("RGB"), [a == 255 for a in rgba.getchannel("A").getdata()]
    width, height = image.size
    colours = [BLACK] + sorted(set(image.getdata()) - {BLACK})
    palette = colours + [BLACK] * (256 - len(colours))
    index = {colour: i for i, colour in enumerate(colours)}
    pixels = list(image.getdata())
    xor, mask = bytearray(), bytearray()
    for y in reversed(range(height)):  # bottom-up, as bitmaps are stored
        row = [index[pixels[y * width + x]] if opaque[y * width + x] else 0 for x in range(width)]
        xor += bytes(row)
        bits = 0
        for x in range(width):
            bits = (bits << 1) | (0 if opaque[y * width + x] else 1)
        mask += bits.to_bytes(width // 8, "big")
    header = struct.pack("<IiiHHIIiiII", 40, width, 2 * height, 1, 8, 0, len(xor) + len(mask), 0, 0, 0, 0)
    body = header + b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", width, height, 0, 0, 1, 8, len(body), 6 + 16)
    return directory + entry + body


def make_icon():
    with open(os.path.join(ASSETS, "quarnview.ico"), "wb") as f:
        f.write(ico_bytes(theme_icon(32)))
    os.makedirs(os.path.join(ASSETS, "icons"), exist_ok=True)
    for size in THEME_SIZES:
        theme_icon(size).save(os.path.join(ASSETS, "icons", "quarnview-%d.png" % size), optimize=True)


if __name__ == "__main__":
    make_mask()
    make_skin()
    make_panel()
    make_buttons()
    make_splash()
    make_icon()

#!/usr/bin/env python3
"""Checks the frame dumps of the road frame case.

    road_frame_check.py background PNG
        The picture is of one colour, not black: prints it as R,G,B (0-255).
    road_frame_check.py drawn PNG BACKGROUND
        The picture is not of one colour, and BACKGROUND (R,G,B) is its most common colour.
    road_frame_check.py cursors PNG BACKGROUND CURSOR... [quad=X0,Y0,X1,Y1,R,G,B]... [skip=X0,Y0,X1,Y1]...
                       [probe=X,Y,R,G,B | probe=X,Y,background]...
        Each CURSOR is X,Y,SIZE,R,G,B: the square of SIZE pixels whose top left pixel is (X, Y) has
        that colour (each channel within 2) in every pixel; every pixel outside the squares is
        BACKGROUND (R,G,B) exactly; the picture is not black. A quad is a rectangle between two
        corners given as fractions of the picture (a projected quad, so in either order): every
        pixel whose centre lies 2 pixels or more inside it has its colour (within 2), pixels within
        2 of its edges may be anything, and the rest is checked as above. The pixels whose centres
        lie in a skipped rectangle (fractions too) are not checked. A probe is one pixel, checked
        wherever it lies (a skipped rectangle included): its colour within 2, or BACKGROUND exactly.
    road_frame_check.py box WITH_PNG WITHOUT_PNG POINT=X,Y SIZE=W,H BEVEL=N INSIDE=R,G,B
        A text on its background box, drawn in WITH_PNG and not in WITHOUT_PNG (pictures of one
        size): the pixels differing by more than 1 in a channel lie in a box W x H pixels (each
        within 2) centred on the pixel position (X, Y) (within 2), no pixel 2 or more outside the
        box so placed differs, and every pixel of the box differs but in its corners, cut by N
        pixels each way (within 2). Inside the box the pixels are INSIDE (each channel within 2)
        but for at least 150 glyph pixels, each channel at least INSIDE's (within 2), the brightest
        of them white (each channel within 2).
    road_frame_check.py shadow BEFORE_PNG AFTER_PNG BACKGROUND LIT=X,Y SHADOW=X,Y
        Two pixels of a lit floor, before and after a shadow falls on one of them: in BEFORE_PNG
        both are lit (neither BACKGROUND nor black) and equal (each channel within 2); in AFTER_PNG
        the LIT pixel is unchanged (within 2) and each channel of the SHADOW pixel is at most a
        quarter of the LIT pixel's.
    road_frame_check.py particles WITH_PNG WITHOUT_PNG EMITTER=X,Y PLANE=X,Y SPRITE=H [BELOW]
        Particles rising from the emitter's pixel position to a kill plane's, drawn in WITH_PNG and
        not in WITHOUT_PNG (pictures of one size), sprites of H pixels' half width: at least 30
        pixels differ by more than 1 in a channel, every one of them within H (and 2) of the
        emitter's column and between the plane's row and the emitter's, H (and 2) beyond each, and
        the most common colour of those pixels is (255, 0, 0) (each channel within 2). Prints the
        top row of the differing pixels. With BELOW, no differing pixel lies higher than H (and 2)
        above the plane's row (a sprite whose centre the plane stopped).

Prints the first fault and exits with 1; exits with 0 when the picture is as described.
"""

import math
import struct
import sys
import zlib

TOLERANCE = 2


def read_png(path):
    """The picture's width, height and rows of (r, g, b) tuples (8-bit RGB or RGBA only)."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos = 8
    width = height = channels = None
    compressed = b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if depth != 8 or colour not in (2, 6) or interlace != 0:
                raise ValueError(f"unsupported PNG form: depth {depth}, colour type {colour}, interlace {interlace}")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            compressed += body
        elif kind == b"IEND":
            break
    if width is None:
        raise ValueError("no IHDR chunk")
    raw = zlib.decompress(compressed)
    stride = width * channels
    if len(raw) != height * (stride + 1):
        raise ValueError(f"{len(raw)} bytes of pixels for {width} x {height}")
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            upper_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - upper_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - upper_left)
                predictor = left if pa <= pb and pa <= pc else (up if pb <= pc else upper_left)
                line[i] = (line[i] + predictor) & 0xFF
            elif kind != 0:
                raise ValueError(f"row {y} has filter {kind}")
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def numbers(text, count, kind=int):
    values = [kind(v) for v in text.split(",")]
    if len(values) != count:
        raise ValueError(f"'{text}' is not {count} numbers")
    return values


EDGE = 2
SKIP = "skip"


def pixel_box(corners, width, height, grow):
    """The pixels (x0, y0, x1, y1, ends exclusive) whose centres lie in the rectangle of the two
    corners (fractions of the picture) grown by `grow` pixels on each side."""
    x0, y0, x1, y1 = corners
    left, right = sorted((x0 * width, x1 * width))
    top, bottom = sorted((y0 * height, y1 * height))
    return (max(0, math.ceil(left - grow - 0.5)), max(0, math.ceil(top - grow - 0.5)),
            min(width, math.floor(right + grow - 0.5) + 1), min(height, math.floor(bottom + grow - 0.5) + 1))


def quad(text):
    values = text.split(",")
    if len(values) != 7:
        raise ValueError(f"'{text}' is not four corner fractions and a colour")
    return [float(v) for v in values[:4]] + [int(v) for v in values[4:]]


def probe(text):
    """A probe's pixel and its colour, None for the background."""
    values = text.split(",")
    if len(values) == 3 and values[2] == "background":
        return int(values[0]), int(values[1]), None
    if len(values) != 5:
        raise ValueError(f"'{text}' is not a pixel and a colour or 'background'")
    x, y, r, g, b = (int(v) for v in values)
    return x, y, (r, g, b)


def check_probes(rows, width, height, background, probes):
    for x, y, colour in probes:
        if not (0 <= x < width and 0 <= y < height):
            return f"the probe ({x}, {y}) lies outside the {width} x {height} picture"
        pixel = rows[y][x]
        if colour is None and pixel != tuple(background):
            return f"probe ({x}, {y}) is {pixel}, not the background {tuple(background)}"
        if colour is not None and any(abs(p - w) > TOLERANCE for p, w in zip(pixel, colour)):
            return f"probe ({x}, {y}) is {pixel}, not {colour} within {TOLERANCE}"
    return None


def check(path, background, cursors, quads=(), skips=(), probes=()):
    width, height, rows = read_png(path)
    if all(pixel == (0, 0, 0) for row in rows for pixel in row):
        return "the picture is black"
    fault = check_probes(rows, width, height, background, probes)
    if fault is not None:
        return fault
    inside = [[None] * width for _ in range(height)]
    for corners in skips:
        x0, y0, x1, y1 = pixel_box(corners, width, height, 0)
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside[y][x] = SKIP
    for *corners, r, g, b in quads:
        x0, y0, x1, y1 = pixel_box(corners, width, height, EDGE)
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside[y][x] = SKIP
        x0, y0, x1, y1 = pixel_box(corners, width, height, -EDGE)
        if x0 >= x1 or y0 >= y1:
            return f"the quad {corners} has no pixel {EDGE} inside its edges"
        for y in range(y0, y1):
            for x in range(x0, x1):
                inside[y][x] = (r, g, b)
    for x0, y0, size, *colour in cursors:
        if x0 < 0 or y0 < 0 or x0 + size > width or y0 + size > height:
            return f"the cursor square at ({x0}, {y0}) of {size} does not fit the {width} x {height} picture"
        for y in range(y0, y0 + size):
            for x in range(x0, x0 + size):
                inside[y][x] = tuple(colour)
    for y in range(height):
        for x in range(width):
            pixel = rows[y][x]
            wanted = inside[y][x]
            if wanted == SKIP:
                continue
            if wanted is None and pixel != tuple(background):
                return f"pixel ({x}, {y}) is {pixel}, outside the cursors, not the background {tuple(background)}"
            if wanted is not None and any(abs(p - w) > TOLERANCE for p, w in zip(pixel, wanted)):
                return f"pixel ({x}, {y}) is {pixel}, in a cursor square or quad, not its colour {wanted} within {TOLERANCE}"
    return None


def one_colour(path):
    """The colour of a picture of one colour, or the fault."""
    _, _, rows = read_png(path)
    colours = {pixel for row in rows for pixel in row}
    if len(colours) != 1:
        return None, f"{len(colours)} colours, not one"
    colour = colours.pop()
    if colour == (0, 0, 0):
        return None, "the picture is black"
    return colour, None


def drawn(path, background):
    """None when the picture has more than one colour and BACKGROUND is the most common; else the fault."""
    _, _, rows = read_png(path)
    counts = {}
    for row in rows:
        for pixel in row:
            counts[pixel] = counts.get(pixel, 0) + 1
    if len(counts) == 1:
        return f"the picture is of one colour, {next(iter(counts))}"
    common = max(counts, key=counts.get)
    if common != tuple(background):
        return f"its most common colour is {common}, not the background {tuple(background)}"
    return None


def shadow(before_path, after_path, background, lit, shadowed):
    """None when the lit pixel keeps its colour and the shadowed one darkens as described; else the fault."""
    pictures = []
    for path in (before_path, after_path):
        width, height, rows = read_png(path)
        for x, y in (lit, shadowed):
            if not (0 <= x < width and 0 <= y < height):
                return f"the pixel ({x}, {y}) lies outside the {width} x {height} picture {path}"
        pictures.append((rows[lit[1]][lit[0]], rows[shadowed[1]][shadowed[0]]))
    (lit_before, shadow_before), (lit_after, shadow_after) = pictures
    for name, pixel in (("lit", lit_before), ("shadow", shadow_before)):
        if pixel == tuple(background) or pixel == (0, 0, 0):
            return f"the {name} pixel {pixel} shows no lit floor"
    if any(abs(a - b) > TOLERANCE for a, b in zip(lit_before, shadow_before)):
        return f"the shadow pixel {shadow_before} differs from the lit pixel {lit_before} (a shadow too early?)"
    if any(abs(a - b) > TOLERANCE for a, b in zip(lit_before, lit_after)):
        return f"{after_path}: the lit pixel changed from {lit_before} to {lit_after}"
    if any(4 * s > l for s, l in zip(shadow_after, lit_after)):
        return f"{after_path}: the shadow pixel {shadow_after} is not at most a quarter of the lit pixel {lit_after}"
    return None


GLYPH_PIXELS = 150


def box(with_path, without_path, point, size, bevel, inside):
    """None when WITH_PNG differs from WITHOUT_PNG by the text box described; else the fault."""
    width, height, drawn_rows = read_png(with_path)
    other_width, other_height, plain_rows = read_png(without_path)
    if (width, height) != (other_width, other_height):
        return f"the pictures differ in size: {width} x {height} and {other_width} x {other_height}"
    differing = [(x, y) for y in range(height) for x in range(width)
                 if any(abs(a - b) > 1 for a, b in zip(drawn_rows[y][x], plain_rows[y][x]))]
    if not differing:
        return f"the picture equals {without_path}: no box was drawn"
    # Where the box should be, and every differing pixel near it.
    left, top = point[0] - size[0] / 2, point[1] - size[1] / 2
    right, bottom = left + size[0], top + size[1]
    for x, y in differing:
        if x + 0.5 < left - TOLERANCE or x + 0.5 > right + TOLERANCE or \
                y + 0.5 < top - TOLERANCE or y + 0.5 > bottom + TOLERANCE:
            return f"pixel ({x}, {y}) differs outside the {size[0]} x {size[1]} box around {tuple(point)}"
    x0, x1 = min(x for x, _ in differing), max(x for x, _ in differing) + 1
    y0, y1 = min(y for _, y in differing), max(y for _, y in differing) + 1
    if abs((x1 - x0) - size[0]) > TOLERANCE or abs((y1 - y0) - size[1]) > TOLERANCE:
        return f"the differing pixels make a {x1 - x0} x {y1 - y0} box, not {size[0]} x {size[1]}"
    centre = ((x0 + x1) / 2, (y0 + y1) / 2)
    if abs(centre[0] - point[0]) > TOLERANCE or abs(centre[1] - point[1]) > TOLERANCE:
        return f"the box is centred on {centre}, not on {tuple(point)}"
    differs = set(differing)
    glyphs = []
    for y in range(y0, y1):
        for x in range(x0, x1):
            # The cut corners: within the bevel of two edges at once.
            if min(x - x0, x1 - 1 - x) + min(y - y0, y1 - 1 - y) < bevel + TOLERANCE:
                continue
            pixel = drawn_rows[y][x]
            if (x, y) not in differs:
                return f"pixel ({x}, {y}) in the box does not differ: {pixel}"
            if all(abs(p - w) <= TOLERANCE for p, w in zip(pixel, inside)):
                continue
            if any(p < w - TOLERANCE for p, w in zip(pixel, inside)):
                return f"pixel ({x}, {y}) in the box is {pixel}, neither {tuple(inside)} nor a glyph over it"
            glyphs.append(pixel)
    if len(glyphs) < GLYPH_PIXELS:
        return f"{len(glyphs)} glyph pixels in the box, fewer than {GLYPH_PIXELS}"
    brightest = max(glyphs, key=sum)
    if any(abs(p - 255) > TOLERANCE for p in brightest):
        return f"the brightest glyph pixel is {brightest}, not white"
    return None


PARTICLE_PIXELS = 30
PARTICLE_RED = (255, 0, 0)


def particles(with_path, without_path, emitter, plane, sprite, below):
    """(top row, None) when WITH_PNG differs from WITHOUT_PNG by particles as described; else (None, fault)."""
    width, height, drawn_rows = read_png(with_path)
    other_width, other_height, plain_rows = read_png(without_path)
    if (width, height) != (other_width, other_height):
        return None, f"the pictures differ in size: {width} x {height} and {other_width} x {other_height}"
    differing = [(x, y) for y in range(height) for x in range(width)
                 if any(abs(a - b) > 1 for a, b in zip(drawn_rows[y][x], plain_rows[y][x]))]
    if len(differing) < PARTICLE_PIXELS:
        return None, f"{len(differing)} pixels differ from {without_path}, fewer than {PARTICLE_PIXELS}"
    reach = sprite + TOLERANCE
    top_limit = min(plane[1], emitter[1]) - reach
    bottom_limit = max(plane[1], emitter[1]) + reach
    for x, y in differing:
        centre_x, centre_y = x + 0.5, y + 0.5
        if abs(centre_x - emitter[0]) > reach:
            return None, f"pixel ({x}, {y}) differs, more than {reach} from the emitter's column {emitter[0]}"
        if centre_y < top_limit or centre_y > bottom_limit:
            return None, f"pixel ({x}, {y}) differs outside the rows {top_limit} to {bottom_limit}"
        if below and centre_y < plane[1] - reach:
            return None, f"pixel ({x}, {y}) differs, above the plane's row {plane[1]} by more than {reach}"
    counts = {}
    for x, y in differing:
        counts[drawn_rows[y][x]] = counts.get(drawn_rows[y][x], 0) + 1
    common = max(counts, key=counts.get)
    if any(abs(c - r) > TOLERANCE for c, r in zip(common, PARTICLE_RED)):
        return None, f"the most common differing colour is {common}, not {PARTICLE_RED} within {TOLERANCE}"
    return min(y for _, y in differing), None


def main(argv):
    if len(argv) < 3 or argv[1] not in ("background", "drawn", "cursors", "shadow", "box", "particles") or \
            (argv[1] in ("drawn", "cursors") and len(argv) < 4) or (argv[1] == "shadow" and len(argv) != 7) or \
            (argv[1] == "box" and len(argv) != 8) or (argv[1] == "particles" and len(argv) not in (7, 8)):
        print(__doc__.strip(), file=sys.stderr)
        return 1
    try:
        if argv[1] == "background":
            colour, fault = one_colour(argv[2])
            if colour is not None:
                print(",".join(str(c) for c in colour))
        elif argv[1] == "shadow":
            named = dict(text.split("=", 1) for text in argv[5:] if "=" in text)
            if sorted(named) != ["LIT", "SHADOW"]:
                raise ValueError("shadow takes LIT=X,Y and SHADOW=X,Y")
            fault = shadow(argv[2], argv[3], numbers(argv[4], 3), numbers(named["LIT"], 2), numbers(named["SHADOW"], 2))
        elif argv[1] == "box":
            named = dict(text.split("=", 1) for text in argv[4:] if "=" in text)
            if sorted(named) != ["BEVEL", "INSIDE", "POINT", "SIZE"]:
                raise ValueError("box takes POINT=X,Y SIZE=W,H BEVEL=N and INSIDE=R,G,B")
            fault = box(argv[2], argv[3], numbers(named["POINT"], 2, float), numbers(named["SIZE"], 2, float),
                        float(named["BEVEL"]), numbers(named["INSIDE"], 3))
        elif argv[1] == "particles":
            named = dict(text.split("=", 1) for text in argv[4:] if "=" in text)
            flags = [text for text in argv[4:] if "=" not in text]
            if sorted(named) != ["EMITTER", "PLANE", "SPRITE"] or flags not in ([], ["BELOW"]):
                raise ValueError("particles takes EMITTER=X,Y PLANE=X,Y SPRITE=H and perhaps BELOW")
            top, fault = particles(argv[2], argv[3], numbers(named["EMITTER"], 2, float),
                                   numbers(named["PLANE"], 2, float), float(named["SPRITE"]), flags == ["BELOW"])
            if top is not None:
                print(top)
        elif argv[1] == "drawn":
            fault = drawn(argv[2], numbers(argv[3], 3))
        else:
            background = numbers(argv[3], 3)
            rest = argv[4:]
            cursors = [numbers(text, 6) for text in rest if "=" not in text]
            quads = [quad(text[5:]) for text in rest if text.startswith("quad=")]
            skips = [numbers(text[5:], 4, float) for text in rest if text.startswith("skip=")]
            probes = [probe(text[6:]) for text in rest if text.startswith("probe=")]
            if any("=" in text and not text.startswith(("quad=", "skip=", "probe=")) for text in rest):
                raise ValueError("only quad=, skip= and probe= are named arguments")
            fault = check(argv[2], background, cursors, quads, skips, probes)
    except (OSError, ValueError, zlib.error) as error:
        fault = str(error)
    if fault is not None:
        print(f"{argv[2]}: {fault}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/env python3
"""Draws the library's three pictures as RGBA PNG files (8 bits per channel,
no pHYs chunk, so GDI+ draws them at their pixel size):

    silent_picture.png   64 x 64   a dark cog wheel with a green circular arrow
    side_panel_100.png  126 x 350  the side picture, designed for 100 %
    side_panel_200.png  252 x 700  the same picture drawn for 200 %

Both side pictures are drawn from one description in units of the 100 %
picture, so the 200 % one is the same artwork at twice the detail, not an
enlargement. Edges are smoothed by each pixel's distance to the shape.
Run it again after changing the drawing:
    python3 resources/images/make_images.py resources/images
"""
import math
import os
import struct
import sys
import zlib


# ---------------------------------------------------------------- PNG file

def png_bytes(width, height, pixels):
    """A PNG of RGBA rows; `pixels` is a list of rows of (r, g, b, a)."""
    raw = bytearray()
    previous = bytes(width * 4)
    for row in pixels:
        line = bytes(channel for pixel in row for channel in pixel)
        # Filter "up" suits the gradients; "none" the flat first row.
        up = bytes((line[i] - previous[i]) & 0xFF for i in range(len(line)))
        if sum(min(b, 256 - b) for b in up) < sum(min(b, 256 - b) for b in line):
            raw += b"\x02" + up
        else:
            raw += b"\x00" + line
        previous = line

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ------------------------------------------------------- shapes and colour

def coverage(distance, pixel):
    """How much of a pixel lies inside a shape whose signed distance (in
    picture units, negative inside) is `distance`; `pixel` is the size of
    one pixel in those units."""
    return min(1.0, max(0.0, 0.5 - distance / pixel))


def over(base, colour, alpha):
    """`colour` with `alpha` laid over `base` (straight alpha, 0..1)."""
    br, bg, bb, ba = base
    cr, cg, cb = colour
    out_a = alpha + ba * (1 - alpha)
    if out_a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    mix = lambda c, b: (c * alpha + b * ba * (1 - alpha)) / out_a
    return (mix(cr, br), mix(cg, bg), mix(cb, bb), out_a)


def cog_distance(x, y, cx, cy, radius, teeth=8):
    """A cog wheel: a ring whose outer edge carries `teeth` teeth. The
    tooth tips reach `radius`; the hole is a third of it."""
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    root = radius * 0.78
    phase = (math.atan2(dy, dx) * teeth / (2 * math.pi) + 0.25) % 1.0
    # Trapezoid teeth: flat tops, sloped flanks.
    edge = abs(phase - 0.5)
    if edge < 0.17:
        lift = 1.0
    elif edge < 0.29:
        lift = (0.29 - edge) / 0.12
    else:
        lift = 0.0
    outer = r - (root + (radius - root) * lift)
    inner = radius * 0.34 - r
    return max(outer, inner)


def arc_arrow_distance(x, y, cx, cy, radius, width, start, sweep, head):
    """A circular arrow: a band of `width` around the circle of `radius`,
    from angle `start` over `sweep` radians (counter-clockwise on screen,
    where y grows downward), ending in a head `head` times the band wide."""
    dx, dy = x - cx, y - cy
    r = math.hypot(dx, dy)
    angle = (-math.atan2(dy, dx) - start) % (2 * math.pi)
    half = width / 2
    if angle <= sweep:
        band = abs(r - radius) - half
    else:
        # Beyond the ends: the distance to the nearer end's square cap.
        ends = []
        for a in (start, start + sweep):
            ex, ey = cx + radius * math.cos(a), cy - radius * math.sin(a)
            ends.append(math.hypot(x - ex, y - ey) - half)
        band = min(ends)
    # The head: a triangle whose base lies across the band at the end and
    # whose tip points along the direction of travel.
    end = start + sweep
    nx, ny = math.cos(end), -math.sin(end)        # outward
    tx, ty = -math.sin(end), -math.cos(end)       # direction of travel
    bx, by = cx + radius * nx, cy + radius * ny   # middle of the base
    hw = half * head
    length = hw * 1.15
    corners = [(bx + nx * hw, by + ny * hw), (bx + tx * length, by + ty * length),
               (bx - nx * hw, by - ny * hw)]
    tri = triangle_distance(x, y, corners)
    return min(band, tri)


def triangle_distance(x, y, corners):
    """Signed distance (approximately, by the edges' half-planes) to a
    triangle given in either winding."""
    (x0, y0), (x1, y1), (x2, y2) = corners
    area = (x1 - x0) * (y2 - y0) - (y1 - y0) * (x2 - x0)
    sign = 1 if area > 0 else -1
    worst = -1e9
    for (ax, ay), (bx, by) in ((corners[0], corners[1]), (corners[1], corners[2]), (corners[2], corners[0])):
        ex, ey = bx - ax, by - ay
        length = math.hypot(ex, ey)
        # Positive on the outer side of this edge.
        d = sign * ((x - ax) * ey - (y - ay) * ex) / length
        worst = max(worst, d)
    return worst


def circle_distance(x, y, cx, cy, radius):
    return math.hypot(x - cx, y - cy) - radius


def lerp(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def to_bytes(colour):
    r, g, b, a = colour
    return (round(r), round(g), round(b), round(a * 255))


# ---------------------------------------------------------------- pictures

COG = (52, 58, 66)          # dark slate
COG_EDGE = (30, 34, 40)
GREEN = (46, 160, 82)
GREEN_DARK = (30, 120, 60)


def emblem(colour, x, y, cx, cy, size, pixel, cog, arrow, cog_edge=None, arrow_edge=None):
    """The cog wheel inside a circular arrow, `size` across, laid over
    `colour`."""
    scale = size / 64.0
    d_cog = cog_distance(x, y, cx, cy, 17.5 * scale)
    if cog_edge is not None:
        colour = over(colour, cog_edge, coverage(d_cog - 0.9 * scale, pixel))
    colour = over(colour, cog, coverage(d_cog, pixel))
    d_arrow = arc_arrow_distance(x, y, cx, cy, 25.5 * scale, 5.2 * scale,
                                 math.radians(110), math.radians(290), 2.1)
    if arrow_edge is not None:
        colour = over(colour, arrow_edge, coverage(d_arrow - 0.8 * scale, pixel))
    colour = over(colour, arrow, coverage(d_arrow, pixel))
    return colour


def silent_picture():
    size = 64
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            x, y = px + 0.5, py + 0.5
            colour = emblem((0.0, 0.0, 0.0, 0.0), x, y, 32, 32, 64, 1.0,
                            COG, GREEN, cog_edge=COG_EDGE, arrow_edge=GREEN_DARK)
            row.append(to_bytes(colour))
        rows.append(row)
    return size, size, rows


def side_panel(scale):
    """The side picture in units of the 100 % picture (126 x 350)."""
    width, height = 126 * scale, 350 * scale
    pixel = 1.0 / scale
    top = (38, 84, 128)
    bottom = (118, 170, 204)
    hill_far = (150, 194, 222)
    hill_near = (196, 222, 238)
    rows = []
    for py in range(height):
        row = []
        for px in range(width):
            x, y = (px + 0.5) * pixel, (py + 0.5) * pixel
            t = y / 350.0
            colour = lerp(top, bottom, t * t * (3 - 2 * t)) + (1.0,)
            # A soft glow behind the emblem.
            glow = max(0.0, 1.0 - circle_distance(x, y, 63, 112, 0) / 70.0)
            colour = over(colour, (255, 255, 255), 0.16 * glow * glow)
            # Two gentle hills at the foot of the picture.
            far = 292 - 14 * math.sin(x / 126.0 * math.pi * 1.2 + 0.4)
            colour = over(colour, hill_far, 0.55 * coverage(far - y, pixel))
            near = 318 - 10 * math.sin(x / 126.0 * math.pi * 0.9 + 2.2)
            colour = over(colour, hill_near, 0.6 * coverage(near - y, pixel))
            # The emblem, light on the blue.
            colour = emblem(colour, x, y, 63, 112, 86, pixel, (244, 248, 251), (150, 224, 160))
            row.append(to_bytes(colour))
        rows.append(row)
    return width, height, rows


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    pictures = {
        "silent_picture.png": silent_picture(),
        "side_panel_100.png": side_panel(1),
        "side_panel_200.png": side_panel(2),
    }
    for name, (width, height, rows) in pictures.items():
        with open(os.path.join(folder, name), "wb") as out:
            out.write(png_bytes(width, height, rows))


if __name__ == "__main__":
    main()

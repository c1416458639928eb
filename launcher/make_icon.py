#!/usr/bin/env python3
"""Writes Launcher.ico: the launcher's icon, a white arrow pointing down into
a tray on a blue rounded square, at 16, 32 and 48 pixels (32-bit BGRA
bitmaps with their AND masks). Run it again after changing the drawing:
    python3 launcher/make_icon.py launcher/Launcher.ico
"""
import struct
import sys


def pixel(size, x, y):
    """The colour (b, g, r, a) of pixel (x, y), y counted from the top."""
    u = (x + 0.5) / size
    v = (y + 0.5) / size
    # Rounded square.
    r = 0.18
    dx = max(abs(u - 0.5) - (0.5 - r - 0.03), 0)
    dy = max(abs(v - 0.5) - (0.5 - r - 0.03), 0)
    if dx * dx + dy * dy > r * r:
        return (0, 0, 0, 0)
    white = (255, 255, 255, 255)
    # Arrow: a shaft and a head pointing down.
    if abs(u - 0.5) < 0.09 and 0.18 < v < 0.52:
        return white
    if 0.45 <= v < 0.70 and abs(u - 0.5) < (0.70 - v) * 1.1:
        return white
    # Tray.
    if 0.74 < v < 0.82 and 0.22 < u < 0.78:
        return white
    if 0.62 < v < 0.82 and (0.22 < u < 0.30 or 0.70 < u < 0.78):
        return white
    shade = int(40 * v)
    return (200 - shade, 110 - shade // 2, 30, 255)


def image(size):
    rows = []
    for y in reversed(range(size)):  # bitmaps are stored bottom-up
        rows.append(b"".join(bytes(pixel(size, x, y)) for x in range(size)))
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = b""
    for y in reversed(range(size)):
        row = bytearray(mask_row)
        for x in range(size):
            if pixel(size, x, y)[3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += bytes(row)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def main(path):
    sizes = [16, 32, 48]
    images = [image(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    with open(path, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Launcher.ico")

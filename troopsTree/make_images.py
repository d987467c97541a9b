#!/usr/bin/env python3
"""Draws the three tree icons of the troop tree page (open.gif, close.gif, dian.gif).

Run by hand when the icons change; the GIF files it writes are kept in the repository, so
the build needs no Python. Each icon is 11 x 11 pixels, four colours, the first one
transparent.
"""
import os
import struct

SIZE = 11
PALETTE = [(255, 255, 255), (128, 128, 128), (32, 64, 128), (224, 232, 244)]


def box(sign):
    """A grey box with a light inside and a minus (sign '-') or a plus (sign '+')."""
    px = [[0] * SIZE for _ in range(SIZE)]
    for i in range(1, SIZE - 1):
        px[1][i] = px[SIZE - 2][i] = px[i][1] = px[i][SIZE - 2] = 1
    for y in range(2, SIZE - 2):
        for x in range(2, SIZE - 2):
            px[y][x] = 3
    mid = SIZE // 2
    for i in range(3, SIZE - 3):
        px[mid][i] = 2
        if sign == '+':
            px[i][mid] = 2
    return px


def dot():
    """A small filled dot for a troop without upgrades."""
    px = [[0] * SIZE for _ in range(SIZE)]
    mid = SIZE // 2
    for y in range(SIZE):
        for x in range(SIZE):
            if (x - mid) ** 2 + (y - mid) ** 2 <= 5:
                px[y][x] = 2
    return px


def lzw_literals(pixels, min_code_size=2):
    """LZW data that sends every pixel as a literal code, with a clear code before the code
    table could grow past the starting code width, so no compression logic is needed."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    width = min_code_size + 1
    codes = []
    for i, p in enumerate(pixels):
        if i % 2 == 0:
            codes.append(clear)
        codes.append(p)
    codes.append(end)
    out, acc, nbits = bytearray(), 0, 0
    for c in codes:
        acc |= c << nbits
        nbits += width
        while nbits >= 8:
            out.append(acc & 0xFF)
            acc >>= 8
            nbits -= 8
    if nbits:
        out.append(acc & 0xFF)
    return bytes(out)


def gif(px):
    flat = [v for row in px for v in row]
    data = lzw_literals(flat)
    b = bytearray(b'GIF89a')
    b += struct.pack('<HHBBB', SIZE, SIZE, 0x81, 0, 0)  # global table of 4 colours
    for r, g, bl in PALETTE:
        b += bytes((r, g, bl))
    b += bytes((0x21, 0xF9, 4, 1, 0, 0, 0, 0))  # colour 0 transparent
    b += b',' + struct.pack('<HHHHB', 0, 0, SIZE, SIZE, 0)
    b += bytes((2,))
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        b += bytes((len(chunk),)) + chunk
    b += b'\x00;'
    return bytes(b)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, px in (('open.gif', box('-')), ('close.gif', box('+')), ('dian.gif', dot())):
        with open(os.path.join(here, name), 'wb') as f:
            f.write(gif(px))


if __name__ == '__main__':
    main()

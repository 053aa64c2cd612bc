#!/usr/bin/env python3
"""Writes the background images that display elements may use (app/resources/images).

  make_backgrounds.py <images folder>

Each image is a small seamless tile: a base colour, a soft grain made of wrapped value noise
and, for some, fibres or veins. The same seed always gives the same bytes, so the committed
files can be made again and compared.
"""
import math
import os
import random
import struct
import sys
import zlib

SIZE = 64

# id, file name, base colour (r, g, b), grain strength, streak direction (None, 'h', 'v', 'd')
TILES = [
    (1001, 'steel', (128, 128, 128), 14, 'h'),
    (1002, 'parchment', (255, 251, 226), 12, None),
    (1003, 'paper', (252, 252, 250), 5, None),
    (1004, 'manuscript', (253, 252, 246), 6, 'v'),
    (1005, 'linen', (240, 236, 224), 10, 'd'),
    (1006, 'marble', (214, 226, 240), 16, None),
    (1007, 'felt', (200, 226, 200), 12, None),
]


def noise_grid(rng, cells):
    return [[rng.random() for _ in range(cells)] for _ in range(cells)]


def smooth(t):
    return t * t * (3 - 2 * t)


def sample(grid, cells, x, y):
    """Wrapped bilinear value noise at (x, y) in tile pixels: the tile repeats seamlessly."""
    fx = x * cells / SIZE
    fy = y * cells / SIZE
    x0, y0 = int(fx) % cells, int(fy) % cells
    x1, y1 = (x0 + 1) % cells, (y0 + 1) % cells
    tx, ty = smooth(fx - int(fx)), smooth(fy - int(fy))
    top = grid[y0][x0] * (1 - tx) + grid[y0][x1] * tx
    bottom = grid[y1][x0] * (1 - tx) + grid[y1][x1] * tx
    return top * (1 - ty) + bottom * ty


def tile(seed, base, strength, streaks):
    rng = random.Random(seed)
    coarse, fine = noise_grid(rng, 4), noise_grid(rng, 16)
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter: none
        for x in range(SIZE):
            value = 0.6 * sample(coarse, 4, x, y) + 0.4 * sample(fine, 16, x, y) - 0.5
            if streaks == 'h':
                value += 0.35 * math.sin(2 * math.pi * (y * 8 / SIZE + 0.3 * sample(coarse, 4, x, y)))
            elif streaks == 'v':
                value += 0.25 * math.sin(2 * math.pi * (x * 4 / SIZE))
            elif streaks == 'd':
                value += 0.3 * math.sin(2 * math.pi * ((x + y) * 8 / SIZE))
            value += (rng.random() - 0.5) * 0.3
            for channel in base:
                row.append(max(0, min(255, int(round(channel + value * strength)))))
        rows.append(bytes(row))
    return b''.join(rows)


def png(pixels):
    def chunk(kind, data):
        body = kind + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xFFFFFFFF)
    header = struct.pack('>IIBBBBB', SIZE, SIZE, 8, 2, 0, 0, 0)
    return b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(pixels, 9)) + chunk(b'IEND', b'')


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = sys.argv[1]
    for image_id, name, base, strength, streaks in TILES:
        with open(os.path.join(folder, f'{image_id}_{name}.png'), 'wb') as out:
            out.write(png(tile(image_id, base, strength, streaks)))
    return 0


if __name__ == '__main__':
    sys.exit(main())

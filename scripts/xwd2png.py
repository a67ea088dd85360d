#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Turns an X window dump (xwd, ZPixmap, true or direct colour, 16/24/32
bits per pixel) into an RGB PNG, with nothing but the standard library.

Usage: xwd2png.py IN.xwd OUT.png
"""
import struct
import sys
import zlib

HEADER_FIELDS = (
    "header_size file_version pixmap_format pixmap_depth pixmap_width "
    "pixmap_height xoffset byte_order bitmap_unit bitmap_bit_order bitmap_pad "
    "bits_per_pixel bytes_per_line visual_class red_mask green_mask blue_mask "
    "bits_per_rgb colormap_entries ncolors window_width window_height window_x "
    "window_y window_bdrwidth"
).split()
ZPIXMAP = 2
TRUE_COLOR, DIRECT_COLOR = 4, 5
COLOR_SIZE = 12  # pixel CARD32, red/green/blue CARD16, flags and pad


def channel(mask):
    """The shift and the largest value of a colour mask."""
    shift = (mask & -mask).bit_length() - 1
    return shift, mask >> shift


def read_xwd(data):
    """The width, height and RGB rows of an xwd file's contents."""
    if len(data) < 4 * len(HEADER_FIELDS):
        raise ValueError("too short for an xwd header")
    h = dict(zip(HEADER_FIELDS, struct.unpack_from(">%dI" % len(HEADER_FIELDS), data)))
    if h["file_version"] != 7:
        raise ValueError("not an xwd file of version 7")
    if h["pixmap_format"] != ZPIXMAP or h["visual_class"] not in (TRUE_COLOR, DIRECT_COLOR):
        raise ValueError("only ZPixmap dumps of a true or direct colour visual are read")
    bpp = h["bits_per_pixel"]
    if bpp not in (16, 24, 32):
        raise ValueError("%d bits per pixel are not read" % bpp)
    width, height, stride = h["pixmap_width"], h["pixmap_height"], h["bytes_per_line"]
    start = h["header_size"] + h["ncolors"] * COLOR_SIZE
    if len(data) < start + stride * height:
        raise ValueError("the image data is cut short")
    order = "little" if h["byte_order"] == 0 else "big"
    step = bpp // 8
    masks = [channel(h[m]) for m in ("red_mask", "green_mask", "blue_mask")]
    rows = []
    for y in range(height):
        line = data[start + y * stride:start + y * stride + width * step]
        out = bytearray(width * 3)
        for x in range(width):
            pixel = int.from_bytes(line[x * step:(x + 1) * step], order)
            for c, (shift, top) in enumerate(masks):
                out[x * 3 + c] = ((pixel >> shift) & top) * 255 // top if top else 0
        rows.append(bytes(out))
    return width, height, rows


def png(width, height, rows):
    """An 8-bit RGB PNG of the rows."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body
                + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    raw = b"".join(b"\0" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n"
            + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9))
            + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 3:
        sys.stderr.write("usage: xwd2png.py IN.xwd OUT.png\n")
        return 2
    with open(argv[1], "rb") as f:
        data = f.read()
    try:
        image = read_xwd(data)
    except ValueError as e:
        sys.stderr.write("xwd2png: %s: %s\n" % (argv[1], e))
        return 1
    with open(argv[2], "wb") as f:
        f.write(png(*image))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

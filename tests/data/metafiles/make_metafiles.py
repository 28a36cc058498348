#!/usr/bin/env python3
"""Writes the metafile fixtures: shapes.wmf (a placeable Windows metafile) and
shapes.emf (an enhanced metafile). Each is 96 x 64 pixels at 96 dots per inch
and holds one filled rectangle over the whole picture with an ellipse inside:
green with a yellow ellipse in the WMF, blue with a white ellipse in the EMF,
so that a picture export shows which one was drawn where.

Run: /usr/bin/python3 make_metafiles.py (writes next to this script)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 96, 64


def colorref(r, g, b):
    return r | (g << 8) | (b << 16)


def wmf_record(function, *params):
    return struct.pack("<IH", 3 + len(params), function) + struct.pack("<%dH" % len(params), *(p & 0xFFFF for p in params))


def wmf_brush(r, g, b):
    # style BS_SOLID, COLORREF as two words, hatch
    ref = colorref(r, g, b)
    return wmf_record(0x02FC, 0, ref & 0xFFFF, ref >> 16, 0)


def make_wmf():
    records = b"".join([
        wmf_record(0x020B, 0, 0),  # SETWINDOWORG y, x
        wmf_record(0x020C, H, W),  # SETWINDOWEXT height, width
        wmf_brush(0, 160, 0),
        wmf_record(0x012D, 0),  # SELECTOBJECT brush 0
        wmf_record(0x041B, H, W, 0, 0),  # RECTANGLE bottom, right, top, left
        wmf_brush(255, 255, 0),
        wmf_record(0x012D, 1),
        wmf_record(0x0418, H - 16, W - 24, 16, 24),  # ELLIPSE
        wmf_record(0x0000),  # EOF
    ])
    size_words = (18 + len(records)) // 2
    header = struct.pack("<HHHIHIH", 1, 9, 0x0300, size_words, 2, 7, 0)
    placeable = struct.pack("<IHhhhhHI", 0x9AC6CDD7, 0, 0, 0, W, H, 96, 0)
    checksum = 0
    for (word,) in struct.iter_unpack("<H", placeable):
        checksum ^= word
    return placeable + struct.pack("<H", checksum) + header + records


def emf_record(kind, payload):
    return struct.pack("<II", kind, 8 + len(payload)) + payload


def make_emf():
    brush_blue = emf_record(39, struct.pack("<IIII", 1, 0, colorref(0, 0, 200), 0))
    brush_white = emf_record(39, struct.pack("<IIII", 2, 0, colorref(255, 255, 255), 0))
    body = b"".join([
        brush_blue,
        emf_record(37, struct.pack("<I", 1)),  # SELECTOBJECT
        emf_record(43, struct.pack("<iiii", 0, 0, W, H)),  # RECTANGLE
        brush_white,
        emf_record(37, struct.pack("<I", 2)),
        emf_record(42, struct.pack("<iiii", 24, 16, W - 24, H - 16)),  # ELLIPSE
        emf_record(14, struct.pack("<III", 0, 16, 20)),  # EOF
    ])
    records = 1 + 7  # the header and seven records
    total = 108 + len(body)
    # A 96 dpi reference device: 1024 x 768 pixels on 271 x 203 mm.
    header = struct.pack("<II", 1, 108)
    header += struct.pack("<iiii", 0, 0, W - 1, H - 1)  # bounds, device pixels
    header += struct.pack("<iiii", 0, 0, W * 2540 // 96, H * 2540 // 96)  # frame, 0.01 mm
    header += struct.pack("<IIIIHH", 0x464D4520, 0x10000, total, records, 3, 0)
    header += struct.pack("<III", 0, 0, 0)  # no description, no palette
    header += struct.pack("<iiii", 1024, 768, 271, 203)
    header += struct.pack("<III", 0, 0, 0)  # no pixel format, no OpenGL
    header += struct.pack("<ii", 270933, 203200)
    assert len(header) == 108, len(header)
    return header + body


def main():
    with open(os.path.join(HERE, "shapes.wmf"), "wb") as f:
        f.write(make_wmf())
    with open(os.path.join(HERE, "shapes.emf"), "wb") as f:
        f.write(make_emf())


if __name__ == "__main__":
    main()

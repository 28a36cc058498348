#!/usr/bin/env python3
"""Writes the hand-made binary template fixtures byte by byte.

Run from anywhere: python3 tests/data/make_template_bytes.py
Outputs go to tests/data/templates (good files) and tests/data/broken.
The component-stream encoding and the fixed layout of old templates are
spelled out here independently of the C++ writer, so the reader is checked
against bytes that our own writer did not produce.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
GOOD = os.path.join(HERE, "templates")
BROKEN = os.path.join(HERE, "broken")

BAND_NAMES = [
    "PageHeaderBand", "ReportTitleBand", "ColumnHeaderBand", "GroupHeaderBand", "DataBand",
    "GroupTotalsBand", "PageTotalsBand", "TotalsBand", "PageFooterBand", "SubGroup1HeaderBand",
    "SubGroup2HeaderBand", "SubGroup1TotalsBand", "SubGroup2TotalsBand",
]


def i16(v):
    return struct.pack("<h", v)


def u16(v):
    return struct.pack("<H", v)


def i32(v):
    return struct.pack("<i", v)


def f32(v):
    return struct.pack("<f", v)


def ansi(s):
    b = s.encode("cp1252")
    return i32(len(b)) + b


def short(s):
    b = s.encode("utf-8")
    return bytes([len(b)]) + b


# ---- component stream values ----

def v_int(v):
    if -128 <= v <= 127:
        return b"\x02" + struct.pack("<b", v)
    if -32768 <= v <= 32767:
        return b"\x03" + i16(v)
    return b"\x04" + i32(v)


def v_single(v):
    return b"\x0f" + f32(v)


def v_str(s):
    b = s.encode("cp1252")
    if len(b) <= 255:
        return b"\x06" + bytes([len(b)]) + b
    return b"\x0c" + i32(len(b)) + b


def v_wide(s):
    b = s.encode("utf-16-le")
    return b"\x12" + i32(len(b) // 2) + b


def v_ident(s):
    return b"\x07" + short(s)


def v_bool(b):
    return b"\x09" if b else b"\x08"


def component(cls, name, props):
    out = b"TPF0" + short(cls) + short(name)
    for key, value in props:
        out += short(key) + value
    return out + b"\x00\x00"


def with_end(stream, start):
    """End offset (just after the stream) followed by the stream, placed at `start`."""
    return i32(start + 4 + len(stream)) + stream


def stream_template(version, report_props, page_objects, bands):
    out = i32(version) + ansi(" ") + ansi(" ")
    out += with_end(component("TROZedazi", "", report_props), len(out))
    out += i32(len(page_objects))
    for cls, name, props in page_objects:
        out += with_end(component(cls, name, props), len(out))
    for index, band_name in enumerate(BAND_NAMES):
        band_props, objects = bands.get(index, ([(("HeightMM"), v_single(6.0))], []))
        out += with_end(component("TKZBand", band_name, band_props), len(out))
        out += i32(len(objects))
        for cls, name, props in objects:
            out += with_end(component(cls, name, props), len(out))
    return out


def handmade_stream():
    report = [
        ("Description", v_wide("Hand-made stream \u2013 every value tag we read")),
        ("DataSourceType", v_ident("dstList")),
        ("Columns", v_int(2)),
        ("ColumnSpaceMM", v_single(5.0)),
        ("LeftMarginMM", v_single(10.0)),
        ("EngineVersion", v_str("3.0.0.6")),
        ("Format", v_str("Binary")),
        ("Parameters", b"\x0e" + b"\x01" + short("Name") + v_str("Region") + short("DataType")
         + v_int(1) + short("ValuePrompt") + v_bool(False) + b"\x00" + b"\x00"),
    ]
    page = [("TKZLabel", "Watermark", [("LeftMM", v_single(30.0)), ("TopMM", v_single(100.0)),
                                       ("WidthMM", v_single(120.0)), ("HeightMM", v_single(20.0)),
                                       ("Text", v_str("DRAFT")), ("FontSize", v_int(40)),
                                       ("ForegroundColor", v_str("#C0C0C0"))])]
    bands = {
        4: ([("HeightMM", v_single(5.0)), ("AutoStretch", v_bool(True))],
            [("TKZDBText", "Item", [("WidthMM", v_single(80.0)), ("HeightMM", v_single(5.0)),
                                    ("Text", v_str("ListItem")),
                                    ("TextAngle", v_int(300)), ("OnPrint", v_str("x" * 300))])]),
        8: ([("HeightMM", v_single(8.0))],
            [("TKZExpression", "Pages", [("WidthMM", v_single(60.0)), ("HeightMM", v_single(5.0)),
                                         ("Text", v_str("PAGENUMBER")), ("CalcType", v_int(1))])]),
    }
    return stream_template(3006, report, page, bands)


# ---- fixed layout of version 1.4 and earlier ----

def flag(b):
    return i16(1 if b else 0)


def fixed_common(visible, left, top, width, height, brush=0, pen_color=0, frame=0, on_print="",
                 align_to_parent=None):
    out = flag(visible) + f32(left) + f32(top) + f32(width) + f32(height)
    out += i32(brush) + i32(0) + i32(pen_color) + i32(4) + i32(0) + i32(1)
    out += u16(frame) + ansi(on_print)
    if align_to_parent is not None:
        out += flag(align_to_parent)
    return out


def fixed_text(kind, text, font_color=0, align=0, calc_type=None):
    out = flag(False) + flag(False) + flag(False) + flag(False)
    out += i32(1) + i32(10) + i32(1) + i32(font_color) + i32(align) + i32(0) + i32(0) + i32(2)
    if kind == 6:
        out += i32(calc_type or 0)
    out += ansi(text) + ansi("Times New Roman")
    return out


def tiny_bmp():
    width, height = 2, 2
    row = bytes([0, 0, 255, 255, 255, 255]) + b"\x00\x00"  # red, white, padded to 4
    pixels = row * height
    header = b"BM" + struct.pack("<IHHI", 14 + 40 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def fixed_layout(with_trailer=True, margins=(12.0, 12.0, 10.0, 10.0)):
    out = i32(14) + ansi("C:\\Data\\Old") + ansi("SELECT * FROM Orders")
    out += flag(True) + flag(False) + flag(True) + flag(True)
    out += b"".join(f32(m) for m in margins)
    out += flag(False) + i32(0) + i32(1) + f32(0.0)
    out += ansi("CustomerID") + ansi("") + ansi("Orders by customer   ")
    # page-level objects: one shape
    out += i32(1)
    out += i32(3) + i32(1) + fixed_common(True, 5, 5, 20, 10, brush=12, pen_color=4)
    bands = []
    for index in range(9):
        objects = []
        if index == 1:
            objects.append(i32(4) + fixed_text(4, "Orders", font_color=4, align=2)
                           + fixed_common(True, 0, 1, 60, 8, align_to_parent=True))
            objects.append(i32(1) + flag(True) + flag(False) + ansi("(2 x 2)") + tiny_bmp()
                           + fixed_common(True, 150, 0, 10, 10))
        if index == 4:
            objects.append(i32(5) + fixed_text(5, "OrderID")
                           + fixed_common(True, 0, 0, 30, 5, frame=15, align_to_parent=False))
            objects.append(i32(6) + fixed_text(6, "SUM(Amount)", font_color=9, calc_type=2)
                           + fixed_common(True, 40, 0, 30, 5, brush=3, align_to_parent=False))
            objects.append(i32(2) + flag(False) + flag(True) + ansi("Photo")
                           + fixed_common(True, 80, 0, 20, 20))
        visible = index in (1, 2, 4, 8)
        band = flag(visible) + flag(index == 4) + flag(False) + flag(index != 0)
        band += i32(0) + f32(7.0 if index != 1 else 12.0) + u16(0)
        band += i32(4) + i32(0) + i32(1) + i32(0)
        band += i32(len(objects)) + b"".join(objects)
        bands.append(band)
    out += b"".join(bands)
    if with_trailer:
        for index in range(9):
            out += flag(index == 3) + flag(index != 1)
    return out


def write(folder, name, data):
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def main():
    write(GOOD, "handmade_stream.dtt", handmade_stream())
    write(GOOD, "fixed_layout_14.dtt", fixed_layout())
    write(GOOD, "fixed_layout_no_trailer.dtt", fixed_layout(with_trailer=False))

    stream = handmade_stream()
    write(BROKEN, "nine_bytes.dtt", stream[:9])
    write(BROKEN, "version_too_large.dtt", i32(100000) + stream[4:])
    write(BROKEN, "stream_truncated.dtt", stream[: len(stream) * 2 // 3])
    bad_signature = bytearray(stream)
    report_start = 4 + 5 + 5 + 4
    bad_signature[report_start:report_start + 4] = b"TPFX"
    write(BROKEN, "wrong_signature.dtt", bytes(bad_signature))
    write(BROKEN, "fixed_layout_truncated.dtt", fixed_layout()[:200])
    # A right margin far past any paper once overflowed the aligned title's arithmetic.
    write(BROKEN, "huge_margin_aligned.dtt", fixed_layout(margins=(12.0, 3.0e38, 10.0, -1.0e30)))
    huge = i32(14) + i32(0x7FFFFFF0) + b"x" * 32
    write(BROKEN, "impossible_length.dtt", huge)
    many = i32(3006) + ansi(" ") + ansi(" ")
    many += with_end(component("TROZedazi", "", []), len(many))
    many += i32(0x10000000) + b"\x00" * 16
    write(BROKEN, "impossible_count.dtt", many)

    page = [("TKZLabel", "First", [("Text", v_str("1"))]),
            ("TKZShape", "Second", [("Shape", v_int(2))]),
            ("TKZLabel", "Third", [("Text", v_str("3"))]),
            ("TKZGauge", "Fourth", [("Text", v_str("4"))]),
            ("TKZLabel", "Fifth", [("Text", v_str("5"))])]
    write(BROKEN, "unknown_class_stream.dtt",
          stream_template(3006, [("EngineVersion", v_str("3.0.0.6"))], page, {}))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes the static report seeds into corpus/static_file/: seed.stt, two pages with one record
of every kind, and files of other shapes: one page, many small pages, a page without records,
an older engine's header, a header cut short, 600 dpi densities, wide left edges and a password."""
import os
import struct

def i32(v): return struct.pack('<i', v)
def f32(v): return struct.pack('<f', v)
def s(t): return i32(len(t)) + t.encode('utf-16-le')
def b(v): return bytes([1 if v else 0])

def header(dpi=96, version='3.0.0.6', password='', complete=True):
    block1 = f32(46000.5) + s('Folioscope 0.1') + s('') + s('pix')
    block2 = (i32(dpi) + i32(dpi) + s('seed') + b(0) + b(0) + b(1) + i32(0) + i32(1)
              + f32(14) * 4 + f32(0) + s('') + s('Seed') + b(0) + s('') + s('') + s(version)
              + s('') + s('') + i32(0))
    if complete:
        block2 += s(password)
    return i32(4 + len(block1)) + block1 + i32(4 + len(block2)) + block2

def common(l, r, t, bt, frame=15):
    return i32(l) + i32(r) + i32(t) + i32(bt) + i32(frame) + i32(0) + i32(1) + i32(0) + s('') + i32(0x1FFFFFFF) + i32(0)

def bmp():
    w, h = 2, 2
    row = b'\x00\x00\xff\xff\xff\xff\x00\x00'
    pixels = row * h
    return (b'BM' + struct.pack('<IHHI', 54 + len(pixels), 0, 0, 54)
            + struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels)

def page(n):
    recs = i32(4) + b(1) + common(53, 741, 53, 70)
    recs += i32(101) + b(1) + common(60, 200, 55, 70) + s('Page %d' % n) + i32(8) + i32(1) + i32(1) + s('Arial') + i32(0) + i32(2) + i32(0) + i32(0) + b(0) + i32(0)
    recs += i32(106) + b(1) + i32(10) + i32(50) + i32(80) + i32(120) + i32(0) + i32(1) + i32(0) + i32(0) + i32(2) + i32(0) + s('') + i32(0xFFFFFF) + i32(0)
    recs += i32(107) + b(1) + common(300, 340, 80, 100, 0) + b(0) + b(1) + i32(0x1FFFFFFF)
    recs += i32(204) + b(1) + common(400, 420, 80, 100, 0) + b(0) + b(1) + b(0) + b(0) + i32(1) + i32(0) + bmp()
    recs += i32(100) + b(0)
    return recs

def text_only(n):
    return (i32(101) + b(1) + common(60, 200, 55, 70) + s('Line %d' % n) + i32(8) + i32(1) + i32(1)
            + s('Arial') + i32(0) + i32(0) + i32(0) + i32(0) + b(0) + i32(0) + i32(100) + b(0))


def store(pages, edges=(53, 60, 10), **header_options):
    out = header(**header_options)
    offsets = []
    for n, records in enumerate(pages, 1):
        offsets.append(len(out))
        body = i32(n) + records
        out += i32(len(body)) + body
    out += b''.join(i32(e) for e in edges) + i32(4 * len(edges))
    out += b''.join(i32(o) for o in offsets) + i32(4 * len(offsets))
    return out


folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'static_file')
os.makedirs(folder, exist_ok=True)
seeds = {
    'seed.stt': store([page(1), page(2)]),
    'one_page.stt': store([page(1)]),
    'many_pages.stt': store([text_only(n) for n in range(1, 41)], edges=(60,)),
    'empty_page.stt': store([i32(100) + b(0)], edges=()),
    'older_engine.stt': store([page(1)], version='2.0.0.0'),
    'short_header.stt': store([text_only(1)], complete=False),
    'printer_density.stt': store([page(1), text_only(2)], dpi=600),
    'wide_edges.stt': store([page(1)], edges=tuple(range(0, 4000, 40))),
    'password.stt': store([text_only(1)], password='secret'),
}
for name, data in seeds.items():
    open(os.path.join(folder, name), 'wb').write(data)

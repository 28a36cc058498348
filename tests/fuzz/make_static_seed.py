#!/usr/bin/env python3
"""Writes corpus/static_file/seed.stt: a two-page static report with one record of every kind."""
import os
import struct

def i32(v): return struct.pack('<i', v)
def f32(v): return struct.pack('<f', v)
def s(t): return i32(len(t)) + t.encode('utf-16-le')
def b(v): return bytes([1 if v else 0])

def header():
    block1 = f32(46000.5) + s('Folioscope 0.1') + s('') + s('pix')
    block2 = (i32(96) + i32(96) + s('seed') + b(0) + b(0) + b(1) + i32(0) + i32(1)
              + f32(14) * 4 + f32(0) + s('') + s('Seed') + b(0) + s('') + s('') + s('3.0.0.6')
              + s('') + s('') + i32(0) + s(''))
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

out = header()
offsets = []
for n in (1, 2):
    offsets.append(len(out))
    body = i32(n) + page(n)
    out += i32(len(body)) + body
edges = [53, 60, 10]
out += b''.join(i32(e) for e in edges) + i32(4 * len(edges))
out += b''.join(i32(o) for o in offsets) + i32(4 * len(offsets))
path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'corpus', 'static_file', 'seed.stt')
os.makedirs(os.path.dirname(path), exist_ok=True)
open(path, 'wb').write(out)

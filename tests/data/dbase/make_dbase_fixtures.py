#!/usr/bin/env python3
# Writes the dBASE and FoxPro fixture tables of this folder:
#   python3 make_dbase_fixtures.py
import struct
from pathlib import Path

HERE = Path(__file__).resolve().parent


def descriptor(name, kind, length, decimals=0, flags=0):
    raw = name.encode("ascii").ljust(11, b"\0")
    return raw + kind.encode("ascii") + b"\0" * 4 + bytes([length, decimals, flags]) + b"\0" * 13


def table(version, fields, records, language_driver=0, backlink=False, table_flags=0):
    """fields: (name, kind, length, decimals, flags); records: (deleted, bytes of the fields)."""
    body = b"".join(descriptor(*f) for f in fields) + b"\r"
    if backlink:
        body += b"\0" * 263
    header_length = 32 + len(body)
    record_length = 1 + sum(f[2] for f in fields)
    header = struct.pack(
        "<B3BIHH16xBB2x", version, 126, 1, 2, len(records), header_length, record_length,
        table_flags, language_driver)
    data = b""
    for deleted, values in records:
        row = (b"*" if deleted else b" ") + b"".join(values)
        assert len(row) == record_length, (row, record_length)
        data += row
    return header + body + data + b"\x1a"


def text(value, length, encoding="cp1252"):
    return value.encode(encoding).ljust(length, b" ")


def number(value, length):
    return value.rjust(length).encode("ascii")


def dbase3_memo(texts):
    """Block 0 is the header; each text starts a block of 512 bytes, ended by 0x1A 0x1A."""
    blocks = []
    out = bytearray(struct.pack("<I", 1 + len(texts)) + b"\0" * 508)
    for t in texts:
        blocks.append(len(out) // 512)
        chunk = t.encode("cp1252") + b"\x1a\x1a"
        chunk += b"\0" * (-len(chunk) % 512)
        out += chunk
    return bytes(out), blocks


def dbase4_memo(texts, encoding, block_size=64):
    out = bytearray(struct.pack("<I", 0) + b"\0" * 16 + struct.pack("<H", block_size))
    out += b"\0" * (block_size - len(out))
    blocks = []
    for t in texts:
        blocks.append(len(out) // block_size)
        raw = t.encode(encoding)
        chunk = b"\xff\xff\x08\x00" + struct.pack("<I", len(raw) + 8) + raw
        chunk += b"\0" * (-len(chunk) % block_size)
        out += chunk
    out[0:4] = struct.pack("<I", len(out) // block_size)
    return bytes(out), blocks


def foxpro_memo(items, block_size=64):
    """items: (type, bytes); type 1 is text, 0 a picture."""
    out = bytearray(struct.pack(">I", 0) + b"\0\0" + struct.pack(">H", block_size) + b"\0" * 504)
    blocks = []
    for kind, raw in items:
        blocks.append(len(out) // block_size)
        chunk = struct.pack(">II", kind, len(raw)) + raw
        chunk += b"\0" * (-len(chunk) % block_size)
        out += chunk
    out[0:4] = struct.pack(">I", len(out) // block_size)
    return bytes(out), blocks


def customers():
    # dBASE III with memo, code page 1252 named in the header.
    memo, blocks = dbase3_memo(["Pays by the 5th.", "Second line\r\nof notes"])
    fields = [("ID", "N", 5, 0), ("NAME", "C", 12, 0), ("BALANCE", "N", 9, 2),
              ("JOINED", "D", 8, 0), ("ACTIVE", "L", 1, 0), ("NOTES", "M", 10, 0)]
    fields = [f + (0,) for f in fields]
    rows = [
        (False, [number("1", 5), text("Zoë Ärm", 12), number("1234.50", 9), b"20240131", b"T",
                 number(str(blocks[0]), 10)]),
        (True, [number("2", 5), text("Deleted", 12), number("9.00", 9), b"20240201", b"F",
                b" " * 10]),
        (False, [number("3", 5), text("Bob", 12), number("-7.25", 9), b"        ", b"?",
                 number(str(blocks[1]), 10)]),
        (False, [number("4", 5), text("", 12), b" " * 9, b"19991231", b"n", b" " * 10]),
    ]
    (HERE / "customers.dbf").write_bytes(table(0x83, fields, rows, language_driver=0x03))
    (HERE / "customers.dbt").write_bytes(memo)


def orders4():
    # dBASE IV with memo blocks of 64 bytes, Cyrillic code page 1251.
    memo, blocks = dbase4_memo(["Срочно", "x" * 100], "cp1251")
    fields = [("NO", "N", 12, 0, 0), ("CITY", "C", 10, 0, 0), ("RATE", "F", 8, 3, 0),
              ("NOTE", "M", 10, 0, 0)]
    rows = [
        (False, [number("123456789012", 12), text("Москва", 10, "cp1251"), number("0.125", 8),
                 number(str(blocks[0]), 10)]),
        (False, [number("5", 12), text("Рига", 10, "cp1251"), number("", 8),
                 number(str(blocks[1]), 10)]),
    ]
    (HERE / "orders4.dbf").write_bytes(table(0x8B, fields, rows, language_driver=0xC9))
    (HERE / "orders4.dbt").write_bytes(memo)


def foxitems():
    # Visual FoxPro: binary integer, double, currency, date-time, memo and a
    # nullable character field whose null bit lives in _NullFlags.
    memo, blocks = foxpro_memo([(1, b"Fragile"), (0, b"\x89PNG\r\n")])
    fields = [("QTY", "I", 4, 0, 0), ("WEIGHT", "B", 8, 0, 0), ("PRICE", "Y", 8, 4, 0),
              ("STAMP", "T", 8, 0, 0), ("REMARK", "M", 4, 0, 0), ("LABEL", "C", 6, 0, 2),
              ("PHOTO", "G", 4, 0, 0), ("_NullFlags", "0", 1, 0, 5)]
    jd_2024_03_01 = 2460371
    rows = [
        (False, [struct.pack("<i", -42), struct.pack("<d", 2.5), struct.pack("<q", 123456),
                 struct.pack("<II", jd_2024_03_01, (13 * 3600 + 30 * 60 + 15) * 1000),
                 struct.pack("<I", blocks[0]), text("box", 6), struct.pack("<I", blocks[1]),
                 b"\0"]),
        (False, [struct.pack("<i", 7), struct.pack("<d", -0.75), struct.pack("<q", -5000),
                 struct.pack("<II", 0, 0), struct.pack("<I", 0), text("", 6),
                 struct.pack("<I", 0), b"\x01"]),
    ]
    (HERE / "foxitems.dbf").write_bytes(
        table(0x30, fields, rows, language_driver=0x03, backlink=True, table_flags=0x02))
    (HERE / "foxitems.fpt").write_bytes(memo)


if __name__ == "__main__":
    customers()
    orders4()
    foxitems()
    # Seeds of the fuzz target: two bytes of memo length, the memo, the table.
    corpus = HERE.parent.parent / "fuzz" / "corpus" / "dbase"
    corpus.mkdir(parents=True, exist_ok=True)
    for name, memo_ext in (("customers", "dbt"), ("orders4", "dbt"), ("foxitems", "fpt")):
        memo = (HERE / f"{name}.{memo_ext}").read_bytes()
        seed = struct.pack("<H", len(memo)) + memo + (HERE / f"{name}.dbf").read_bytes()
        (corpus / f"{name}.seed").write_bytes(seed)

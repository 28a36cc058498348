#!/usr/bin/env python3
"""ReportLab's canvas loop over the rows of the benchmark database
(bench/make_bench_db.py), drawing the bands of bench/report/bench_report.dtt
to PDF: A4 with 5 mm margins, a page header with the title and five
captions, a group header at each grp, a data row of five fields, group totals
with the sum of amount, and a page footer "Page X of Y". Reading the rows is
timed with the drawing, as our export reads them too. Run with Debian's
/usr/bin/python3 (python3-reportlab). Prints JSON: records, pages, seconds.
Usage: reportlab_bench_report.py DB.sqlite OUT.pdf"""
import json
import sqlite3
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfgen import canvas

MARGIN = 5 * mm
HEADER = 10 * mm
ROW = 5 * mm
FOOTER = 5 * mm
COLUMNS = [0, 20, 40, 100, 150]  # mm from the left margin
CAPTIONS = ["Id", "Group", "Name", "City", "Amount"]


def bands(rows):
    """("group", grp), ("data", row), ("total", sum) in report order."""
    group = None
    total = 0.0
    for row in rows:
        if row[1] != group:
            if group is not None:
                yield ("total", total)
            group = row[1]
            total = 0.0
            yield ("group", group)
        total += row[4]
        yield ("data", row)
    if group is not None:
        yield ("total", total)


def layout(rows):
    per_page = int((A4[1] - 2 * MARGIN - HEADER - FOOTER) // ROW)
    pages, current = [], []
    for band in bands(rows):
        if len(current) == per_page:
            pages.append(current)
            current = []
        current.append(band)
    if current:
        pages.append(current)
    return pages


def draw(rows, out):
    pages = layout(rows)
    c = canvas.Canvas(out, pagesize=A4)
    top = A4[1] - MARGIN
    x = [MARGIN + col * mm for col in COLUMNS]
    for number, page in enumerate(pages, 1):
        c.setFont("Helvetica", 8)
        c.drawString(x[0], top - 4 * mm, "Sales by group")
        for left, caption in zip(x, CAPTIONS):
            c.drawString(left, top - 9 * mm, caption)
        y = top - HEADER
        for band in page:
            y -= ROW
            if band[0] == "group":
                c.drawString(x[0], y + 1, "Group %d" % band[1])
            elif band[0] == "total":
                c.drawString(x[0], y + 1, "Total")
                c.drawString(x[4], y + 1, "%g" % band[1])
            else:
                row = band[1]
                c.drawString(x[0], y + 1, str(row[0]))
                c.drawString(x[1], y + 1, str(row[1]))
                c.drawString(x[2], y + 1, row[2])
                c.drawString(x[3], y + 1, row[3])
                c.drawString(x[4], y + 1, "%g" % row[4])
        c.drawString(x[0], MARGIN + 1, "Page %d of %d" % (number, len(pages)))
        c.showPage()
    c.save()
    return len(pages)


def main():
    source, out = sys.argv[1], sys.argv[2]
    start = time.perf_counter()
    db = sqlite3.connect(source)
    rows = db.execute("select id, grp, name, city, amount from sales order by id").fetchall()
    pages = draw(rows, out)
    seconds = time.perf_counter() - start
    print(json.dumps({"records": len(rows), "pages": pages, "seconds": seconds}))


if __name__ == "__main__":
    main()

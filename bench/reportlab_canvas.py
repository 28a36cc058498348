#!/usr/bin/env python3
"""ReportLab's canvas loop over the benchmark rows (bench/make_sales_data.py):
the same bands as the benchmark report on A4 with 10 mm margins and 5 mm
rows (a page header, a group header and totals at each region, six data
columns, a page footer "Page n of N"), text in Liberation Sans 8 pt embedded
as a subset. Reading the CSV is not timed; laying out and drawing are.
Prints JSON: records, pages, seconds. Run with Debian's /usr/bin/python3
(python3-reportlab). Usage: reportlab_canvas.py ROWS.csv OUT.pdf"""
import csv
import json
import sys
import time

from reportlab.lib.pagesizes import A4
from reportlab.lib.units import mm
from reportlab.pdfbase import pdfmetrics
from reportlab.pdfbase.ttfonts import TTFont
from reportlab.pdfgen import canvas

FONT_FILE = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"
ROW = 5 * mm
MARGIN = 10 * mm
COLUMNS = [0, 30, 60, 90, 120, 150]  # mm from the left margin


def band_rows(rows):
    """The bands in order: ("group", region), ("data", row, number), ("total", sum, count)."""
    region = None
    total = 0.0
    count = 0
    for number, row in enumerate(rows, 1):
        if row[0] != region:
            if region is not None:
                yield ("total", total, count)
            region = row[0]
            total = 0.0
            count = 0
            yield ("group", region)
        total += row[3]
        count += 1
        yield ("data", row, number)
    if region is not None:
        yield ("total", total, count)


def layout(rows):
    """Bands split into pages between a header and a footer row each."""
    page_height, _ = A4[1], A4[0]
    per_page = int((page_height - 2 * MARGIN) // ROW) - 2
    pages = []
    current = []
    for band in band_rows(rows):
        if len(current) == per_page:
            pages.append(current)
            current = []
        current.append(band)
    if current:
        pages.append(current)
    return pages


def draw(rows, out):
    pdfmetrics.registerFont(TTFont("LiberationSans", FONT_FILE))
    pages = layout(rows)
    c = canvas.Canvas(out, pagesize=A4)
    top = A4[1] - MARGIN
    x = [MARGIN + col * mm for col in COLUMNS]
    for page_number, bands in enumerate(pages, 1):
        c.setFont("LiberationSans", 8)
        y = top - ROW
        c.drawString(x[0], y + 2, "Sales by region")
        for band in bands:
            y -= ROW
            if band[0] == "group":
                c.drawString(x[0], y + 2, band[1])
            elif band[0] == "total":
                c.drawString(x[0], y + 2, "Total")
                c.drawString(x[3], y + 2, "%g" % band[1])
                c.drawString(x[5], y + 2, str(band[2]))
            else:
                region, item, qty, price = band[1]
                c.drawString(x[0], y + 2, region)
                c.drawString(x[1], y + 2, item)
                c.drawString(x[2], y + 2, str(qty))
                c.drawString(x[3], y + 2, "%g" % price)
                c.drawString(x[4], y + 2, "%g" % (qty * price))
                c.drawString(x[5], y + 2, str(band[2]))
        c.drawString(x[0], MARGIN + 2, "Page %d of %d" % (page_number, len(pages)))
        c.showPage()
    c.save()
    return len(pages)


def main():
    source, out = sys.argv[1], sys.argv[2]
    with open(source, newline="") as f:
        reader = csv.reader(f)
        next(reader)
        rows = [(r[0], r[1], int(r[2]), float(r[3])) for r in reader]
    start = time.perf_counter()
    pages = draw(rows, out)
    seconds = time.perf_counter() - start
    print(json.dumps({"records": len(rows), "pages": pages, "seconds": seconds}))


if __name__ == "__main__":
    main()

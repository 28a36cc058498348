#!/usr/bin/env python3
"""Writes the rows of the benchmark report (bench/support/sales_report.cpp
makes the same rows in memory) as CSV on standard output:
Region, Item, Qty, Price. Usage: make_sales_data.py COUNT"""
import sys


def main():
    count = int(sys.argv[1]) if len(sys.argv) > 1 else 100000
    out = sys.stdout
    out.write("Region,Item,Qty,Price\n")
    for i in range(count):
        out.write("Region %d,Item %d,%d,%s\n" % (i // 500, i % 977, i % 13 + 1, repr((i % 1000) * 0.25)))


if __name__ == "__main__":
    main()

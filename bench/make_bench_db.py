#!/usr/bin/env python3
"""Writes the rows of the benchmark report into a new SQLite database: table
sales (id, grp, name, city, amount), grp changing every 250 rows, the same
rows for the same COUNT on every run. Usage: make_bench_db.py COUNT OUT.sqlite"""
import os
import sqlite3
import sys

CITIES = ["Riga", "Tallinn", "Vilnius", "Helsinki", "Oslo", "Lisbon", "Porto",
          "Gdansk", "Krakow", "Bergen", "Turku", "Tartu", "Kaunas"]


def rows(count):
    for i in range(1, count + 1):
        yield (i, (i - 1) // 250 + 1, "Customer %d" % (i * 7919 % 1000),
               CITIES[i % len(CITIES)], (i * 37 % 100000) / 100.0)


def main():
    count, path = int(sys.argv[1]), sys.argv[2]
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("create table sales (id integer primary key, grp integer, name text,"
               " city text, amount real)")
    db.executemany("insert into sales values (?, ?, ?, ?, ?)", rows(count))
    db.commit()
    db.close()


if __name__ == "__main__":
    main()

#!/usr/bin/env bash
# The benchmark report (bench/report/bench_report.dtt over N rows that
# bench/make_bench_db.py writes) exported to PDF by the built program, beside
# ReportLab's canvas loop drawing the same bands to PDF, in one run. Prints
# both times, the ratio, pages and peak memory.
# Usage: bench/pdf_vs_reportlab.sh [ROWS...] (100000). Needs build/fscview,
# /usr/bin/time, poppler-utils and Debian's python3-reportlab (/usr/bin/python3).
set -euo pipefail
cd "$(dirname "$0")/.."
fscview=${FSC_BUILD_DIR:-build}/fscview
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- 100000

source bench/measure.sh

pages() {
  pdfinfo "$1" | awk '/^Pages:/ {print $2}'
}

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
for rows in "$@"; do
  rm -f "$work"/*.sqlite "$work"/*.pdf
  /usr/bin/python3 bench/make_bench_db.py "$rows" "$work/bench.sqlite"
  cp bench/report/bench_report.dtt "$work/"
  read -r ours ours_mib < <(measure ours "$fscview" "$work/bench_report.dtt" \
    "-exporttofile=$work/report.pdf" -closewhendone)
  read -r theirs theirs_mib < <(measure theirs /usr/bin/python3 bench/reportlab_bench_report.py \
    "$work/bench.sqlite" "$work/reportlab.pdf")
  /usr/bin/python3 - "$rows" "$ours" "$ours_mib" "$(pages "$work/report.pdf")" \
    "$(du -k "$work/report.pdf" | cut -f1)" "$theirs" "$theirs_mib" \
    "$(pages "$work/reportlab.pdf")" <<'PY'
import sys
rows, ours, ours_mib, our_pages, our_kib, theirs, theirs_mib, their_pages = sys.argv[1:]
print("%s rows" % rows)
print("  benchmark report to PDF:  %7.2f s, peak %6.1f MiB, %s pages, %.1f MiB file"
      % (float(ours), float(ours_mib), our_pages, int(our_kib) / 1024))
print("  ReportLab canvas to PDF:  %7.2f s, peak %6.1f MiB, %s pages"
      % (float(theirs), float(theirs_mib), their_pages))
print("  ReportLab takes %.2f times as long" % (float(theirs) / max(float(ours), 1e-3)))
PY
done

#!/usr/bin/env bash
# PDF export of the benchmark report beside ReportLab's canvas loop on the
# same rows, in the same run: bench/pdf_vs_reportlab.sh [RECORDS] (100000).
# Needs a build with benchmarks (build/bench/bench_pdf) and Debian's
# python3-reportlab, which only /usr/bin/python3 sees.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FSC_BUILD_DIR:-build}
records=${1:-100000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 bench/make_sales_data.py "$records" >"$work/sales.csv"
QT_QPA_PLATFORM=offscreen "$build_dir/bench/bench_pdf" \
  --benchmark_filter="BM_FormatAndExportPdf/$records/" --benchmark_format=json >"$work/ours.json"
/usr/bin/python3 bench/reportlab_canvas.py "$work/sales.csv" "$work/reportlab.pdf" >"$work/theirs.json"
/usr/bin/python3 - "$work/ours.json" "$work/theirs.json" <<'PY'
import json, sys
ours = json.load(open(sys.argv[1]))["benchmarks"][0]
theirs = json.load(open(sys.argv[2]))
our_s = (ours["format_ms"] + ours["pdf_ms"]) / 1000
print("records %d" % theirs["records"])
print("Folioscope: %d pages, format %.2f s + PDF %.2f s = %.2f s, peak %.0f MiB, %.1f MiB file"
      % (ours["pages"], ours["format_ms"] / 1000, ours["pdf_ms"] / 1000, our_s,
         ours["peak_MiB"], ours["pdf_MiB"]))
print("ReportLab:  %d pages, %.2f s" % (theirs["pages"], theirs["seconds"]))
print("ReportLab takes %.2f times as long" % (theirs["seconds"] / our_s))
PY

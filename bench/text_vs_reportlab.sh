#!/usr/bin/env bash
# The benchmark report (bench/report/bench_report.dtt over N rows that
# bench/make_bench_db.py writes) exported to text by the built program,
# beside ReportLab's canvas loop drawing the same bands to PDF, in one run;
# then every row through the plain one-band template beside the sqlite3 shell
# dumping the same query to a file. Prints times, ratios and peak memory.
# Each side runs RUNS times (3), the four in turn, so that a busy moment of
# the machine falls on all of them; the median time and the largest peak count.
# Usage: [RUNS=n] bench/text_vs_reportlab.sh [ROWS...] (100000). Needs build/fscview,
# /usr/bin/time, sqlite3 and Debian's python3-reportlab (/usr/bin/python3).
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
fscview=${FSC_BUILD_DIR:-build}/fscview
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ $# -gt 0 ] || set -- 100000

source bench/measure.sh

# run_once NAME COMMAND...: one measured run, kept in $work/runs.
run_once() {
  local result
  result=$(measure "$@")
  echo "$1 $result" >>"$work/runs"
}

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
for rows in "$@"; do
  rm -f "$work"/*.sqlite
  /usr/bin/python3 bench/make_bench_db.py "$rows" "$work/bench.sqlite"
  cp bench/report/bench_report.dtt bench/report/plain_report.dtt "$work/"
  data_mib=$(du -m "$work/bench.sqlite" | cut -f1)
  : >"$work/runs"
  for ((run = 0; run < ${RUNS:-3}; run++)); do
    run_once ours "$fscview" "$work/bench_report.dtt" "-exporttofile=$work/report.txt" \
      -closewhendone
    run_once theirs /usr/bin/python3 bench/reportlab_bench_report.py "$work/bench.sqlite" \
      "$work/reportlab.pdf"
    run_once plain "$fscview" "$work/plain_report.dtt" "-exporttofile=$work/plain.txt" \
      -closewhendone
    run_once shell sh -c "sqlite3 '$work/bench.sqlite' \
      'select id, grp, name, city, amount from sales order by id' >'$work/shell.txt'"
  done
  read -r ours ours_mib theirs theirs_mib plain plain_mib shell _ < <(/usr/bin/python3 - "$work/runs" <<'PY'
import statistics, sys
runs = {}
for line in open(sys.argv[1]):
    name, seconds, mib = line.split()
    runs.setdefault(name, []).append((float(seconds), float(mib)))
print(" ".join("%.3f %.1f" % (statistics.median(s for s, _ in runs[n]), max(m for _, m in runs[n]))
               for n in ("ours", "theirs", "plain", "shell")))
PY
  )
  /usr/bin/python3 - "$rows" "$data_mib" "$ours" "$ours_mib" "$theirs" "$theirs_mib" \
    "$plain" "$plain_mib" "$shell" <<'PY'
import sys
rows, data, ours, ours_mib, theirs, theirs_mib, plain, plain_mib, shell = sys.argv[1:]
print("%s rows (database %s MiB)" % (rows, data))
print("  benchmark report to text: %7.2f s, peak %6.1f MiB" % (float(ours), float(ours_mib)))
print("  ReportLab canvas to PDF:  %7.2f s, peak %6.1f MiB" % (float(theirs), float(theirs_mib)))
print("  ReportLab takes %.1f times as long" % (float(theirs) / max(float(ours), 1e-3)))
print("  plain one-band report:    %7.2f s, peak %6.1f MiB" % (float(plain), float(plain_mib)))
print("  sqlite3 shell to a file:  %7.2f s" % float(shell))
print("  the plain report takes %.1f times as long as the shell" % (float(plain) / max(float(shell), 1e-3)))
PY
done

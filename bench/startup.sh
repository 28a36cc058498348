#!/usr/bin/env bash
# Start-up of the built program: the plain one-band report over 10 SQLite rows
# exported to text headless, run RUNS times (20). Prints the mean wall-clock
# and CPU time of a run, the load average while it ran, and how many shared
# objects the run loaded (the dynamic loader's work is most of a small run).
# Usage: bench/startup.sh [RUNS]. Needs build/fscview (FSC_BUILD_DIR), sqlite3
# and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
fscview=$PWD/${FSC_BUILD_DIR:-build}/fscview
runs=${1:-20}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TMPDIR=$work
/usr/bin/python3 bench/make_bench_db.py 10 "$work/bench.sqlite"
cp bench/report/plain_report.dtt "$work/"
run() { "$fscview" "$work/plain_report.dtt" "-exporttofile=$work/out.txt" -closewhendone; }
run 2>/dev/null # warms the page cache
objects=$(LD_DEBUG=files run 2>&1 | grep -c '\[0\];  generating link map' || true)
/usr/bin/python3 - "$runs" "$fscview" "$work" "$objects" <<'PY'
import os, resource, subprocess, sys, time
runs, program, work, objects = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4]
command = [program, work + "/plain_report.dtt", "-exporttofile=" + work + "/out.txt", "-closewhendone"]
load_before = os.getloadavg()[0]
wall = 0.0
cpu_before = resource.getrusage(resource.RUSAGE_CHILDREN)
for _ in range(runs):
    start = time.perf_counter()
    subprocess.run(command, check=True, stderr=subprocess.DEVNULL)
    wall += time.perf_counter() - start
cpu_after = resource.getrusage(resource.RUSAGE_CHILDREN)
cpu = (cpu_after.ru_utime - cpu_before.ru_utime) + (cpu_after.ru_stime - cpu_before.ru_stime)
print("start-up of a 10-row text export, mean of %d runs: %.1f ms wall, %.1f ms CPU" %
      (runs, 1000 * wall / runs, 1000 * cpu / runs))
print("  load average %.2f before, %.2f after; %s shared objects loaded" %
      (load_before, os.getloadavg()[0], objects))
PY

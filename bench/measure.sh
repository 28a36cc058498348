# Sourced by the comparison scripts. measure NAME COMMAND... runs the command
# with its output in $work/NAME.out and .err and prints its seconds and peak
# MiB, from /usr/bin/time -v; a failed command shows its errors and fails.
measure() {
  local name=$1
  shift
  /usr/bin/time -v -o "$work/$name.time" "$@" >"$work/$name.out" 2>"$work/$name.err" || {
    cat "$work/$name.err" >&2
    return 1
  }
  /usr/bin/python3 - "$work/$name.time" <<'PY'
import sys
fields = dict(line.strip().rsplit(": ", 1) for line in open(sys.argv[1]) if ": " in line)
clock = fields["Elapsed (wall clock) time (h:mm:ss or m:ss)"].split(":")
seconds = sum(float(part) * 60 ** i for i, part in enumerate(reversed(clock)))
print("%.3f %.1f" % (seconds, int(fields["Maximum resident set size (kbytes)"]) / 1024))
PY
}

#!/usr/bin/env bash
# Every row of the benchmark table read through the plain one-band report
# (bench/report/plain_report.dtt) from SQLite, PostgreSQL (natively and
# through ODBC) and MariaDB (with and without a query parameter), each
# exported to text: time, rows per second and peak memory per engine. A
# driver that kept a second copy of the whole result beside the report's own
# record store would show as a peak far above SQLite's.
# Usage: bench/sql_engines_read.sh [ROWS] (1000000). Needs build/fscview,
# /usr/bin/time, psql, the PostgreSQL and MariaDB server programs
# (scripts/install-deps) and python3. The servers run on loopback in a
# temporary folder and are stopped at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
source_dir=$PWD
fscview=$source_dir/${FSC_BUILD_DIR:-build}/fscview
rows=${1:-1000000}
work=$(mktemp -d)
chmod 755 "$work"
pg_dir=$work/pg
maria_dir=$work/maria
cleanup() {
  [ -f "$pg_dir/data/postmaster.pid" ] && tests/connect/pg_server.sh stop "$pg_dir" || true
  [ -f "$maria_dir/server.pid" ] && tests/connect/mariadb_server.sh stop "$maria_dir" || true
  rm -rf "$work"
}
trap cleanup EXIT

free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# The plain template with this engine's data source.
template() {
  local name=$1 dbname=$2 user=$3
  sed -e "s|^  DBName = .*|  DBName = '$dbname'|" \
      -e "s|^  DataSourceType = .*|  DataSourceType = dstADO\n  DBUserName = '$user'|" \
      bench/report/plain_report.dtt >"$work/$name.dtt"
}

source bench/measure.sh

# The export of one engine's template: time, rows per second, peak memory.
# Further arguments go to the program (query parameters).
run_report() {
  local name=$1 seconds peak
  shift
  read -r seconds peak < <(measure "$name" "$fscview" "$work/$name.dtt" \
    "-exporttofile=$work/$name.txt" -closewhendone "$@")
  /usr/bin/python3 - "$seconds" "$peak" "$rows" "$name" "$work/$name.txt" <<'PY'
import sys
seconds, peak, rows = float(sys.argv[1]), float(sys.argv[2]), int(sys.argv[3])
lines = sum(1 for _ in open(sys.argv[5], "rb"))
print("  %-10s %7.2f s  %9.0f rows/s  peak %6.1f MiB  (%d lines of text)"
      % (sys.argv[4], seconds, rows / max(seconds, 1e-3), peak, lines))
PY
}

export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8
/usr/bin/python3 bench/make_bench_db.py "$rows" "$work/bench.sqlite"
sqlite3 "$work/bench.sqlite" '.mode csv' 'select id, grp, name, city, amount from sales' >"$work/sales.csv"
chmod 644 "$work/sales.csv"
echo "$rows rows"
template sqlite "$work/bench.sqlite" ""
run_report sqlite

if tests/connect/pg_server.sh available; then
  pg_port=$(free_port)
  tests/connect/pg_server.sh start "$pg_dir" "$pg_port"
  psql -q -h 127.0.0.1 -p "$pg_port" -U postgres -c 'create database bench'
  psql -q -h 127.0.0.1 -p "$pg_port" -U postgres -d bench \
    -c 'create table sales (id integer primary key, grp text, name text, city text, amount numeric(12,2))' \
    -c "\\copy sales from '$work/sales.csv' csv"
  template postgres \
    "<CONSTR>Provider=PostgreSQL OLE DB Provider;Data Source=127.0.0.1;Port=$pg_port;Location=bench;" \
    postgres
  run_report postgres
  template odbc \
    "<CONSTR>Provider=MSDASQL;Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=$pg_port;Database=bench;" \
    postgres
  run_report odbc
else
  echo "  postgres   skipped: the server programs are not installed"
fi

if tests/connect/mariadb_server.sh available; then
  maria_port=$(free_port)
  tests/connect/mariadb_server.sh start "$maria_dir" "$maria_port"
  mariadb --no-defaults --local-infile=1 --socket="$maria_dir/socket" -u root -e "
    create database bench;
    create user reader@'127.0.0.1' identified by 'bench';
    grant select on bench.* to reader@'127.0.0.1';
    use bench;
    create table sales (id integer primary key, grp text, name text, city text, amount decimal(12,2));
    load data local infile '$work/sales.csv' into table sales
      fields terminated by ',' optionally enclosed by '\"';"
  template mariadb "<CONSTR>Provider=MySQLProv;Location=127.0.0.1;Port=$maria_port;Data Source=bench;" \
    reader
  MYSQL_PWD=bench run_report mariadb
  # The same rows through a statement with a parameter, which is prepared on the server.
  sed -e "s|^  DSName = .*|  DSName = 'select id, grp, name, city, amount from sales where id > :Least order by id'|" \
    "$work/mariadb.dtt" >"$work/mariadb_param.dtt"
  MYSQL_PWD=bench run_report mariadb_param "/queryparam_Least=[Integer][0]"
else
  echo "  mariadb    skipped: the server programs are not installed"
fi
for txt in "$work"/*.txt; do
  cmp -s "$work/sqlite.txt" "$txt" || echo "  !! $(basename "$txt") differs from the SQLite export"
done

#!/usr/bin/env bash
# Starts and stops a throw-away PostgreSQL cluster on loopback for the tests.
#   pg_server.sh start DIR PORT   (prints nothing; exit 0 when it accepts connections)
#   pg_server.sh stop DIR
#   pg_server.sh available        (exit 0 when the server programs are installed)
set -euo pipefail
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1 || true)
action=${1:-}
if [ "$action" = available ]; then
  [ -n "$bin" ] && [ -x "$bin/initdb" ] && [ -x "$bin/pg_ctl" ]
  exit
fi
dir=$2
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    su postgres -s /bin/sh -c "$1"
  else
    sh -c "$1"
  fi
}
case "$action" in
  start)
    port=$3
    mkdir -p "$dir"
    [ "$(id -u)" -eq 0 ] && chown postgres: "$dir"
    as_owner "'$bin/initdb' -D '$dir/data' -U postgres -A trust -E UTF8 --locale=C.UTF-8 -N" >"$dir/initdb.log" 2>&1
    as_owner "'$bin/pg_ctl' -D '$dir/data' -l '$dir/log' -w -t 30 -o \"-k '$dir' -p $port -c listen_addresses=127.0.0.1\" start" >/dev/null
    ;;
  stop)
    as_owner "'$bin/pg_ctl' -D '$dir/data' -m fast -w -t 30 stop" >/dev/null
    ;;
  *)
    echo "usage: $0 start DIR PORT | stop DIR | available" >&2
    exit 2
    ;;
esac

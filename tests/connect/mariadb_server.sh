#!/usr/bin/env bash
# Starts and stops a throw-away MariaDB server on loopback for the tests.
#   mariadb_server.sh start DIR PORT   (exit 0 when it accepts connections;
#                                       root reaches it through DIR/socket)
#   mariadb_server.sh stop DIR
#   mariadb_server.sh available        (exit 0 when the server programs are installed)
set -euo pipefail
action=${1:-}
if [ "$action" = available ]; then
  command -v mariadb-install-db >/dev/null && [ -x /usr/sbin/mariadbd ]
  exit
fi
dir=$2
user=$(id -un)
case "$action" in
  start)
    port=$3
    mkdir -p "$dir/data"
    mariadb-install-db --no-defaults --datadir="$dir/data" --user="$user" \
      --auth-root-authentication-method=socket --skip-test-db >"$dir/install.log" 2>&1
    # Only the loopback port and the folder's own socket; nothing of the
    # machine's configuration.
    ( exec /usr/sbin/mariadbd --no-defaults --datadir="$dir/data" --user="$user" \
        --bind-address=127.0.0.1 --port="$port" --socket="$dir/socket" \
        --pid-file="$dir/mariadbd.pid" --log-error="$dir/error.log" \
        --skip-name-resolve --innodb-buffer-pool-size=16M --character-set-server=utf8mb4 \
        >/dev/null 2>&1 ) &
    echo $! >"$dir/server.pid"
    for _ in $(seq 1 300); do
      if mariadb --no-defaults --socket="$dir/socket" -u root -e 'select 1' >/dev/null 2>&1; then
        exit 0
      fi
      kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || { cat "$dir/error.log" >&2; exit 1; }
      sleep 0.1
    done
    echo "mariadb_server.sh: the server did not start" >&2
    exit 1
    ;;
  stop)
    source "$(dirname "$0")/pid_file.sh"
    stop_by_pid_file "$dir" 300
    ;;
  *)
    echo "usage: $0 start DIR PORT | stop DIR | available" >&2
    exit 2
    ;;
esac

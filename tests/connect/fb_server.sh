#!/usr/bin/env bash
# Starts and stops a throw-away Firebird server on loopback for the tests.
#   fb_server.sh start DIR PORT   (exit 0 when it accepts connections)
#   fb_server.sh stop DIR
#   fb_server.sh available        (exit 0 when the server programs are installed)
# The server has a root folder of its own under DIR: its own configuration,
# lock files and security database, whose SYSDBA gets a random password at
# start, kept in DIR/SYSDBA.password (readable by the caller only). It opens
# database files under DIR only. As root it runs as the firebird user.
set -euo pipefail
server=/usr/sbin/firebird
isql=$(command -v isql-fb || true)
shipped=$(ls -d /usr/lib/*/firebird/3.0 /usr/lib/firebird/3.0 2>/dev/null | head -1 || true)
action=${1:-}
if [ "$action" = available ]; then
  [ -x "$server" ] && [ -n "$isql" ] && [ -n "$shipped" ] && [ -d "$shipped/plugins" ]
  exit
fi
if [ -z "${2:-}" ]; then
  echo "usage: $0 start DIR PORT | stop DIR | available" >&2
  exit 2
fi
dir=$(realpath -m "$2")
root=$dir/root
owner=$(id -un)
if [ "$(id -u)" -eq 0 ] && id firebird >/dev/null 2>&1; then
  owner=firebird
fi
as_owner() {
  if [ "$owner" != "$(id -un)" ]; then
    su "$owner" -s /bin/sh -c "$1"
  else
    sh -c "$1"
  fi
}
listening() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

case "$action" in
  start)
    port=$3
    if listening "$port"; then
      echo "fb_server.sh: port $port is already taken" >&2
      exit 1
    fi
    mkdir -p "$root" "$dir/lock"
    rm -f "$root/security3.fdb"
    for part in firebird.msg intl plugins lib UDF; do
      [ -e "$shipped/$part" ] && ln -sfn "$shipped/$part" "$root/$part"
    done
    cp "$shipped/plugins.conf" "$root/plugins.conf"
    : >"$root/databases.conf"
    cat >"$root/firebird.conf" <<EOF
RemoteServicePort = $port
RemoteBindAddress = 127.0.0.1
SecurityDatabase = $root/security3.fdb
DatabaseAccess = Restrict $dir
UdfAccess = None
EOF
    password=$(head -c 24 /dev/urandom | base64 | tr -dc 'A-Za-z0-9' | head -c 20)
    (umask 077 && printf '%s\n' "$password" >"$dir/SYSDBA.password")
    [ "$owner" != "$(id -un)" ] && chown -R "$owner:" "$root" "$dir/lock" && chown "$owner:" "$dir"
    env="FIREBIRD='$root' FIREBIRD_LOCK='$dir/lock'"
    # The security database is made through the embedded engine, which needs
    # no password; the password goes in on standard input, never as an argument.
    printf "CREATE DATABASE '%s' USER 'SYSDBA';\nCREATE USER SYSDBA PASSWORD '%s';\nCOMMIT;\n" \
      "$root/security3.fdb" "$password" |
      as_owner "$env '$isql' -q" >"$dir/security.log" 2>&1 || {
      echo "fb_server.sh: the security database was not made (see $dir/security.log)" >&2
      exit 1
    }
    unset password
    as_owner "cd '$dir' && $env setsid '$server' >'$dir/server.log' 2>&1 </dev/null & echo \$! >'$dir/server.pid'"
    for _ in $(seq 1 300); do
      listening "$port" && exit 0
      kill -0 "$(cat "$dir/server.pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "fb_server.sh: the server did not start (see $dir/server.log)" >&2
    exit 1
    ;;
  stop)
    # The server sometimes lets a TERM pass; it gets a KILL after ten seconds.
    source "$(dirname "$0")/pid_file.sh"
    stop_by_pid_file "$dir" 100
    ;;
  *)
    echo "usage: $0 start DIR PORT | stop DIR | available" >&2
    exit 2
    ;;
esac

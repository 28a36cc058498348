# Sourced by the server scripts of the tests.
# stop_by_pid_file DIR TENTHS: TERM to the process in DIR/server.pid, a KILL
# after TENTHS tenths of a second should it still run; the file goes.
stop_by_pid_file() {
  local dir=$1 tenths=$2 pid
  [ -f "$dir/server.pid" ] || return 0
  pid=$(cat "$dir/server.pid")
  kill -TERM "$pid" 2>/dev/null || { rm -f "$dir/server.pid"; return 0; }
  for _ in $(seq 1 "$tenths"); do
    kill -0 "$pid" 2>/dev/null || { rm -f "$dir/server.pid"; return 0; }
    sleep 0.1
  done
  kill -KILL "$pid" 2>/dev/null || true
  rm -f "$dir/server.pid"
}

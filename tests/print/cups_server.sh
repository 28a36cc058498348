#!/usr/bin/env bash
# Starts and stops a throw-away CUPS scheduler on loopback for the print tests,
# with its configuration, spool and logs in DIR.
#   cups_server.sh start DIR PORT          (exit 0 once it answers)
#   cups_server.sh queue DIR PORT NAME PPD (a cups-pdf queue writing into DIR/out/NAME)
#   cups_server.sh stop DIR
#   cups_server.sh available               (exit 0 when cupsd and cups-pdf are installed)
# cups-pdf reads the configuration of a queue only from /etc/cups/cups-pdf-NAME.conf;
# the queue names are unique per run and stop removes those files again.
set -euo pipefail
action=${1:-}
if [ "$action" = available ]; then
  [ -x /usr/sbin/cupsd ] && [ -x /usr/lib/cups/backend/cups-pdf ] && command -v lpadmin >/dev/null &&
    [ -w /etc/cups ]
  exit
fi
dir=$2
case "$action" in
  start)
    port=$3
    mkdir -p "$dir/etc/ppd" "$dir/spool/tmp" "$dir/cache" "$dir/run" "$dir/log" "$dir/out"
    # The filters run as user lp: they must reach the spool's temporary folder.
    chmod 755 "$dir"
    chmod 1777 "$dir/spool/tmp"
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/run
Printcap $dir/run/printcap
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
DataDir /usr/share/cups
ServerBin /usr/lib/cups
Sandboxing Relaxed
CONF
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen 127.0.0.1:$port
LogLevel info
WebInterface No
Browsing Off
DefaultPolicy open
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy open>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    (exec /usr/sbin/cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
      >"$dir/log/cupsd.out" 2>&1 </dev/null) &
    echo $! >"$dir/cupsd.pid"
    pid=$(cat "$dir/cupsd.pid")
    for _ in $(seq 200); do
      # A scheduler that could not take the port has exited: the one answering is someone else's.
      if ! kill -0 "$pid" 2>/dev/null; then
        echo "cupsd exited at start: $(tail -n 3 "$dir/log/cupsd.out" "$dir/log/error_log" 2>/dev/null)" >&2
        rm -f "$dir/cupsd.pid"
        exit 1
      fi
      CUPS_SERVER=127.0.0.1:$port lpstat -r >/dev/null 2>&1 && kill -0 "$pid" 2>/dev/null && exit 0
      sleep 0.05
    done
    echo "cupsd did not start; see $dir/log" >&2
    exit 1
    ;;
  queue)
    port=$3 name=$4 ppd=$5
    mkdir -p "$dir/out/$name"
    printf 'Out %s\nTitlePref 1\nLabel 0\n' "$dir/out/$name" >"/etc/cups/cups-pdf-$name.conf"
    echo "/etc/cups/cups-pdf-$name.conf" >>"$dir/backend-confs"
    # Poppler's pdftops gives the text of CID fonts up; Cairo's PostScript keeps it.
    # A loaded machine can leave the scheduler busy for a moment: try a few times.
    for try in 1 2 3 4 5; do
      if CUPS_SERVER=127.0.0.1:$port lpadmin -p "$name" -v "cups-pdf:/$name" -E -P "$ppd" \
        -o pdftops-renderer-default=pdftocairo 2>"$dir/log/lpadmin.err"; then
        exit 0
      fi
      sleep "0.$try"
    done
    cat "$dir/log/lpadmin.err" >&2
    exit 1
    ;;
  stop)
    if [ -f "$dir/cupsd.pid" ]; then
      pid=$(cat "$dir/cupsd.pid")
      kill "$pid" 2>/dev/null || true
      for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
      rm -f "$dir/cupsd.pid"
    fi
    if [ -f "$dir/backend-confs" ]; then
      xargs -r rm -f <"$dir/backend-confs"
      rm -f "$dir/backend-confs"
    fi
    ;;
  *)
    echo "usage: $0 start DIR PORT | queue DIR PORT NAME PPD | stop DIR | available" >&2
    exit 2
    ;;
esac

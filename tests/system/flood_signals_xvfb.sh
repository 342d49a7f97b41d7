#!/usr/bin/env bash
# A receiver on the network that floods without ever ending a line (NMEA over TCP, and "gpsd"):
# the desktop program reading it keeps most of a core free and still ends at once on SIGTERM,
# through its closing sequence. A flood of short lines, which the reader must read, still lets
# SIGTERM in.
# Usage: flood_signals_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool import convert compare python3

flood_pid=
stop_processes() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  [ -n "$flood_pid" ] && kill "$flood_pid" 2>/dev/null
}
show_on_failure() {
  [ -s "$work/program.err" ] && { echo "navigator's standard error:"; tail -5 "$work/program.err"; }
}

start_xvfb
# Every client of the first port gets bytes without a line end for as long as it reads, every
# client of the second short lines that are no sentence the reader takes.
cat >"$work/flood.py" <<'PY'
import socket, sys, threading
def serve(server, piece):
    while True:
        client, _ = server.accept()
        threading.Thread(target=flood, args=(client, piece), daemon=True).start()
def flood(client, piece):
    try:
        while True:
            client.sendall(piece)
    except OSError:
        pass
servers = []
for piece in (b"A" * 65536, b"$GPXXX,1\r\n" * 4096):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    servers.append(server)
    threading.Thread(target=serve, args=(server, piece), daemon=True).start()
print(" ".join(str(server.getsockname()[1]) for server in servers), flush=True)
threading.Event().wait()
PY
python3 "$work/flood.py" >"$work/port" &
flood_pid=$!
for i in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
read -r port lines_port <"$work/port"
[ -n "$lines_port" ] || fail "the flooding sources did not start"

for source in "tcp:127.0.0.1:$port" "gpsd:127.0.0.1:$port" "tcp:127.0.0.1:$lines_port"; do
  make_drives "$source"
  "$navigator" --gps "$source" --drive-a "$work/$source/A" --drive-b "$work/$source/B" \
    >"$work/program.out" 2>"$work/program.err" &
  program_pid=$!
  find_window || fail "$source: no navigator window appeared"
  wait_for_title 10 || fail "$source: no title screen"
  # The first choice: the reader reads the flood while the title screen waits for a fix.
  xdotool key Return
  sleep 1
  before=$(cpu_seconds "$program_pid")
  sleep 2
  after=$(cpu_seconds "$program_pid")
  share=$(awk -v a="$before" -v b="$after" 'BEGIN { printf "%d", (b - a) / 2 * 100 }')
  echo "$source: reading the flood takes ${share} % of a core"
  # Short lines are the reader's to read, as fast as they come.
  [ "$source" = "tcp:127.0.0.1:$lines_port" ] || [ "$share" -lt 40 ] ||
    fail "$source: reading the flood takes ${share} % of a core"
  kill -TERM "$program_pid"
  for i in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$program_pid" 2>/dev/null && fail "$source: SIGTERM did not end the program within 5 seconds"
  wait "$program_pid"
  status=$?
  program_pid=
  [ "$status" = 0 ] || fail "$source: SIGTERM ended the program with status $status, not 0"
done
echo "a flood without line ends: the desktop program keeps the core free and ends at once on SIGTERM"

#!/usr/bin/env bash
# The AIS sentences of every kind of receiver reach the targets: a real gpsd (run by gpsfake) read
# through its raw NMEA watch, NMEA over TCP and over UDP through socat, and a serial receiver on a
# pseudo-terminal, each with the first 300 lines of a recorded log that holds AIS (vdrpi,
# Hakefjord) sent at about 30 lines a second. After 20 fixes (two thirds of the lines) the targets
# of the state dump must be vessels that gpsdecode finds in the lines, at least three each time.
# Usage: ais_sources.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
for tool in socat gpsfake gpsdecode python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (scripts/deps.sh --tests installs it)"; exit 0; }
done
pids=()
stop_processes() {
  for pid in "${pids[@]}"; do kill -- -"$pid" 2>/dev/null; done
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
start() { setsid "$@" </dev/null >>"$work/sources.log" 2>&1 & pids+=($!); }
mkdir -p "$work/A" "$work/B"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/A/"
head -n 300 "$source_dir/tests/data/nmea/vdrpi__Hakefjord-Sweden-1m.txt" >"$work/slice.nmea"
grep -a 'VDM' "$work/slice.nmea" | gpsdecode -u 2>/dev/null | sed -n 's/.*"mmsi":\([0-9]*\).*/\1/p' | sort -u >"$work/decoded"
cat >"$work/pacer.sh" <<EOF
while IFS= read -r line; do printf '%s\r\n' "\$line"; sleep 0.03; done <"$work/slice.nmea"
sleep 60
EOF
cat >"$work/targets.nav" <<EOF
key RETURN
run-until-fix 20 60
dump-state state.json
EOF
check() {  # NAME SOURCE
  rm -f "$work/state.json"
  (cd "$work" && "$navigator" --headless --script targets.nav --nmea any --ais --gps "$2" --serial-timeout 5 \
    --drive-a A --drive-b B >"$1.out" 2>"$1.err") || { fail "$1: the harness ended with status $?: $(cat "$work/$1.err")"; return; }
  python3 - "$work/state.json" "$work/decoded" "$1" <<'CHECK' || failures=$((failures + 1))
import json, sys
targets = [t["mmsi"] for t in json.load(open(sys.argv[1]))["ais"]["targets"]]
decoded = {int(line) for line in open(sys.argv[2])}
strangers = [m for m in targets if m not in decoded]
if len(targets) < 3 or strangers:
    sys.exit("FAIL: %s: targets %s, of which not decoded by gpsdecode %s" % (sys.argv[3], targets, strangers))
print("%s: %d targets" % (sys.argv[3], len(targets)))
CHECK
}

# gpsfake plays the lines over and over, so a navigator slow to start (the sanitized build on a
# busy machine) still sees its 20 fixes.
port=$(free_port)
start gpsfake -q -P "$port" -c 0.03 "$work/slice.nmea"
check gpsd "gpsd:127.0.0.1:$port"

port=$(free_port)
start socat "TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork" EXEC:"bash $work/pacer.sh"
check tcp "tcp:127.0.0.1:$port"

port=$(free_port)
start bash -c "sleep 1; bash '$work/pacer.sh' | socat -u - UDP-SENDTO:127.0.0.1:$port"
check udp "udp:127.0.0.1:$port"

# A serial receiver: a pseudo-terminal that a writer keeps open and feeds the same way.
cat >"$work/pty.py" <<'PTY'
import os, sys, time, tty
master, slave = os.openpty()
tty.setraw(slave)
print(os.ttyname(slave), flush=True)
time.sleep(1)
for line in open(sys.argv[1], "rb").read().splitlines():
    os.write(master, line + b"\r\n")
    time.sleep(0.03)
time.sleep(60)
PTY
start python3 "$work/pty.py" "$work/slice.nmea"
for i in $(seq 50); do grep -q '^/dev/' "$work/sources.log" && break; sleep 0.1; done
check pty "$(grep -m 1 '^/dev/' "$work/sources.log")"

end_test
echo "AIS from every kind of receiver: gpsd, TCP, UDP and a pseudo-terminal give their targets"

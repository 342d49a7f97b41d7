#!/usr/bin/env bash
# The receiver's health as the navigator reads it (the state dump's "receiver") beside gpsd's own
# reading of the same log: a real gpsd run by gpsfake on the log, read with gpspipe -w, its last
# TPV's mode and last SKY's HDOP and satellites in use, on a recorded log of a Telit receiver
# (GGA, GSA, GSV and RMC).
# Usage: receiver_health.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
require_tools gpsfake gpspipe python3
pids=()
stop_processes() {
  for pid in "${pids[@]}"; do kill -- -"$pid" 2>/dev/null; done
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
mkdir -p "$work/A" "$work/B"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/A/"
cp "$source_dir/tests/data/nmea/gpsd__telit-he910.log" "$work/telit.log"
printf 'key RETURN\nrun 900\ndump-state end.json\n' >"$work/replay.nav"

for log in telit.log; do
  # The navigator's reading: the whole log through the reader of today.
  (cd "$work" && "$navigator" --headless --script replay.nav --drive-a A --drive-b B --nmea any \
    --gps "file:$log" >/dev/null 2>"$work/$log.err") || fail "$log: the replay failed: $(cat "$work/$log.err")"
  mv "$work/end.json" "$work/$log.navigator.json"
  # gpsd's: gpspipe connects as soon as gpsfake listens (gpsfake feeds the log once a client
  # has come), and is ended once gpsfake has sent the log and gone.
  port=$(free_port)
  setsid gpsfake -q -1 -P "$port" -c 0.01 "$work/$log" </dev/null >>"$work/gpsfake.log" 2>&1 &
  gpsfake_pid=$!
  pids+=("$gpsfake_pid")
  for i in $(seq 100); do
    gpspipe -w "127.0.0.1:$port" >"$work/$log.gpsd.json" 2>/dev/null &
    gpspipe_pid=$!
    sleep 0.3
    kill -0 "$gpspipe_pid" 2>/dev/null && break
  done
  # gpsfake waits long after the log's end: the reading is over once gpsd's reports stop coming.
  last=-1
  for i in $(seq 600); do
    sleep 1
    now=$(wc -l <"$work/$log.gpsd.json")
    [ "$now" -gt 3 ] && [ "$now" = "$last" ] && break
    last=$now
  done
  kill "$gpspipe_pid" 2>/dev/null
  wait "$gpspipe_pid" 2>/dev/null
  kill -- -"$gpsfake_pid" 2>/dev/null
  python3 - "$work/$log.navigator.json" "$work/$log.gpsd.json" "$log" <<'PY' || fail "$log: the health differs from gpsd's"
import json, sys
navigator = json.load(open(sys.argv[1]))["receiver"]
tpv = sky = None
for line in open(sys.argv[2]):
    try:
        report = json.loads(line)
    except ValueError:
        continue
    if report.get("class") == "TPV" and "mode" in report:
        tpv = report
    if report.get("class") == "SKY" and "hdop" in report:
        sky = report
if not tpv or not sky:
    sys.exit("%s: gpsd reported no TPV or SKY" % sys.argv[3])
types = {1: "none", 2: "2D", 3: "3D"}
wrong = []
if navigator["fixType"] != types.get(tpv["mode"]):
    wrong.append("fix type %s, gpsd's mode %s" % (navigator["fixType"], tpv["mode"]))
if navigator["hdop"] is None or abs(navigator["hdop"] - sky["hdop"]) > 0.005:
    wrong.append("HDOP %s, gpsd's %s" % (navigator["hdop"], sky["hdop"]))
if navigator["satellites"] != sky.get("uSat"):
    wrong.append("satellites %s, gpsd's uSat %s" % (navigator["satellites"], sky.get("uSat")))
for line in wrong:
    print("%s: %s" % (sys.argv[3], line))
print("%s: %s %dsat HDOP%s, as gpsd" % (sys.argv[3], navigator["fixType"], navigator["satellites"] or 0, navigator["hdop"]))
sys.exit(1 if wrong else 0)
PY
done

end_test
echo "receiver health: the fix type, satellites and HDOP are gpsd's on the same log"

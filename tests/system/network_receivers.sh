#!/usr/bin/env bash
# Receivers on the network, all on the loopback interface: a real gpsd (run by gpsfake on a
# recorded log) read with --gps gpsd:..., NMEA over TCP and over UDP through socat. The TCP source
# is killed and started again: the reader shows its time-out message, then fixes again.
# The headless harness drives the program (it reads network sources in real time).
# Usage: network_receivers.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
require_tools socat gpsfake python3
pids=()
stop_processes() {
  for pid in "${pids[@]}"; do kill -- -"$pid" 2>/dev/null; done
}
free_port() { python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
# Starts a command in a process group of its own, so that it and its children can be ended.
start() { setsid "$@" </dev/null >>"$work/sources.log" 2>&1 & pids+=($!); last_pid=$!; }
mkdir -p "$work/A" "$work/B"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/A/"
run_harness() {  # NAME SOURCE: runs $work/NAME.nav with --nmea any on SOURCE
  "$navigator" --headless --script "$work/$1.nav" --nmea any --gps "$2" --serial-timeout 2 \
    --drive-a "$work/A" --drive-b "$work/B" >"$work/$1.out" 2>"$work/$1.err"
}
# A receiver reporting twice a second; each report's longitude minutes count on from 0.
cat >"$work/pacer.sh" <<'EOF'
k=0
while :; do
  printf '$GNRMC,0900%02d.00,A,3440.000,N,135%02d.000,E,5.0,90.0,201226,,,A\r\n' $((k % 60)) $((k % 60))
  k=$((k + 1))
  sleep 0.5
done
EOF

# gpsd with the u-blox log (GNRMC, south and east), at 20 sentences a second.
port=$(free_port)
start gpsfake -q -1 -P "$port" -c 0.05 "$source_dir/tests/data/nmea/gpsd__ublox-zed-f9p-nmea.log"
cat >"$work/gpsd.nav" <<EOF
key RETURN
run-until-fix 3 40
dump-state $work/gpsd.json
EOF
run_harness gpsd "gpsd:127.0.0.1:$port" || fail "no fixes from gpsd: $(cat "$work/gpsd.err")"
grep -q '"latDegrees": -45, "latMinutes": -52, "latSeconds": -39' "$work/gpsd.json" &&
  grep -q '"lonDegrees": 170, "lonMinutes": 30, "lonSeconds": 0' "$work/gpsd.json" ||
  fail "the fix from gpsd is not the log's 45 52.654 S 170 30.007 E: $(head -c 300 "$work/gpsd.json" 2>/dev/null)"

# NMEA over UDP.
port=$(free_port)
start bash -c "bash '$work/pacer.sh' | socat -u - UDP-SENDTO:127.0.0.1:$port"
cat >"$work/udp.nav" <<EOF
key RETURN
run-until-fix 3 20
dump-state $work/udp.json
EOF
run_harness udp "udp:127.0.0.1:$port" || fail "no fixes over UDP: $(cat "$work/udp.err")"
grep -q '"latDegrees": 34, "latMinutes": 40' "$work/udp.json" || fail "the fix over UDP is not the one sent"

# NMEA over TCP: the source goes away and comes back.
port=$(free_port)
tcp_source="TCP-LISTEN:$port,bind=127.0.0.1,reuseaddr,fork"
start socat "$tcp_source" EXEC:"bash $work/pacer.sh"
tcp_pid=$last_pid
cat >"$work/tcp.nav" <<EOF
key RETURN
run-until-fix 3 20
dump-state $work/tcp-before.json
run-until-text 1 11 "ＧＰＳの接続異常です。ｴﾗ- 24 " 30
dump-state $work/tcp-away.json
run-until-fix 2 30
expect-text 1 1 "          "
dump-state $work/tcp-after.json
EOF
run_harness tcp "tcp:127.0.0.1:$port" &
harness=$!
for i in $(seq 200); do [ -e "$work/tcp-before.json" ] && break; sleep 0.1; done
[ -e "$work/tcp-before.json" ] || fail "no fixes over TCP: $(cat "$work/tcp.err")"
kill -- -"$tcp_pid"
for i in $(seq 200); do [ -e "$work/tcp-away.json" ] && break; sleep 0.1; done
[ -e "$work/tcp-away.json" ] || fail "no time-out message after the TCP source went away"
start socat "$tcp_source" EXEC:"bash $work/pacer.sh"
wait "$harness" || fail "no fixes after the TCP source came back: $(cat "$work/tcp.err")"
grep -q '"lonMinutes": [0-9]' "$work/tcp-after.json" 2>/dev/null || fail "no state after the TCP source came back"

end_test
echo "network receivers: gpsd, UDP and TCP give fixes; a TCP source that goes away times out and comes back"

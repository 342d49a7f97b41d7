#!/usr/bin/env bash
# The web view under attack from a stranger on the boat's network (tests/system/web_attacks.py: a
# header flood, a chunked flood, 2,000 connections, slowloris, 1,000 idle connections, a rebinding
# Host), beside the desktop window reading a receiver that reports once a second, with the usual
# limit of 1,024 open files: while each attack runs, the program's memory stays within 10 MiB of
# its figure before, every fix comes (no gap over 1.1 s), a real page loads within 2 s, and the
# track's records keep their interval of three seconds; afterwards all is as before.
# Usage: web_attacks_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool
feeder_pid=
failure_logs="program.err feeder.log"
stop_processes() { [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null; }
export PYTHONPATH="$source_dir/tests/system"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Under AddressSanitizer (the sanitized suite) freed memory is held back in its quarantine and
# every allocation has its shadow, none of it the program's own: there the program is measured
# without the quarantine, and its memory only has to stay bounded (64 MiB, where a flood that is
# taken in grows by hundreds within seconds).
memory_mib=10
if [ -n "${ASAN_OPTIONS:-}" ]; then
  export ASAN_OPTIONS="$ASAN_OPTIONS:quarantine_size_mb=0:thread_local_quarantine_size_kb=0"
  memory_mib=64
fi
start_xvfb
make_drives attacked
# A track record every three seconds (0.05 minutes), so that a stall shows within an attack.
sed -i 's/," 1","/," .05","/' "$work/attacked/A/KANKYO.DAT"
grep -q '" .05"' "$work/attacked/A/KANKYO.DAT" || fail "the test's settings have no recording interval to change"
python3 "$source_dir/tests/system/one_hertz.py" feed >"$work/device" 2>"$work/feeder.log" &
feeder_pid=$!
for i in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device=$(head -n 1 "$work/device")
[ -c "$device" ] || fail "the feeder made no pseudo-terminal (got '$device')"
port=$(free_port)
(ulimit -n 1024; exec "$navigator" --nmea any --gps "$device" --web "127.0.0.1:$port" --drive-a "$work/attacked/A" \
  --drive-b "$work/attacked/B" >"$work/program.out" 2>"$work/program.err") &
program_pid=$!
find_window || fail "no navigator window appeared"
sleep 0.5
xdotool key Return
sleep 3
python3 "$source_dir/tests/system/web_attacks.py" measure "$program_pid" "$port" "$work/attacked/A" 6 --memory-mib "$memory_mib" ||
  fail "the plotter or its page did not hold under the attacks"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
echo "web attacks: memory, fixes, track records and a real page held under each attack"

#!/usr/bin/env bash
# Without --gps the window program reads the first receiver it finds and never makes one up: with
# no device and no gpsd it shows the reader's time-out message over the title screen and no fix;
# a receiver plugged in later (a pseudo-terminal appearing as ttyUSB0) is found within the 3
# seconds of the search and its fix shows. With --gps sim the window's title says so.
# Usage: receiver_search_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool xprop import convert compare python3

feeder_pid=
failure_logs="program.err"
stop_processes() {
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null
}
show_on_failure() {
  [ -n "${SHOTS_DIR:-}" ] && cp "$work"/*.png "$SHOTS_DIR/" 2>/dev/null
}

# The places searched: devices of a folder of the test's own, and a port where nothing listens.
mkdir -p "$work/dev"
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
export NAVIGATOR_RECEIVER_SEARCH="$work/dev/ttyUSB* $work/dev/ttyACM* gpsd:127.0.0.1:$closed_port"

# The pictures to compare with, from the headless harness: the title screen with the time-out
# message, and the panel with the feeder's fix.
python3 "$source_dir/tests/system/pty_feeder.py" >"$work/device" 2>"$work/feeder.log" &
feeder_pid=$!
for i in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device=$(head -n 1 "$work/device")
[ -c "$device" ] || fail "the feeder made no pseudo-terminal (got '$device')"
make_drives reference
cat >"$work/timeout.nav" <<EOF
key RETURN
run-until-text 1 11 "ＧＰＳの接続異常です。" 10
screenshot $work/timeout.png
EOF
"$navigator" --headless --script "$work/timeout.nav" --serial-timeout 1 \
  --drive-a "$work/reference/A" --drive-b "$work/reference/B" 2>"$work/program.err" || fail "the reference time-out run failed"
cat >"$work/fix.nav" <<EOF
key RETURN
run-until-fix 2 20
run 1.5
screenshot $work/fix_reference.png
EOF
"$navigator" --headless --script "$work/fix.nav" --gps "$device" \
  --drive-a "$work/reference/A" --drive-b "$work/reference/B" 2>"$work/program.err" || fail "the reference fix run failed"

start_xvfb
make_drives desktop
"$navigator" --serial-timeout 1 --drive-a "$work/desktop/A" --drive-b "$work/desktop/B" >/dev/null 2>"$work/program.err" &
program_pid=$!
find_window || fail "no navigator window appeared"
[ "$(window_title)" = navigator ] || fail "the title is '$(window_title)'"
wait_for_title 10 || fail "no title screen"
xdotool key Return
message_row=240x16+80+0
title_rows=496x176+0+96
wait_for_match nofix "$work/timeout.png" "$message_row" 10 || fail "no time-out message in the window"
# Never a fix: after more passes of the reader the title screen is still there, not a chart.
sleep 3
shot nofix || fail "no screenshot"
[ "$(differing "$work/nofix.png" "$work/timeout.png" "$message_row")" = 0 ] || fail "the time-out message went"
[ "$(differing "$work/nofix.png" "$work/timeout.png" "$title_rows")" = 0 ] || fail "the title screen went without a receiver"
grep -q "no receiver found at $work/dev/ttyUSB\*, $work/dev/ttyACM\* or gpsd on 127.0.0.1:$closed_port" \
  "$work/program.err" || fail "standard error does not say where it looked"
grep -q "reading the receiver" "$work/program.err" && fail "a receiver was found where there is none"

# The receiver is plugged in: found at the next look, and its fix shows in the panel.
ln -s "$device" "$work/dev/ttyUSB0"
for i in $(seq 40); do
  grep -q "reading the receiver found at $work/dev/ttyUSB0" "$work/program.err" && break
  sleep 0.1
done
grep -q "reading the receiver found at $work/dev/ttyUSB0" "$work/program.err" || fail "the receiver plugged in was not found within 4 s"
position_rows=136x32+504+80
wait_for_match fix "$work/fix_reference.png" "$position_rows" 15 || fail "the fix of the receiver found does not show"
[ -n "${SHOTS_DIR:-}" ] && cp "$work/nofix.png" "$work/fix.png" "$SHOTS_DIR/"
kill "$program_pid"; wait "$program_pid" 2>/dev/null; program_pid=

# The simulator only when asked for, and then the title says so.
make_drives sim
"$navigator" --gps sim --drive-a "$work/sim/A" --drive-b "$work/sim/B" >/dev/null 2>"$work/program.err" &
program_pid=$!
find_window || fail "no window with --gps sim"
[ "$(window_title)" = "navigator — simulated receiver" ] || fail "with --gps sim the title is '$(window_title)'"
echo "no receiver: the time-out message and no fix; one plugged in is found and read; --gps sim says so in the title"

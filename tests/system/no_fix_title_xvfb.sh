#!/usr/bin/env bash
# The advice to use --nmea any where a user who started the program from the desktop's menu looks:
# a receiver of today on a pseudo-terminal sends its $GPRMC without $GPRMB, and after 30 seconds of
# reading without a fix the window's title says "no fix: this receiver needs --nmea any" besides
# standard error; once the receiver sends the cue and a fix comes, the title is "navigator" again.
# The screen itself is never touched by it.
# Usage: no_fix_title_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool xprop import convert compare python3
feeder_pid=
failure_logs="program.err"
stop_processes() {
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null
}

# 40 seconds of $GPRMC alone, then the cue before every one.
python3 "$source_dir/tests/system/pty_feeder.py" 40 >"$work/device" 2>"$work/feeder.log" &
feeder_pid=$!
for i in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device=$(head -n 1 "$work/device")
[ -c "$device" ] || fail "the feeder made no pseudo-terminal (got '$device')"

start_xvfb
make_drives run
"$navigator" --gps "$device" --drive-a "$work/run/A" --drive-b "$work/run/B" >/dev/null 2>"$work/program.err" &
program_pid=$!
find_window || fail "no navigator window appeared"
wait_for_title 10 || fail "no title screen"
xdotool key Return
advised="navigator — no fix: this receiver needs --nmea any"
sleep 25
[ "$(window_title)" = navigator ] || fail "after 25 seconds the title is '$(window_title)'"
for i in $(seq 100); do [ "$(window_title)" = "$advised" ] && break; sleep 0.1; done
[ "$(window_title)" = "$advised" ] || fail "after 35 seconds without a fix the title is '$(window_title)'"
grep -q -- "--nmea any" "$work/program.err" || fail "standard error does not advise --nmea any"
# The cue comes after 40 seconds, and with it a fix.
for i in $(seq 150); do [ "$(window_title)" = navigator ] && break; sleep 0.1; done
[ "$(window_title)" = navigator ] || fail "after the first fix the title is still '$(window_title)'"
echo "no fix for 30 seconds: the title says '$advised'; the first fix gives it back"

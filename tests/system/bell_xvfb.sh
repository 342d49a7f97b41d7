#!/usr/bin/env bash
# The bell of the window program where no sound can be had (the ALSA device that AUDIODEV names
# does not exist): an arrival at a waypoint rings it ten times, and standard error says once, in one
# line of the program's own, that the bell stays silent; nothing else, and the program goes on.
# Usage: bell_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool
failure_logs="program.err"

start_xvfb
mkdir -p "$work/A" "$work/B"
cp -r "$source_dir/tests/scenarios/drives/route-kobe/." "$work/A/"
# Line ends for the first seconds, then fixes on WP-1 of the destination KOBE for a minute.
{
  for i in $(seq 1200); do printf '\r\n'; done
  for i in $(seq 300); do
    printf '$GPRMB,A,,,,,,,,,,,,A\r\n$GPRMC,090100,A,3443.28,N,13534.37,E,6.0,45.0,201226,0.0,E\r\n'
  done
} >"$work/route.nmea"
SDL_AUDIODRIVER=alsa AUDIODEV=navigator-test-no-such-device \
  "$navigator" --gps "file:$work/route.nmea" --drive-a "$work/A" --drive-b "$work/B" \
  >"$work/program.out" 2>"$work/program.err" &
program_pid=$!
find_window || fail "no navigator window appeared"
sleep 1
# The home harbour as the start point, then f3: slot 2 in use, WP-1 the next target.
xdotool key Down Return
sleep 1
xdotool key F3
sleep 1
xdotool key Down Return
sleep 1
xdotool key Return
for i in $(seq 150); do
  grep -q "bell" "$work/program.err" && break
  sleep 0.2
done
# The rest of the arrival's strokes, and the fixes after it.
sleep 3
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
[ "$(grep -c "the bell stays silent" "$work/program.err")" = 1 ] || fail "not told once that the bell stays silent"
[ "$(wc -l <"$work/program.err")" = 1 ] || fail "more on standard error than the one line"
echo "without a sound device the bell is silent and says so once"

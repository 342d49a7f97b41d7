#!/usr/bin/env bash
# The desktop program by the old receivers' rule, reading a receiver of today that sends no
# $GPRMB: after 30 seconds of reading without a fix, while RMC sentences that --nmea any takes
# arrive, it says once, on standard error, that the receiver sends no cue and that --nmea any reads
# it. A receiver that sends $GPRMB elsewhere than right before its $GPRMC is told the same with its
# own reason; a receiver that sends the cue hears nothing, also after a command that kept the
# reader from reading for longer than 30 seconds.
# Usage: cue_advice_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool import convert compare
pids=()
stop_processes() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
}
logs=$source_dir/tests/data/nmea
[ -r "$logs/gpsd__telit-he910.log" ] && [ -r "$logs/gpsd__magellan-ec10.log" ] &&
  [ -r "$logs/byc2018__nmea_log.txt" ] || fail "the recorded logs are not in $logs"

start_xvfb
# The Telit log holds no $GPRMB, and its first RMC with status A comes 18 seconds into it; the
# Magellan log, made CR LF, a $GPRMB before every $GPRMC; the log of the race on Lake St. Clair a
# $GPRMB before the $GPRMC of the next cycle, never right before one; the simulated receiver sends
# the cue before every fix. Each window starts with the current position (Return on its title
# screen), so the reader reads from then on. Without a window manager the key goes to the window
# under the pointer, the one made last: the simulator's, which gets the later keys.
sed 's/$/\r/' "$logs/gpsd__magellan-ec10.log" >"$work/magellan.nmea"
declare -A started
for name in telit magellan byc sim; do
  make_drives "$name"
  case $name in
  telit) source=file:$logs/gpsd__telit-he910.log@1 ;;
  magellan) source=file:$work/magellan.nmea@0.15 ;;
  byc) source=file:$logs/byc2018__nmea_log.txt ;;
  sim) source=sim ;;
  esac
  "$navigator" --gps "$source" --drive-a "$work/$name/A" --drive-b "$work/$name/B" \
    >"$work/$name.out" 2>"$work/$name.err" &
  pids+=($!)
  window=
  for i in $(seq 100); do
    window=$(xdotool search --onlyvisible --pid "$!" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window of the $name run appeared"
  eval "$(xdotool getwindowgeometry --shell "$window" | tr 'A-Z' 'a-z')"
  # A move to where the pointer already is (over the window before, in the same place) would
  # never complete.
  if [ "$(xdotool getmouselocation 2>/dev/null | cut -d' ' -f1-2)" != "x:$((x + 10)) y:$((y + 10))" ]; then
    xdotool mousemove --sync $((x + 10)) $((y + 10)) 2>/dev/null || true
  fi
  # The newest window is on top: its title screen is what the screenshots see.
  window_id=$window window_x=$x window_y=$y window_w=$width window_h=$height
  wait_for_title 10 || fail "no title screen in the window of the $name run"
  xdotool key Return
  started[$name]=$SECONDS
done
# Sleeps until SECONDS after the Return of the run NAME.
until_after() { [ $((started[$1] + $2 - SECONDS)) -gt 0 ] && sleep $((started[$1] + $2 - SECONDS)); }
# The simulator's chart is there with its first fixes; f2 shows the cursor, and while it is shown
# nobody reads the receiver, for 40 seconds.
until_after sim 6
xdotool key F2
until_after telit 26
grep -q -- "--nmea any" "$work/telit.err" && fail "the advice came before 30 seconds: $(cat "$work/telit.err")"
until_after byc 26
grep -q -- "--nmea any" "$work/byc.err" && fail "the advice came before 30 seconds: $(cat "$work/byc.err")"
until_after telit 34
[ "$(grep -c -- "--nmea any" "$work/telit.err")" = 1 ] ||
  fail "no advice, or more than one, after 34 seconds without \$GPRMB: $(cat "$work/telit.err")"
grep -q 'no \$GPRMB' "$work/telit.err" || fail "the advice does not say what is missing: $(cat "$work/telit.err")"
grep -q -- "--nmea any" "$work/magellan.err" && fail "a receiver that sends \$GPRMB was advised: $(cat "$work/magellan.err")"
until_after byc 34
[ "$(grep -c -- "--nmea any" "$work/byc.err")" = 1 ] ||
  fail "no advice, or more than one, after 34 seconds of \$GPRMB never right before a \$GPRMC: $(cat "$work/byc.err")"
grep -q 'right after a \$GPRMB' "$work/byc.err" || fail "the advice does not say what is missing: $(cat "$work/byc.err")"
until_after sim 46
xdotool key Return
until_after sim 52
grep -q -- "--nmea any" "$work/sim.err" && fail "the simulated receiver was advised after f2: $(cat "$work/sim.err")"
echo "the window program tells once, after 30 seconds of reading without a fix, that --nmea any reads the receiver"

#!/usr/bin/env bash
# The desktop program by the old receivers' rule, reading a receiver of today that sends no
# $GPRMB: after 30 seconds of sentences without one it says once, on standard error, that the
# receiver sends no cue and that --nmea any reads it; a receiver that sends the cue hears nothing.
# Usage: cue_advice_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
navigator=$1
source_dir=$2
. "$source_dir/tests/system/xvfb.inc"
require_tools Xvfb xdotool
work=$(mktemp -d)
pids=() xvfb_pid=
cleanup() {
  for pid in "${pids[@]}" $xvfb_pid; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }
logs=$source_dir/tests/data/nmea
[ -r "$logs/gpsd__telit-he910.log" ] && [ -r "$logs/gpsd__magellan-ec10.log" ] || fail "the recorded logs are not in $logs"

start_xvfb
# The Telit log holds no $GPRMB; the Magellan log, made CR LF, a $GPRMB before every $GPRMC. Each
# window starts with the current position (Return on its title screen), so the reader listens.
# Without a window manager the key goes to the window under the pointer, the one made last.
sed 's/$/\r/' "$logs/gpsd__magellan-ec10.log" >"$work/magellan.nmea"
for name in telit magellan; do
  make_drives "$name"
  log=$logs/gpsd__telit-he910.log@0.5
  [ "$name" = magellan ] && log=$work/magellan.nmea@0.15
  "$navigator" --gps "file:$log" --drive-a "$work/$name/A" --drive-b "$work/$name/B" \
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
  xdotool mousemove --sync $((x + 10)) $((y + 10)) 2>/dev/null || true
  sleep 0.5
  xdotool key Return
  # The first sentence comes after the log's comment lines (about a second at 240 bytes a second).
  [ "$name" = telit ] && started=$((SECONDS + 1))
done
until_after() { [ $((started + $1 - SECONDS)) -gt 0 ] && sleep $((started + $1 - SECONDS)); }
until_after 26
grep -q -- "--nmea any" "$work/telit.err" && fail "the advice came before 30 seconds: $(cat "$work/telit.err")"
until_after 34
[ "$(grep -c -- "--nmea any" "$work/telit.err")" = 1 ] ||
  fail "no advice, or more than one, after 34 seconds without \$GPRMB: $(cat "$work/telit.err")"
grep -q 'no \$GPRMB' "$work/telit.err" || fail "the advice does not say what is missing: $(cat "$work/telit.err")"
grep -q -- "--nmea any" "$work/magellan.err" && fail "a receiver that sends \$GPRMB was advised: $(cat "$work/magellan.err")"
echo "the window program tells once, after 30 seconds without \$GPRMB, that --nmea any reads the receiver"

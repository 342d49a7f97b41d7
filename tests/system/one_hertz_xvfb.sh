#!/usr/bin/env bash
# A receiver of today on a pseudo-terminal, reporting once a second, read with --nmea any by the
# desktop program in a window under Xvfb: the window shows every second's position, one after the
# other, none left out. Each report's longitude minutes count the seconds; the minutes as the
# window shows them are told apart by pictures of the same rows that the headless harness makes.
# Usage: one_hertz_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools python3 Xvfb xdotool import convert compare md5sum
feeder_pid=
failure_logs="feeder.log run.err reference.err"
stop_processes() {
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null
}
seconds=30
# The degrees and minutes of the longitude row (row 7, columns 70 to 75).
box=48x16+552+96

# The pictures: a recorded log of the same reports, a second of 480 bytes each, in the harness.
python3 "$source_dir/tests/system/one_hertz.py" pictures "$work" "$seconds" "$work/reference.nav"
make_drives reference
"$navigator" --headless --script "$work/reference.nav" --nmea any --gps "file:$work/reports.nmea" \
  --drive-a "$work/reference/A" --drive-b "$work/reference/B" >"$work/reference.out" 2>"$work/reference.err" ||
  fail "the harness made no pictures of the reports"
digest() { convert "$1" -crop "$box" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
: >"$work/digests"
for k in $(seq 1 $((seconds + 9))); do echo "$(digest "$work/reference-$k.png") $k" >>"$work/digests"; done

# The receiver: a report at the start of every second, at 4800 baud.
python3 "$source_dir/tests/system/one_hertz.py" feed >"$work/device" 2>"$work/feeder.log" &
feeder_pid=$!
for i in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device=$(head -n 1 "$work/device")
[ -c "$device" ] || fail "the feeder made no pseudo-terminal (got '$device')"

start_xvfb
make_drives desktop
"$navigator" --nmea any --gps "$device" --drive-a "$work/desktop/A" --drive-b "$work/desktop/B" \
  >"$work/run.out" 2>"$work/run.err" &
program_pid=$!
find_window || fail "no navigator window appeared"
wait_for_title 10 || fail "no title screen"
xdotool key Return
# Looks at the window about five times a second and notes the second whose minutes it shows.
end=$((SECONDS + seconds))
: >"$work/seen"
while [ "$SECONDS" -lt "$end" ]; do
  import -window "$window_id" "$work/window.png" 2>/dev/null || continue
  convert "$work/window.png" -sample 50% "$work/window-small.png"
  d=$(digest "$work/window-small.png")
  grep "^$d " "$work/digests" | cut -d' ' -f2 >>"$work/seen"
  sleep 0.1
done
python3 - "$work/seen" "$seconds" <<'EOF' || fail "the window did not show every second's position"
import sys
seen = [int(line) for line in open(sys.argv[1]) if line.strip()]
shown = sorted(set(seen))
if len(shown) < int(sys.argv[2]) - 8:
    sys.exit(f"only {len(shown)} seconds' positions seen: {shown}")
missing = sorted(set(range(shown[0], shown[-1] + 1)) - set(shown))
if missing:
    sys.exit(f"seconds {missing} never shown between {shown[0]} and {shown[-1]}")
if seen != sorted(seen):
    sys.exit(f"positions shown out of order: {seen}")
print(f"the window showed the positions of seconds {shown[0]} to {shown[-1]}, every one")
EOF

#!/usr/bin/env bash
# The bell of the window program where no sound can be had (the ALSA device that AUDIODEV names
# does not exist): an arrival at a waypoint rings it ten times, and standard error says once, in one
# line of the program's own, that the bell stays silent; nothing else, and the program goes on.
# Usage: bell_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool import convert compare
failure_logs="program.err"

# The headless harness's pictures of the screens the keys below lead to, on the same drive: the
# title screen, the chart, the destination menu of f3 and slot 2's waypoints (the menus cover the
# panel).
headless_pictures screens route-kobe <<'EOF'
run-until-text 7 5 "◆◆出発地点の選択◆◆" 10
run 1
screenshot title.png
key DOWN RETURN
run 1
screenshot chart.png
key F3
run 1
screenshot destinations.png
key DOWN RETURN
run 1
screenshot slot.png
EOF
menu_box=136x384+504+0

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
wait_for_match desk-title "$work/title.png" "$title_box" 10 || fail "no title screen"
# The home harbour as the start point, then f3: slot 2 in use, WP-1 the next target.
xdotool key Down Return
wait_for_match desk-chart "$work/chart.png" "$chart_figures_box" 10 || fail "no chart after the start point"
xdotool key F3
wait_for_match desk-destinations "$work/destinations.png" "$menu_box" 10 || fail "no destination menu after f3"
xdotool key Down Return
wait_for_match desk-slot "$work/slot.png" "$menu_box" 10 || fail "no waypoints of slot 2"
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

#!/usr/bin/env bash
# The desktop program in a real X window (Xvfb), worked with real key presses (xdotool) and checked
# on screenshots of the X screen against the headless harness's pictures of the same screens:
# the title screen, the own ship on the chart after simulated fixes, the track title prompt and
# the closing messages after f10, the closing messages after STOP (the Pause key), and the report of
# a failure that nothing handles.
# Usage: desktop_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool import convert compare

failure_logs="program.err"

# Headless pictures of the same screens, with the same simulated receiver.
cat >"$work/reference.nav" <<'EOF'
run-until-text 7 5 "◆◆出発地点の選択◆◆" 10
run 1
screenshot title.png
key RETURN
run-until-fix 2 30
run 1.5
screenshot chart.png
key F10
run 1
screenshot prompt.png
key "TEST1" RETURN
run 1
screenshot closing.png
EOF
cat >"$work/stop.nav" <<'EOF'
run-until-text 7 5 "◆◆出発地点の選択◆◆" 10
run 1
key STOP
run 0.5
screenshot stopped.png
EOF
make_drives reference
make_drives stop
for script in reference stop; do
  "$navigator" --headless --script "$work/$script.nav" --gps sim \
      --drive-a "$work/$script/A" --drive-b "$work/$script/B" >"$work/$script.out" 2>&1 ||
    fail "the headless reference run $script failed: $(cat "$work/$script.out")"
done

start_xvfb

# Starts the desktop program on fresh drives, at the default scale of 2.
start_program_at_scale_2() {
  start_program "$@"
  [ "$window_w" = 1280 ] && [ "$window_h" = 800 ] || fail "window is ${window_w}x$window_h, not 1280x800 (640x400 at scale 2)"
}

wait_for_exit() {
  local expected=${2:-0} i
  for i in $(seq $(($1 * 10))); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$program_pid" 2>/dev/null; then fail "the program did not end"; fi
  wait "$program_pid"
  local status=$?
  program_pid=
  [ "$status" = "$expected" ] || fail "the program ended with status $status, not $expected"
}

# The title texts, the choice box and the home harbour (rows 7 to 23 of the chart side; the running
# circles and the clock change from moment to moment).
title_box=500x272+0+96
# The chart side below the notice row and above the key row.
chart_box=500x368+0+16
# The closing messages and what stays under them (rows 7 to 21; the clock ticks on row 23).
closing_box=640x240+0+96

# Blanks the box around the chart centre where the own ship stands: its symbol comes and goes.
without_ship() { convert "$1" -fill black -draw "rectangle 218,168 282,232" "$2"; }
# White dots in the box around the chart centre.
ship_dots() {
  convert "$1" -crop 64x64+218+168 +repage -fill black +opaque white -fill white -opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}
without_ship "$work/chart.png" "$work/chart-no-ship.png"

start_program_at_scale_2 voyage
wait_for_match desk-title "$work/title.png" "$title_box" 10 ||
  fail "the title screen does not match the headless one ($(differing "$work/desk-title.png" "$work/title.png" "$title_box") dots differ)"

xdotool key Return
chart_ok=
for i in $(seq 60); do
  sleep 0.25
  shot desk-chart || continue
  without_ship "$work/desk-chart.png" "$work/desk-chart-no-ship.png"
  if [ "$(differing "$work/desk-chart-no-ship.png" "$work/chart-no-ship.png" "$chart_box")" = 0 ] &&
     [ "$(ship_dots "$work/desk-chart.png")" -ge 4 ]; then
    chart_ok=1
    break
  fi
done
[ -n "$chart_ok" ] || fail "no chart with the own ship after 15 s of simulated fixes ($(differing "$work/desk-chart-no-ship.png" "$work/chart-no-ship.png" "$chart_box") dots of the chart differ, $(ship_dots "$work/desk-chart.png") white dots at the centre)"
# Once the first track record is on drive A:, f10: the track title prompt.
for i in $(seq 40); do
  ls "$work/voyage/A" | grep -q '^D' && break
  sleep 0.25
done
ls "$work/voyage/A" | grep -q '^D' || fail "no track file on drive A: after the first fixes"
xdotool key F10
wait_for_match desk-prompt "$work/prompt.png" 640x48+0+0 10 ||
  fail "no track title prompt after f10 ($(differing "$work/desk-prompt.png" "$work/prompt.png" 640x48+0+0) dots differ)"
xdotool type --delay 50 TEST1
wait_for_match desk-typed "$work/closing.png" 640x48+0+0 5 ||
  fail "the typed title is not echoed as in the headless run ($(differing "$work/desk-typed.png" "$work/closing.png" 640x48+0+0) dots differ)"
xdotool key Return
wait_for_match desk-closing "$work/closing.png" "$closing_box" 5 ||
  fail "no closing messages after the title ($(differing "$work/desk-closing.png" "$work/closing.png" "$closing_box") dots differ)"
# The closing screen stays until a key is pressed (or a few seconds have passed: on a loaded
# machine the screenshots above may take most of them, so the look is at once).
kill -0 "$program_pid" 2>/dev/null || fail "the closing screen did not stay"
xdotool key space
wait_for_exit 5
[ -f "$work/voyage/A/DTEST1" ] || fail "the day's track was not renamed to A:DTEST1 (drive A: holds: $(ls "$work/voyage/A"))"

# STOP is the Pause key: straight to the closing messages over the title screen.
start_program_at_scale_2 stop-run
wait_for_match desk-title2 "$work/title.png" "$title_box" 10 || fail "the title screen of the second run is wrong"
xdotool key Pause
wait_for_match desk-stopped "$work/stopped.png" "$closing_box" 5 ||
  fail "no closing messages after Pause ($(differing "$work/desk-stopped.png" "$work/stopped.png" "$closing_box") dots differ)"
# Without a key the closing screen goes after a few seconds by itself.
wait_for_exit 6

# A failure that nothing handles (no settings file): the report goes to standard error and stays
# on the screen until a key is pressed; the exit status is 3.
start_program_at_scale_2 no-settings KANKYO.DAT
for i in $(seq 50); do grep -q 'failure 53' "$work/program.err" && break; sleep 0.1; done
grep -q 'failure 53 (file not found): A:KANKYO.DAT' "$work/program.err" ||
  fail "no failure report on standard error: $(cat "$work/program.err")"
sleep 1
kill -0 "$program_pid" 2>/dev/null || fail "the window did not stay with the failure report"
shot desk-failure
[ "$(convert "$work/desk-failure.png" -crop 640x16+0+0 +repage -fill black +opaque white -fill white -opaque white \
      -format "%[fx:round(mean*w*h)]" info:)" -gt 200 ] || fail "the failure report is not on the top row of the window"
xdotool key Escape
wait_for_exit 5 3
echo "desktop window: title, own ship on the chart, f10 with a track title, STOP as in the headless harness; an unhandled failure stays on screen until a key"

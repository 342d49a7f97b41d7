#!/usr/bin/env bash
# The cursor of f4 in a real X window (Xvfb), moved with real arrow keys (xdotool): eight presses
# of the right arrow put the cross-hair 40 dots right of the chart's centre, and screenshots taken
# over a second see it blink there, on in some and off in others; a held arrow key stops moving it
# when it is released.
# Usage: cursor_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool import convert compare

failure_logs="program.err"

# White dots of the box around the cursor's place (290, 200): its two bars are 21 dots.
cursor_dots() {
  convert "$work/$1.png" -crop 11x11+285+195 +repage -fill black +opaque white -fill white -opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}

# The headless harness's pictures of the screens the keys below lead to: the title screen, the
# chart, f4's label of the cursor's position (row 2), the position eight presses of the right
# arrow reach (rows 3 and 4) and the closing message after STOP (row 8).
headless_pictures screens <<'EOF'
run-until-text 7 5 "◆◆出発地点の選択◆◆" 10
run 1
screenshot title.png
key DOWN RETURN
run 1
screenshot chart.png
key F4
run 0.5
screenshot f4.png
key RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT RIGHT
run 0.5
screenshot right.png
key RETURN
run 0.5
key STOP
run 0.5
screenshot stopped.png
EOF

start_xvfb
make_drives run
# A receiver that sends nothing: no own ship comes and goes over the cursor.
: > "$work/silent.nmea"
"$navigator" --gps "file:$work/silent.nmea" --drive-a "$work/run/A" --drive-b "$work/run/B" \
  >"$work/program.out" 2>"$work/program.err" &
program_pid=$!
find_window || fail "no navigator window appeared"
wait_for_match desk-title "$work/title.png" "$title_box" 10 || fail "no title screen"
# The home harbour as the start point: the chart at once, centred on it.
xdotool key Down Return
wait_for_match desk-chart "$work/chart.png" "$chart_figures_box" 10 || fail "no chart after the start point"
xdotool key F4
wait_for_match desk-f4 "$work/f4.png" 64x16+0+16 10 || fail "no cursor's position label after f4"
xdotool key --delay 40 Right Right Right Right Right Right Right Right
wait_for_match desk-right "$work/right.png" 80x32+0+32 10 ||
  fail "the cursor's position after eight presses of the right arrow is not the headless one"

most=0
least=999
for i in $(seq 20); do
  shot "cursor-$i" || continue
  dots=$(cursor_dots "cursor-$i")
  [ "$dots" -gt "$most" ] && most=$dots
  [ "$dots" -lt "$least" ] && least=$dots
  sleep 0.07
done
[ "$most" -ge 21 ] || fail "the cross-hair was never seen at (290, 200): at most $most white dots there"
[ "$least" -le 2 ] || fail "the cross-hair never blinked off: at least $least white dots there"

# An arrow key held down moves the cursor while it is held and no further once it is released: the
# latitude shown (row 3) stays as it was when the key came up.
xdotool keydown Up
sleep 0.8
xdotool keyup Up
# A blinking screen is drawn ten times a second: give the window a few pictures to show the
# cursor where the last key left it.
sleep 0.5
shot released || fail "no screenshot after the key was released"
sleep 0.8
shot later || fail "no screenshot a little later"
[ "$(differing "$work/released.png" "$work/later.png" 80x16+0+32)" = 0 ] ||
  fail "the cursor went on moving after the arrow key was released"

xdotool key Return
sleep 0.5
shot after || fail "no screenshot after Return"
[ "$(cursor_dots after)" -le 2 ] || fail "the cross-hair stayed after Return"
kill -0 "$program_pid" 2>/dev/null || fail "the program ended"
xdotool key Pause
wait_for_match desk-stopped "$work/stopped.png" 416x16+112+112 10 || fail "no closing message after Pause"
xdotool key space
for i in $(seq 60); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program_pid" 2>/dev/null && fail "the program did not end after Pause"
wait "$program_pid"
program_pid=
echo "cursor in the window: moved by real arrow keys, seen blinking ($most and $least white dots at its place)"

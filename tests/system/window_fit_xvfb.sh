#!/usr/bin/env bash
# The window on a laptop's 1366 x 768 display, under a window manager: it opens as the largest
# window of the screen's 8:5 shape that fits with its frame; the picture fills the largest 8:5 area
# of the window whatever its size (here between whole factors, so each window pixel is the mean of
# the dots it covers); F11 does nothing then. --fullscreen starts full screen, the picture 1228 x 768
# in the middle with black bars beside it; F11 then gives the window and F11 again full screen.
# Usage: window_fit_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool xprop xwininfo openbox import convert compare

wm_pid=
stop_processes() {
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
}
show_on_failure() {
  [ -n "${SHOTS_DIR:-}" ] && cp "$work"/*.png "$SHOTS_DIR/" 2>/dev/null
}

# The reference: the title screen as the harness composes it, 640 x 400.
make_drives reference
printf 'run 1\nscreenshot %s\n' "$work/reference.png" >"$work/title.nav"
"$navigator" --headless --script "$work/title.nav" --drive-a "$work/reference/A" --drive-b "$work/reference/B" ||
  fail "the reference run failed"
# The title screen's texts and box (the running circles and the clock change by themselves).
static_box=496x176+0+96
white_dots=$(convert "$work/reference.png" -crop "$static_box" +repage -threshold 50% -format '%[fx:mean*w*h]' info:)

start_xvfb 1366x768x24
openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager's check window on the root window: it manages what opens from then on.
wm_check_window() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p'; }
for i in $(seq 100); do [ -n "$(wm_check_window)" ] && xwininfo -id "$(wm_check_window)" >/dev/null 2>&1 && break; sleep 0.1; done
[ -n "$(wm_check_window)" ] || fail "the window manager did not start"

# Sets client_x, client_y, client_w, client_h: where the window's own pixels stand on the display.
client_geometry() {
  local info
  info=$(xwininfo -id "$window_id")
  client_x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
  client_y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
  client_w=$(sed -n 's/.*Width: *//p' <<<"$info")
  client_h=$(sed -n 's/.*Height: *//p' <<<"$info")
}

# Waits until the window is WxH (at most 5 s).
wait_for_size() {
  local i
  for i in $(seq 50); do
    client_geometry
    [ "${client_w}x$client_h" = "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# The picture in the window: the largest 8:5 area, centred, as the program places it.
picture_box() {
  local w=$1 h=$2 pw ph
  if [ $((w * 400)) -ge $((h * 640)) ]; then ph=$h; pw=$((h * 640 / 400)); else pw=$w; ph=$((w * 400 / 640)); fi
  echo "${pw}x$ph+$(((w - pw) / 2))+$(((h - ph) / 2))"
}

# Whether the picture in a box of the root screenshot NAME shows the reference: brought back to
# 640 x 400, the title screen's texts differ in fewer dots than a quarter of their white ones (one
# dot of shift already differs in nearly all of them). Sets differ.
picture_shows() {
  local name=$1 box=$2
  convert "$work/$name.png" -crop "$box" +repage -filter box -resize '640x400!' "$work/$name-back.png"
  convert "$work/$name-back.png" -crop "$static_box" +repage "$work/a.png"
  convert "$work/reference.png" -crop "$static_box" +repage "$work/b.png"
  differ=$(compare -metric AE -fuzz 30% "$work/a.png" "$work/b.png" null: 2>&1 | cut -d' ' -f1)
  [ "$(awk -v d="$differ" -v w="$white_dots" 'BEGIN { print (d < w / 4) ? "yes" : "no" }')" = yes ]
}

# Takes root screenshots as NAME until the picture shows in the box that the command BOX_OF prints
# for the window's geometry (at most 5 s).
check_picture() {
  local name=$1 box_of=$2 box i
  for i in $(seq 20); do
    client_geometry
    box=$($box_of)
    import -window root "$work/$name.png"
    picture_shows "$name" "$box" && return 0
    sleep 0.25
  done
  fail "$name: the picture in $box differs from the screen in $differ dots (of $white_dots white ones)"
}

windowed_box() {
  picture_box "$client_w" "$client_h" | awk -F'[x+]' -v x="$client_x" -v y="$client_y" '{ printf "%dx%d+%d+%d", $1, $2, $3 + x, $4 + y }'
}
full_screen_box() { echo 1228x768+69+0; }

# Whether a box of the root screenshot NAME is black through and through.
black() {
  [ "$(convert "$work/$1.png" -crop "$2" +repage -format '%[fx:maxima]' info:)" = 0 ]
}

make_drives run
"$navigator" --gps sim --drive-a "$work/run/A" --drive-b "$work/run/B" >/dev/null 2>"$work/program.err" &
program_pid=$!
find_window || fail "no navigator window appeared"
# The window manager frames the window; the program then makes it fit with the frame.
for i in $(seq 100); do
  client_geometry
  read -r frame_left frame_right frame_top frame_bottom < <(xprop -id "$window_id" _NET_FRAME_EXTENTS | sed -n 's/.*= //p' | sed 's/,//g')
  if [ -n "$frame_bottom" ]; then
    room_w=$((1366 - frame_left - frame_right)) room_h=$((768 - frame_top - frame_bottom))
    [ "$client_w" -le "$room_w" ] && [ "$client_h" -le "$room_h" ] &&
      { [ "$client_w" = "$room_w" ] || [ "$client_h" = "$room_h" ]; } && break
  fi
  sleep 0.1
done
[ -n "$frame_bottom" ] || fail "the window manager put no frame round the window"
[ "$client_w" -le "$room_w" ] && [ "$client_h" -le "$room_h" ] ||
  fail "the window ${client_w}x$client_h with its frame ($frame_left $frame_right $frame_top $frame_bottom) does not fit 1366 x 768"
[ "$client_w" = "$room_w" ] || [ "$client_h" = "$room_h" ] || fail "the window ${client_w}x$client_h is not the largest that fits"
[ $(( (client_w * 5 - client_h * 8) ** 2 )) -le 64 ] || fail "the window ${client_w}x$client_h is not of the shape 8:5"
windowed=${client_w}x$client_h
check_picture windowed windowed_box

# Without --fullscreen F11 is no key of the navigator: the window stays as it is.
xdotool windowactivate --sync "$window_id" 2>/dev/null || xdotool windowfocus --sync "$window_id"
xdotool key F11
sleep 1.5
client_geometry
[ "${client_w}x$client_h" = "$windowed" ] || fail "F11 without --fullscreen changed the window to ${client_w}x$client_h"

# A window resized by hand: the picture follows, letterboxed above and below.
xdotool windowsize --sync "$window_id" 1000 700 2>/dev/null || xdotool windowsize "$window_id" 1000 700
wait_for_size 1000x700 || fail "the window could not be made 1000 x 700 (it is ${client_w}x$client_h)"
check_picture resized windowed_box
black resized "1000x37+$client_x+$client_y" && black resized "1000x38+$client_x+$((client_y + 662))" ||
  fail "the letterbox above and below the resized picture is not black"
[ -n "${SHOTS_DIR:-}" ] && cp "$work/windowed.png" "$work/resized.png" "$SHOTS_DIR/"
kill "$program_pid"; wait "$program_pid" 2>/dev/null; program_pid=

# --fullscreen starts full screen, the picture 1228 x 768 in the middle, the letterbox black; F11
# then gives the window, and F11 again full screen.
"$navigator" --gps sim --fullscreen --drive-a "$work/run/A" --drive-b "$work/run/B" >/dev/null 2>"$work/program.err" &
program_pid=$!
find_window || fail "no window with --fullscreen"
wait_for_size 1366x768 || fail "--fullscreen gave a window of ${client_w}x$client_h"
[ "$client_x,$client_y" = 0,0 ] || fail "full screen stands at $client_x,$client_y"
check_picture fullscreen full_screen_box
black fullscreen 69x768+0+0 && black fullscreen 69x768+1297+0 || fail "the letterbox beside the full screen picture is not black"
xdotool windowactivate --sync "$window_id" 2>/dev/null || xdotool windowfocus --sync "$window_id"
xdotool key F11
for i in $(seq 50); do
  client_geometry
  [ "${client_w}x$client_h" != 1366x768 ] && break
  sleep 0.1
done
[ "${client_w}x$client_h" != 1366x768 ] || fail "F11 with --fullscreen did not give the window"
check_picture left_fullscreen windowed_box
xdotool key F11
wait_for_size 1366x768 || fail "the second F11 did not make the window full screen again (it is ${client_w}x$client_h)"
[ -n "${SHOTS_DIR:-}" ] && cp "$work/fullscreen.png" "$work/left_fullscreen.png" "$SHOTS_DIR/"
kill "$program_pid"; wait "$program_pid" 2>/dev/null; program_pid=

# Full screen without a window manager (an X session for the plotter alone): nothing honours the
# request, and the window is what the X server gave. The picture fills the window the program
# really has, all of it in view.
wm_window=$(wm_check_window)
kill "$wm_pid"; wait "$wm_pid" 2>/dev/null; wm_pid=
# Gone with its windows: the X server has taken them away.
for i in $(seq 50); do xwininfo -id "$wm_window" >/dev/null 2>&1 || break; sleep 0.1; done
"$navigator" --gps sim --fullscreen --drive-a "$work/run/A" --drive-b "$work/run/B" >/dev/null 2>"$work/program.err" &
program_pid=$!
find_window || fail "no window with --fullscreen without a window manager"
check_picture no_wm windowed_box
[ -n "${SHOTS_DIR:-}" ] && cp "$work/no_wm.png" "$SHOTS_DIR/"
no_wm_window="${client_w}x$client_h+$client_x+$client_y"
echo "1366 x 768: window $windowed, F11 ignored without --fullscreen, resized to 1000 x 700; --fullscreen: the picture 1228 x 768 between black bars, the window after F11, full screen again after F11; without a window manager the picture fits the window $no_wm_window"

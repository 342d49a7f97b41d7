#!/usr/bin/env bash
# The desktop window fits the display: without --scale it takes the largest whole factor of
# 640 x 400 that fits, or where not even twice the size fits, the largest window of the 8:5 shape
# that does; a --scale too large for the display gives that largest window, with a word on
# standard error.
# Usage: desktop_window_size.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool

stop_program() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null && wait "$program_pid" 2>/dev/null
  program_pid=
}
stop_processes() {
  stop_program
}

# On a display of SCREEN, the options give a window of SIZE, and standard error says NOTICE ("" for
# nothing).
check() {
  local screen=$1 size=$2 notice=$3
  shift 3
  make_drives run
  "$navigator" --gps sim --drive-a "$work/run/A" --drive-b "$work/run/B" "$@" >/dev/null 2>"$work/program.err" &
  program_pid=$!
  find_window || fail "$screen $*: no navigator window appeared"
  [ "${window_w}x$window_h" = "$size" ] || fail "$screen $*: the window is ${window_w}x$window_h, not $size"
  if [ -n "$notice" ]; then
    grep -q -- "$notice" "$work/program.err" || fail "$screen $*: standard error does not say '$notice': $(cat "$work/program.err")"
  elif grep -q -- '--scale' "$work/program.err"; then
    fail "$screen $*: unexpected notice: $(cat "$work/program.err")"
  fi
  stop_program
  rm -rf "$work/run"
}

start_xvfb 1000x700x24
check 1000x700 1000x625 ""
check 1000x700 1000x625 "larger than the display's 1000 x 700: the window is 1000 x 625" --scale 3
check 1000x700 640x400 "" --scale 1
kill "$xvfb_pid"; wait "$xvfb_pid" 2>/dev/null; rm -f "$work/display"
start_xvfb 2000x1300x24
check 2000x1300 1920x1200 ""
check 2000x1300 1280x800 "" --scale 2
echo "desktop window: the largest whole factor that fits the display, else the largest 8:5 window, and --scale held to it"

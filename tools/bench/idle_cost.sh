#!/usr/bin/env bash
# What the desktop program costs while it waits: runs it in a window under Xvfb for SECONDS
# (default 60) (a) navigating with the simulated receiver, one fix a second, and (b) on the title
# screen, and prints the CPU seconds each used per minute, from the scheduler's running time in
# /proc/PID/schedstat (the X server's own share is printed beside it).
# Usage: tools/bench/idle_cost.sh [NAVIGATOR] [SECONDS]
set -u
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
navigator=${1:-$source_dir/build/navigator}
seconds=${2:-60}
. "$source_dir/tests/system/xvfb.inc"
require_tools Xvfb xdotool

work=$(mktemp -d)
program_pid=
cleanup() {
  [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
start_xvfb

# measure ID LABEL KEYS...: starts the program, presses the keys, lets it settle, then measures.
measure() {
  local id=$1 name=$2; shift 2
  make_drives "$id"
  "$navigator" --gps sim --drive-a "$work/$id/A" --drive-b "$work/$id/B" >/dev/null 2>&1 &
  program_pid=$!
  find_window || { echo "no window for $name"; exit 1; }
  sleep 1
  [ $# -gt 0 ] && xdotool key "$@"
  # Past the simulator's first seconds without a fix and the first chart.
  sleep 8
  local before x_before
  before=$(cpu_seconds "$program_pid")
  x_before=$(cpu_seconds "$xvfb_pid")
  sleep "$seconds"
  local after x_after
  after=$(cpu_seconds "$program_pid")
  x_after=$(cpu_seconds "$xvfb_pid")
  awk -v name="$name" -v a="$before" -v b="$after" -v xa="$x_before" -v xb="$x_after" -v s="$seconds" \
    'BEGIN { printf "%-28s %.3f CPU seconds a minute (%.2f%% of a core); X server %.3f\n",
             name, (b - a) * 60 / s, (b - a) * 100 / s, (xb - xa) * 60 / s }'
  kill "$program_pid" 2>/dev/null
  wait "$program_pid" 2>/dev/null
  program_pid=
}

echo "idle cost over $seconds s of each (budget: far below 0.6 CPU seconds a minute)"
measure navigating "navigating, sim 1 fix/s" Return
measure title "title screen"

#!/usr/bin/env bash
# The desktop program in a window (Xvfb) ends on SIGTERM, SIGINT and SIGHUP, so that timeout, a
# service manager or a closed terminal end it: a failure report that waits for a key ends with
# exit status 3, and a running program goes through its closing sequence (status 0).
# Usage: desktop_signals.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool import convert compare

failure_logs="program.err"
stop_processes() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
}

# White dots on the top row of the screenshot $work/NAME.png, where the failure report stands.
top_row_white_dots() {
  convert "$work/$1.png" -crop 640x16+0+0 +repage -fill black +opaque white -fill white -opaque white \
    -format "%[fx:round(mean*w*h)]" info:
}

start_xvfb

# Sends a signal and expects the program to end with a status within a few seconds.
signal_ends_it() {
  local signal=$1 expected=$2 what=$3 i
  kill "-$signal" "$program_pid"
  for i in $(seq 60); do
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$program_pid" 2>/dev/null && fail "$what: SIG$signal did not end the program"
  wait "$program_pid"
  local status=$?
  program_pid=
  [ "$status" = "$expected" ] || fail "$what: SIG$signal ended the program with status $status, not $expected"
}

for signal in TERM INT HUP; do
  start_program "failure-$signal" KANKYO.DAT
  for i in $(seq 50); do grep -q 'failure 53' "$work/program.err" && break; sleep 0.1; done
  grep -q 'failure 53' "$work/program.err" || fail "no failure report: $(cat "$work/program.err")"
  # The report on the window's top row: the program waits for a key under it.
  for i in $(seq 40); do
    shot failure && [ "$(top_row_white_dots failure)" -gt 200 ] && break
    sleep 0.25
  done
  signal_ends_it "$signal" 3 "the failure report"
done

for signal in TERM HUP; do
  start_program "title-$signal"
  wait_for_title 10 || fail "no title screen"
  signal_ends_it "$signal" 0 "the title screen"
done
echo "desktop window: SIGTERM, SIGINT and SIGHUP end a failure report with status 3 and a running program through its closing sequence"

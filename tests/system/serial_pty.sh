#!/usr/bin/env bash
# The serial port through a real pseudo-terminal at 4800 baud 8N1: a feeder writes $GPRMB and a
# $GPRMC with status A into the master side once a second, and the navigator, given the slave's
# device path with --gps, runs the start with the current position and must show the fix.
# The headless harness drives the program (it reads a device in real time); the checks are on its
# text plane.
# Usage: serial_pty.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 0; }

feeder_pid=
failure_logs="feeder.log run.err"
stop_processes() {
  [ -n "$feeder_pid" ] && kill "$feeder_pid" 2>/dev/null
}

python3 "$source_dir/tests/system/pty_feeder.py" >"$work/device" 2>"$work/feeder.log" &
feeder_pid=$!
for i in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device=$(head -n 1 "$work/device")
[ -c "$device" ] || fail "the feeder made no pseudo-terminal (got '$device')"

mkdir -p "$work/A" "$work/B"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/A/"
cat >"$work/fix.nav" <<'EOF'
key RETURN
# The first fix starts the chart (whose panel is drawn anew); the second is the own ship's.
run-until-fix 2 20
# 35°12.34' N 139°45.67' E at 5.5 knots, from the receiver on the tty.
expect-text 22 72 "  5.5"
expect-text 1 1 "          "
dump-state state.json
run 1.5
screenshot panel.png
EOF
"$navigator" --headless --script "$work/fix.nav" --gps "$device" \
    --drive-a "$work/A" --drive-b "$work/B" >"$work/run.out" 2>"$work/run.err"
status=$?
[ "$status" = 0 ] || fail "the navigator read no fix from $device (exit status $status)"
grep -q '"latDegrees": *35' "$work/state.json" && grep -q '"latMinutes": *12' "$work/state.json" &&
  grep -q '"lonDegrees": *139' "$work/state.json" && grep -q '"lonHundredths": *67' "$work/state.json" ||
  fail "the fix is not the one sent: $(cat "$work/state.json")"
echo "fix read from the pseudo-terminal $device at 4800 baud: 35 12.34 N, 139 45.67 E, 5.5 knots"

# --baud sets the tty's speed (the feeder set 4800; the setting stays on the tty after the run),
# and a speed the tty refuses is a usage error that names the device.
"$navigator" --headless --script "$work/fix.nav" --gps "$device" --baud 38400 \
    --drive-a "$work/A" --drive-b "$work/B" >"$work/run.out" 2>"$work/run.err" ||
  fail "no fix at --baud 38400 (exit status $?)"
[ "$(stty -F "$device" speed)" = 38400 ] || fail "--baud 38400 left the tty at $(stty -F "$device" speed) baud"
"$navigator" --headless --script "$work/fix.nav" --gps "$device" \
    --drive-a "$work/A" --drive-b "$work/B" >"$work/run.out" 2>"$work/run.err" || fail "no fix at the default speed"
[ "$(stty -F "$device" speed)" = 4800 ] || fail "without --baud the tty is at $(stty -F "$device" speed) baud, not 4800"
"$navigator" --headless --script "$work/fix.nav" --gps "$device" --baud 12345 \
    --drive-a "$work/A" --drive-b "$work/B" >"$work/run.out" 2>"$work/run.err"
status=$?
[ "$status" = 2 ] || fail "--baud 12345 on a pty: exit status $status, not the usage error's 2"
grep -q -- "--baud 12345: $device: the tty does not take 12345 baud" "$work/run.err" ||
  fail "--baud 12345 on a pty: the error does not name the device: $(cat "$work/run.err")"
echo "--baud 38400 set the pty to 38400 baud, the default back to 4800; --baud 12345 refused naming $device"

# The desktop program waits for the receiver and for its window in one poll(): in a window under
# Xvfb it must show the same fix from the same device, in the panel's position and speed rows.
for tool in Xvfb xdotool import convert compare; do
  command -v "$tool" >/dev/null || { echo "desktop half skipped: $tool is not installed"; exit 0; }
done
start_xvfb
make_drives desktop
"$navigator" --gps "$device" --drive-a "$work/desktop/A" --drive-b "$work/desktop/B" >"$work/desktop.out" 2>"$work/run.err" &
program_pid=$!
find_window || fail "no navigator window appeared"
wait_for_title 10 || fail "no title screen"
xdotool key Return
position_rows=136x32+504+80
speed_row=136x16+504+336
matched=
for i in $(seq 80); do
  sleep 0.25
  shot window || continue
  if [ "$(differing "$work/window.png" "$work/panel.png" "$position_rows")" = 0 ] &&
     [ "$(differing "$work/window.png" "$work/panel.png" "$speed_row")" = 0 ]; then
    matched=1
    break
  fi
done
[ -n "$matched" ] || fail "the window shows no fix from $device after 20 s ($(differing "$work/window.png" "$work/panel.png" "$position_rows") dots of the position rows differ)"
echo "the desktop program shows the same fix from $device"


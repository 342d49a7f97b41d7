#!/usr/bin/env bash
# A receiver of today on a pseudo-terminal, reporting once a second, read with --nmea any by the
# desktop program in a window under Xvfb: the window shows every second's position, one after the
# other, none left out. Each report's longitude minutes count the seconds; the minutes as the
# window shows them are told apart by pictures of the same rows that the headless harness makes.
# Usage: one_hertz_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
navigator=$1
source_dir=$2
. "$source_dir/tests/system/xvfb.inc"
require_tools python3 Xvfb xdotool import convert md5sum
work=$(mktemp -d)
feeder_pid= program_pid= xvfb_pid=
cleanup() {
  for pid in $program_pid $feeder_pid $xvfb_pid; do kill "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for log in feeder.log run.err reference.err; do [ -s "$work/$log" ] && { echo "$log:"; cat "$work/$log"; }; done
  exit 1
}
seconds=30
# The degrees and minutes of the longitude row (row 7, columns 70 to 75).
box=48x16+552+96

cat >"$work/reports.py" <<'EOF'
# The report of second k: 34 40.000 N, longitude 135 00 E plus k minutes.
def sentence(body):
    checksum = 0
    for byte in body.encode():
        checksum ^= byte
    return "$%s*%02X\r\n" % (body, checksum)
def report(k):
    return sentence("GNRMC,09%02d%02d.00,A,3440.000,N,%03d%02d.000,E,5.0,90.0,201226,,,A"
                    % (k // 60, k % 60, 135 + k // 60, k % 60))
EOF
# The pictures: a recorded log of the same reports, a second of 480 bytes each, in the harness.
python3 - "$work" "$seconds" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from reports import report
lines = ["\r\n" * 240]
for k in range(int(sys.argv[2]) + 10):
    lines.append(report(k) + "\r\n" * ((480 - len(report(k))) // 2))
open(sys.argv[1] + "/reports.nmea", "w", newline="").write("".join(lines))
script = ["key RETURN", "run-until-fix 1 3"]
for k in range(1, int(sys.argv[2]) + 10):
    script += ["run-until-fix 1 1.5", "screenshot %s/reference-%d.png" % (sys.argv[1], k)]
open(sys.argv[1] + "/reference.nav", "w").write("\n".join(script) + "\n")
EOF
make_drives reference
"$navigator" --headless --script "$work/reference.nav" --nmea any --gps "file:$work/reports.nmea" \
  --drive-a "$work/reference/A" --drive-b "$work/reference/B" >"$work/reference.out" 2>"$work/reference.err" ||
  fail "the harness made no pictures of the reports"
digest() { convert "$1" -crop "$box" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1; }
: >"$work/digests"
for k in $(seq 1 $((seconds + 9))); do echo "$(digest "$work/reference-$k.png") $k" >>"$work/digests"; done

# The receiver: a report at the start of every second, at 4800 baud.
cat >"$work/feeder.py" <<'EOF'
import os, sys, termios, time, tty
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from reports import report
master, slave = os.openpty()
tty.setraw(slave)
attributes = termios.tcgetattr(slave)
attributes[4] = attributes[5] = termios.B4800
termios.tcsetattr(slave, termios.TCSANOW, attributes)
print(os.ttyname(slave), flush=True)
start = time.monotonic()
for k in range(200):
    time.sleep(max(0, start + k - time.monotonic()))
    for byte in report(k).encode():
        os.write(master, bytes([byte]))
        time.sleep(1 / 480)
EOF
python3 "$work/feeder.py" >"$work/device" 2>"$work/feeder.log" &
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
sleep 0.5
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

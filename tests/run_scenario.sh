#!/usr/bin/env bash
# Runs one scenario script of the headless harness in a fresh temporary folder.
#
# The script's folder (with its fixtures) is copied into the temporary folder, so relative paths
# in the script stay inside it. Header lines at the top of a script set up the run:
#   # drive-a: FOLDER      drive A: starts as a copy of FOLDER (relative to tests/scenarios);
#                          default tests/scenarios/drives/default
#   # drive-b: FOLDER      the same for drive B: (default: empty)
#   # args: ...            further command-line arguments for the navigator (shell words)
#   # exit: N              the exit status expected (default 0)
#   # nmea: FILE ...       recorded logs of tests/data/nmea, copied beside the script
#   # dated-a: "YYYY-MM-DD hh:mm" NAME ...
#                          the files NAME of drive A: get that modification time (an empty file
#                          is made for a name that is missing); shell words, so D{001..120}
#                          names 120 files; any number of such lines
set -u
navigator=$1
script=$2
here=$(cd "$(dirname "$0")" && pwd)
scenarios=$here/scenarios
nmea_dir=$here/data/nmea

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$(dirname "$script")/." "$work/"
mkdir -p "$work/A" "$work/B"

header() { sed -n "s/^# $1: *//p" "$script" | head -n 1; }
drive_a=$(header drive-a); drive_a=${drive_a:-drives/default}
drive_b=$(header drive-b)
cp -r "$scenarios/$drive_a/." "$work/A/" 2>/dev/null || true
[ -n "$drive_b" ] && cp -r "$scenarios/$drive_b/." "$work/B/"
for log in $(header nmea); do cp "$nmea_dir/$log" "$work/"; done
while IFS= read -r dated; do
  eval "words=($dated)"
  for name in "${words[@]:1}"; do
    [ -e "$work/A/$name" ] || : >"$work/A/$name"
    touch -d "${words[0]}" "$work/A/$name"
  done
done < <(sed -n 's/^# dated-a: *//p' "$script")
expected=$(header exit); expected=${expected:-0}
eval "extra=($(header args))"

cd "$work"
"$navigator" --headless --script "$work/$(basename "$script")" \
  --drive-a "$work/A" --drive-b "$work/B" "${extra[@]}"
status=$?
if [ "$status" != "$expected" ]; then
  echo "exit status $status, expected $expected"
  if [ -n "${KEEP_SCENARIO:-}" ]; then cp -r "$work" "$KEEP_SCENARIO"; echo "kept in $KEEP_SCENARIO"; fi
  exit 1
fi
exit 0

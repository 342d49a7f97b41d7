#!/usr/bin/env bash
# Runs one scenario script of the headless harness in a fresh temporary folder.
#
# The script's folder (with its fixtures) is copied into a temporary folder, so relative paths in
# the script stay inside it. Header lines at the top of a script set up the run:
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
#   # cases: WORD ...      the script is a table: it runs once for each word (shell words), each
#                          time with @CASE@ in its lines replaced by the word
# The pieces of tests/scenarios/shared stand beside the script's folder, so a script includes one
# as "include ../shared/NAME.nav".
set -u
navigator=$1
script=$2
here=$(cd "$(dirname "$0")" && pwd)
scenarios=$here/scenarios
nmea_dir=$here/data/nmea

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

header() { sed -n "s/^# $1: *//p" "$script" | head -n 1; }
expected=$(header exit); expected=${expected:-0}
eval "extra=($(header args))"
eval "cases=($(header cases))"

# One run of the script, with @CASE@ replaced by $1, in a fresh folder beside the shared pieces.
run_once() {
  local run=$work/run
  rm -rf "$run" && mkdir -p "$run/A" "$run/B"
  cp -r "$(dirname "$script")/." "$run/"
  CASE=$1 awk '{ while ((i = index($0, "@CASE@")) > 0) $0 = substr($0, 1, i - 1) ENVIRON["CASE"] substr($0, i + 6); print }' \
    "$script" >"$run/$(basename "$script")"
  local drive_a drive_b log dated name
  drive_a=$(header drive-a); drive_a=${drive_a:-drives/default}
  drive_b=$(header drive-b)
  cp -r "$scenarios/$drive_a/." "$run/A/" 2>/dev/null || true
  [ -n "$drive_b" ] && cp -r "$scenarios/$drive_b/." "$run/B/"
  for log in $(header nmea); do cp "$nmea_dir/$log" "$run/"; done
  while IFS= read -r dated; do
    eval "words=($dated)"
    for name in "${words[@]:1}"; do
      [ -e "$run/A/$name" ] || : >"$run/A/$name"
      touch -d "${words[0]}" "$run/A/$name"
    done
  done < <(sed -n 's/^# dated-a: *//p' "$script")
  (cd "$run" && "$navigator" --headless --script "$run/$(basename "$script")" \
    --drive-a "$run/A" --drive-b "$run/B" "${extra[@]}")
  local status=$?
  if [ "$status" != "$expected" ]; then
    echo "exit status $status, expected $expected${1:+ (case $1)}"
    if [ -n "${KEEP_SCENARIO:-}" ]; then cp -r "$run" "$KEEP_SCENARIO"; echo "kept in $KEEP_SCENARIO"; fi
    return 1
  fi
}

rm -rf "$work/shared" && cp -r "$scenarios/shared" "$work/shared"
[ ${#cases[@]} -gt 0 ] || cases=("")
failed=0
for case in "${cases[@]}"; do run_once "$case" || failed=1; done
exit $failed

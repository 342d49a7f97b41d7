#!/usr/bin/env bash
# The navigator's command line: help and version, errors that say what was wrong (exit 2), and the
# default drives under $XDG_DATA_HOME, filled with the sample files only when first made.
# Usage: command_line.sh NAVIGATOR SOURCE_DIR
set -u
navigator=$1
source_dir=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$navigator" --help >"$work/help" 2>&1 || fail "--help exited non-zero"
for option in --drive-a --drive-b --gps --scale --demo --headless --script --clock --serial-timeout --help --version \
              /dev/ttyUSB0 file:PATH sim; do
  grep -q -- "$option" "$work/help" || fail "--help does not mention $option"
done
"$navigator" --version | grep -q '^navigator [0-9]' || fail "--version does not print the version"

# name | arguments | words the message must contain
while IFS='|' read -r name arguments words; do
  eval "args=($arguments)"
  "$navigator" "${args[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "$name: exit status $status, not 2"
  grep -q -- "$words" "$work/err" || fail "$name: the message does not say '$words': $(cat "$work/err")"
done <<'EOF'
unknown option|--frobnicate|unknown option '--frobnicate'
missing value|--drive-a|--drive-a needs a value
scale not a number|--scale two|--scale takes a whole number from 1 to 8
scale zero|--scale=0|--scale takes a whole number
scale too large|--scale 9|--scale takes a whole number
timeout not positive|--headless --script x.nav --serial-timeout 0|--serial-timeout takes a number
headless without script|--headless|--headless needs --script
script without headless|--script x.nav|--script is for --headless
value on a flag|--demo=yes|--demo takes no value
EOF

# The default drives: made and filled from data/ on the first run.
echo 'expect-text 7 5 "◆◆出発地点の選択◆◆"' >"$work/title.nav"
export XDG_DATA_HOME=$work/data
"$navigator" --headless --script "$work/title.nav" >"$work/first" 2>&1 || fail "first run on the default drives: $(cat "$work/first")"
cmp -s "$work/data/navigator/A/KANKYO.DAT" "$source_dir/data/A/KANKYO.DAT" ||
  fail "drive A: was not filled with the sample files on the first run"
[ -d "$work/data/navigator/B" ] || fail "drive B: was not made"
# A drive the user has emptied stays empty: no settings file, so the start fails with the report.
rm "$work/data/navigator/A/KANKYO.DAT"
"$navigator" --headless --script "$work/title.nav" >"$work/second" 2>&1
status=$?
[ "$status" = 3 ] || fail "an emptied drive A: was filled again (exit status $status)"
[ -e "$work/data/navigator/A/KANKYO.DAT" ] && fail "an emptied drive A: got the sample files again"

# A drive directory that does not exist is an error naming it.
"$navigator" --headless --script "$work/title.nav" --drive-a "$work/nowhere" >"$work/out" 2>"$work/err"
[ "$?" = 1 ] && grep -q "$work/nowhere" "$work/err" || fail "a missing --drive-a is not reported: $(cat "$work/err")"

[ "$failures" = 0 ] || exit 1
echo "command line: help, version, errors and default drives as documented"

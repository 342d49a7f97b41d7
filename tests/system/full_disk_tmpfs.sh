#!/usr/bin/env bash
# Drive A: on a real full disk: a small tmpfs in a mount namespace of the test's own. A full drive
# at start stops the program with the listing's screen, and standard error says the drive is full
# and names its folder; a drive that fills up while the track is recorded leaves the program
# navigating, with the failure on the reader's row and the track file ending in a whole record.
# Where no tmpfs can be mounted (no mount rights, no user namespaces) the test says so and
# passes: the injected faults of the unit tests and scenarios (disk-free) cover the same ground.
# Usage: full_disk_tmpfs.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"

mkdir -p "$work/probe"
namespace=
for way in "unshare -m --propagation private" "unshare -rm --propagation private"; do
  if $way sh -c 'mount -t tmpfs -o size=64k tmpfs "$1"' sh "$work/probe" 2>/dev/null; then
    namespace=$way
    break
  fi
done
if [ -z "$namespace" ]; then
  echo "skipped: no small tmpfs can be mounted here (the injected-fault tests still ran)"
  exit 0
fi

cat >"$work/inside.sh" <<'INSIDE'
set -u
navigator=$1 source_dir=$2 work=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# A tmpfs of 64 KiB as drive A:, holding the settings and what is asked, filled but for `free`
# pages of 4 KiB with a file whose name is no DOS name.
full_drive() {
  local free=$1
  mkdir -p "$work/A" "$work/B"
  mount -t tmpfs -o size=64k tmpfs "$work/A" || exit 1
  cp "$source_dir/tests/scenarios/drives/rec-interval1/KANKYO.DAT" "$work/A/"
  [ -n "${2:-}" ] && cp "$2" "$work/A/D261220"
  dd if=/dev/zero of="$work/A/.filler" bs=4096 2>/dev/null
  [ "$free" -gt 0 ] && truncate -s "-$((free * 4096))" "$work/A/.filler"
}

# Full at start.
full_drive 0
printf 'run 1\n' >"$work/start.nav"
"$navigator" --headless --script "$work/start.nav" --drive-a "$work/A" --drive-b "$work/B" 2>"$work/start.err"
grep -q "navigator: drive A: ($work/A) is full: failure 61" "$work/start.err" ||
  fail "a full drive at start is not said to be full: $(cat "$work/start.err")"
umount "$work/A"

# Full while recording: one page is free for the listing, and the track file's last page has room
# for one record and one byte.
python3 -c 'import sys; sys.stdout.write("486000,124000\r\n" * 272)' >"$work/D261220"
full_drive 1 "$work/D261220"
cat >"$work/recording.nav" <<'SCRIPT'
key DOWN RETURN
run-until-fix 1 10
run 200
expect-text 1 11 "Ａドライブに記録できません。ｴﾗ- 61 "
run-until-fix 10 60
expect-text 1 11 "Ａドライブに記録できません。ｴﾗ- 61 "
SCRIPT
"$navigator" --headless --script "$work/recording.nav" --gps sim --drive-a "$work/A" --drive-b "$work/B" \
  2>"$work/recording.err" || fail "recording onto a disk that fills up: $(cat "$work/recording.err")"
python3 - "$work/A/D261220" <<'CHECK' || fail "the track file does not end in whole records"
import re, sys
data = open(sys.argv[1], "rb").read()
lines = data.split(b"\r\n")
assert lines[-1] == b"", "a part record at the end"
assert all(re.fullmatch(rb"-?\d+,-?\d+", line) for line in lines[:-1]), "a torn record"
assert len(lines) - 1 == 273, "%d records, not the 272 written before and the one that fitted" % (len(lines) - 1)
CHECK
umount "$work/A"
[ "$failures" = 0 ] || exit 1
INSIDE
$namespace bash "$work/inside.sh" "$navigator" "$source_dir" "$work" || exit 1
echo "a real full disk (tmpfs, $namespace): the start says the drive is full and where, the recording goes on with whole records"

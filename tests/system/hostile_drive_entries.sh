#!/usr/bin/env bash
# Drive entries that are no files, and links out of the drive, in the destination menu (f3) and
# the GPX export: a FIFO and a folder under a slot's name hold the slot ("ｻｲﾖｳ" with a one-line
# note on Return) and the list goes on to slot 12; registering over the folder fails with the
# menu's message and the name typed goes nowhere else; a MOKU linked to /etc/passwd shows no line
# of it, and the export leaves all three out.
# Usage: hostile_drive_entries.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on

mkdir -p "$work/A" "$work/B"
cp -r "$source_dir/tests/scenarios/drives/route-kobe/." "$work/A/"
mkfifo "$work/A/MOKU1"
mkdir "$work/A/MOKU3"
ln -s /etc/passwd "$work/A/MOKU4"
cat >"$work/menu.nav" <<'SCRIPT'
key DOWN RETURN
run 1
key F3
run 0.3
expect-text 1 64 "目的地 1  ｻｲﾖｳ   "
expect-text 2 64 "  (             )"
expect-text 3 64 "目的地 2  ｻｲﾖｳ   "
expect-text 4 64 "  (KOBE         )"
expect-text 5 64 "目的地 3  ｻｲﾖｳ   "
expect-text 7 64 "目的地 4  ﾄｳﾛｸ   "
expect-text 8 64 "  (             )"
expect-text 23 64 "目的地 12 ﾄｳﾛｸ   "
key RETURN
run 0.2
expect-text 2 64 "  (ﾌｧｲﾙ異常     )"
key DOWN DOWN RETURN
run 0.2
expect-text 6 64 "  (ﾌｧｲﾙ異常     )"
# Registered anew, the folder refuses the name: the menu says so and ends at a key.
key RIGHT RETURN
run 0.2
key "L" RETURN
run 0.2
expect-text 24 64 "保存できません   "
key RETURN
run 0.5
expect-keys-shown yes
dump-state state.json
SCRIPT
(cd "$work" && "$navigator" --headless --script menu.nav --gps sim --drive-a "$work/A" --drive-b "$work/B" \
  >"$work/menu.out" 2>"$work/menu.err") || fail "the menu over hostile entries: $(cat "$work/menu.err")"
grep -q '"symbolScale": 4' "$work/state.json" 2>/dev/null ||
  fail "the name typed reached the main loop: $(grep -o '"symbolScale": [0-9.]*' "$work/state.json")"
[ -p "$work/A/MOKU1" ] && [ -d "$work/A/MOKU3" ] && [ -L "$work/A/MOKU4" ] || fail "a hostile entry was changed"

"$navigator" gpx export "$work/A" --output "$work/out.gpx" 2>"$work/export.err" || fail "export: $(cat "$work/export.err")"
grep -q '<number>2</number>' "$work/out.gpx" || fail "the export lacks slot 2"
grep -q 'root' "$work/out.gpx" && fail "the export holds a line of /etc/passwd"
grep -qE '<number>(1|3|4)</number>' "$work/out.gpx" && fail "the export holds a hostile slot"

end_test
echo "hostile drive entries: the slot list goes on past them, registering over them says it failed, no host file is read"

#!/usr/bin/env bash
# The files the headless harness writes: the text dump (25 lines of UTF-8), the screenshot and a
# page dump (640 x 400 PNG), and the state dump (one JSON object). Paths are taken from the
# script's own folder, whatever the working directory.
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
mkdir -p "$work/run/A" "$work/B" "$work/elsewhere"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/run/A/"
cat > "$work/run/outputs.nav" <<'SCRIPT'
run 1
dump-text out/text.txt
screenshot out/screen.png
dump-page 1 out/page1.png
dump-state out/state.json
SCRIPT
mkdir -p "$work/run/out"

cd "$work/elsewhere"
"$navigator" --headless --script ../run/outputs.nav --drive-a "$work/run/A" --drive-b "$work/B" \
  || fail "exit status $?"
out=$work/run/out
[ "$(wc -l < "$out/text.txt")" = 25 ] || fail "text dump has $(wc -l < "$out/text.txt") lines"
iconv -f UTF-8 -t UTF-8 "$out/text.txt" > /dev/null || fail "text dump is not UTF-8"
grep -q "出発地点" "$out/text.txt" || fail "text dump does not show the title screen"
for picture in screen page1; do
  size=$(identify -format '%w x %h' "$out/$picture.png" 2>/dev/null) || fail "$picture.png is no picture"
  [ "$size" = "640 x 400" ] || fail "$picture.png is $size"
done
head -c 1 "$out/state.json" | grep -q '{' || fail "state dump is not a JSON object"
if command -v python3 > /dev/null; then
  python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$out/state.json" || fail "state dump is not valid JSON"
  # The route in use, the leg figures and the cursor, with the shapes the harness names.
  python3 - "$out/state.json" <<'CHECK' || fail "state dump lacks the route, leg or cursor keys"
import json, sys
state = json.load(open(sys.argv[1]))
route = state["ActiveRoute"]
assert len(route["waypoints"]) == 10 and set(route["waypoints"][0]) == {"longitude", "latitude"}
assert {"count", "name", "finalDestination", "nextTarget", "nextIndex"} <= set(route)
assert {"legDistance", "legBearing", "legMinutes", "startPoint"} <= set(state["leg"])
assert set(state["cursor"]["cursorOffset"]) == {"dx", "dy"} and "cursorPosition" in state["cursor"]
CHECK
fi
echo "harness_outputs: ok"

#!/usr/bin/env bash
# The window's palettes: the harness's screenshots in the palette in force (--palette, then f5 day,
# dusk, night), each the day picture with the colours swapped and nothing else; the pages, the
# colour numbers of the checks and f5 without --palette as they always were; and a real window
# under Xvfb that shows the palette chosen and changes it at f5.
# Usage: palette_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
require_tools Xvfb xdotool import convert compare

# The title screen without the running circles and the clock, which change from moment to moment.
title_box=500x272+0+96
# The same picture in another palette: the day picture's white, blue and black swapped.
in_palette() {
  case $2 in
    day) cp "$1" "$3" ;;
    dusk) convert "$1" -fill 'rgb(153,153,153)' -opaque white -fill 'rgb(0,0,153)' -opaque blue "$3" ;;
    night) convert "$1" -fill 'rgb(208,0,0)' -opaque white -fill 'rgb(60,0,0)' -opaque blue "$3" ;;
  esac
}
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }

cat >"$work/title.nav" <<'EOF'
run-until-text 7 5 "◆◆出発地点の選択◆◆" 10
run 1
# The settings menu stops the running circles and the clock, so the screenshots can be compared whole.
key F8
run 1
screenshot shot-1.png
dump-page 0 page-1.png
# The frame of the settings menu's bar is white and its fill blue, as colour numbers, in any palette.
expect-pixel 0 505 240 7
expect-pixel 0 505 250 1
key F5
run 0.1
screenshot shot-2.png
key F5
run 0.1
screenshot shot-3.png
key F5
run 0.1
screenshot shot-4.png
EOF
# name | options | palettes of the four screenshots
while IFS='|' read -r name options palettes; do
  mkdir -p "$work/$name/A" "$work/$name/B"
  cp -r "$source_dir/tests/scenarios/drives/default/." "$work/$name/A/"
  cp "$work/title.nav" "$work/$name/"
  # shellcheck disable=SC2086
  "$navigator" --headless --script "$work/$name/title.nav" --drive-a "$work/$name/A" --drive-b "$work/$name/B" \
      --clock "2026-12-20 21:00:00" $options >"$work/$name.out" 2>&1 ||
    { fail "$name: the harness run failed: $(cat "$work/$name.out")"; continue; }
  read -r -a expected <<<"$palettes"
  for i in 1 2 3 4; do
    [ "$name" = plain ] && [ "$i" = 1 ] && continue
    in_palette "$work/plain/shot-1.png" "${expected[$((i - 1))]}" "$work/expected.png"
    same_picture "$work/$name/shot-$i.png" "$work/expected.png" ||
      fail "$name: screenshot $i is not the day picture in the ${expected[$((i - 1))]} palette"
  done
  cmp -s "$work/$name/page-1.png" "$work/plain/page-1.png" || fail "$name: the page dump differs from the day one"
done <<'EOF'
plain||day day day day
night|--palette night|night day dusk night
dusk|--palette=dusk|dusk night day dusk
EOF
[ "$(convert "$work/plain/shot-1.png" -format '%k' info:)" -ge 3 ] || fail "the day picture has too few colours to tell palettes apart"

# The desktop window: night at start, then day and dusk at f5.
start_xvfb
mkdir -p "$work/desk/A" "$work/desk/B"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/desk/A/"
"$navigator" --gps sim --palette night --drive-a "$work/desk/A" --drive-b "$work/desk/B" \
  >"$work/program.out" 2>"$work/program.err" &
program_pid=$!
if ! find_window; then
  fail "no navigator window appeared: $(cat "$work/program.err")"
else
  # The headless pictures of the title screen in each palette, at the window's scale of 2, as the screenshots bring it back.
  for palette in night day dusk; do
    in_palette "$work/plain/shot-1.png" "$palette" "$work/ref-$palette.png"
  done
  wait_for_match desk-night "$work/ref-night.png" "$title_box" 10 ||
    fail "the window does not show the night palette ($(differing "$work/desk-night.png" "$work/ref-night.png" "$title_box") dots differ)"
  xdotool key F5
  wait_for_match desk-day "$work/ref-day.png" "$title_box" 5 ||
    fail "f5 does not bring the day palette to the window"
  xdotool key F5
  wait_for_match desk-dusk "$work/ref-dusk.png" "$title_box" 5 ||
    fail "the second f5 does not bring the dusk palette to the window"
fi

end_test
echo "palettes: harness and window as chosen"

#!/usr/bin/env bash
# Remakes the follow scenario: passage.nav, and drive A: of drives/follow with a coastline and a
# destination along the passage. The passage runs due east from the home harbour of
# drives/harbour-example (34°40.50' N, 135°31.58' E = (487895, 124830)) in 20 fixes of 208 seconds
# of longitude each: at the start span of 50 km a dot is 50000 / 12000 = 4.1667 seconds of arc, so
# a fix is 50 dots east of the one before, and the passage is two widths of the 500 dots of the
# chart window.
#   MAP.HEX  a straight coast 417 seconds (100 dots) north of the passage, from 1200 seconds west
#            of the harbour to 7200 east of it, in records of 600 seconds (144 dots)
#   MOKU1    "PASSAGE": waypoints at the 7th and 14th fixes, where the route step arrives and moves
#            on, and a last one 7000 seconds east of the harbour, beyond the passage
#   D261219  a track of the day before, 417 seconds (100 dots) south of the passage, a point
#            under each fix
set -eu
here=$(cd "$(dirname "$0")" && pwd)
drive=$here/../drives/follow
lon0=487895
lat0=124830
step=208

# ddmm.hh (or dddmm.hh) of seconds of arc, hundredths of a minute rounded.
minutes_text() {
  local hundredths=$(( ($1 * 100 + 30) / 60 ))
  printf "%0${2}d%02d.%02d" $((hundredths / 6000)) $((hundredths / 100 % 60)) $((hundredths % 100))
}

field() { printf "$(printf '\\x%02x\\x%02x\\x%02x' $(( $1 / 10000 )) $(( $1 / 100 % 100 )) $(( $1 % 100 )))"; }
coast_lat=$((lat0 + 417))
: >"$drive/MAP.HEX"
for ((lon = lon0 - 1200; lon < lon0 + 7200; lon += 600)); do
  { field "$lon"; field "$coast_lat"; field $((lon + 600)); field "$coast_lat"; } >>"$drive/MAP.HEX"
done
cp "$here/../drives/harbour-example/KANKYO.DAT" "$drive/"
: >"$drive/D261219"
for ((k = 0; k <= 20; ++k)); do printf '%d,%d\r\n' $((lon0 + k * step)) $((lat0 - 417)) >>"$drive/D261219"; done
printf '"PASSAGE"\r\n%d,%d\r\n%d,%d\r\n%d,%d\r\n' $((lon0 + 7 * step)) $lat0 $((lon0 + 14 * step)) $lat0 \
  $((lon0 + 7000)) $lat0 >"$drive/MOKU1"

{
  cat <<'NAV'
# drive-a: drives/follow
# dated-a: "2026-12-19 18:00" D261219
# args: --follow
# Made by make-passage.sh. A passage due east across two widths of the chart window, a fix every
# 50 dots. With the coastline drawn (f9) and the route in use (f3), the chart is drawn again
# centred on the own ship each time a fix comes within a tenth of the window's width of its edge:
# at every fifth fix, at dot column 500; the fourth, at 450, is still inside. After each drawing
# the background page shows the coastline 100 dots north of the passage (from the first record
# that starts in the window, 144 dots from its left edge at most) and the route's legs along the
# passage across the whole window, and the track shown (f6) with a dot under the own ship.
key DOWN RETURN
run 1
key F6
run 0.3
key DOWN RETURN
run 0.5
key F9
run 1
key F3
run 0.2
key RETURN
run 0.1
key RETURN
run 0.5
screenshot passage-0.png
# Each fix is sent when the reader listens, the port opened afresh: its first $GPRMB is not read as
# one (its line has no line feed in front), so each fix has two.
NAV
  for ((k = 1; k <= 20; ++k)); do
    printf 'send "$GPRMB,A,,,,,,,,,,,,A"\nsend "$GPRMB,A,,,,,,,,,,,,A"\nsend "$GPRMC,09%02d%02d,A,%s,N,%s,E,40.0,90.0,201226,0.0,E"\nrun-until-fix 1 10\n' \
      $((k / 60)) $((k % 60)) "$(minutes_text $lat0 2)" "$(minutes_text $((lon0 + k * step)) 3)"
    if [ "$k" = 4 ]; then
      printf '# Still the first chart: west of the start point the row holds only the frame and two meridians.\nrun 1.5\nexpect-count 1 0 200 240 200 7 3\n'
    fi
    if [ $((k % 5)) = 0 ]; then
      printf 'run 1.5\nexpect-count 1 145 100 499 100 7 355\nexpect-count 1 0 200 499 200 7 500\nexpect-count 1 248 298 252 302 7 4\nscreenshot passage-%d.png\n' $((k / 5))
    fi
  done
  printf '# The route step went on from waypoint to waypoint across the drawings (ten bells at each).\nexpect-bells 20\nexpect-text 14 64 "次目標地 WP- 3 の"\ndump-state passage-end.json\n'
} >"$here/passage.nav"

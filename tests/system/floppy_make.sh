#!/usr/bin/env bash
# navigator floppy make: coastline floppies for three waters far apart (the Solent, Chesapeake Bay,
# the Bay of Islands) and for the English Channel of a recorded log, made from GSHHG's
# intermediate resolution (of gmt-gshhg-low) through Debian's GMT; each file draws whole at every span the splitting rule tries,
# the navigator draws each coast and plots the logs' tracks over their own coasts (the Channel's,
# and Taiohae's south and west); bad input is
# refused with status 2 and nothing written.
#
#   floppy_make.sh NAVIGATOR SOURCE_DIR     (coastimport is built beside the navigator)
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
require_tools gmt convert python3
tool=$(dirname "$navigator")/coastimport
log=$source_dir/tests/data/nmea/opencpn__Go_to_Guernesey.txt
cd "$work"
failure_logs="err.txt"
export XDG_DATA_HOME=$work/xdg

# The state of a folder: each file's name and checksum, to see that a refusal wrote nothing.
state() { (cd "$1" 2>/dev/null && find . -type f | sort | xargs -r md5sum) }
# White dots of the chart window in a page dumped by the harness.
white_dots() {
  convert "$1" -crop 500x400+0+0 +repage -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:
}

# --- the three waters, each added after the sample floppy's six areas.
mkdir B && cp "$source_dir"/data/B/* B/
waters=(
  "Solent|-1.6/-1.0/50.6/50.9|SOLENT01.HEX"
  "Chesapeake Bay|-77.5/-75.9/36.8/39.7|CHESAP01.HEX"
  "Bay of Islands|173.9/174.4/-35.4/-35.0|BAYOFI01.HEX"
)
for row in "${waters[@]}"; do
  IFS='|' read -r name region file <<<"$row"
  "$navigator" floppy make --region "$region" --name "$name" --drive-b B --resolution i 2>err.txt ||
    fail "$name: refused: $(cat err.txt)"
  [ -s "B/$file" ] || fail "$name: no $file in $(ls B)"
  # Every centre and span the splitting rule tries draws the whole coast of the area.
  "$tool" --check -q -R "$region" "B/$file" 2>err.txt || fail "$name: $file draws short: $(cat err.txt)"
done
# The sample's six records stand as they stood, the new areas after them in the order made.
head -c "$(wc -c <"$source_dir/data/B/MAPINX.DAT")" B/MAPINX.DAT | cmp -s - "$source_dir/data/B/MAPINX.DAT" ||
  fail "the sample floppy's records changed"
tail -n 3 B/MAPINX.DAT | tr -d '\r' >new.txt
printf '%s\n' '"SOLENT01.HEX","-1.6000","-1.0000","50.6000","50.9000","Solent"' \
  '"CHESAP01.HEX","-77.5000","-75.9000","36.8000","39.7000","Chesapeake Bay"' \
  '"BAYOFI01.HEX","173.9000","174.4000","-35.4000","-35.0000","Bay of Islands"' | cmp -s - new.txt ||
  fail "the new records: $(cat new.txt)"
# South and west: the Bay of Islands' latitudes and the Solent's longitudes have first bytes of
# 100 to 199, and the records are sorted by signed latitude.
python3 - B/BAYOFI01.HEX B/SOLENT01.HEX <<'EOF' || fail "the files' fields"
import sys
def field(b):
    v = (b[0] - 100 if 100 <= b[0] <= 199 else b[0]) * 10000 + b[1] * 100 + b[2]
    return -v if 100 <= b[0] <= 199 else v
for path, lat_sign, lon_sign in ((sys.argv[1], -1, 1), (sys.argv[2], 1, -1)):
    data = open(path, "rb").read()
    records = [[field(data[i + j:i + j + 3]) for j in (0, 3, 6, 9)] for i in range(0, len(data), 12)]
    assert records and len(data) % 12 == 0, path
    assert all(r[1] * lat_sign > 0 and r[3] * lat_sign > 0 for r in records), path + ": latitudes"
    assert all(r[0] * lon_sign > 0 and r[2] * lon_sign > 0 for r in records), path + ": longitudes"
    assert [r[1] for r in records] == sorted(r[1] for r in records), path + ": not sorted by signed latitude"
EOF

# --- refusals: status 2, the reason, nothing written.
mkdir -p fakebin nogmt
printf '#!/bin/sh\necho "coast [ERROR]: GSHHG: Failed to open binned_GSHHS_l.nc" >&2\nexit 1\n' >fakebin/gmt
chmod +x fakebin/gmt
refusals=(
  "inside out|--region -1.0/-1.6/50.6/50.9 --name X|is inside out"
  "south above north|--region -1.6/-1.0/50.9/50.6 --name X|is inside out"
  "too large|--region -10/0/45/55 --name X|is too large for one area"
  "off the earth|--region 170/190/10/11 --name X|lies outside the earth"
  "not a region|--region 1/2/3 --name X|--region takes W/E/S/N"
  "name too long|--region -1.6/-1.0/50.6/50.9 --name ABCDEFGHIJKLMNO|the index holds 14"
  "name not ASCII|--region -1.6/-1.0/50.6/50.9 --name Sólent|a character the index cannot hold"
  "name with a quote|--region -1.6/-1.0/50.6/50.9 --name A\\\"B|a character the index cannot hold"
  "name taken|--region -1.6/-1.0/50.6/50.9 --name solent|already has an area named 'Solent'"
  "bad resolution|--region -1.6/-1.0/50.6/50.9 --name X --resolution z|--resolution takes f, h, i, l or c"
  "floppy full|--region -3.9/-2.3/49.3/50.4 --name Channel --resolution i|already has 9 areas"
)
before=$(state B)
for row in "${refusals[@]}"; do
  IFS='|' read -r what args message <<<"$row"
  eval "set -- $args"
  "$navigator" floppy make "$@" --drive-b B 2>err.txt
  status=$?
  [ "$status" -eq 2 ] || fail "$what: status $status"
  grep -qF -- "$message" err.txt || fail "$what: message $(cat err.txt)"
  grep -q "nothing written" err.txt || fail "$what: does not say nothing is written: $(cat err.txt)"
  [ "$(state B)" = "$before" ] || fail "$what: the floppy changed"
done
for row in "GMT missing|$work/nogmt|GMT is not installed" "GSHHG missing|$work/fakebin|install gmt-gshhg-low"; do
  IFS='|' read -r what path message <<<"$row"
  PATH=$path "$navigator" floppy make --region -3.9/-2.3/49.3/50.4 --name Channel --drive-b new 2>err.txt
  status=$?
  [ "$status" -eq 2 ] || fail "$what: status $status"
  grep -qF -- "$message" err.txt || fail "$what: message $(cat err.txt)"
  [ -e new ] && fail "$what: drive B: was made"
done
# A resolution that is not installed is told, never fetched from GMT's server: a GMT whose coast
# folder holds only gmt-gshhg-low's files refuses full resolution, and without --resolution takes
# the finest it has.
if [ -e /usr/share/gmt-gshhg/binned_GSHHS_i.nc ]; then
  mkdir -p lowonly/coast
  for f in "$(gmt --show-sharedir)"/*; do [ "$(basename "$f")" = coast ] || ln -s "$f" lowonly/; done
  ln -s /usr/share/gmt-gshhg/* lowonly/coast/
  GMT_SHAREDIR=$work/lowonly "$navigator" floppy make --region -1.6/-1.0/50.6/50.9 --name X --drive-b low \
    --resolution f 2>err.txt
  status=$?
  [ "$status" -eq 2 ] || fail "full resolution missing: status $status"
  grep -q "install gmt-gshhg-full" err.txt || fail "full resolution missing: message $(cat err.txt)"
  [ -e low ] && fail "full resolution missing: drive B: was made"
  GMT_SHAREDIR=$work/lowonly "$navigator" floppy make --region -1.6/-1.0/50.6/50.9 --name X --drive-b low 2>err.txt ||
    fail "finest installed resolution: refused: $(cat err.txt)"
  grep -q "at resolution i in 1 file" err.txt || fail "finest installed resolution: $(cat err.txt)"
fi
# Without --drive-b the program's own drive B: is made from the sample floppy, with the new area
# after its six.
"$navigator" floppy make --region 173.9/174.4/-35.4/-35.0 --name "Bay of Islands" --resolution i 2>err.txt ||
  fail "own drive: refused: $(cat err.txt)"
[ "$(grep -c . "$XDG_DATA_HOME/navigator/B/MAPINX.DAT")" -eq 7 ] || fail "own drive: $(cat "$XDG_DATA_HOME/navigator/B/MAPINX.DAT")"

# A file the floppy holds already, in any case, keeps its name: the new area's files take another.
mkdir stray && echo keep >stray/solent01.hex
"$navigator" floppy make --region -1.6/-1.0/50.6/50.9 --name Solent --drive-b stray --resolution i 2>err.txt ||
  fail "stray file: refused: $(cat err.txt)"
[ "$(cat stray/solent01.hex)" = keep ] && [ -s stray/SOLENA01.HEX ] && grep -q '^"SOLENA01.HEX"' stray/MAPINX.DAT ||
  fail "stray file: $(ls stray)"

# --- the navigator draws each water's coast around its middle (the home harbour, south and west
# as negative parts), with its grid labels and hemisphere letters.
home() {  # SIGNED_DEGREES -> the three parts of the settings file, each with the sign
  python3 -c "import sys; d = float(sys.argv[1]); s = -1 if d < 0 else 1; m = round(abs(d) * 6000)
print(','.join('\"%s%d\"' % ('-' if s < 0 and v else ' ', v) for v in (m // 6000, m % 6000 // 100, m % 100)))" "$1"
}
draw_water() {  # NAME FILE LAT LON SPAN_KM
  local name=$1 file=$2 lat=$3 lon=$4 span=$5 i
  rm -rf "nav-$file" && mkdir -p "nav-$file/A"
  cp "B/$file" "nav-$file/A/MAP.HEX"
  printf '"%s","%s",%s,%s," 1","NM(ﾏｲﾙ)","Kt(ﾉｯﾄ)"\r\n' "$file" "$name" "$(home "$lat")" "$(home "$lon")" |
    iconv -f UTF-8 -t CP932 >"nav-$file/A/KANKYO.DAT"
  { echo "key DOWN RETURN"; echo "run 1"
    if [ "$span" -ne 50 ]; then
      printf 'key F1'; for ((i = 50; i < span; ++i)); do printf ' UP'; done; printf ' RETURN\nrun 1\n'
    fi
    echo "dump-page 0 grid.png"; echo "key F9"; echo "run 2"; echo "dump-page 0 coast.png"
    echo "screenshot $file.png"; } >"nav-$file/draw.nav"
  "$navigator" --headless --nmea any --script "nav-$file/draw.nav" --drive-a "nav-$file/A" --drive-b B 2>err.txt ||
    fail "$name: the navigator: $(cat err.txt)"
  local dots
  dots=$(($(white_dots "nav-$file/coast.png") - $(white_dots "nav-$file/grid.png")))
  [ "$dots" -gt 300 ] || fail "$name: the coast draws $dots dots"
}
draw_water Solent SOLENT01.HEX 50.75 -1.3 50
draw_water "Chesapeake Bay" CHESAP01.HEX 38.25 -76.7 300
draw_water "Bay of Islands" BAYOFI01.HEX -35.2 174.15 50

# --- the Channel of the recorded log, on a floppy of its own, chosen in the settings menu: the
# track of every 250th fix of the passage from Start Point to Guernsey lies over its coast.
mkdir channel
"$navigator" floppy make --region -3.9/-2.3/49.3/50.4 --name Channel --drive-b channel --resolution i 2>err.txt ||
  fail "Channel: refused: $(cat err.txt)"
mkdir -p run/A
printf '"OSAKA.HEX","x",%s,%s," 1","NM(ﾏｲﾙ)","Kt(ﾉｯﾄ)"\r\n' "$(home 49.85)" "$(home -3.15)" |
  iconv -f UTF-8 -t CP932 >run/A/KANKYO.DAT
python3 - "$log" >run/fixes.nav <<'EOF'
import sys
from functools import reduce
fixes = []
for raw in open(sys.argv[1], "rb"):
    line = raw.decode("ascii", "replace").strip()
    if not line.startswith("$GPRMC") or "*" not in line:
        continue
    body, _, checksum = line[1:].partition("*")
    fields = body.split(",")
    if len(fields) < 10 or fields[2] != "A":
        continue
    if "%02X" % reduce(lambda a, c: a ^ ord(c), body, 0) != checksum[:2].upper():
        continue
    fixes.append(line)
for line in fixes[::250]:
    print('send "%s"' % line)
    print("run-until-fix")
    print("run 30")
EOF
{ echo "key F8"; echo "run 0.3"; echo "key DOWN RETURN RETURN"; echo "run 0.5"
  echo 'expect-text 6 64 "CHANNE01.HEX     "'; echo 'expect-text 7 64 "Channel          "'
  echo "key RETURN"; echo "run 1"; echo 'expect-text 5 65 "Channel"'
  echo "key RETURN"; echo "run 1"; echo "key DOWN RETURN"; echo "run 1"
  printf 'key F1'; for ((i = 50; i < 150; ++i)); do printf ' UP'; done; printf ' RETURN\nrun 1\n'
  echo "dump-page 0 grid.png"; echo "key F9"; echo "run 2"; echo "dump-page 0 coast.png"
  echo "include fixes.nav"
  echo "run 2"; echo "dump-page 0 track.png"; echo "screenshot channel.png"; echo "dump-state state.json"
} >run/channel.nav
"$navigator" --headless --nmea any --script run/channel.nav --drive-a run/A --drive-b channel 2>err.txt ||
  fail "Channel: the navigator: $(cat err.txt)"
grid=$(white_dots run/grid.png) coast=$(white_dots run/coast.png) track=$(white_dots run/track.png)
[ "$((coast - grid))" -gt 300 ] || fail "Channel: the coast draws $((coast - grid)) dots"
[ "${track:-0}" -gt $((coast + 200)) ] || fail "Channel: the track adds $((track - coast)) white dots"
cmp -s run/A/MAP.HEX channel/CHANNE01.HEX || fail "Channel: the settings menu did not copy the area's file"
# The day's track file holds the passage's positions as signed seconds, west negative.
python3 - run/A/D261220 <<'EOF' || fail "Channel: track file $(head -n 3 run/A/D261220)"
import sys
points = [tuple(map(int, line.split(","))) for line in open(sys.argv[1]) if line.strip()]
assert len(points) > 5, len(points)
assert all(-3.9 * 3600 < lon < -2.3 * 3600 and 49.3 * 3600 < lat < 50.4 * 3600 for lon, lat in points), points[:3]
EOF
# --- south and west: the log of a boat swinging in Taiohae Bay, Nuku Hiva (8°55' S, 140°06' W,
# talker II), replayed whole at wire speed over the island's floppy at a span of 5 km.
"$navigator" floppy make --region -140.3/-139.9/-9.0/-8.75 --name "Nuku Hiva" --drive-b nukuhiva --resolution i \
  2>err.txt || fail "Nuku Hiva: refused: $(cat err.txt)"
mkdir -p taiohae/A && cp nukuhiva/NUKUHI01.HEX taiohae/A/MAP.HEX
printf '"NUKUHI01.HEX","Nuku Hiva",%s,%s," 1","Km(ｷﾛﾒ-ﾄﾙ)","Kt(ﾉｯﾄ)"\r\n' "$(home -8.9166667)" "$(home -140.1)" |
  iconv -f UTF-8 -t CP932 >taiohae/A/KANKYO.DAT
{ echo "key DOWN RETURN"; echo "run 1"
  printf 'key F1'; for ((i = 50; i > 5; --i)); do printf ' DOWN'; done; printf ' RETURN\nrun 1\n'
  echo "dump-page 0 grid.png"; echo "key F9"; echo "run 2"; echo "dump-page 0 coast.png"
  echo "run 800"; echo "dump-page 0 track.png"; echo "screenshot taiohae.png"
} >taiohae/replay.nav
"$navigator" --headless --nmea any --gps "file:$source_dir/tests/data/nmea/rob__2010-11-03.Taiohae.nmea" \
  --script taiohae/replay.nav --drive-a taiohae/A --drive-b nukuhiva 2>err.txt || fail "Taiohae: the navigator: $(cat err.txt)"
grid=$(white_dots taiohae/grid.png) coast=$(white_dots taiohae/coast.png) track=$(white_dots taiohae/track.png)
[ "$((coast - grid))" -gt 100 ] || fail "Taiohae: the coast draws $((coast - grid)) dots"
[ "$track" -gt "$((coast + 50))" ] || fail "Taiohae: the track adds $((track - coast)) white dots"
python3 - taiohae/A/D261220 <<'EOF' || fail "Taiohae: track file $(head -n 3 taiohae/A/D261220)"
import sys
points = [tuple(map(int, line.split(","))) for line in open(sys.argv[1]) if line.strip()]
assert len(points) > 5, len(points)
# 8°54.9' to 8°55.2' S, 140°05.8' to 140°06.2' W
assert all(-504372 <= lon <= -504348 and -32112 <= lat <= -32094 for lon, lat in points), points[:3]
EOF
end_test
echo "floppy_make: all checks passed"

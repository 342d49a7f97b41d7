#!/usr/bin/env bash
# The coastline import tool: coastline files from gmt text and shapefiles, the floppy index
# record, and its refusals.
#
#   coastimport.sh NAVIGATOR SOURCE_DIR     (the tool is built beside the navigator)
set -u
tool=$(dirname "$1")/coastimport
fixtures=$2/tests/system/coastimport
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }

# --- gmt text: one segment kept, end A the southern end; one of zero length, one duplicate (the
# same segment the other way round), one along the area's west edge and one outside it dropped.
if "$tool" -R 134.9/135.5/34.4/34.8 -o S.HEX "$fixtures/shore.txt" 2>report.txt; then
  [ "$(hex S.HEX)" = "303c240c2940303c000c2a00" ] || fail "gmt text: records $(hex S.HEX)"
  grep -q "kept 1 segments; dropped 1 outside the area, 1 along its edge, 1 of zero length, 1 duplicates" report.txt ||
    fail "gmt text: report: $(cat report.txt)"
else
  fail "gmt text: refused: $(cat report.txt)"
fi

# --- shapefile: two parts of one polyline and a second polyline, sorted by the latitude of end A.
if "$tool" -q -o P.HEX "$fixtures/lines.shp" 2>report.txt; then
  [ "$(hex P.HEX)" = "303c240c2940303c000c2a00303c240c2940303c480c2a00303f3c0c2d3c303f3c0c2d603043140c30543043140c3114" ] ||
    fail "shapefile: records $(hex P.HEX)"
else
  fail "shapefile: refused: $(cat report.txt)"
fi

# --- index: six quoted items on a CR LF line, the display name in Shift-JIS; a second area is
# added, the same file name again replaces its record.
name=$(printf '大阪湾' | iconv -f UTF-8 -t CP932)
"$tool" -q -R 134.9/135.5/34.4/34.8 -o S.HEX --index MAPINX.DAT --name 大阪湾 "$fixtures/shore.txt" ||
  fail "index: refused"
printf '"S.HEX","134.9000","135.5000","34.4000","34.8000","%s"\r\n' "$name" >expected.dat
cmp -s MAPINX.DAT expected.dat || fail "index: first record: $(cat -A MAPINX.DAT)"
"$tool" -q -o t.hex --index MAPINX.DAT --name T "$fixtures/lines.shp" || fail "index: second area refused"
"$tool" -q -R 134.9/135.5/34.4/34.8 -o S.HEX --index MAPINX.DAT --name 大阪湾 "$fixtures/shore.txt"
printf '"T.HEX","135.0000","135.2000","34.4900","34.7000","T"\r\n' >>expected.dat
cmp -s MAPINX.DAT expected.dat || fail "index: two records: $(cat -A MAPINX.DAT)"

# --- refusals: each fails with a message and writes no coastline file.
printf '> a\n-0.5 51.5\n0.5 51.6\n' >west.txt
printf '> a\n135.0 34.5\nabc def\n' >garbled.txt
printf '> only headers\n> and more\n' >empty.txt
for i in 1 2 3 4 5 6 7 8 9 10; do
  printf '"F%d.HEX","0","0","0","0","F%d"\r\n' "$i" "$i"
done >full.dat
refusals=(
  "west longitude|-o X.HEX west.txt|lies outside what a coastline file can hold"
  "area beyond 999999 s|-R 300/301/10/11 -o X.HEX $fixtures/shore.txt|lies outside what a coastline file can hold"
  "area in the west|-R -10/5/30/40 -o X.HEX $fixtures/shore.txt|lies outside what a coastline file can hold"
  "area the wrong way round|-R 135.5/134.9/34.4/34.8 -o X.HEX $fixtures/shore.txt|west < east"
  "garbled line|-o X.HEX garbled.txt|garbled.txt:3: not a 'longitude latitude' line"
  "no vertices|-o X.HEX empty.txt|holds no coastline"
  "nothing in the area|-R 140/141/40/41 -o X.HEX $fixtures/shore.txt|no segment of the input reaches into the area"
  "missing input|-o X.HEX missing.txt|missing.txt: cannot open"
  "no output|$fixtures/shore.txt|no output file given"
  "malformed area|-R 135/136 -o X.HEX $fixtures/shore.txt|is not W/E/S/N"
  "not a DOS name for the index|-o TOOLONGNAME.HEX --index I.DAT $fixtures/shore.txt|not an MS-DOS name"
  "full index|-o X.HEX --index full.dat $fixtures/shore.txt|already holds 10 records"
  "unknown option|--frobnicate -o X.HEX $fixtures/shore.txt|unknown option --frobnicate"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r what args message <<<"$row"
  rm -f X.HEX TOOLONGNAME.HEX
  # shellcheck disable=SC2086
  if "$tool" $args >out.txt 2>err.txt; then
    fail "$what: accepted"
  else
    grep -qF -- "$message" err.txt || fail "$what: message $(cat err.txt)"
  fi
  [ -e X.HEX ] || [ -e TOOLONGNAME.HEX ] && fail "$what: a coastline file was written"
done

# --- help, and progress on a large input.
"$tool" --help >help.txt 2>&1 || fail "--help exits with an error"
grep -q "^Usage: coastimport" help.txt || fail "--help: $(head -n 2 help.txt)"
awk 'BEGIN { print "> big"; for (i = 0; i < 100000; ++i) printf "%.6f\t%.6f\n", 135 + i * 1e-6, 34.5 + (i % 7) * 1e-4 }' >big.txt
"$tool" -o B.HEX big.txt 2>report.txt || fail "large input refused: $(cat report.txt)"
grep -q "reading big.txt: 50%" report.txt || fail "large input: no progress: $(head -n 3 report.txt)"

[ "$failures" -eq 0 ] && echo "coastimport: all checks passed"
exit $((failures > 0))

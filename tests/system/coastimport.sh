#!/usr/bin/env bash
# The coastline import tool: coastline files from gmt text and shapefiles, the floppy index
# record, and its refusals.
#
#   coastimport.sh NAVIGATOR SOURCE_DIR     (the tool is built beside the navigator)
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
tool=$(dirname "$navigator")/coastimport
fixtures=$source_dir/tests/system/coastimport
cd "$work"
hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }

# --- gmt text: one segment kept, end A the southern end; one of zero length, one duplicate (the
# same segment the other way round), one along the area's west edge and one outside it dropped.
if "$tool" -R 134.9/135.5/34.4/34.8 -o S.HEX "$fixtures/shore.txt" 2>report.txt; then
  # The one segment is written twice: the navigator's search needs two records to draw any.
  [ "$(hex S.HEX)" = "303c240c2940303c000c2a00303c240c2940303c000c2a00" ] || fail "gmt text: records $(hex S.HEX)"
  grep -q "kept 1 segments; dropped 1 outside the area, 1 along its edge, 1 of zero length, 1 duplicates" report.txt ||
    fail "gmt text: report: $(cat report.txt)"
else
  fail "gmt text: refused: $(cat report.txt)"
fi

# --- south and west: a first byte of 100 to 199 marks a value below zero, its magnitude in the
# rest as before (-1.5 degrees = -5400 seconds: 64 36 00; -33.5 degrees = -120600: 70 06 00).
printf '> sw\n-1.4 -33.4\n-1.5 -33.5\n' >sw.txt
if "$tool" -q -o SW.HEX sw.txt 2>report.txt; then
  [ "$(hex SW.HEX)" = "643600700600643228700228643600700600643228700228" ] || fail "south and west: records $(hex SW.HEX)"
  "$tool" --check -q SW.HEX 2>report.txt || fail "south and west: --check: $(cat report.txt)"
else
  fail "south and west: refused: $(cat report.txt)"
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
printf '> a\n-280 51.5\n-279 51.6\n' >west.txt
printf '> a\n135.0 34.5\nabc def\n' >garbled.txt
printf '> only headers\n> and more\n' >empty.txt
for i in 1 2 3 4 5 6 7 8 9 10; do
  printf '"F%d.HEX","0","0","0","0","F%d"\r\n' "$i" "$i"
done >full.dat
refusals=(
  "longitude beyond 999999 s west|-o X.HEX west.txt|lies outside what a coastline file can hold"
  "area beyond 999999 s|-R 300/301/10/11 -o X.HEX $fixtures/shore.txt|lies outside what a coastline file can hold"
  "area beyond the south pole|-R 10/11/-91/-89 -o X.HEX $fixtures/shore.txt|lies outside what a coastline file can hold"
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

# --- the check against the drawing's stop rules. A short shore at 135°00.5' E, 34°30.3' N and,
# 1440 seconds east of it, a staircase of 150 segments whose southern ends all lie between the
# chart centre 34°30' N and the shore: at small spans a view of the shore reads the staircase first
# and stops after 100 records it does not draw, before it reaches the shore.
shore="486030 124218 486041 124225 486050 124230"
awk -v shore="$shore" 'BEGIN {
  n = split(shore, s, " "); print "> shore"
  for (i = 1; i < n; i += 2) printf "%.6f %.6f\n", s[i] / 3600, s[i + 1] / 3600
  print "> staircase"
  for (i = 0; i <= 150; ++i) printf "%.6f %.6f\n", (487440 + i) / 3600, (124200 + int(i * 17 / 150)) / 3600
}' >stairs.txt
# The same segments as one coastline file, sorted by the latitude of end A, as an import without
# the check would write it.
perl -e '
  sub f { my $v = shift; pack "C3", int($v / 10000), int($v / 100) % 100, $v % 100 }
  my @s = split " ", shift; my @r;
  for (my $i = 0; $i + 3 < @s; $i += 2) { push @r, [@s[$i .. $i + 3]] }
  for my $i (0 .. 149) { push @r, [487440 + $i, 124200 + int($i * 17 / 150), 487441 + $i, 124200 + int(($i + 1) * 17 / 150)] }
  print map { f($$_[0]) . f($$_[1]) . f($$_[2]) . f($$_[3]) } sort { $$a[1] <=> $$b[1] or $$a[0] <=> $$b[0] } @r
' "$shore" >WHOLE.HEX
if "$tool" --check -R 134.9/135.5/34.45/34.55 WHOLE.HEX 2>report.txt; then
  fail "check: a file that draws short passes"
else
  grep -q "WHOLE.HEX draws short in .*: at span [0-9]* km centred on .* the drawing stops before [1-9][0-9]* of the" report.txt ||
    fail "check: report: $(cat report.txt)"
fi
"$tool" --no-split -R 134.9/135.5/34.45/34.55 -o X.HEX stairs.txt 2>report.txt &&
  fail "--no-split: a file that draws short is written"
grep -q "the file would draw short: at span" report.txt || fail "--no-split: message $(cat report.txt)"
[ -e X.HEX ] && fail "--no-split: a coastline file was written"
mkdir -p split
if "$tool" -R 134.9/135.5/34.45/34.55 -o split/ST.HEX --index split/MAPINX.DAT --name 階段 stairs.txt 2>report.txt; then
  grep -q "the whole area would draw short; split it into [2-9] areas" report.txt || fail "split: report: $(cat report.txt)"
  # Each part is checked over its own area, as its index record gives it; the shore's part is the
  # first, west of 135°12' E.
  iconv -f CP932 -t UTF-8 split/MAPINX.DAT | tr -d '"\r' >split/index.txt
  head -n 1 split/index.txt | grep -q "^ST01.HEX,134.9000,135.2000,34.4500,34.5500,階段1$" ||
    fail "split: first record $(head -n 1 split/index.txt)"
  [ "$(ls split/*.HEX | wc -l)" -eq "$(wc -l <split/index.txt)" ] || fail "split: $(ls split) against the index"
  while IFS=, read -r file west east south north name; do
    "$tool" --check -q -R "$west/$east/$south/$north" "split/$file" 2>report.txt || fail "split: $name: $(cat report.txt)"
  done <split/index.txt
else
  fail "split: refused: $(cat report.txt)"
fi
# The navigator agrees: at span 5 km centred on 34°30' N, 135°00' E the whole file leaves the shore
# out (its 49 dots from x 322, y 157 to x 369, y 131), the western part draws it.
printf '"MAP.HEX","x"," 34"," 30"," 0"," 135"," 0"," 0"," 1","Km","Kt"\r\n' >KANKYO.DAT
for row in "WHOLE.HEX|0" "split/ST01.HEX|49"; do
  IFS='|' read -r file dots <<<"$row"
  rm -rf nav && mkdir -p nav/A nav/B && cp KANKYO.DAT nav/A/ && cp "$file" nav/A/MAP.HEX
  { echo "key DOWN RETURN"; echo "run 1"; printf 'key F1'; for i in $(seq 45); do printf ' DOWN'; done
    printf ' RETURN\nrun 1\nkey F9\nrun 1\nexpect-count 0 310 120 380 170 7 %s\n' "$dots"; } >nav/show.nav
  "$1" --headless --script nav/show.nav --drive-a nav/A --drive-b nav/B 2>report.txt ||
    fail "navigator drawing $file: $(cat report.txt)"
done

# --- the sample floppy: every area of its index draws whole from its file.
iconv -f CP932 -t UTF-8 "$2/data/B/MAPINX.DAT" | tr -d '"\r' >index.txt
while IFS=, read -r file west east south north name; do
  "$tool" --check -q -R "$west/$east/$south/$north" "$2/data/B/$file" 2>report.txt ||
    fail "sample floppy: $name: $(cat report.txt)"
done <index.txt
[ "$(wc -l <index.txt)" -eq 6 ] || fail "sample floppy: $(wc -l <index.txt) areas in the index"

# --- help, and progress on a large input.
"$tool" --help >help.txt 2>&1 || fail "--help exits with an error"
grep -q "^Usage: coastimport" help.txt || fail "--help: $(head -n 2 help.txt)"
awk 'BEGIN { print "> big"; for (i = 0; i < 100000; ++i) printf "%.6f\t%.6f\n", 135 + i * 1e-6, 34.5 + (i % 7) * 1e-4 }' >big.txt
"$tool" -o B.HEX big.txt 2>report.txt || fail "large input refused: $(cat report.txt)"
grep -q "reading big.txt: 50%" report.txt || fail "large input: no progress: $(head -n 3 report.txt)"

end_test
echo "coastimport: all checks passed"

#!/usr/bin/env bash
# The GPX exchange against gpsbabel: gpsbabel reads the export of a drive back with every track
# point, mark and route point at its position to the second of arc, and a route that gpsbabel made
# from a CSV file is imported into the destination file byte for byte as expected.
# Usage: gpx_gpsbabel.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
require_tools gpsbabel python3 xmllint

mkdir -p "$work/A"
printf '486000,126000\r\n486061,126031\r\n-100,-3601\r\n' >"$work/A/D261220"
printf '501234,98765\r\n' >"$work/A/DTRIP"
printf '486010,126010,"09:15"\r\n-486020,-126020,"10:30"\r\n' >"$work/A/SP261220"
printf '"HOME         "\r\n486000,126000\r\n487001,127003\r\n' >"$work/A/MOKU3"
printf '"\x83\x7a\x81\x5b\x83\x80       "\r\n1,2\r\n' >"$work/A/MOKU12"

"$navigator" gpx export "$work/A" --output "$work/out.gpx" 2>"$work/err" || fail "export: $(cat "$work/err")"
for kind in w r t; do
  gpsbabel -$kind -i gpx -f "$work/out.gpx" -o unicsv -F "$work/back-$kind.csv" 2>"$work/err" ||
    fail "gpsbabel cannot read the export (-$kind): $(cat "$work/err")"
done
# Every record of the drive's files, in seconds of arc, against what gpsbabel read back.
python3 - "$work" <<'EOF' || fail "gpsbabel's reading differs from the drive's files"
import csv, sys
work = sys.argv[1]
expected = [(486000, 126000), (486061, 126031), (-100, -3601), (501234, 98765),   # tracks
            (486010, 126010), (-486020, -126020),                                  # marks
            (486000, 126000), (487001, 127003), (1, 2)]                            # routes
rows = [row for kind in "wrt" for row in csv.DictReader(open(f"{work}/back-{kind}.csv"))]
got = [(round(float(r["Longitude"]) * 3600), round(float(r["Latitude"]) * 3600)) for r in rows]
if sorted(got) != sorted(expected):
    print("expected", sorted(expected)); print("got     ", sorted(got)); sys.exit(1)
names = {r.get("Name") for r in rows}
for name in ("2026-12-20 09:15", "2026-12-20 10:30", "WP-1", "WP-2"):
    if name not in names:
        print("no point named", name, "in", names); sys.exit(1)
EOF
grep -q '<name>ホーム</name>' "$work/out.gpx" || fail "the Shift-JIS name of MOKU12 is not in the export as UTF-8"

# A route from a CSV file, made by gpsbabel, into slot 5.
printf 'Name,Latitude,Longitude\nStart,34.5,135.25\nBuoy,34.6001389,135.3\nEnd,-0.5,-135.0002778\n' >"$work/route.csv"
gpsbabel -i unicsv -f "$work/route.csv" -x transform,rte=wpt,del -o gpx -F "$work/route.gpx" 2>"$work/err" ||
  fail "gpsbabel cannot make the route: $(cat "$work/err")"
"$navigator" gpx import "$work/route.gpx" --slot 5 --drive-a "$work/A" 2>"$work/err" || fail "import: $(cat "$work/err")"
printf '"route        "\r\n486900,124200\r\n487080,124561\r\n-486001,-1800\r\n' >"$work/MOKU5.expected"
cmp -s "$work/A/MOKU5" "$work/MOKU5.expected" ||
  fail "the imported destination file differs: $(od -c "$work/A/MOKU5" | head -5)"

# Eleven points: refused with a message, and nothing written.
{ echo 'Name,Latitude,Longitude'; for i in $(seq 0 10); do echo "P$i,34.$i,135.$i"; done; } >"$work/long.csv"
gpsbabel -i unicsv -f "$work/long.csv" -x transform,rte=wpt,del -o gpx -F "$work/long.gpx"
"$navigator" gpx import "$work/long.gpx" --slot 6 --drive-a "$work/A" 2>"$work/err"
status=$?
[ "$status" = 1 ] || fail "a route of 11 points: exit status $status, not 1"
grep -q "11 points" "$work/err" || fail "a route of 11 points: the message does not say so: $(cat "$work/err")"
[ -e "$work/A/MOKU6" ] && fail "a route of 11 points was written"

# A drive with files the export cannot read: the destination of an odd number of items is named
# on standard error and left out, the rest is exported; a mark file whose name is no date gets a
# UTF-8 name; gpsbabel and xmllint take the document.
mkdir -p "$work/odd"
printf '"ODD          "\r\n486000,126000\r\n487000\r\n' >"$work/odd/MOKU3"
printf '"FINE         "\r\n1,2\r\n' >"$work/odd/MOKU4"
printf '486010,126010,"09:15"\r\n' >"$work/odd/SPﾎｰﾑ"
printf '10,20\r\n' >"$work/odd/D261220"
"$navigator" gpx export "$work/odd" --output "$work/odd.gpx" 2>"$work/err" || fail "export of a drive with an odd file: $(cat "$work/err")"
grep -q 'A:MOKU3 left out' "$work/err" || fail "the odd destination is not named: $(cat "$work/err")"
grep -q '<name>FINE</name>' "$work/odd.gpx" && grep -q '<name>D261220</name>' "$work/odd.gpx" ||
  fail "the rest of the drive is not exported"
grep -q '<name>SPﾎｰﾑ 09:15</name>' "$work/odd.gpx" || fail "the mark file's name is not in UTF-8"
for gpx in out odd; do
  xmllint --noout "$work/$gpx.gpx" 2>"$work/err" || fail "xmllint refuses the export $gpx.gpx: $(cat "$work/err")"
  gpsbabel -i gpx -f "$work/$gpx.gpx" -o unicsv -F "$work/$gpx.csv" 2>"$work/err" || fail "gpsbabel refuses $gpx.gpx: $(cat "$work/err")"
done

# The export streams: a track of millions of records costs no more memory than a small drive's.
# (The sanitizers' own bookkeeping holds freed memory back: there the figure says nothing.)
if [ -z "${ASAN_OPTIONS:-}" ]; then
  mkdir -p "$work/long"
  python3 -c 'import sys; sys.stdout.write("".join("%d,%d\r\n" % (486000 + i % 1000, 126000 + i % 977) for i in range(470000)))' \
    >"$work/long/D261220"
  growth=$(python3 - "$navigator" "$work" <<'EOF2'
import resource, subprocess, sys
navigator, work = sys.argv[1], sys.argv[2]
def peak(drive):
    before = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
    subprocess.run([navigator, "gpx", "export", drive, "--output", work + "/peak.gpx"], check=True, stderr=subprocess.DEVNULL)
    return resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss
small = peak(work + "/A")
print((peak(work + "/long") - small) // 1024)
EOF2
  ) || fail "the export of a long track failed"
  [ "${growth:-999}" -lt 16 ] || fail "exporting a 7 MB track takes ${growth} MB more than a small drive"
fi

# Bad command lines say what was wrong.
"$navigator" gpx import "$work/route.gpx" --drive-a "$work/A" 2>"$work/err"
[ "$?" = 2 ] && grep -q -- "--slot" "$work/err" || fail "an import without --slot: $(cat "$work/err")"
"$navigator" gpx export "$work/nowhere" 2>"$work/err"
[ "$?" = 1 ] && grep -q "nowhere" "$work/err" || fail "an export of a missing drive: $(cat "$work/err")"

# Before the program's first start its drives are not there yet: an import into its own drive
# A: makes them as that start would, with the sample files, and the route stands beside them.
mkdir -p "$work/fresh"
XDG_DATA_HOME=$work/fresh/data HOME=$work/fresh "$navigator" gpx import "$work/route.gpx" --slot 2 2>"$work/err" ||
  fail "an import before the first start fails: $(cat "$work/err")"
cmp -s "$work/fresh/data/navigator/A/MOKU2" "$work/A/MOKU5" || fail "the import before the first start wrote no A:MOKU2"
cmp -s "$work/fresh/data/navigator/A/KANKYO.DAT" "$source_dir/data/A/KANKYO.DAT" ||
  fail "the import before the first start did not fill drive A: with the sample files"
[ -f "$work/fresh/data/navigator/B/MAPINX.DAT" ] || fail "the import before the first start did not fill drive B:"

end_test
echo "gpx: gpsbabel reads the export back to the second, and its route imports byte for byte"

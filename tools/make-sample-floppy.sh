#!/usr/bin/env bash
# Remakes the sample coastline floppy in data/B/ from the GSHHG shorelines that GMT ships
# (Debian packages gmt and gmt-gshhg-full), and copies its Osaka Bay file to drive A: as MAP.HEX.
#
#   tools/make-sample-floppy.sh [COASTIMPORT]
#
# COASTIMPORT is the built tool (default build/coastimport; scripts/build.sh makes it). Each area
# is about half a degree to a degree on a side, so that the coastline drawing finds all of it at
# the chart's usual scales. Only six areas of an index can be chosen, so the floppy holds six.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
coastimport=${1:-$top/build/coastimport}
floppy=$top/data/B
drive_a=$top/data/A

if [ ! -x "$coastimport" ]; then
  echo "make-sample-floppy: $coastimport not found; build it first (scripts/build.sh)" >&2
  exit 1
fi
command -v gmt >/dev/null || { echo "make-sample-floppy: gmt not found (apt-get install gmt gmt-gshhg-full)" >&2; exit 1; }

# file name | area W/E/S/N in degrees | GSHHG resolution (f full, h high) | display name
areas=(
  "OSAKA.HEX|134.95/135.50/34.30/34.75|f|大阪湾"
  "TOKYO.HEX|139.60/140.20/35.00/35.70|f|東京湾"
  "ISE.HEX|136.50/137.10/34.45/35.10|f|伊勢湾"
  "KANMON.HEX|130.75/131.25/33.80/34.15|f|関門海峡"
  "SAGAMI.HEX|139.05/139.70/34.90/35.35|f|相模湾"
  "HARIMA.HEX|134.20/134.95/34.20/34.80|f|播磨灘"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$floppy"
rm -f "$floppy"/*.HEX "$floppy/MAPINX.DAT"
for area in "${areas[@]}"; do
  IFS='|' read -r file region resolution name <<<"$area"
  echo "== $file ($name): $region"
  (cd "$work" && gmt coast -R"$region" -D"$resolution" -W -M) >"$work/$file.txt"
  "$coastimport" -R "$region" -o "$floppy/$file" --index "$floppy/MAPINX.DAT" --name "$name" "$work/$file.txt"
done
cp "$floppy/OSAKA.HEX" "$drive_a/MAP.HEX"
echo "== copied OSAKA.HEX to $drive_a/MAP.HEX"
du -ch "$floppy"/*.HEX | tail -n 1

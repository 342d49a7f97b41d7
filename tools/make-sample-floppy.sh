#!/usr/bin/env bash
# Remakes the sample coastline floppy in data/B/ from the GSHHG shorelines that GMT ships
# (Debian packages gmt and gmt-gshhg-full), and copies its Osaka Bay file to drive A: as MAP.HEX.
#
#   tools/make-sample-floppy.sh [COASTIMPORT]
#
# COASTIMPORT is the built tool (default build/coastimport; scripts/build.sh makes it). Each area
# is about half a degree on a side. Only six areas of an index can be chosen, so the floppy holds
# six, one file each; each file is made from the finest GSHHG resolution (full, high, intermediate,
# low) at which coastimport finds that it draws completely at every span and centre of its area.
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

# file name | area W/E/S/N in degrees | display name
areas=(
  "OSAKA.HEX|134.95/135.50/34.30/34.75|大阪湾"
  "TOKYO.HEX|139.60/140.20/35.00/35.70|東京湾"
  "ISE.HEX|136.50/137.10/34.45/35.10|伊勢湾"
  "KANMON.HEX|130.75/131.25/33.80/34.15|関門海峡"
  "SAGAMI.HEX|139.05/139.70/34.90/35.35|相模湾"
  "HARIMA.HEX|134.20/134.95/34.20/34.80|播磨灘"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$floppy"
rm -f "$floppy"/*.HEX "$floppy/MAPINX.DAT"
for area in "${areas[@]}"; do
  IFS='|' read -r file region name <<<"$area"
  made=
  for resolution in f h i l; do
    echo "== $file ($name): $region, resolution $resolution"
    (cd "$work" && gmt coast -R"$region" -D"$resolution" -W -M) >"$work/$file.txt"
    if "$coastimport" --no-split -R "$region" -o "$floppy/$file" --index "$floppy/MAPINX.DAT" --name "$name" \
      "$work/$file.txt"; then
      made=$resolution
      break
    fi
  done
  [ -n "$made" ] || { echo "make-sample-floppy: no resolution of $file draws completely" >&2; exit 1; }
done
cp "$floppy/OSAKA.HEX" "$drive_a/MAP.HEX"
echo "== copied OSAKA.HEX to $drive_a/MAP.HEX"
du -ch "$floppy"/*.HEX | tail -n 1

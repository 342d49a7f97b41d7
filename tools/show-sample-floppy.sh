#!/usr/bin/env bash
# Draws every area of the sample coastline floppy (data/B) with f9 on the headless navigator and
# writes one screenshot per area, to look at after remaking the floppy.
#
#   tools/show-sample-floppy.sh [NAVIGATOR] [OUTPUT_DIR]    (defaults build/navigator, ./floppy-shots)
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
navigator=${1:-$top/build/navigator}
out=$(mkdir -p "${2:-floppy-shots}" && cd "${2:-floppy-shots}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Each area's index record holds its bounds (items 2 to 5); the chart is centred on the middle.
iconv -f CP932 -t UTF-8 "$top/data/B/MAPINX.DAT" | tr -d '"\r' |
  while IFS=, read -r file west east south north name; do
    centre() { awk -v a="$1" -v b="$2" 'BEGIN { m = (a + b) / 2 * 60; printf "%d %d", int(m / 60), int(m % 60) }'; }
    read -r latd latm <<<"$(centre "$south" "$north")"
    read -r lond lonm <<<"$(centre "$west" "$east")"
    drive=$work/${file%.*}
    mkdir -p "$drive/A" "$drive/B"
    cp "$top/data/B/$file" "$drive/A/MAP.HEX"
    printf '"%s","%s"," %d"," %d"," 0"," %d"," %d"," 0"," 0","Km","Kt"\r\n' \
      "$file" "$name" "$latd" "$latm" "$lond" "$lonm" | iconv -f UTF-8 -t CP932 >"$drive/A/KANKYO.DAT"
    printf 'key DOWN RETURN\nrun 1\nkey F9\nrun 1\nscreenshot %s\n' "$out/${file%.*}.png" >"$drive/show.nav"
    "$navigator" --headless --script "$drive/show.nav" --drive-a "$drive/A" --drive-b "$drive/B"
    echo "$out/${file%.*}.png: $name, centred on ${latd} ${latm}' N ${lond} ${lonm}' E"
  done

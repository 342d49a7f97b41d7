#!/usr/bin/env bash
# Benchmark of the coastline drawing: one drawing at span 50 km over Osaka Bay, from the sample
# Osaka Bay file and from a file of all Japan at full resolution made with coastimport from GSHHG.
#
#   tools/bench/coastline_bench.sh [BUILD_DIR]     (default build/, made by scripts/build.sh)
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$top/build}
[ $# -gt 0 ] && shift
for library in navigator_logic navigator_headless navigator_platform; do
  [ -f "$build/lib$library.a" ] || { echo "coastline_bench: $build/lib$library.a missing; build first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$work" && gmt coast -R122/154/24/46 -Df -W -M) >"$work/japan.txt"
"$build/coastimport" -R 122/154/24/46 -o "$work/JAPAN.HEX" "$work/japan.txt"
cp "$top/data/B/OSAKA.HEX" "$work/OSAKA.HEX"

g++ -std=c++20 -O2 -I"$top/src" "$top/tools/bench/coastline_bench.cpp" -o "$work/coastline_bench" \
  "$build/libnavigator_logic.a" "$build/libnavigator_headless.a" "$build/libnavigator_platform.a" \
  "$build/libnavigator_logic.a" $(pkg-config --libs freetype2 libpng) -lbenchmark -lpthread
"$work/coastline_bench" "$work/OSAKA.HEX" "$work/JAPAN.HEX" "$@"

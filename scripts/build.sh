#!/usr/bin/env bash
# Configures and builds the navigator in build/: the targets named, or everything (the navigator,
# its tools and its tests).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$top/build" -j "$(nproc)" --target "$@"
else
  cmake --build "$top/build" -j "$(nproc)"
fi

#!/usr/bin/env bash
# Configures and builds the navigator in build/: the targets named, or everything (the navigator,
# its tools and its tests). NAVIGATOR_WERROR=ON makes the logic's warnings errors (./test.sh and CI
# set it; once set, it stays in the build's cache until set otherwise); NAVIGATOR_BUILD_DIR and
# NAVIGATOR_BUILD_TYPE build elsewhere and otherwise than build/ at RelWithDebInfo.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
build=${NAVIGATOR_BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE="${NAVIGATOR_BUILD_TYPE:-RelWithDebInfo}" \
      ${NAVIGATOR_WERROR:+-DNAVIGATOR_WERROR="$NAVIGATOR_WERROR"} >/dev/null
if [ $# -gt 0 ]; then
  cmake --build "$build" -j "$(nproc)" --target "$@"
else
  cmake --build "$build" -j "$(nproc)"
fi

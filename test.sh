#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test of the navigator.
set -eu
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/deps.sh" --tests
NAVIGATOR_WERROR=ON "$top/scripts/build.sh"
cd "$top/build"
ctest --output-on-failure -j "$(nproc)" "$@"

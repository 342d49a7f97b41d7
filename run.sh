#!/usr/bin/env bash
# Installs what is missing, builds, and runs the navigator. With no arguments it starts the demo:
# a fresh copy of the sample drives and the built-in simulated receiver, in a window (without a
# display, a minute of it runs headless and the path of its screenshot is printed).
set -eu
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/deps.sh"
"$top/scripts/build.sh" navigator
if [ $# -eq 0 ]; then set -- --demo; fi
exec "$top/build/navigator" "$@"

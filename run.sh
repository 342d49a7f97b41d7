#!/usr/bin/env bash
# Installs what is missing, builds, and runs the navigator. With no arguments it starts the demo:
# a fresh copy of the sample drives and the built-in simulated receiver, in a window (without a
# display, a minute of it runs headless and the path of its screenshot is printed).
set -eu
top=$(cd "$(dirname "$0")" && pwd)
"$top/scripts/deps.sh"
# The program with all that `cmake --install build` puts in place (its web view's server, icon and
# manual page), so that an install right after this finds everything.
"$top/scripts/build.sh" installable
if [ $# -eq 0 ]; then set -- --demo; fi
exec "${NAVIGATOR_BUILD_DIR:-$top/build}/navigator" "$@"

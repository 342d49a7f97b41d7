#!/usr/bin/env bash
# Builds the navigator as users build it, each kind in a fresh folder of its own (build-KIND/) with
# warnings left as warnings, and runs its unit, scenario and log tests there. KIND is Release (the
# default), Debug, MinSizeRel or clang (RelWithDebInfo with clang++). A Release build is made the
# way the README makes one, through ./run.sh, and installed right after it with `cmake --install`
# into a throw-away root, which must then hold the whole installation.
# Usage: scripts/build-kinds.sh [KIND...]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
[ $# -gt 0 ] || set -- Release
for kind in "$@"; do
  build=$top/build-$(echo "$kind" | tr '[:upper:]' '[:lower:]')
  rm -rf "$build"
  case $kind in
    Release|Debug|MinSizeRel) type=$kind; compiler=c++ ;;
    clang) type=RelWithDebInfo; compiler=clang++ ;;
    *) echo "build-kinds: no build kind $kind (Release, Debug, MinSizeRel or clang)" >&2; exit 2 ;;
  esac
  echo "build-kinds: $kind in $build"
  export NAVIGATOR_BUILD_DIR=$build NAVIGATOR_BUILD_TYPE=$type NAVIGATOR_WERROR=OFF
  if [ "$kind" = Release ]; then
    # What the README's first command builds, then what it says installs it.
    "$top/run.sh" --version >/dev/null
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    DESTDIR=$root cmake --install "$build" >"$build/install.log" 2>&1 ||
      { echo "build-kinds: cmake --install fails right after ./run.sh:"; cat "$build/install.log"; exit 1; }
    prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
    for file in bin/navigator share/man/man1/navigator.1 share/applications/navigator.desktop \
                share/icons/hicolor/48x48/apps/navigator.png share/navigator/A/KANKYO.DAT; do
      [ -f "$root$prefix/$file" ] || { echo "build-kinds: the install after ./run.sh has no $file"; exit 1; }
    done
    find "$root$prefix" -name navigator-web.so | grep -q . ||
      { echo "build-kinds: the install after ./run.sh has no web view's server"; exit 1; }
    rm -rf "$root"
    trap - EXIT
  fi
  CXX=$compiler "$top/scripts/build.sh"
  (cd "$build" && ctest --output-on-failure -j "$(nproc)" -E '^(system|signalk)/')
done

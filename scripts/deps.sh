#!/usr/bin/env bash
# Installs the Debian packages that building and testing the navigator need, when any is missing.
# Runs apt-get as root, or through sudo.
set -eu
packages=(g++ cmake make pkg-config libsdl2-dev libx11-dev libfreetype-dev libpng-dev zlib1g-dev libgtest-dev libxml2-dev
          libshp-dev xfonts-shinonome libinih-dev help2man libmicrohttpd-dev libgeographiclib-dev)
if [ "${1:-}" = "--tests" ]; then
  packages+=(xvfb xdotool x11-apps x11-utils openbox imagemagick python3 gpsbabel gpsd gpsd-clients socat desktop-file-utils man-db)
  # xmllint checks that every GPX export is well-formed XML.
  packages+=(libxml2-utils)
  # GeodSolve, the reference the steering output's figures are checked against.
  packages+=(geographiclib-tools)
  # Node.js runs Signal K's NMEA 0183 parser, which npm installs into the build folder; a Node.js
  # that brings its own npm needs no other.
  packages+=(nodejs)
  command -v npm >/dev/null || packages+=(npm)
  # A real browser for the web page: Debian's Chromium, headless, driven by Selenium.
  packages+=(chromium chromium-driver python3-selenium)
  # The sanitizer build and the fuzz targets of CI (scripts/sanitized-tests.sh, tools/fuzz.sh).
  packages+=(clang clang-14 libclang-rt-14-dev)
  # navigator floppy make's test draws floppies from GSHHG through GMT (the low package holds the
  # crude, low and intermediate resolutions).
  packages+=(gmt gmt-gshhg-low)
fi
# The Debian package's build, lint and install in a throw-away root (scripts/package-test.sh); its
# build dependencies come from debian/control.
if [ "${1:-}" = "--package" ]; then
  packages+=(dpkg-dev debhelper fakeroot lintian devscripts debootstrap)
fi
# The benchmark's anchors and probes (tools/bench/compare.sh); neither the build nor the tests need them.
if [ "${1:-}" = "--bench" ]; then
  packages+=(xvfb xdotool gpsd gpsd-clients libx11-dev libxdamage-dev gmt gmt-gshhg-full)
fi
missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing Debian packages: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
# Two builds that install at once (two checkouts on one machine) wait for each other's apt-get.
lock=(-o DPkg::Lock::Timeout=600)
"${sudo[@]}" apt-get "${lock[@]}" update
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get "${lock[@]}" install -y --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the pinned Signal K NMEA 0183 parser (package.json, package-lock.json beside this
# script) from the npm registry into FOLDER/node_modules, unless that very lock is installed there.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
folder=$1
mkdir -p "$folder"
if cmp -s "$here/package-lock.json" "$folder/package-lock.json" && [ -d "$folder/node_modules/@signalk/nmea0183-signalk" ]; then
  echo "Signal K's parser is installed in $folder"
  exit 0
fi
command -v node >/dev/null && command -v npm >/dev/null || { echo "node and npm are needed (scripts/deps.sh --tests)"; exit 1; }
cp "$here/package.json" "$here/package-lock.json" "$folder/"
cd "$folder"
npm ci --no-audit --no-fund --loglevel=error
node -e "require('@signalk/nmea0183-signalk'); console.log('Signal K parser', require('@signalk/nmea0183-signalk/package.json').version)"

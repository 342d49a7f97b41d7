#!/usr/bin/env bash
# The web page's helm view and its MOB button in a real browser, Debian's Chromium driven by
# Selenium, on an emulated phone, against the headless harness: one tap shows the helm's figures
# (speed, course, the next waypoint's range, bearing, cross-track error with the side to steer,
# ETA; the anchor watch's and the man-overboard point's figures) from the navigator's feed, the page remembers
# the view across a reload, and the red button marks a man overboard only with its second tap.
# Where Chromium cannot start, this fails: it never skips.
# Usage: web_helm.sh NAVIGATOR SOURCE_DIR
set -u
navigator=$1
source_dir=$2
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import selenium' 2>/dev/null; then
    exec "$python" "$source_dir/tests/system/web_helm.py" "$navigator" "$source_dir"
  fi
done
echo "FAIL: no Python with Selenium (python3-selenium; scripts/deps.sh --tests installs it)"
exit 1

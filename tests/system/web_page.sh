#!/usr/bin/env bash
# The web page (--web) in a real browser, Debian's Chromium driven by Selenium, against the
# headless harness: the canvas shows the harness's screenshot of the same moment; f8 and f3 tapped
# on the page do what the keys do; without the token the buttons do nothing and the server answers
# 403; the page says it is offline while the navigator is gone and comes back by itself when it
# is started again; bad and excessive requests are refused with a 4xx and the program goes on; an
# alarm shows on the page, rings there and is answered from it.
# Where Chromium cannot start, this fails: it never skips.
# Usage: web_page.sh NAVIGATOR SOURCE_DIR
set -u
navigator=$1
source_dir=$2
# Debian's Python, whose Selenium the test packages install (a Python of one's own may lack it).
for python in /usr/bin/python3 python3; do
  if "$python" -c 'import selenium' 2>/dev/null; then
    exec "$python" "$source_dir/tests/system/web_page.py" "$navigator" "$source_dir"
  fi
done
echo "FAIL: no Python with Selenium (python3-selenium; scripts/deps.sh --tests installs it)"
exit 1

#!/usr/bin/env bash
# The web page beside the desktop window under Xvfb. A page in Chromium (driven by Selenium)
# shows the window's title screen; a flood of key presses is held to the allowance (429), and
# viewers that never read are dropped, while the window goes on; the page's Return starts the
# voyage and its f3 opens the destination menu in the window as the key F3 does in the harness.
# Then five viewers watch while a receiver on a pseudo-terminal reports once a second: each of
# them sees every second's position. Where Chromium cannot start, this fails: it never skips.
# Usage: web_window_xvfb.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools Xvfb xdotool import convert compare md5sum
feeder_pid= viewers_pid=
failure_logs="program.err feeder.log viewers.err"
stop_processes() {
  for pid in $feeder_pid $viewers_pid; do kill "$pid" 2>/dev/null; done
}
python=
for candidate in /usr/bin/python3 python3; do
  if "$candidate" -c 'import selenium' 2>/dev/null; then python=$candidate; break; fi
done
[ -n "$python" ] || fail "no Python with Selenium (python3-selenium; scripts/deps.sh --tests installs it)"
export PYTHONPATH="$source_dir/tests/system"
token=web-window-test-token-0123456789
echo "$token" >"$work/token"
free_port() { "$python" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# The harness's pictures of the same screens, with the same simulated receiver, read by the rule
# for receivers of today: f3 pressed while the own-ship symbol shows is kept for when it is gone
# (by the old receivers' rule it would be lost, as from the keyboard).
cat >"$work/reference.nav" <<'NAV'
run-until-text 7 5 "◆◆出発地点の選択◆◆" 10
run 1
screenshot title.png
key RETURN
run-until-fix 2 30
run 1.5
key F3
run 1
screenshot menu.png
NAV
make_drives reference
"$navigator" --headless --script "$work/reference.nav" --gps sim --nmea any --drive-a "$work/reference/A" \
  --drive-b "$work/reference/B" >"$work/reference.out" 2>&1 || fail "the reference run failed: $(cat "$work/reference.out")"
# The title texts (not the running circles and the clock), and the panel with the destination menu.
title_box=500x272+0+96
panel_box=140x384+500+0

start_xvfb
make_drives voyage
"$navigator" --gps sim --nmea any --web 127.0.0.1:0 --web-token-file "$work/token" --drive-a "$work/voyage/A" --drive-b "$work/voyage/B" \
  >"$work/program.out" 2>"$work/program.err" &
program_pid=$!
find_window || fail "no navigator window appeared"
for i in $(seq 50); do grep -q 'the screen on a phone' "$work/program.err" && break; sleep 0.1; done
address=$(sed -n 's/.*the screen on a phone: \(http[^ ]*\).*/\1/p' "$work/program.err" | head -n 1)
[ -n "$address" ] || fail "the window program told no address of its page"
wait_for_match desk-title "$work/title.png" "$title_box" 10 || fail "the window shows no title screen"

# The page: the title screen as the window shows it, a flood of keys, then Return.
"$python" - "$address" "$work" "$title_box" <<'PY' || fail "the page at the window's title screen"
import sys, time, webtools
from webtools import request, wait_until
address, work, box = sys.argv[1], sys.argv[2], sys.argv[3]
port = int(address.split(":")[2].split("/")[0])
token = address.split("token=")[1]
driver = webtools.start_browser()
try:
    driver.get(address)
    title_shown = lambda: webtools.canvas_matches(driver, work + "/title.png", box)
    wait_until("the canvas shows the window's title screen", title_shown, 15)
    # Space does nothing on the title screen: forty presses at once, of which the allowance takes
    # ten (ten a second) and refuses the rest.
    answers = [request(port, "POST", "/key", "SPACE", {"Authorization": "Bearer " + token})[0] for _ in range(40)]
    taken, refused = answers.count(204), answers.count(429)
    if not (10 <= taken <= 14 and taken + refused == 40):
        sys.exit("a flood of 40 keys: %d taken, %d refused" % (taken, refused))
    # Eight viewers that never read hold every place while the title screen changes ten times a
    # second: a ninth is turned away, until their writes have waited long enough and they are
    # dropped, and the window never waits for them.
    import socket
    stuck = []
    for _ in range(8):
        viewer = socket.socket()
        viewer.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, 2048)
        viewer.connect(("127.0.0.1", port))
        viewer.sendall(b"GET /screen HTTP/1.1\r\nHost: 127.0.0.1:%d\r\n\r\n" % port)
        stuck.append(viewer)
    time.sleep(1)
    ninth = webtools.Viewer(port)
    ninth.ended.wait(10)
    if ninth.status != 503:
        sys.exit("a ninth viewer beside eight that never read was answered %s, not 503" % ninth.status)
    def served():
        viewer = webtools.Viewer(port)
        time.sleep(0.5)
        seen = viewer.events >= 1
        viewer.close()
        return seen
    wait_until("a viewer served once the eight that never read are dropped", served, 40)
    for viewer in stuck:
        viewer.close()
    wait_until("the canvas shows the window's title screen after them", title_shown, 10)
    time.sleep(2.2)
    driver.find_element("css selector", 'button[data-key="RETURN"]').click()
    wait_until("Return taken", lambda: driver.execute_script("return document.body.dataset.keyAnswer") == "204", 10)
finally:
    webtools.stop_browser(driver)
PY
kill -0 "$program_pid" 2>/dev/null || fail "the window program ended after the flood of keys"
# The voyage starts; once the own ship has had its fixes, f3 from the page.
sleep 4
"$python" - "$address" "$work" "$panel_box" <<'PY' || fail "f3 on the page"
import sys, webtools
from webtools import wait_until
address, work, box = sys.argv[1], sys.argv[2], sys.argv[3]
driver = webtools.start_browser()
try:
    driver.get(address)
    wait_until("the page shows the screen", lambda: driver.execute_script("return document.getElementById('screen').dataset.pictures"), 10)
    driver.find_element("css selector", 'button[data-key="F3"]').click()
    wait_until("the canvas shows the destination menu after f3 on the page",
               lambda: webtools.canvas_matches(driver, work + "/menu.png", box), 10)
finally:
    webtools.stop_browser(driver)
PY
wait_for_match desk-menu "$work/menu.png" "$panel_box" 10 ||
  fail "f3 on the page does not open the destination menu in the window as F3 does ($(differing "$work/desk-menu.png" "$work/menu.png" "$panel_box") dots differ)"
kill "$program_pid"
wait "$program_pid" 2>/dev/null
program_pid=

# Five viewers while a receiver of today reports once a second (as in one_hertz_xvfb.sh): each
# must see every second's position, which stands in the longitude row of the panel.
seconds=25
box=48x16+552+96
"$python" "$source_dir/tests/system/one_hertz.py" pictures "$work" "$seconds" "$work/fixes.nav"
make_drives fixes
"$navigator" --headless --script "$work/fixes.nav" --nmea any --gps "file:$work/reports.nmea" \
  --drive-a "$work/fixes/A" --drive-b "$work/fixes/B" >"$work/fixes.out" 2>&1 || fail "the harness made no pictures of the reports"
: >"$work/digests"
for k in $(seq 1 $((seconds + 9))); do
  echo "$(convert "$work/reference-$k.png" -crop "$box" +repage -depth 8 rgb:- | md5sum | cut -d' ' -f1) $k" >>"$work/digests"
done
"$python" "$source_dir/tests/system/one_hertz.py" feed >"$work/device" 2>"$work/feeder.log" &
feeder_pid=$!
for i in $(seq 50); do [ -s "$work/device" ] && break; sleep 0.1; done
device=$(head -n 1 "$work/device")
[ -c "$device" ] || fail "the feeder made no pseudo-terminal (got '$device')"
port=$(free_port)
make_drives watched
"$navigator" --nmea any --gps "$device" --web "127.0.0.1:$port" --drive-a "$work/watched/A" --drive-b "$work/watched/B" \
  >"$work/program.out" 2>"$work/program.err" &
program_pid=$!
"$python" "$source_dir/tests/system/web_viewers.py" "$port" 5 "$seconds" --box "$box" >"$work/viewers.json" 2>"$work/viewers.err" &
viewers_pid=$!
find_window || fail "no navigator window appeared"
sleep 0.5
xdotool key Return
wait "$viewers_pid" || fail "the viewers failed"
viewers_pid=
"$python" - "$work/viewers.json" "$work/digests" "$seconds" <<'PY' || fail "the five viewers did not each see every fix"
import json, sys
seconds_of = dict(reversed(line.split()) for line in open(sys.argv[2]) if line.strip())
seconds_of = {digest: int(k) for k, digest in seconds_of.items()}
viewers = json.load(open(sys.argv[1]))["viewers"]
if len(viewers) != 5:
    sys.exit("%d viewers, not 5" % len(viewers))
for number, viewer in enumerate(viewers, 1):
    seen = [seconds_of[d] for d in viewer["digests"] if d in seconds_of]
    shown = sorted(set(seen))
    if viewer["status"] != 200 or len(shown) < int(sys.argv[3]) - 10:
        sys.exit("viewer %d (answer %s) saw only the positions of seconds %s" % (number, viewer["status"], shown))
    missing = sorted(set(range(shown[0], shown[-1] + 1)) - set(shown))
    if missing or seen != sorted(seen):
        sys.exit("viewer %d missed seconds %s or saw them out of order: %s" % (number, missing, seen))
    print("viewer %d saw seconds %d to %d, every one" % (number, shown[0], shown[-1]))
PY
echo "web page beside the window: its keys are the window's, and five viewers see every fix"

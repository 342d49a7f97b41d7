# The web page's helm view and MOB button against the headless harness in Chromium; see web_helm.sh.
import json
import os
import shutil
import socket
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtools
from webtools import Failure, Harness, wait_until

navigator, source_dir = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="navigator-helm-")
token = "web-helm-test-token-0123456789"
token_file = os.path.join(work, "token")
with open(token_file, "w") as out:
    out.write(token + "\n")
failures = []


def fail(message):
    print("FAIL: " + message, flush=True)
    failures.append(message)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def checksum(body):
    value = 0
    for ch in body:
        value ^= ord(ch)
    return "%02X" % value


def rmc(time_text, lat, lon, speed, course):
    body = "GPRMC,%s,A,%s,N,%s,E,%.1f,%.1f,201226,,,A" % (time_text, lat, lon, speed, course)
    return 'send "$%s*%s"' % (body, checksum(body))


# Home harbour, then the route of slot 1 (drives/route-kobe: WP-1 at 34 43.28 N 135 34.80 E or so),
# and three fixes under way towards it.
FIXES = [rmc("0900%02d.00" % s, "3443.1000", "13533.%04d" % (5000 + 30 * s), 6.0, 80.0) for s in range(0, 8, 2)]
LINES = ['run-until-text 7 5 "◆◆出発地点の選択◆◆" 10', "run 1", "key DOWN RETURN", "run 1", "key F3", "run 0.2",
         "key DOWN RETURN", "run 0.1", "key RETURN", "run 0.5"]
for number, line in enumerate(FIXES[:3]):
    LINES += [line, "run-until-fix"]
    # The anchor watch (--anchor) at the first fix, for its figures on the helm view.
    if number == 0:
        LINES += ['key "A"']
LINES += ["run 0.5", "dump-state before.json",
          # The page looks, switches to the helm view, reloads; then its MOB button's first tap.
          "serve-web 60", "run 0.5", "dump-state asked.json",
          # The second tap confirms.
          "serve-web 60", "run 0.2", "dump-state marked.json", FIXES[3], "run-until-fix", "run 1.5",
          "dump-state sailed.json", "serve-web 60"]


def dump(name):
    path = os.path.join(work, name)
    wait_until(name, lambda: os.path.exists(path), 20)
    time.sleep(0.2)
    with open(path) as f:
        return json.load(f)


def text(driver, element_id):
    return driver.find_element("id", element_id).text


def main():
    port = free_port()
    with open(os.path.join(work, "helm.nav"), "w") as out:
        out.write("\n".join(LINES) + "\n")
    shutil.copytree(os.path.join(source_dir, "tests/scenarios/drives/route-kobe"), os.path.join(work, "A"))
    os.makedirs(os.path.join(work, "B"))
    harness = Harness(navigator, os.path.join(work, "helm.nav"), work, "helm",
                      ["--drive-a", os.path.join(work, "A"), "--drive-b", os.path.join(work, "B"), "--clock",
                       "2026-12-20 09:00:00", "--nmea", "any", "--mob", "--anchor", "--web", "127.0.0.1:%d" % port,
                       "--web-token-file", token_file])
    try:
        driver = webtools.start_browser(phone=(390, 844, 2))
    except Failure as error:
        harness.kill()
        raise
    try:
        driver.get(harness.address())
        before = dump("before.json")
        wait_until("the MOB button on a page of --mob", lambda: driver.find_element("id", "mob").is_displayed(), 15)
        if driver.find_element("id", "helm").is_displayed():
            fail("a fresh page opens on the helm view")
        driver.find_element("id", "view").click()
        wait_until("the helm view", lambda: driver.find_element("id", "helm").is_displayed(), 5)
        if driver.find_element("id", "screen").is_displayed():
            fail("the screen stays shown beside the helm view")
        # The figures of the navigator's feed: 6.0 knots, course 80, the route's first waypoint.
        wait_until("the helm's speed", lambda: text(driver, "helm-sog") == "6.0", 10)
        if text(driver, "helm-cog") != "80":
            fail("the helm's course shows %r, not 80" % text(driver, "helm-cog"))
        if text(driver, "helm-wp") != "WP1":
            fail("the next waypoint shows as %r" % text(driver, "helm-wp"))
        for element_id in ("helm-range", "helm-bearing", "helm-xte", "helm-eta"):
            if text(driver, element_id) in ("", "--", "--:--"):
                fail("the helm's %s is empty" % element_id)
        if text(driver, "helm-steer") not in ("NM \u25C0 L", "NM R \u25B6"):
            fail("the side to steer shows %r" % text(driver, "helm-steer"))
        size = driver.execute_script(
            "return parseFloat(getComputedStyle(document.getElementById('helm-sog')).fontSize)")
        if size < 40:
            fail("the helm's figures are %s CSS pixels high, not large" % size)
        # Remembered by the page: a reload opens the helm view again.
        driver.refresh()
        wait_until("the helm view after a reload", lambda: driver.find_element("id", "helm").is_displayed(), 10)
        wait_until("the MOB button after the reload", lambda: driver.find_element("id", "mob").is_displayed(), 10)
        driver.find_element("id", "mob").click()
        asked = dump("asked.json")
        if asked["mob"]["position"] is not None:
            fail("one tap of the MOB button left a point: %s" % asked["mob"])
        driver.find_element("id", "mob").click()
        marked = dump("marked.json")
        if marked["mob"]["position"] is None:
            fail("two taps of the MOB button marked nothing (the key answered %r)" %
                 driver.execute_script("return document.body.dataset.keyAnswer"))
        elif abs(marked["mob"]["position"]["lat"] - (34 + 43.1 / 60)) > 5e-7 or \
                abs(marked["mob"]["position"]["lon"] - (135 + 33.5120 / 60)) > 5e-7:
            fail("the page's MOB marked %s, not the fix at the tap" % marked["mob"]["position"])
        sailed = dump("sailed.json")
        wanted = "%.3f" % sailed["mob"]["rangeNm"]
        try:
            wait_until("the MOB figures on the helm view", lambda: driver.find_element("id", "helm-mob-range").is_displayed()
                       and text(driver, "helm-mob-range") == wanted, 10)
        except Failure:
            raise Failure("the helm view's MOB range shows %r (shown: %s), the navigator has %s" % (
                driver.execute_script("return document.getElementById('helm-mob-range').textContent"),
                driver.find_element("id", "helm-mob-range").is_displayed(), wanted) +
                " %s" % driver.execute_script("return document.body.dataset.helmFixes + ' ' + document.getElementById('mob').hidden"))
        wanted_bearing = str(round(sailed["mob"]["bearingDeg"]) % 360)
        if text(driver, "helm-mob-bearing") != wanted_bearing:
            fail("the MOB bearing shows %r, the navigator has %s" % (text(driver, "helm-mob-bearing"), wanted_bearing))
        wait_until("the MOB alarm on the helm view", lambda: driver.find_element("id", "alarm").is_displayed()
                   and text(driver, "alarm-text").startswith("落水者 09:00:04"), 10)
        driver.save_screenshot(os.path.join(work, "helm.png"))
        if os.environ.get("HELM_SCREENSHOT"):
            shutil.copy(os.path.join(work, "helm.png"), os.environ["HELM_SCREENSHOT"])
        # The anchor watch's range, bearing and swing, as the navigator has them.
        anchor = sailed["anchor"]
        for element_id, value in (("helm-anchor-range", anchor["rangeM"]), ("helm-anchor-swing", anchor["maxSwingM"]),
                                  ("helm-anchor-bearing", round(anchor["bearingDeg"]) % 360)):
            if text(driver, element_id) != "%.0f" % value:
                fail("the helm view's %s shows %r, the navigator has %s" % (element_id, text(driver, element_id), value))
        # With --anchor the page has the anchor button, which presses A.
        if not driver.find_element("id", "anchor").is_displayed():
            fail("no anchor button on a page of a navigator with --anchor")
        if not before["mob"] or before["mob"]["position"] is not None:
            fail("a point stood before any press: %s" % before["mob"])
    finally:
        webtools.stop_browser(driver)
        harness.kill()


try:
    main()
except Failure as error:
    fail(str(error))
finally:
    if os.environ.get("KEEP_SYSTEM_TEST"):
        shutil.copytree(work, os.environ["KEEP_SYSTEM_TEST"], dirs_exist_ok=True)
    shutil.rmtree(work, ignore_errors=True)
if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("web helm: the helm view's figures from the feed, remembered, the MOB button's two taps")

# The web page against the headless harness in Chromium; see web_page.sh.
import os
import shutil
import socket
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtools
from webtools import Failure, Harness, request, wait_until

navigator, source_dir = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp(prefix="navigator-web-")
token = "web-page-test-token-0123456789"
# The token reaches the program in a file, never on its command line (which every user can read).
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


def drives(name):
    folder = os.path.join(work, name)
    shutil.copytree(os.path.join(source_dir, "tests/scenarios/drives/default"), os.path.join(folder, "A"))
    os.makedirs(os.path.join(folder, "B"))
    return ["--drive-a", os.path.join(folder, "A"), "--drive-b", os.path.join(folder, "B")]


def script(name, lines):
    path = os.path.join(work, name + ".nav")
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")
    return path


def shot(name):
    return os.path.join(work, name + ".png")


TITLE = ['run-until-text 7 5 "◆◆出発地点の選択◆◆" 10', "run 1"]
CHART = TITLE + ["key RETURN", "run-until-fix 2 30", "run 1.5"]
clock = ["--clock", "2026-12-20 09:00:00"]


def reference(name, lines, options=()):
    """A run of the harness without the page, for the pictures the page's keys must lead to."""
    harness = Harness(navigator, script(name, lines), work, name, drives(name) + clock + list(options))
    if harness.wait() != 0:
        raise Failure("the reference run %s failed: %s" % (name, harness.errors()))


def page_shows(driver, picture, what, seconds=15):
    """Waits until the canvas holds exactly the pixels of the harness's screenshot."""
    try:
        wait_until(what, lambda: webtools.canvas_matches(driver, picture), seconds)
    except Failure as error:
        fail("%s (%s dots differ)" % (error, webtools.differing_pixels(picture[:-4] + "-canvas.png", picture)))


def attribute(driver, selector, name):
    return driver.execute_script("return document.querySelector(arguments[0]).dataset[arguments[1]] || ''",
                                 selector, name)


def tap(driver, key):
    driver.find_element("css selector", 'button[data-key="%s"]' % key).click()


def check_keys_and_pixels(driver, port):
    """The title screen as the harness shows it; a tap without the token is refused and changes
    nothing; f8 with the token opens the settings menu as the key F8 does."""
    reference("settings-reference", TITLE + ["key F8", "run 1", "screenshot settings.png"])
    harness = Harness(navigator, script("title", TITLE + ["screenshot title.png", "serve-web 60", "run 1",
                                                           "screenshot web-settings.png", "serve-web 60"]),
                      work, "title", drives("title") + clock + ["--web", "127.0.0.1:%d" % port, "--web-token-file", token_file])
    try:
        address = harness.address()
        if address != "http://127.0.0.1:%d/?token=%s" % (port, token):
            fail("the ready address is %s" % address)
        driver.get(address)
        page_shows(driver, shot("title"), "the canvas shows the title screen of the harness's screenshot")
        # The page takes the token out of its address (and so out of the browser's history).
        if token in driver.current_url or token in driver.execute_script("return document.location.href"):
            fail("the page keeps the token in its address: %s" % driver.current_url)

        # A page opened without the token watches, but its keys are refused and change nothing.
        driver.switch_to.new_window("tab")
        driver.get("http://127.0.0.1:%d/" % port)
        wait_until("the page without the token shows the screen",
                   lambda: attribute(driver, "#screen", "pictures") != "", 10)
        tap(driver, "F8")
        wait_until("the answer to a key without the token", lambda: attribute(driver, "body", "keyAnswer") != "", 10)
        if attribute(driver, "body", "keyAnswer") != "403":
            fail("a key without the token was answered %s, not 403" % attribute(driver, "body", "keyAnswer"))
        if "token" not in driver.find_element("id", "status").text:
            fail("the page without the token does not say that keys need it")
        time.sleep(1.5)
        if os.path.exists(shot("web-settings")):
            fail("a key without the token reached the program")
        driver.close()
        driver.switch_to.window(driver.window_handles[0])

        tap(driver, "F8")
        wait_until("the settings menu after f8 on the page", lambda: webtools.picture_written(shot("web-settings")), 10)
        if attribute(driver, "body", "keyAnswer") != "204":
            fail("f8 with the token was answered %s" % attribute(driver, "body", "keyAnswer"))
        differing = webtools.differing_pixels(shot("web-settings"), shot("settings"))
        if differing != 0:
            fail("f8 on the page does not lead to the screen the key F8 leads to (%s dots differ)" % differing)
        page_shows(driver, shot("web-settings"), "the canvas shows the settings menu")

        # Only the page's own address holds the token; the keys carry it in a header.
        for method, url, headers in webtools.requests_made(driver):
            if token in url and not (method == "GET" and url.endswith("/?token=" + token)):
                fail("a request of the page holds the token in its address: %s %s" % (method, url))
            if url.endswith("/key") and token in headers.get("Authorization", "") and "?" not in url:
                break
        else:
            fail("no key request of the page carried the token in its Authorization header")
    finally:
        harness.kill()


def check_reconnection_and_f3(driver, port):
    """The page of the run before says it is offline, comes back by itself to a navigator started
    again at the same address, and f3 there opens the destination menu as the key F3 does."""
    wait_until("the page says it is offline once the navigator is gone",
               lambda: attribute(driver, "body", "connection") == "offline", 15)
    if not driver.find_element("id", "offline").is_displayed():
        fail("the page shows no offline notice while the navigator is gone")
    reference("menu-reference", CHART + ["key F3", "run 1", "screenshot menu.png"], ["--gps", "sim"])
    harness = Harness(navigator, script("chart", CHART + ["screenshot chart.png", "serve-web 60", "run 1",
                                                           "screenshot web-menu.png", "serve-web 60"]),
                      work, "chart", drives("chart") + clock + ["--gps", "sim", "--web", "127.0.0.1:%d" % port,
                                                                 "--web-token-file", token_file])
    try:
        harness.address()
        page_shows(driver, shot("chart"), "the page, reconnected by itself, shows the chart of the new run", 20)
        if attribute(driver, "body", "connection") != "online":
            fail("the reconnected page still says it is offline")
        tap(driver, "F3")
        wait_until("the destination menu after f3 on the page", lambda: webtools.picture_written(shot("web-menu")), 10)
        differing = webtools.differing_pixels(shot("web-menu"), shot("menu"))
        if differing != 0:
            fail("f3 on the page does not open the destination menu as the key F3 does (%s dots differ)" % differing)
        page_shows(driver, shot("web-menu"), "the canvas shows the destination menu")
        # Escape from the page ends the last wait; the script then ends, and so does the run.
        tap(driver, "ESC")
        if harness.wait() != 0:
            fail("the run with the page ended with status %s: %s" % (harness.process.returncode, harness.errors()))
    finally:
        harness.kill()


GHOST = ['send "!AIVDM,1,1,,A,16K29r@P1Tab4f6CmR0:S8Mp0000,0*21"']
GHOST_FIX = ['send "$GPRMC,090000,A,3440.000,N,13500.000,E,0.4,90.0,201226,,,A*45"', "run-until-fix 1 10"]


def check_alarm(driver, port):
    """An alarm of the navigator (a vessel straight for the own ship, tests/scenarios/alarms)
    shows on the page with its text, rings there, and the page's button answers it as Escape
    does: the program's alarm is answered and the page shows it so."""
    import json
    harness = Harness(navigator, script("alarm", TITLE + ["key RETURN"] + GHOST + GHOST_FIX * 2 +
                                        ["run 1", "serve-web 60", "run 1", "dump-state answered.json",
                                         "serve-web 10"]),
                      work, "alarm", drives("alarm") + clock + ["--nmea", "any", "--ais", "--web",
                                                                 "127.0.0.1:%d" % port, "--web-token-file", token_file])
    try:
        driver.get(harness.address())
        text = lambda: driver.find_element("id", "alarm-text").text
        wait_until("the alarm's text on the page",
                   lambda: driver.find_element("id", "alarm").is_displayed() and text().startswith("接近 431000041 CPA 0.00NM"), 15)
        if attribute(driver, "#alarm", "state") != "new":
            fail("the ringing alarm shows as %r on the page" % attribute(driver, "#alarm", "state"))
        wait_until("the page rings the alarm", lambda: attribute(driver, "body", "rings") != "", 5)
        driver.find_element("id", "answer").click()
        dump = os.path.join(work, "answered.json")
        try:
            wait_until("the program past its wait after the page's answer", lambda: os.path.exists(dump), 10)
        except Failure:
            raise Failure("the page's answer (answered %r) did not reach the program: %s" % (attribute(driver, "body", "keyAnswer"), harness.errors()))
        time.sleep(0.2)
        with open(dump) as state:
            alarms = json.load(state)["alarms"]
        if [alarm["state"] for alarm in alarms] != ["answered"]:
            fail("after the page's answer the program's alarms are %s" % alarms)
        wait_until("the page shows the alarm answered", lambda: attribute(driver, "#alarm", "state") == "answered", 10)
        rings = attribute(driver, "body", "rings")
        time.sleep(2.5)
        if attribute(driver, "body", "rings") != rings:
            fail("the page goes on ringing an answered alarm")
        if text() == "":
            fail("the answered alarm's text is gone from the page")
    finally:
        harness.kill()


def check_english(driver, port):
    """With --lang en the page follows the screens: the alarm's text is the English one and the
    answer button says so in English."""
    english_title = ['run-until-text 7 5 "** Start point **" 10', "run 1"]
    harness = Harness(navigator, script("english", english_title + ["key RETURN"] + GHOST + GHOST_FIX * 2 +
                                        ["run 1", "serve-web 30"]),
                      work, "english", drives("english") + clock + ["--lang", "en", "--nmea", "any", "--ais", "--web",
                                                                     "127.0.0.1:%d" % port, "--web-token-file", token_file])
    try:
        driver.get(harness.address())
        text = lambda: driver.find_element("id", "alarm-text").text
        wait_until("the English alarm's text on the page",
                   lambda: driver.find_element("id", "alarm").is_displayed() and text().startswith("Near 431000041 CPA 0.00NM"), 15)
        if driver.find_element("id", "answer").text != "Answer":
            fail("the answer button says %r on the English page" % driver.find_element("id", "answer").text)
        if driver.execute_script("return document.documentElement.lang") != "en":
            fail("the English page is not marked as English")
    finally:
        harness.kill()


def check_limits(port):
    """Bad requests get a 4xx and a ninth viewer is turned away; the program goes on as before."""
    harness = Harness(navigator, script("limits", TITLE + ["serve-web 60", "screenshot after-first-key.png", "run 1",
                                                            'expect-text 7 5 "◆◆出発地点の選択◆◆"']),
                      work, "limits", drives("limits") + clock + ["--web", "[::1]:%d" % port, "--web-token-file", token_file])
    try:
        harness.address()
        bearer = {"Authorization": "Bearer " + token}
        cases = [
            ("no such page", "GET", "/nothing", None, {}, 404),
            ("a key by GET", "GET", "/key", None, {}, 405),
            ("a key without the token", "POST", "/key", "F3", {}, 403),
            ("a key with a wrong token", "POST", "/key", "F3", {"Authorization": "Bearer " + token[:-1] + "x"}, 403),
            ("a key with a longer token", "POST", "/key", "F3", {"Authorization": "Bearer " + token + "x"}, 403),
            ("a key with the token in the address", "POST", "/key?token=" + token, "F3", {}, 403),
            ("a key with the token not as a bearer", "POST", "/key", "F3", {"Authorization": token}, 403),
            ("a key of no name", "POST", "/key", "F11", bearer, 400),
            ("an empty key", "POST", "/key", "", bearer, 400),
            ("a body too large", "POST", "/key", "F" * 1000, bearer, 413),
            ("an address too long", "GET", "/" + "x" * 10000, None, {}, 414),
        ]
        for name, method, path, body, headers, expected in cases:
            status, _ = request(port, method, path, body, headers, host="::1")
            if status != expected:
                fail("%s was answered %d, not %d" % (name, status, expected))
        if os.path.exists(shot("after-first-key")):
            fail("a refused request reached the program as a key")

        viewers = [webtools.Viewer(port, host="::1") for _ in range(8)]
        wait_until("eight viewers", lambda: all(v.events >= 1 for v in viewers), 10)
        ninth = webtools.Viewer(port, host="::1")
        ninth.ended.wait(10)
        if ninth.status != 503:
            fail("a ninth viewer was answered %s, not 503" % ninth.status)
        for viewer in viewers:
            viewer.close()

        def place_freed():
            viewer = webtools.Viewer(port, host="::1")
            time.sleep(0.3)
            seen = viewer.events >= 1
            viewer.close()
            return seen
        wait_until("a viewer's place freed after eight went away", place_freed, 15)

        status = request(port, "POST", "/key", "SPACE", bearer, host="::1")[0]
        if status != 204:
            fail("a key with the token after the bad requests was answered %d" % status)
        wait_until("the program past its wait after a key", lambda: os.path.exists(shot("after-first-key")), 10)
        if harness.wait() != 0:
            fail("the program did not go on as before after the bad requests: status %d: %s"
                 % (harness.process.returncode, harness.errors()))
    finally:
        harness.kill()


def main():
    port = free_port()
    try:
        driver = webtools.start_browser()
    except Failure as error:
        fail(str(error))
        return
    try:
        check_keys_and_pixels(driver, port)
        check_reconnection_and_f3(driver, port)
        check_alarm(driver, free_port())
        check_english(driver, free_port())
    except Failure as error:
        fail(str(error))
    finally:
        webtools.stop_browser(driver)
    try:
        check_limits(free_port())
    except Failure as error:
        fail(str(error))


try:
    main()
finally:
    if os.environ.get("KEEP_SYSTEM_TEST"):
        shutil.copytree(work, os.environ["KEEP_SYSTEM_TEST"], dirs_exist_ok=True)
    shutil.rmtree(work, ignore_errors=True)
if failures:
    print("%d failed" % len(failures))
    sys.exit(1)
print("web page: the harness's screen on the canvas, keys with the token only, offline and back, limits")

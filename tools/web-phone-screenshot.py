#!/usr/bin/env python3
# Takes the README's picture of the web page on a phone: the harness sails the simulated voyage
# with the coastline drawn and holds still while Debian's Chromium, emulating a phone of 390 x 844
# CSS pixels at 2 device pixels each, shows the page; the page's picture goes to OUTPUT.
#   /usr/bin/python3 tools/web-phone-screenshot.py [BUILD_DIR] [OUTPUT]   (default build/, docs/phone.png)
import os
import shutil
import socket
import subprocess
import sys
import tempfile

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, "tests/system"))
import webtools

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build")
output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(top, "docs/phone.png")
work = tempfile.mkdtemp(prefix="navigator-phone-")
try:
    shutil.copytree(os.path.join(top, "data/A"), os.path.join(work, "A"))
    shutil.copytree(os.path.join(top, "data/B"), os.path.join(work, "B"))
    with open(os.path.join(work, "voyage.nav"), "w") as script:
        script.write('run-until-text 7 5 "◆◆出発地点の選択◆◆" 10\nrun 1\nkey RETURN\nrun-until-fix 3 60\n'
                     "key F9\nrun 20\nrun-until-fix 1 10\nrun 0.5\nscreenshot voyage.png\nserve-web 60\n")
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    harness = webtools.Harness(os.path.join(build, "navigator"), os.path.join(work, "voyage.nav"), work, "voyage",
                               ["--gps", "sim", "--nmea", "any", "--drive-a", os.path.join(work, "A"), "--drive-b",
                                os.path.join(work, "B"), "--web", "127.0.0.1:%d" % port])
    try:
        address = harness.address(60)
        driver = webtools.start_browser(phone=(390, 844, 2.0))
        try:
            driver.get(address)
            picture = os.path.join(work, "voyage.png")
            webtools.wait_until("the page shows the voyage", lambda: webtools.canvas_matches(driver, picture), 30)
            driver.save_screenshot(os.path.join(work, "page.png"))
        finally:
            webtools.stop_browser(driver)
    finally:
        harness.kill()
    # Few colours: an eight-colour screen and the page's own.
    subprocess.run(["convert", os.path.join(work, "page.png"), "-strip", "-colors", "32", "PNG8:" + output], check=True)
    print(output)
finally:
    shutil.rmtree(work, ignore_errors=True)

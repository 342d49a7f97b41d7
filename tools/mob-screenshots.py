#!/usr/bin/env python3
# Takes the README's pictures of a man overboard: the harness sails east at 5 knots from the default
# drive's waters, the chart at its smallest span, F12 and F12 again mark the man overboard, and
# three minutes later the window's screen goes to OUTPUT_DIR/mob.png; the page's helm view on a
# phone of 390 x 844 CSS pixels (Debian's Chromium), in English, goes to OUTPUT_DIR/mob-phone.png.
#   /usr/bin/python3 tools/mob-screenshots.py [BUILD_DIR] [OUTPUT_DIR]   (default build/, docs/)
import os
import shutil
import socket
import subprocess
import sys
import tempfile

top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(top, "tests/system"))
sys.path.insert(0, os.path.join(top, "tests/anchor"))
import make_logs  # noqa: E402
import webtools  # noqa: E402

build = sys.argv[1] if len(sys.argv) > 1 else os.path.join(top, "build")
output = sys.argv[2] if len(sys.argv) > 2 else os.path.join(top, "docs")
work = tempfile.mkdtemp(prefix="navigator-mob-")


def voyage(web):
    lines = ["key RETURN"]
    for t in range(200):
        east = 5 * 1852 / 3600 * t
        lat, lon = 34.675 - 1.2 * t / 110_940, 135.25 + east / 91_590
        lines += ['send "%s"' % s.rstrip("\r\n") for s in make_logs.sentences(t, lat, lon, 5.0)]
        lines.append("run-until-fix")
        if t == 2:
            lines += ["key F1", "run 0.3"] + ["key " + " ".join(["DOWN"] * 20)] * 3 + ["run 0.3", "key RETURN", "run 1"]
        if t == 5:
            lines += ["key F12", "run 0.5", "key F12"]
    lines += ["run 1.5", "screenshot mob.png"]
    if web:
        lines.append("serve-web 60")
    return "\n".join(lines) + "\n"


def run(name, web, options):
    folder = os.path.join(work, name)
    shutil.copytree(os.path.join(top, "tests/scenarios/drives/default"), os.path.join(folder, "A"))
    os.makedirs(os.path.join(folder, "B"))
    with open(os.path.join(folder, "s.nav"), "w") as f:
        f.write(voyage(web))
    return webtools.Harness(os.path.join(build, "navigator"), os.path.join(folder, "s.nav"), folder, name,
                            ["--nmea", "any", "--mob", "--clock", "2026-12-20 09:00:00", "--drive-a",
                             os.path.join(folder, "A"), "--drive-b", os.path.join(folder, "B")] + options), folder


try:
    harness, folder = run("window", False, [])
    harness.wait(120)
    shutil.copy(os.path.join(folder, "mob.png"), os.path.join(output, "mob.png"))
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    harness, folder = run("phone", True, ["--lang", "en", "--web", "127.0.0.1:%d" % port])
    try:
        address = harness.address(60)
        driver = webtools.start_browser(phone=(390, 844, 2.0))
        try:
            driver.get(address)
            webtools.wait_until("the view's switch", lambda: driver.find_element("id", "view").is_displayed(), 30)
            driver.find_element("id", "view").click()
            webtools.wait_until("the MOB figures", lambda: driver.find_element("id", "helm-mob-range").is_displayed(), 30)
            driver.save_screenshot(os.path.join(work, "page.png"))
        finally:
            webtools.stop_browser(driver)
    finally:
        harness.kill()
    subprocess.run(["convert", os.path.join(work, "page.png"), "-strip", "-colors", "32",
                    "PNG8:" + os.path.join(output, "mob-phone.png")], check=True)
    print(os.path.join(output, "mob.png"), os.path.join(output, "mob-phone.png"))
finally:
    shutil.rmtree(work, ignore_errors=True)

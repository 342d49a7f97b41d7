#!/usr/bin/env python3
"""Man overboard through the whole program in the headless harness: a table of cases, each a
script of its own, over a synthetic log of a boat sailing east at 5 knots (tests/anchor/make_logs.py's
sentences, no recorded source).

    check_mob.py NAVIGATOR DRIVE_A [geodsolve]

With "geodsolve", the mark case alone, its figures checked against GeodSolve (a real component,
which a packager's build may lack); without it every case but that comparison.

  mark     F12 after fix 3, fix 4 arrives, F12 again: the point is fix 3's, at every digit sent;
           it is in A:MOB.DAT and the day's mark file, the alarm rings, the range and bearing
           agree with GeographicLib's GeodSolve (0.5 %, 0.5 degrees) as the boat sails on
  stray    one F12 alone, or a second one 3.5 s later: nothing stays (no point, file, mark, alarm)
  end      X alone ends nothing; X, X ends it, the file says NONE, the mark stays
  command  the confirmation with a command's key just before it: point, file and mark all there
  steer    with --nmea-out, G, G sends the steering sentences to the point (id MOB)
  restart  the next start takes a standing point up again from A:MOB.DAT and rings again
  kill     SIGKILL at many moments while points are marked and ended: A:MOB.DAT is always whole"""
import glob
import json
import math
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "anchor"))
import make_logs  # noqa: E402

navigator, drive_a = sys.argv[1], sys.argv[2]
against_geodsolve = sys.argv[3:] == ["geodsolve"]
failures = []
LAT0, LON0 = 34.675, 135.25
SPEED_MS = 5 * 1852 / 3600


def fix(t):
    """The own ship t seconds out, sailing east: its position and its three sentences."""
    east = SPEED_MS * t
    lat, lon = LAT0 + 3.0 / 110_940 * (t % 3), LON0 + east / 91_590.0
    lines = make_logs.sentences(t, lat, lon, 5.0)
    # The position as the receiver sent it, to 1/10000 of a minute.
    fields = lines[2].split(",")
    sent_lat = int(fields[3][:2]) + float(fields[3][2:]) / 60
    sent_lon = int(fields[5][:3]) + float(fields[5][3:]) / 60
    return (sent_lat, sent_lon), [line.rstrip("\r\n") for line in lines]


def send(t):
    return "".join('send "%s"\n' % line for line in fix(t)[1]) + "run-until-fix\n"


def run(name, script, *args, folder=None):
    folder = folder or os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    if not os.path.isdir(os.path.join(folder, "A")):
        shutil.copytree(drive_a, os.path.join(folder, "A"))
        os.makedirs(os.path.join(folder, "B"))
    with open(os.path.join(folder, "s.nav"), "w") as f:
        f.write(script)
    done = subprocess.run([navigator, "--headless", "--script", "s.nav", "--drive-a", "A", "--drive-b", "B",
                           "--nmea", "any", "--mob"] + list(args), cwd=folder, capture_output=True, text=True,
                          timeout=600)
    if done.returncode != 0:
        failures.append("%s: exit %d: %s" % (name, done.returncode, done.stderr[-500:]))
    return folder


def dump(folder, name):
    with open(os.path.join(folder, name)) as f:
        return json.load(f)


def check(case, condition, message):
    if not condition:
        failures.append(case + ": " + message)


def marks(folder):
    lines = []
    for path in sorted(glob.glob(os.path.join(folder, "A", "SP*"))):
        with open(path, "rb") as f:
            lines += f.read().decode("ascii").splitlines()
    return lines


def geodsolve(lat1, lon1, lat2, lon2):
    """GeographicLib's inverse problem on WGS-84: range in nautical miles, initial bearing."""
    done = subprocess.run(["GeodSolve", "-i", "-p", "9"], input="%.12f %.12f %.12f %.12f\n" % (lat1, lon1, lat2, lon2),
                          capture_output=True, text=True, check=True)
    azimuth, _, metres = (float(v) for v in done.stdout.split())
    return metres / 1852, azimuth % 360


def report():
    for failure in failures:
        print("FAIL " + failure)
    return 1 if failures else 0


work = tempfile.mkdtemp()
try:
    start = "key RETURN\n"
    # mark: the press after fix 3 keeps fix 3, though fix 4 comes before the confirmation.
    script = start + "".join(send(t) for t in range(4)) + "key F12\n" + send(4) + "key F12\nrun 0.1\n"
    script += "dump-state marked.json\n" + "".join(send(t) for t in range(5, 120))
    script += "dump-state sailed.json\nscreenshot mob.png\n"
    folder = run("mark", script)
    (lat3, lon3), lines3 = fix(3)
    state = dump(folder, "marked.json")["mob"]
    check("mark", state["position"] is not None, "no point: %s" % state)
    if state["position"]:
        check("mark", abs(state["position"]["lat"] - lat3) < 5e-7 and abs(state["position"]["lon"] - lon3) < 5e-7,
              "point %s, not fix 3's %.9f %.9f" % (state["position"], lat3, lon3))
        check("mark", state["time"] == "09:00:03", "time %s" % state["time"])
    alarms = dump(folder, "marked.json")["alarms"]
    check("mark", [a["kind"] for a in alarms] == ["mob"] and alarms[0]["state"] == "new", "alarms %s" % alarms)
    with open(os.path.join(folder, "A", "MOB.DAT"), "rb") as f:
        stored = f.read().decode("ascii")
    check("mark", stored.startswith("MOB,%.9f,%.9f," % (lat3, lon3)) and stored.endswith("\r\n"), "file %r" % stored)
    check("mark", len(marks(folder)) == 1 and marks(folder)[0].startswith(
        "%d,%d," % (round(lon3 * 3600), round(lat3 * 3600))), "marks %s" % marks(folder))
    if against_geodsolve:
        sailed = dump(folder, "sailed.json")
        (lat_now, lon_now), _ = fix(119)
        range_nm, bearing = geodsolve(lat_now, lon_now, lat3, lon3)
        got = sailed["mob"]
        check("mark", abs(got["rangeNm"] - range_nm) <= 0.005 * range_nm, "range %s, GeodSolve %.6f" % (got["rangeNm"], range_nm))
        off = abs((got["bearingDeg"] - bearing + 180) % 360 - 180)
        check("mark", off <= 0.5, "bearing %s, GeodSolve %.4f" % (got["bearingDeg"], bearing))
        print("mark: range %.6f NM (GeodSolve %.6f), bearing %.4f (GeodSolve %.4f)" %
              (got["rangeNm"], range_nm, got["bearingDeg"], bearing))

        raise SystemExit(report())

    # stray: one press, 5 s of fixes; then a second press 3.5 s after a first.
    script = start + "".join(send(t) for t in range(3)) + "key F12\n" + "".join(send(t) for t in range(3, 8))
    script += "key F12\nrun 3.5\nkey F12\n" + "".join(send(t) for t in range(8, 12)) + "dump-state stray.json\n"
    folder = run("stray", script)
    state = dump(folder, "stray.json")
    check("stray", state["mob"]["position"] is None, "a point stayed: %s" % state["mob"])
    check("stray", not state["alarms"], "alarms %s" % state["alarms"])
    check("stray", not os.path.exists(os.path.join(folder, "A", "MOB.DAT")), "A:MOB.DAT written")
    check("stray", not marks(folder), "marks %s" % marks(folder))

    # end: X alone, then X, X.
    script = start + "".join(send(t) for t in range(3)) + "key F12 F12\n" + send(3) + "key ESC\n" + 'key "X"\n'
    script += "run 3.5\n" + send(4) + "dump-state kept.json\n" + 'key "X"\nrun 1\nkey "X"\n' + send(5)
    script += "dump-state ended.json\n"
    folder = run("end", script)
    check("end", dump(folder, "kept.json")["mob"]["position"] is not None, "one X ended it")
    ended = dump(folder, "ended.json")
    check("end", ended["mob"]["position"] is None and not ended["alarms"], "X, X did not end it: %s" % ended["mob"])
    with open(os.path.join(folder, "A", "MOB.DAT"), "rb") as f:
        check("end", f.read() == b"NONE\r\n", "the file does not say NONE")
    check("end", len(marks(folder)) == 1, "the mark went: %s" % marks(folder))

    # command: the confirmation comes with a command's key (f1) pressed just before it, whose event
    # may cut its file operations short: the point, its file and its mark are all there by the next
    # fix, and once only.
    script = start + "".join(send(t) for t in range(3)) + "key F12\nrun 0.5\nkey F1 F12\nrun 1\nkey ESC RETURN\nrun 1\n"
    script += "".join(send(t) for t in range(3, 6)) + "run 1.5\ndump-state command.json\n"
    folder = run("command", script)
    check("command", dump(folder, "command.json")["mob"]["position"] is not None, "no point")
    with open(os.path.join(folder, "A", "MOB.DAT"), "rb") as f:
        check("command", f.read().startswith(b"MOB,"), "the file holds no point")
    check("command", len(marks(folder)) == 1, "marks %s" % marks(folder))

    # steer: the sentences go to the point only after G, G.
    script = start + "".join(send(t) for t in range(3)) + "key F12 F12\n" + send(3) + "dump-state route.json\n"
    script += 'key "G"\nrun 0.5\nkey "G"\n' + send(4) + send(5) + "dump-state steer.json\n"
    folder = run("steer", script, "--nmea-out", "udp:127.0.0.1:9")
    before, after = dump(folder, "route.json"), dump(folder, "steer.json")
    check("steer", not before["mob"]["steering"] and not any("MOB" in s for s in before["steering"]),
          "steered before G, G: %s" % before["steering"])
    check("steer", after["mob"]["steering"], "G, G did not steer")
    rmb = [s for s in after["steering"] if s[3:6] == "RMB"]
    check("steer", rmb and rmb[0].split(",")[5] == "MOB", "RMB %s" % rmb)

    # restart: the point of the steer case stands in its file; the next start takes it up again,
    # says so on the title screen, and rings again. The point and its time are those marked.
    marked = after["mob"]
    script = "run 1\ndump-text title.txt\n" + start + send(10) + "run 1.5\ndump-state resumed.json\n"
    run("steer", script)
    resumed = dump(folder, "resumed.json")
    check("restart", resumed["mob"]["position"] == marked["position"] and resumed["mob"]["time"] == marked["time"],
          "taken up as %s, marked as %s" % (resumed["mob"], marked))
    check("restart", [a["kind"] for a in resumed["alarms"]] == ["mob"], "alarms %s" % resumed["alarms"])
    with open(os.path.join(folder, "title.txt")) as f:
        check("restart", "落水者位置を再開します" in f.read(), "the title screen does not say so")

    # kill: points marked and ended over and over (about 5 s of the program's work); each kill
    # lands while it runs, at a moment of its own, and the file it leaves is whole.
    script = start + "".join(send(t) for t in range(2))
    for round_ in range(2000):
        script += "key F12 F12\n" + send(2 + 2 * round_) + ('key "X" "X"\n' if round_ % 2 else "") + send(3 + 2 * round_)
    folder = os.path.join(work, "kill")
    shutil.copytree(drive_a, os.path.join(folder, "A"))
    os.makedirs(os.path.join(folder, "B"))
    with open(os.path.join(folder, "s.nav"), "w") as f:
        f.write(script)
    random.seed(35)
    seen = {}
    landed = 0
    for attempt in range(12):
        for leftover in glob.glob(os.path.join(folder, "A", "MOB.DAT*")):
            os.remove(leftover)
        child = subprocess.Popen([navigator, "--headless", "--script", "s.nav", "--drive-a", "A", "--drive-b", "B",
                                  "--nmea", "any", "--mob"], cwd=folder, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        time.sleep(random.uniform(0.05, 1.5))
        landed += child.poll() is None
        child.send_signal(signal.SIGKILL)
        child.wait()
        path = os.path.join(folder, "A", "MOB.DAT")
        if not os.path.exists(path):
            seen["none yet"] = seen.get("none yet", 0) + 1
            continue
        with open(path, "rb") as f:
            text = f.read().decode("ascii", "replace")
        whole = text == "NONE\r\n" or (text.startswith("MOB,") and text.endswith("\r\n") and text.count(",") == 3)
        check("kill", whole, "after a kill the file holds %r" % text)
        seen[text[:4]] = seen.get(text[:4], 0) + 1
    check("kill", landed >= 10, "only %d of 12 kills landed while the program ran" % landed)
    print("kill: %d of 12 kills landed during the run; the files left: %s" % (landed, seen))
finally:
    shutil.rmtree(work, ignore_errors=True)
sys.exit(report())

#!/usr/bin/env python3
"""The anchor watch and the lost fix against synthetic logs (make_logs.py), through the whole
program in the headless harness: a table of cases, each a script of its own.

    check_watch.py NAVIGATOR DRIVE_A

  still    two hours at anchor, 5 m of jitter, a 30 m circle: the alarm never rings
  drag     dragging at 0.3 kn: the alarm rings within 3 fixes of crossing the circle
  silence  30 s without a fix during the watch rings "no-fix"; --fix-alarm 10 rings at 10 s +-1
  restart  a kill during the watch, a restart with --anchor: the watch is taken up again
  cursor   A while f4's cursor is open drops the anchor at the cursor"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, here)
import make_logs  # noqa: E402

navigator, drive_a = sys.argv[1], sys.argv[2]
failures = []


def fixes(case):
    path = os.path.join(work, case + ".nmea")
    sys.argv = ["make_logs.py", case, path]
    make_logs.main()
    with open(path) as f:
        lines = [line.rstrip("\r\n") for line in f]
    return [lines[i:i + 3] for i in range(0, len(lines), 3)]


def send(group):
    return "".join('send "%s"\n' % line for line in group)


def run(name, script, *args, expect_status=0):
    folder = os.path.join(work, name)
    os.makedirs(folder, exist_ok=True)
    if not os.path.isdir(os.path.join(folder, "A")):
        shutil.copytree(drive_a, os.path.join(folder, "A"))
        os.makedirs(os.path.join(folder, "B"))
    with open(os.path.join(folder, "s.nav"), "w") as f:
        f.write(script)
    done = subprocess.run([navigator, "--headless", "--script", "s.nav", "--drive-a", "A", "--drive-b", "B",
                           "--nmea", "any"] + list(args), cwd=folder, capture_output=True, text=True, timeout=600)
    if done.returncode != expect_status:
        failures.append("%s: exit %d: %s" % (name, done.returncode, done.stderr[-500:]))
    return folder


def dump(folder, name):
    with open(os.path.join(folder, name)) as f:
        return json.load(f)


def check(case, condition, message):
    if not condition:
        failures.append(case + ": " + message)


work = tempfile.mkdtemp()
try:
    start = 'key RETURN\n'
    # still: the anchor goes down at the first fix of the main loop, the circle is made 30 m.
    groups = fixes("still")
    script = start + send(groups[0]) + "run-until-fix\n" + send(groups[1]) + "run-until-fix\n"
    script += 'key "A"\n' + send(groups[2]) + "run-until-fix\n" + 'key "-" "-"\n'
    for group in groups[3:]:
        script += send(group) + "run-until-fix\n"
    script += "dump-state end.json\n"
    folder = run("still", script, "--anchor")
    state = dump(folder, "end.json")
    check("still", state["anchor"]["radiusM"] == 30, "radius %s, not 30" % state["anchor"]["radiusM"])
    check("still", state["anchor"]["watching"], "no watch")
    check("still", 15 < state["anchor"]["maxSwingM"] < 30, "swing %s" % state["anchor"]["maxSwingM"])
    check("still", not any(a["kind"] == "anchor" for a in state["alarms"]), "rang: %s" % state["alarms"])
    check("still", state["bells"] == 0, "%d bells" % state["bells"])

    # drag: a dump after every fix from just before the crossing on.
    groups = fixes("drag")
    script = start + send(groups[0]) + "run-until-fix\n" + send(groups[1]) + "run-until-fix\n"
    script += 'key "A"\n'
    for t, group in enumerate(groups[2:], 2):
        script += send(group) + "run-until-fix\n"
        if 800 <= t <= 900:
            script += "dump-state t%d.json\n" % t
    folder = run("drag", script, "--anchor")
    # The jitter of a metre takes the boat back in once or twice near the circle: it has crossed
    # at the fix from which it stays outside.
    crossed = rang = None
    for t in range(800, 901):
        state = dump(folder, "t%d.json" % t)
        if state["anchor"]["rangeM"] <= state["anchor"]["radiusM"]:
            crossed = None
        elif crossed is None:
            crossed = t
        if rang is None and any(a["kind"] == "anchor" for a in state["alarms"]):
            rang = t
    check("drag", crossed is not None and rang is not None and 0 <= rang - crossed <= 2,
          "crossed at fix %s, rang at %s" % (crossed, rang))

    # silence: 30 s without a fix during the watch rings no-fix (within a second); the next fix
    # ends it. With --fix-alarm 10 the alarm comes at 10 s.
    groups = fixes("silence")
    for name, args, limit in (("silence-anchor", ["--anchor"], 30), ("silence-fix-alarm", ["--fix-alarm", "10"], 10)):
        script = start + send(groups[0]) + "run-until-fix\n" + send(groups[1]) + "run-until-fix\n"
        script += 'key "A"\n' + send(groups[2]) + "run-until-fix\n"
        script += "run %.1f\ndump-state before.json\nrun 2\ndump-state after.json\n" % (limit - 1.2)
        script += send(groups[3]) + "run-until-fix\ndump-state back.json\n"
        folder = run(name, script, *args)
        kinds = lambda s: [a["kind"] for a in s["alarms"]]  # noqa: E731
        check(name, "no-fix" not in kinds(dump(folder, "before.json")), "rang early")
        check(name, "no-fix" in kinds(dump(folder, "after.json")), "did not ring at %d s" % limit)
        check(name, "no-fix" not in kinds(dump(folder, "back.json")), "the good fix did not end it")

    # restart: the first run is killed (SIGKILL) during the watch, after the radius was made
    # 45 m and while fixes go on coming; the second run, with --anchor, takes the watch up again.
    groups = fixes("still")
    script = start + send(groups[0]) + "run-until-fix\n" + send(groups[1]) + "run-until-fix\n"
    script += 'key "A"\n' + send(groups[2]) + "run-until-fix\n" + 'key "+"\n'
    for group in groups[3:]:
        script += send(group) + "run-until-fix\n"
    folder = os.path.join(work, "restart")
    shutil.copytree(drive_a, os.path.join(folder, "A"))
    os.makedirs(os.path.join(folder, "B"))
    with open(os.path.join(folder, "s.nav"), "w") as f:
        f.write(script)
    stored_path = os.path.join(folder, "A", "ANCHOR.DAT")
    child = subprocess.Popen([navigator, "--headless", "--script", "s.nav", "--drive-a", "A", "--drive-b", "B",
                              "--nmea", "any", "--anchor"], cwd=folder, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline and child.poll() is None:
        if os.path.exists(stored_path) and ",45," in open(stored_path).read():
            break
        time.sleep(0.005)
    time.sleep(0.05)
    killed = child.poll() is None
    child.kill()
    child.wait()
    check("restart", killed, "the run ended before it could be killed")
    with open(stored_path) as f:
        stored = f.read()
    check("restart", stored.startswith("ANCHOR,") and ",45," in stored, "file holds %r" % stored)
    script = "run 1\ndump-text title.txt\n" + start + send(groups[4]) + "run-until-fix\n" + send(groups[5])
    script += "run-until-fix\ndump-state resumed.json\n"
    run("restart", script, "--anchor")
    state = dump(folder, "resumed.json")
    check("restart", state["anchor"]["watching"] and state["anchor"]["radiusM"] == 45, "not taken up: %s" % state["anchor"])
    with open(os.path.join(folder, "title.txt")) as f:
        check("restart", "錨泊監視を再開します" in f.read(), "the title screen does not say so")
    # A's second press within 3 seconds ends the watch, and the file says so: no watch at the next start.
    script = start + send(groups[6]) + "run-until-fix\n" + 'key "A"\nrun 1\nkey "A"\n' + send(groups[7])
    script += "run-until-fix\ndump-state ended.json\n"
    run("restart", script, "--anchor")
    check("restart", not dump(folder, "ended.json")["anchor"]["watching"], "A, A did not end the watch")
    with open(stored_path, newline="") as f:
        left = f.read()
        check("restart", left == "NONE\r\n", "the file still holds a watch: %r" % left)
    # cursor: f4, the cursor moved 8 dots right and 5 down, A: the anchor is where the cursor is.
    script = start + send(groups[0]) + "run-until-fix\n" + send(groups[1]) + "run-until-fix\n"
    script += "key F4\nrun 0.5\nkey " + " ".join(["RIGHT"] * 8 + ["DOWN"] * 5) + "\nrun 0.5\nkey \"A\"\nrun 0.2\n"
    script += "dump-state cursor.json\nkey RETURN\nrun 0.5\n" + send(groups[2]) + "run-until-fix\ndump-state dropped.json\n"
    folder = run("cursor", script, "--anchor")
    cursor = dump(folder, "cursor.json")["cursor"]["cursorPosition"]
    state = dump(folder, "dropped.json")["anchor"]
    check("cursor", state["watching"] and abs(state["position"]["lat"] - cursor["latitude"] / 3600) < 1e-6
          and abs(state["position"]["lon"] - cursor["longitude"] / 3600) < 1e-6,
          "anchor at %s, cursor at %s" % (state["position"], cursor))
    check("cursor", state["rangeM"] > 100, "the anchor is at the fix (%s m)" % state["rangeM"])
finally:
    shutil.rmtree(work, ignore_errors=True)

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)

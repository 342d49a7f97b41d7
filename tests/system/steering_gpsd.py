#!/usr/bin/env python3
"""The steering output read by a real gpsd (3.22) as a TCP source, as a boat's other computers
read it.

The headless navigator takes fixes from UDP datagrams (its virtual clock follows the real time its
reads wait), sails the route KOBE and serves its sentences over TCP; gpsd connects to that server
and gpspipe reports what gpsd made of them. The receiver gives good fixes with a magnetic
variation of 7.0° W, then says for some seconds that it has no fix. gpsd must report every good
fix at the navigator's position with the variation, and none while the navigator sends status V.

    steering_gpsd.py NAVIGATOR SOURCE_DIR
"""
import json
import os
import select
import shutil
import socket
import subprocess
import sys
import tempfile
import time
from functools import reduce

navigator, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
drive = os.path.join(source_dir, "tests", "scenarios", "drives", "route-kobe")
GOOD, VOID = 6, 8
failures = []


def sentence(body):
    return "$%s*%02X" % (body, reduce(lambda a, c: a ^ ord(c), body, 0))


def free_port(kind):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def watching(pipe, device, seconds=20):
    """Reads what gpspipe prints until gpsd has answered its watch and reports the device open, at
    most for SECONDS; returns what it read."""
    text = ""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        ready, _, _ = select.select([pipe.stdout], [], [], max(0, deadline - time.monotonic()))
        if not ready:
            break
        piece = os.read(pipe.stdout.fileno(), 65536).decode()
        if not piece:
            break
        text += piece
        lines = [json.loads(line) for line in text.splitlines(True) if line.startswith("{") and line.endswith("\n")]
        watched = any(r.get("class") == "WATCH" for r in lines)
        opened = any(r.get("class") == "DEVICE" and r.get("path") == device and r.get("activated") for r in lines) or \
            any(d.get("path") == device for r in lines if r.get("class") == "DEVICES" for d in r.get("devices", []))
        if watched and opened:
            break
    return text


def main():
    work = tempfile.mkdtemp()
    processes = []
    try:
        shutil.copytree(drive, os.path.join(work, "A"))
        os.makedirs(os.path.join(work, "B"))
        with open(os.path.join(work, "run.nav"), "w") as script:
            script.write("\n".join(["key DOWN RETURN", "run 1", "key F3", "run 0.2", "key DOWN RETURN", "run 0.1",
                                    "key RETURN", "run 0.5", "run-until-fix 1000 100000", ""]))
        gps_port, out_port, gpsd_port = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_STREAM), free_port(socket.SOCK_STREAM)
        program = subprocess.Popen([navigator, "--headless", "--script", os.path.join(work, "run.nav"),
                                    "--drive-a", os.path.join(work, "A"), "--drive-b", os.path.join(work, "B"),
                                    "--gps", "udp:127.0.0.1:%d" % gps_port, "--nmea", "any", "--nmea-out", "tcp:%d" % out_port],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(program)
        for _ in range(100):
            with socket.socket() as probe:
                if probe.connect_ex(("127.0.0.1", out_port)) == 0:
                    break
            time.sleep(0.05)
        gpsd = subprocess.Popen(["gpsd", "-N", "-n", "-S", str(gpsd_port), "-P", os.path.join(work, "gpsd.pid"),
                                 "tcp://127.0.0.1:%d" % out_port], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        processes.append(gpsd)
        for _ in range(200):
            with socket.socket() as probe:
                if probe.connect_ex(("127.0.0.1", gpsd_port)) == 0:
                    break
            time.sleep(0.05)
        pipe = subprocess.Popen(["gpspipe", "-w", "127.0.0.1:%d" % gpsd_port], stdout=subprocess.PIPE, text=True)
        processes.append(pipe)
        # The fixes go out once gpsd has the navigator's output open and the watch of gpspipe is on.
        first = watching(pipe, "tcp://127.0.0.1:%d" % out_port)
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        positions = {}
        for i in range(GOOD):
            # 34 40.50 N 135 31.58 E (the home harbour) and north of it, a second of arc a fix.
            minutes = 40.5 + i / 60
            positions["2026-12-20T00:00:%02d.000Z" % i] = (34 + minutes / 60, 135 + 31.58 / 60)
            line = sentence("GPRMC,0000%02d.00,A,34%07.4f,N,13531.5800,E,6.0,0.0,201226,7.0,W,A" % (i, minutes))
            sender.sendto((line + "\r\n").encode(), ("127.0.0.1", gps_port))
            time.sleep(0.4)
        for i in range(VOID):
            sender.sendto((sentence("GPRMC,0000%02d.00,V,,,,,,,201226,,,N" % (10 + i)) + "\r\n").encode(),
                          ("127.0.0.1", gps_port))
            time.sleep(0.5)
        time.sleep(1)
        pipe.terminate()
        reports = [json.loads(line) for line in (first + pipe.communicate()[0]).splitlines() if line.startswith("{")]
    finally:
        for p in processes:
            if p.poll() is None:
                p.terminate()
        for p in processes:
            p.wait(timeout=10)
        shutil.rmtree(work)

    fixes = [r for r in reports if r.get("class") == "TPV" and r.get("mode", 0) >= 2]
    seen = {}
    for r in fixes:
        if r.get("time") in positions:
            seen[r["time"]] = r
        else:
            failures.append("gpsd reports a fix the navigator never sent as good: %s" % r)
    # gpsd may join the first fix before its own start; every later one must come.
    missing = [t for t in sorted(positions)[1:] if t not in seen]
    if missing:
        failures.append("gpsd reported no fix at %s" % missing)
    worst = 0
    for t, r in seen.items():
        latitude, longitude = positions[t]
        off = max(abs(r["lat"] - latitude), abs(r["lon"] - longitude))
        worst = max(worst, off)
        # The position to the whole second of arc, sent to four decimals of a minute.
        if off > 1 / 3600 / 2 + 1e-6:
            failures.append("gpsd's fix at %s is %.7f %.7f, the receiver's %.7f %.7f" % (t, r["lat"], r["lon"], latitude, longitude))
        if r.get("magvar") != -7.0:
            failures.append("gpsd's fix at %s has the variation %s, not -7.0" % (t, r.get("magvar")))
    print("gpsd: %d fixes reported of %d sent good (largest difference %.2g°, variation %s), none of %d void seconds" % (
        len(seen), GOOD, worst, sorted({r.get("magvar") for r in seen.values()}), VOID))
    for f in failures:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


main()

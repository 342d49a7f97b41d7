#!/usr/bin/env python3
"""The navigator in its window under an X server, fed through a pseudo-terminal with a fix a second
and AIS position reports of TARGETS vessels at RATE sentences a second, for tools/bench/compare.sh.

    ais_load.py NAVIGATOR DRIVE_A DRIVE_B [--ais] [--targets N] [--rate N] [--warm S] [--measure S]
                [--screenshot PNG]

The vessels lie round the own ship within the chart window at 50 km a span (so all are drawn),
each on a course and speed of its own, all heard once at the start and then reported in turn; after
WARM seconds the navigator's CPU time is taken over MEASURE seconds. Reports KEY=VALUE
lines: cpu_share (of one core), peak_rss_kib, targets, rate. The reader is --nmea any; the
program's options file is not read. DISPLAY must name the X server.
"""
import argparse
import math
import os
import random
import signal
import subprocess
import sys
import termios
import time
import tty

OWN_LATITUDE, OWN_LONGITUDE = 34 + 40.5 / 60, 135.5
OWN_KNOTS = 10


def checksummed(start, body):
    value = 0
    for c in body:
        value ^= ord(c)
    return "%s%s*%02X\r\n" % (start, body, value)


def field(value, width):
    return format(value & ((1 << width) - 1), "0%db" % width)


def position_report(mmsi, latitude, longitude, knots, course):
    bits = field(1, 6) + field(0, 2) + field(mmsi, 30) + field(0, 4) + field(-128, 8) + field(round(knots * 10), 10)
    bits += field(0, 1) + field(round(longitude * 600000), 28) + field(round(latitude * 600000), 27)
    bits += field(round(course * 10) % 3600, 12) + field(511, 9) + field(60, 6) + field(0, 2) + field(0, 3)
    bits += field(0, 1) + field(0, 19)
    payload = "".join(chr(v + 48 if v < 40 else v + 56) for v in (int(bits[i:i + 6], 2) for i in range(0, 168, 6)))
    return checksummed("!", "AIVDM,1,1,,A,%s,0" % payload)


def fix(second):
    longitude = OWN_LONGITUDE + OWN_KNOTS * second / 3600 / 60 / math.cos(math.radians(OWN_LATITUDE))
    clock = time.gmtime(second)
    return checksummed("$", "GPRMC,%02d%02d%02d,A,%02d%06.3f,N,%03d%06.3f,E,%.1f,90.0,211226,,,A" % (
        clock.tm_hour, clock.tm_min, clock.tm_sec, int(OWN_LATITUDE), (OWN_LATITUDE % 1) * 60,
        int(longitude), (longitude % 1) * 60, OWN_KNOTS))


class Fleet:
    """Vessels within 20 km of the own ship, moving on as the clock goes."""

    def __init__(self, count):
        rng = random.Random(25)
        self.vessels = []
        for i in range(count):
            self.vessels.append((244000000 + i, OWN_LATITUDE + rng.uniform(-0.18, 0.18),
                                 OWN_LONGITUDE + rng.uniform(-0.22, 0.22), rng.uniform(0, 20), rng.uniform(0, 360)))
        self.next = 0

    def report(self, seconds):
        mmsi, latitude, longitude, knots, course = self.vessels[self.next]
        self.next = (self.next + 1) % len(self.vessels)
        miles = knots * seconds / 3600
        latitude += miles * math.cos(math.radians(course)) / 60
        longitude += miles * math.sin(math.radians(course)) / 60 / math.cos(math.radians(latitude))
        return position_report(mmsi, latitude, longitude, knots, course)


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def peak_rss_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return -1


def window_of(pid, timeout):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid), "--classname", "^navigator$"],
                               capture_output=True, text=True).stdout.split()
        if found:
            return found[0]
        time.sleep(0.1)
    sys.exit("ais_load: the navigator's window did not show")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("navigator")
    parser.add_argument("drive_a")
    parser.add_argument("drive_b")
    parser.add_argument("--ais", action="store_true")
    parser.add_argument("--targets", type=int, default=2000)
    parser.add_argument("--rate", type=int, default=100)
    parser.add_argument("--warm", type=float, default=5)
    parser.add_argument("--measure", type=float, default=30)
    parser.add_argument("--screenshot", help="the window at the end, as a PNG (ImageMagick's import)")
    args = parser.parse_args()

    master, slave = os.openpty()
    tty.setraw(slave)
    termios.tcsetattr(slave, termios.TCSANOW, termios.tcgetattr(slave))
    command = [args.navigator, "--no-config", "--gps", os.ttyname(slave), "--nmea", "any", "--drive-a", args.drive_a,
               "--drive-b", args.drive_b] + (["--ais"] if args.ais else [])
    program = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        window = window_of(program.pid, 20)
        time.sleep(1)
        subprocess.run(["xdotool", "key", "--window", window, "Return"], check=True)
        fleet = Fleet(args.targets)
        # Once the port is open, every vessel heard at once, so that all are live from the start.
        time.sleep(1)
        start = time.monotonic()
        for _ in range(args.targets):
            os.write(master, fleet.report(0).encode())
        measured_from = None
        sent = 0
        second = 0
        while True:
            now = time.monotonic() - start
            if measured_from is None and now >= args.warm:
                measured_from, cpu_before = now, cpu_seconds(program.pid)
            if measured_from is not None and now >= measured_from + args.measure:
                break
            # Each second a fix, then the second's share of reports, each at its moment.
            if now >= second:
                os.write(master, fix(second).encode())
                second += 1
            if sent < now * args.rate:
                os.write(master, fleet.report(now).encode())
                sent += 1
                continue
            time.sleep(min(1 / args.rate, max(0.0, second - now)))
        cpu = cpu_seconds(program.pid) - cpu_before
        if args.screenshot:
            subprocess.run(["import", "-window", window, args.screenshot], check=True)
        print("cpu_share=%.6f" % (cpu / (time.monotonic() - start - measured_from)))
        print("peak_rss_kib=%d" % peak_rss_kib(program.pid))
        print("targets=%d" % args.targets)
        print("rate=%d" % args.rate)
    finally:
        program.send_signal(signal.SIGTERM)
        try:
            program.wait(5)
        except subprocess.TimeoutExpired:
            program.kill()
        os.close(master)
        os.close(slave)


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Synthetic NMEA logs for the anchor watch and the lost fix, made by this script (no recorded
source): a boat at anchor with a jitter of a few metres, a drag, and silences.

    make_logs.py CASE OUT.nmea    CASE: still, drag, silence

Every second one $GPGGA, $GPGSA and $GPRMC (NMEA 2.3, mode A), positions to 1/10000 of a minute."""
import math
import random
import sys

LAT0, LON0 = 34.675, 135.25  # the anchor's place, degrees
M_PER_DEG_LAT = 110_940.0    # near 34.7 N on WGS-84
M_PER_DEG_LON = 91_590.0


def checksum(body):
    c = 0
    for ch in body:
        c ^= ord(ch)
    return "%02X" % c


def angle(value, degree_digits, positive, negative):
    letter = positive if value >= 0 else negative
    value = abs(value)
    degrees = int(value)
    minutes = (value - degrees) * 60
    return "%0*d%07.4f" % (degree_digits, degrees, minutes), letter


def sentences(t, lat, lon, speed=0.0):
    hh, mm, ss = (9 + t // 3600) % 24, t // 60 % 60, t % 60
    time = "%02d%02d%02d.00" % (hh, mm, ss)
    la, ns = angle(lat, 2, "N", "S")
    lo, ew = angle(lon, 3, "E", "W")
    out = []
    for body in ("GPGGA,%s,%s,%s,%s,%s,1,09,0.9,12.0,M,36.0,M,," % (time, la, ns, lo, ew),
                 "GPGSA,A,3,01,03,06,09,12,17,19,22,25,,,,1.6,0.9,1.3",
                 "GPRMC,%s,A,%s,%s,%s,%s,%.1f,45.0,201226,,,A" % (time, la, ns, lo, ew, speed)):
        out.append("$%s*%s\r\n" % (body, checksum(body)))
    return out


def at(north_m, east_m):
    return LAT0 + north_m / M_PER_DEG_LAT, LON0 + east_m / M_PER_DEG_LON


def main():
    case, path = sys.argv[1], sys.argv[2]
    rng = random.Random(35)
    lines = []
    if case == "still":
        # Two hours swinging within 15 m of the anchor, each fix off by up to 5 m more.
        for t in range(2 * 3600):
            swing = 15 * math.sin(t / 600.0)
            lines += sentences(t, *at(swing + rng.uniform(-5, 5), rng.uniform(-5, 5)))
    elif case == "drag":
        # Ten minutes still, then dragging north at 0.3 kn (0.154 m a second).
        for t in range(1200):
            north = 0 if t < 600 else (t - 600) * 0.3 * 1852 / 3600
            lines += sentences(t, *at(north + rng.uniform(-1, 1), rng.uniform(-1, 1)), 0.3 if t >= 600 else 0.0)
    elif case == "silence":
        # A minute of fixes, then nothing.
        for t in range(60):
            lines += sentences(t, *at(rng.uniform(-2, 2), rng.uniform(-2, 2)))
    else:
        sys.exit("unknown case " + case)
    with open(path, "w", newline="") as f:
        f.writelines(lines)


if __name__ == "__main__":
    main()

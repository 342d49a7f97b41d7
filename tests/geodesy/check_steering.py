#!/usr/bin/env python3
"""The steering output's figures against GeographicLib's GeodSolve on WGS-84.

Reads the situations of steering_cases (the leg, the own ship and the sentences sent) and checks
every figure of every RMB, APB, XTE and BWC against GeodSolve's for the same positions: bearings
within 0.1°, ranges within 0.1 % or 0.01 NM, cross-track errors within 0.005 NM, the side to
steer, and the perpendicular passed. Prints the largest differences, by latitude.

    check_steering.py SITUATIONS|STEERING_CASES [--reference OUT]

With --reference it also writes GeodSolve's figures of each situation's legs, one JSON line a
situation, for the check of what Signal K's parser makes of the same sentences.
"""
import json
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import geodsolve  # noqa: E402

BEARING_DEG = 0.1
RANGE_SHARE, RANGE_NM = 0.001, 0.01
# Two decimals of a nautical mile, rounded: within half a hundredth, and a hair for the binary
# fractions.
XTE_NM = 0.005 + 1e-9


def degrees(p):
    return (p["latitude"] / 3600, p["longitude"] / 3600)


def angle_off(a, b):
    return abs((a - b + 540) % 360 - 180)


def main():
    source = sys.argv[1]
    if os.access(source, os.X_OK) and not source.endswith(".json"):
        text = subprocess.run([source], capture_output=True, text=True, check=True).stdout
    else:
        text = open(source).read()
    situations = [json.loads(line) for line in text.splitlines() if line.strip()]
    reference_out = sys.argv[sys.argv.index("--reference") + 1] if "--reference" in sys.argv else None
    failures, worst, references = [], {}, []

    def check(what, band, got, expected, tolerance, where):
        off = angle_off(got, expected) if "bearing" in what else abs(got - expected)
        key = "%s (%s)" % (what, band)
        worst[key] = max(worst.get(key, 0), off)
        if not off <= tolerance:
            failures.append("%s: %s %s against GeodSolve's %.6f (off by %.6f)" % (where, what, got, expected, off))

    for s in situations:
        ship = degrees(s["position"])
        band = "%s%.0f %s" % ("", abs(ship[0]), "N" if ship[0] >= 0 else "S") + (" W" if ship[1] < 0 else " E")
        figures = {}
        for name in ("reached", "leg"):
            if name in s:
                leg = s[name]
                figures[name] = geodsolve.leg_figures(degrees(leg["origin"]), degrees(leg["destination"]), ship)
        references.append(figures)
        reached_count = 4 if "reached" in s else 0
        for i, sentence in enumerate(s["sentences"]):
            kind = sentence[3:6]
            if kind == "RMC":
                continue
            f = figures["reached" if i < reached_count else "leg"]
            fields = sentence.split("*")[0].split(",")
            where = "%s, %s (%d)" % (s["name"], kind, i + 1)

            def xte(value, side):
                check("cross-track error NM", band, float(value), min(abs(f["xteNm"]), 9.99), XTE_NM, where)
                # To the right of the leg the way back is to the left.
                if abs(f["xteNm"]) > XTE_NM and side != ("L" if f["xteNm"] > 0 else "R"):
                    failures.append("%s: steers %s, %.4f NM %s of the leg" % (
                        where, side, abs(f["xteNm"]), "right" if f["xteNm"] > 0 else "left"))

            def range_nm(value):
                check("range NM", band, float(value), f["rangeNm"], max(RANGE_NM, RANGE_SHARE * f["rangeNm"]), where)

            if kind == "RMB":
                xte(fields[2], fields[3])
                range_nm(fields[10])
                check("bearing to the destination", band, float(fields[11]), f["bearing"], BEARING_DEG, where)
            elif kind == "APB":
                xte(fields[3], fields[4])
                if (fields[7] == "A") != f["perpendicularPassed"]:
                    failures.append("%s: perpendicular passed %s, GeodSolve says %s" % (where, fields[7], f["perpendicularPassed"]))
                check("bearing of the leg", band, float(fields[8]), f["track"], BEARING_DEG, where)
                check("bearing to the destination", band, float(fields[11]), f["bearing"], BEARING_DEG, where)
                check("heading to steer", band, float(fields[13]), f["bearing"], BEARING_DEG, where)
            elif kind == "XTE":
                xte(fields[3], fields[4])
            elif kind == "BWC":
                check("bearing to the destination", band, float(fields[6]), f["bearing"], BEARING_DEG, where)
                range_nm(fields[10])
    if reference_out:
        with open(reference_out, "w") as out:
            for r in references:
                out.write(json.dumps(r) + "\n")
    print("%d situations against GeodSolve; largest differences:" % len(situations))
    for key in sorted(worst):
        print("  %-44s %.4f" % (key, worst[key]))
    for f in failures:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


main()

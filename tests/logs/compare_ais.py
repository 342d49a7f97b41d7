#!/usr/bin/env python3
"""Compares the navigator's AIS decode of recorded logs with gpsd's own, message for message.

    compare_ais.py [--made] [--least-logs N] AISDECODE LOG...

Each log goes whole through gpsdecode -u (gpsd's unscaled JSON) and through the navigator's
decode (AISDECODE, tests/probe/aisdecode.cpp). Every message of gpsd's must be one of the
navigator's, in the same order, and every field the navigator keeps must be equal to gpsd's.

One difference of reporting is allowed for: gpsd reports a class B static data report (type 24)
only once both its parts have come, as one message with the name of part A, while the navigator
takes each part as it comes. So a part A of the navigator's is remembered and its name compared
with the joined message that gpsd makes of the next part B of the same vessel; a part B that gpsd
does not report (it never saw its part A) is counted and left out.

--made adds the sentences of made_ais.py (types and values the logs lack); --least-logs N fails
unless at least N of the logs held AIS messages. Without gpsdecode the comparison is skipped.
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import json

# The navigator's own keys that are no field of gpsd's.
NOT_COMPARED = {"part", "own"}


def decode(command, log):
    with open(log, "rb") as source:
        result = subprocess.run(command, stdin=source, capture_output=True, check=True)
    return [json.loads(line) for line in result.stdout.decode("utf-8").splitlines() if line.strip()]


def compare(ours, theirs):
    problems = []
    names = {}  # the name of the latest part A of each vessel
    compared = fields = unreported = 0
    j = 0

    def differ(mine, other, keys):
        nonlocal fields
        wrong = []
        for key in keys:
            fields += 1
            if key not in other or other[key] != mine[key]:
                wrong.append(f"{key}: navigator {mine[key]!r}, gpsdecode {other.get(key, '(none)')!r}")
        return wrong

    for i, message in enumerate(ours):
        keys = [key for key in message if key not in NOT_COMPARED]
        if message["type"] == 24 and message.get("part") == "A":
            names[message["mmsi"]] = message.get("shipname", "")
            continue
        if message["type"] == 24:
            if j < len(theirs) and theirs[j]["type"] == 24 and theirs[j]["mmsi"] == message["mmsi"]:
                mine = dict(message, shipname=names.get(message["mmsi"], "(no part A)"))
                wrong = differ(mine, theirs[j], keys + ["shipname"])
            else:
                unreported += 1
                continue
        elif j >= len(theirs):
            problems.append(f"message {i + 1} of the navigator's, {message}: gpsdecode has no more")
            break
        else:
            wrong = differ(message, theirs[j], keys)
        if wrong:
            problems.append(f"message {i + 1} of the navigator's (gpsdecode's {j + 1}): " + "; ".join(wrong))
        compared += 1
        j += 1
        if len(problems) >= 20:
            break
    if not problems and j < len(theirs):
        problems.append(f"gpsdecode has {len(theirs) - j} messages more, from {theirs[j]}")
    return compared, fields, unreported, problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--made", action="store_true")
    parser.add_argument("--least-logs", type=int, default=0)
    parser.add_argument("aisdecode")
    parser.add_argument("logs", nargs="*")
    arguments = parser.parse_args()
    if not shutil.which("gpsdecode"):
        print("skipped: gpsdecode is not installed (scripts/deps.sh --tests installs it)")
        return 0
    with tempfile.TemporaryDirectory() as work:
        logs = list(arguments.logs)
        if arguments.made:
            made = os.path.join(work, "made_ais.nmea")
            with open(made, "w") as out:
                subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "made_ais.py")], stdout=out,
                               check=True)
            logs.append(made)
        return compare_logs(arguments.aisdecode, logs, arguments.least_logs)


def compare_logs(aisdecode, logs, least_logs):
    failed = False
    total = 0
    with_ais = 0
    for log in logs:
        theirs = [m for m in decode(["gpsdecode", "-u"], log) if m.get("class") == "AIS"]
        ours = decode([aisdecode], log)
        compared, fields, unreported, problems = compare(ours, theirs)
        if not ours and not theirs:
            continue
        with_ais += 1
        total += compared
        name = log.rsplit("/", 1)[-1]
        print(f"{name}: {compared} messages compared, {fields} fields equal" if not problems else
              f"{name}: {len(problems)} differences in the first {compared} messages")
        if unreported:
            print(f"  {unreported} class B part B reports that gpsdecode does not report (no part A before them)")
        for problem in problems:
            print("  " + problem)
        failed = failed or bool(problems)
    print(f"{with_ais} logs with AIS: {total} messages compared" + (", DIFFERENCES" if failed else ", all equal"))
    if with_ais < least_logs:
        print(f"FAIL: only {with_ais} logs held AIS messages, {least_logs} expected")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

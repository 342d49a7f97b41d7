#!/usr/bin/env python3
"""Replays the recorded logs that hold AIS through the navigator's headless harness with
--ais --nmea any, and checks what the whole program made of them against gpsd's own decode.

For each log the targets of dump-state must be the vessels that `gpsdecode -u` finds in the log's
!xxVDM sentences (the own ship's !xxVDO left out), each with the last position, speed, course,
heading and name that gpsdecode decoded for it; the chart page on view must show targets and
the background page none; f7 must list them all. The log is sent ten times faster than 4800 baud,
behind a few seconds of empty lines, so that none of it is sent before the program listens.

Usage: ais_replay.py NAVIGATOR DRIVE_A LOG... [--shots DIR]   (DIR keeps the screenshots)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

FACTOR = 10
WIRE_BYTES_PER_SECOND = 480
LEAD = b"\r\n" * (WIRE_BYTES_PER_SECOND * FACTOR)
HIGHEST_MMSI = 999_999_999
CLASS_OF_TYPE = {1: "A", 2: "A", 3: "A", 5: "A", 18: "B", 19: "B", 24: "B", 21: "aid"}
# The colours of the targets in the day palette of a page dump: red, magenta, cyan.
TARGET_COLOURS = {"#FF0000", "#FF00FF", "#00FFFF"}
OTHER_VESSEL = re.compile(rb"![A-Z]{2}VDM,")


def checked_payload(line):
    """The armoured payload of a whole, single-fragment sentence with a right checksum, or None."""
    match = re.search(rb"!([A-Z]{2}VDM,1,1,[^*]*)\*([0-9A-Fa-f]{2})", line)
    if not match:
        return None
    checksum = 0
    for byte in match.group(1):
        checksum ^= byte
    fields = match.group(1).split(b",")
    return fields[5].decode() if checksum == int(match.group(2), 16) and len(fields) > 5 else None


def class_b_names(lines):
    """gpsd reports a class B static report (type 24) only once both its parts have come; the
    navigator takes the name of part A as it comes. The last part A name of each vessel, decoded
    here from the six bits (type 24 is always a single fragment)."""
    alphabet = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_ !\"#$%&'()*+,-./0123456789:;<=>?"
    names = {}
    for line in lines:
        payload = checked_payload(line)
        if not payload or payload[0] != "H":
            continue
        bits = "".join(format((ord(c) - 48) - (8 if ord(c) - 48 > 39 else 0), "06b") for c in payload)
        if len(bits) < 160 or int(bits[38:40], 2) != 0:
            continue
        mmsi = int(bits[8:38], 2)
        name = "".join(alphabet[int(bits[i:i + 6], 2)] for i in range(40, 160, 6))
        names[mmsi] = name.split("@")[0].rstrip(" ")
    return names


def expected_targets(log):
    """The targets as gpsdecode decodes the log's sentences of other vessels, by MMSI."""
    with open(log, "rb") as f:
        lines = [line for line in f.read().splitlines() if OTHER_VESSEL.search(line)]
    result = subprocess.run(["gpsdecode", "-u"], input=b"\n".join(lines) + b"\n", capture_output=True, check=True)
    targets = {}
    for mmsi, name in class_b_names(lines).items():
        if 0 < mmsi <= HIGHEST_MMSI:
            targets[mmsi] = {"class": "B", "longitude": None, "latitude": None, "speed": None, "course": None,
                             "heading": None, "name": name}
    for text in result.stdout.decode("utf-8", "replace").splitlines():
        message = json.loads(text)
        mmsi, kind = message.get("mmsi", 0), message.get("type")
        if message.get("class") != "AIS" or kind not in CLASS_OF_TYPE or not 0 < mmsi <= HIGHEST_MMSI:
            continue
        target = targets.setdefault(mmsi, {"longitude": None, "latitude": None, "speed": None, "course": None,
                                           "heading": None, "name": ""})
        target["class"] = CLASS_OF_TYPE[kind]
        if "lon" in message:
            target["longitude"] = message["lon"] if abs(message["lon"]) <= 180 * 600000 else None
            target["latitude"] = message["lat"] if abs(message["lat"]) <= 90 * 600000 else None
        if kind in (1, 2, 3, 18, 19):
            target["speed"] = message["speed"] if message["speed"] < 1023 else None
            target["course"] = message["course"] if message["course"] < 3600 else None
            target["heading"] = message["heading"] if message["heading"] < 360 else None
        for name in ("shipname", "name"):
            if name in message and kind != 24:
                target["name"] = message[name]
    return targets


def colour_counts(png):
    histogram = subprocess.run(["convert", png, "-format", "%c", "histogram:info:-"], capture_output=True,
                               text=True, check=True).stdout
    counts = {}
    for line in histogram.splitlines():
        match = re.match(r"\s*(\d+):.*(#[0-9A-F]{6})", line)
        if match:
            counts[match.group(2)] = int(match.group(1))
    return counts


def replay(navigator, drive_a_template, log, work, shots):
    name = os.path.basename(log)
    with open(log, "rb") as f:
        data = f.read()
    led = os.path.join(work, name)
    with open(led, "wb") as out:
        out.write(LEAD + data)
    seconds = (len(LEAD) + len(data)) / (WIRE_BYTES_PER_SECOND * FACTOR) + 10
    out = {key: os.path.join(work, key) for key in ("state.json", "page0.png", "page1.png", "screen.png",
                                                   "list.txt", "list.png")}
    script = os.path.join(work, "replay.nav")
    with open(script, "w") as f:
        f.write("\n".join([
            "key RETURN", f"run-until-fix 1 {seconds:.0f}", f"run {seconds:.0f}",
            f"dump-state {out['state.json']}", f"dump-page 0 {out['page0.png']}", f"dump-page 1 {out['page1.png']}",
            f"screenshot {out['screen.png']}", "key F7", "run 0.5", f"dump-text {out['list.txt']}",
            f"screenshot {out['list.png']}", "key ESC", "run 0.5"]) + "\n")
    drive_a, drive_b = os.path.join(work, "A"), os.path.join(work, "B")
    shutil.copytree(drive_a_template, drive_a)
    os.makedirs(drive_b)
    result = subprocess.run([navigator, "--headless", "--script", script, "--drive-a", drive_a, "--drive-b", drive_b,
                             "--gps", f"file:{led}@{FACTOR}", "--nmea", "any", "--ais"], capture_output=True, text=True)
    problems = []
    if result.returncode != 0:
        return [f"the harness ended with status {result.returncode}: {result.stderr.strip()}"]
    if shots:
        stem = os.path.splitext(name)[0]
        shutil.copy(out["screen.png"], os.path.join(shots, f"{stem}.png"))
        shutil.copy(out["list.png"], os.path.join(shots, f"{stem}-list.png"))

    with open(out["state.json"]) as f:
        targets = {t["mmsi"]: t for t in json.load(f)["ais"]["targets"]}
    expected = expected_targets(log)
    for mmsi in sorted(set(expected) - set(targets)):
        problems.append(f"{mmsi}: gpsdecode decodes it, the navigator has no target")
    for mmsi in sorted(set(targets) - set(expected)):
        # gpsdecode reports the second part of a class B static report only after the first.
        t = targets[mmsi]
        if not (t["class"] == "B" and t["longitude"] is None and t["name"] == ""):
            problems.append(f"{mmsi}: the navigator has a target that gpsdecode does not decode: {t}")
    for mmsi in sorted(set(targets) & set(expected)):
        for key, value in expected[mmsi].items():
            if targets[mmsi][key] != value:
                problems.append(f"{mmsi}: {key} is {targets[mmsi][key]!r}, gpsdecode {value!r}")

    shown = sum(count for colour, count in colour_counts(out["page0.png"]).items() if colour in TARGET_COLOURS)
    hidden = sum(count for colour, count in colour_counts(out["page1.png"]).items() if colour in TARGET_COLOURS)
    if shown == 0:
        problems.append("no target shows on the chart")
    if hidden != 0:
        problems.append(f"{hidden} dots of the targets' colours on the background page")
    with open(out["list.txt"], encoding="utf-8") as f:
        rows = f.read().splitlines()
    listed = re.search(r"(\d+)隻", rows[1]) if len(rows) > 1 else None
    if not rows[0].rstrip().endswith("他船一覧 頁 1/" + f"{(len(targets) + 5) // 6:2d}") or not listed \
            or int(listed.group(1)) != len(targets):
        problems.append(f"f7 lists {rows[:2]} for {len(targets)} targets")
    print(f"{name}: {len(targets)} targets ({len(expected)} decoded by gpsdecode), {shown} dots of them on view")
    return problems


def main():
    args = sys.argv[1:]
    shots = None
    if "--shots" in args:
        at = args.index("--shots")
        shots = args[at + 1]
        del args[at:at + 2]
        os.makedirs(shots, exist_ok=True)
    navigator, drive_a, logs = args[0], args[1], args[2:]
    if not shutil.which("gpsdecode") or not shutil.which("convert"):
        print("skipped: gpsdecode or ImageMagick's convert is not installed (scripts/deps.sh --tests installs them)")
        return 0
    failed = False
    for log in logs:
        with tempfile.TemporaryDirectory() as work:
            problems = replay(navigator, drive_a, log, work, shots)
        for problem in problems[:20]:
            print("  " + problem)
        if len(problems) > 20:
            print(f"  ... and {len(problems) - 20} more")
        failed = failed or bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Replays one recorded NMEA log through the navigator's headless harness with --gps file:LOG.

With --nmea any, the fixes must be the log's valid RMC sentences, worked out here on their own from
the log: as many fixes as sentences, and the first and the last position equal to the second of
arc. The log is sent slowly enough that every sentence arrives in a pass of its own (a pass takes
the newest sentence and skips older ones, by design), behind a second of empty lines, so that its
first sentence is whole once the program listens (the port opens when the title screen has taken
its key). Without --nmea, the old receivers' rule must
still give the number of fixes kept for the log in default_mode.txt beside this script.

Usage: replay_log.py NAVIGATOR LOG DRIVE_A
"""
import json
import os
import re
import subprocess
import sys
import tempfile
from decimal import Decimal, ROUND_HALF_UP

WIRE_BYTES_PER_SECOND = 480
LONGEST_LINE = 255
# Consecutive sentences arrive at least this many seconds apart at the chosen speed.
SECONDS_BETWEEN_SENTENCES = 1.5
# What goes before the log: a second of line ends at the slowest speed, which are no sentences.
LEAD = b"\r\n" * (WIRE_BYTES_PER_SECOND // 2)

SENTENCE = re.compile(r"^([A-OQ-Z][A-Z])RMC,([^*]*)(?:\*(.*))?$")
LATITUDE = re.compile(r"^(\d\d)(\d\d)(?:\.(\d*))?$")
LONGITUDE = re.compile(r"^(\d\d\d)(\d\d)(?:\.(\d*))?$")


def lines_of(data):
    """The lines of the log as a receiver's stream splits them: at CR, LF or both."""
    for match in re.finditer(rb"[^\r\n]+", data):
        if len(match.group()) <= LONGEST_LINE:
            yield match.end(), match.group().decode("latin-1")


def angle(text, pattern, most_degrees, hemisphere, negative_letter):
    match = pattern.match(text)
    if not match:
        return None
    degrees, minutes, decimals = int(match.group(1)), int(match.group(2)), match.group(3) or ""
    if minutes >= 60:
        return None
    minutes_exact = Decimal(minutes) + (Decimal("0." + decimals[:12]) if decimals else 0)
    seconds = degrees * 3600 + int((minutes_exact * 60).quantize(Decimal(1), rounding=ROUND_HALF_UP))
    if seconds > most_degrees * 3600:
        return None
    return -seconds if hemisphere == negative_letter else seconds


def position_of(line):
    """(longitude, latitude) in seconds of arc of a valid RMC line, else None."""
    sentence = line[line.rfind("$") + 1:].rstrip(" \t") if "$" in line else None
    if sentence is None:
        return None
    match = SENTENCE.match(sentence)
    if not match:
        return None
    if match.group(3) is not None:
        body = sentence[:sentence.index("*")]
        checksum = 0
        for character in body:
            checksum ^= ord(character)
        if not re.fullmatch(r"[0-9A-Fa-f]{2}", match.group(3)) or int(match.group(3), 16) != checksum:
            return None
    fields = [match.group(1) + "RMC"] + match.group(2).split(",")
    if len(fields) < 8 or fields[2] != "A" or (len(fields) > 12 and fields[12] == "N"):
        return None
    if fields[4] not in ("N", "S") or fields[6] not in ("E", "W"):
        return None
    latitude = angle(fields[3], LATITUDE, 90, fields[4], "S")
    longitude = angle(fields[5], LONGITUDE, 180, fields[6], "W")
    if latitude is None or longitude is None:
        return None
    return longitude, latitude


def run(navigator, drive_a, work, script_lines, log, factor, *extra):
    script = os.path.join(work, "replay.nav")
    with open(script, "w") as out:
        out.write("\n".join(script_lines) + "\n")
    drive_b = os.path.join(work, "B")
    os.makedirs(drive_b, exist_ok=True)
    result = subprocess.run([navigator, "--headless", "--script", script, "--drive-a", drive_a,
                             "--drive-b", drive_b, "--gps", f"file:{log}@{factor:.6f}", *extra],
                            capture_output=True, text=True)
    if result.returncode != 0:
        sys.exit(f"the harness ended with status {result.returncode}: {result.stderr.strip()}")


def state(path):
    with open(path) as f:
        dump = json.load(f)
    fix = dump["Fix"]
    position = (fix["lonDegrees"] * 3600 + fix["lonMinutes"] * 60 + fix["lonSeconds"],
                fix["latDegrees"] * 3600 + fix["latMinutes"] * 60 + fix["latSeconds"])
    return dump["fixCount"], position


def default_mode_count(log):
    expected = os.path.join(os.path.dirname(os.path.abspath(__file__)), "default_mode.txt")
    with open(expected) as f:
        for line in f:
            words = line.split()
            if len(words) == 2 and words[0] == os.path.basename(log):
                return int(words[1])
    sys.exit(f"{expected} has no count for {os.path.basename(log)}")


def main():
    navigator, log, drive_a_template = sys.argv[1:4]
    with open(log, "rb") as f:
        data = f.read()
    sentences = [(end, position_of(line)) for end, line in lines_of(data)]
    sentences = [(end, position) for end, position in sentences if position]
    gaps = [b[0] - a[0] for a, b in zip(sentences, sentences[1:])]
    factor = min(1.0, min(gaps) / (WIRE_BYTES_PER_SECOND * SECONDS_BETWEEN_SENTENCES)) if gaps else 1.0
    whole_log = (len(LEAD) + len(data)) / (WIRE_BYTES_PER_SECOND * factor) + 30
    failures = []

    with tempfile.TemporaryDirectory() as work:
        drive_a = os.path.join(work, "A")
        subprocess.run(["cp", "-r", drive_a_template, drive_a], check=True)
        first, last, end = (os.path.join(work, name + ".json") for name in ("first", "last", "end"))
        lines = ["key RETURN"]
        if sentences:
            lines += [f"run-until-fix 1 {whole_log:.0f}", f"dump-state {first}"]
            if len(sentences) > 1:
                lines += [f"run-until-fix {len(sentences) - 1} {whole_log:.0f}"]
            lines += [f"dump-state {last}"]
        lines += [f"run {whole_log:.0f}", f"dump-state {end}"]
        led = os.path.join(work, os.path.basename(log))
        with open(led, "wb") as out:
            out.write(LEAD + data)
        run(navigator, drive_a, work, lines, led, factor, "--nmea", "any")
        count, _ = state(end)
        if count != len(sentences):
            failures.append(f"--nmea any: {count} fixes, the log has {len(sentences)} valid RMC sentences")
        if sentences:
            for name, path, expected in (("first", first, sentences[0][1]), ("last", last, sentences[-1][1])):
                _, position = state(path)
                if position != expected:
                    failures.append(f"--nmea any: the {name} fix is at {position}, its sentence at {expected}")

        default_drive = os.path.join(work, "A2")
        subprocess.run(["cp", "-r", drive_a_template, default_drive], check=True)
        run(navigator, default_drive, work, ["key RETURN", f"run {len(data) / WIRE_BYTES_PER_SECOND + 30:.0f}",
                                            f"dump-state {end}"], log, 1.0)
        count, _ = state(end)
        if count != default_mode_count(log):
            failures.append(f"old receivers' rule: {count} fixes, {default_mode_count(log)} expected")

    print(f"{os.path.basename(log)}: {len(sentences)} valid RMC sentences, sent at {factor:.3f} x 4800 baud")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()

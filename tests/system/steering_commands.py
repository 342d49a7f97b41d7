#!/usr/bin/env python3
"""The steering output while a command is open.

The headless navigator sails the route KOBE with --nmea-out to a UDP port this test listens on
and --ais, a fix a second, each a few seconds of arc on from the last with its own time. A
command is opened and left open for 60 s while the fixes go on coming, then ended, and the
fixes go on. For each command of the table (the settings menu, the destination menu, the cursor,
the track list, the AIS list), with the reader of today and with the old receivers' reader:
- every fix sent while the command was open has its sentences sent, the route's RMB, APB, XTE
  and BWC with its RMC, each fix once, in the order they came: none lost, none sent twice (also
  not when the main loop takes the command's last fix after it);
- with the reader of today the main loop takes the command's last fix as soon as the command
  ends, without another from the receiver: the state's Fix is that fix, and the fix count grows
  by one; the old receivers' reader takes the next one, as ever;
- the fixes after the command are sent as before it.

    steering_commands.py NAVIGATOR SOURCE_DIR
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import steering_route as route  # noqa: E402

failures = route.failures

COMMANDS = {
    # name: (the keys that open it, the keys that end it)
    "settings": (["key F8"], ["key RETURN"]),
    "destinations": (["key F3"], ["key DOWN RETURN", "run 0.2", "key RETURN"]),
    "cursor": (["key F4"], ["key RETURN"]),
    "tracks": (["key F6"], ["key RETURN"]),
    "aislist": (["key F7"], ["key RETURN"]),
}
OPEN_SECONDS = 60


def utc(second):
    return "%02d%02d%02d.00" % (9, second // 60, second % 60)


def rmc(second):
    home = route.HOME
    return route.sentence("GPRMC,%s,A,%s,%s,6.0,45.0,201226,,,A" % (
        utc(second), route.angle(home[1] + second, 2, "N", "S"), route.angle(home[0] + second, 3, "E", "W")))


def fix_lines(second, cued):
    # The old receivers' reader needs its cue, with the line end of the sentence before it.
    cue = ['send ""', 'send "%s"' % route.sentence("GPRMB,A,,,,,,,,,,,,A")] if cued else []
    return cue + ['send "%s"' % rmc(second)]


def script_of(command, cued):
    opening, ending = COMMANDS[command]
    script = route.use_route_kobe()
    second = 0
    for _ in range(3):
        script += fix_lines(second, cued) + ["run-until-fix", "run 1"]
        second += 1
    # The command is opened a moment into the wait for the next fix, as a hand's press comes,
    # not at the very tick the main loop takes a fix (the old receivers' reader loses a key
    # pressed then, as it always has).
    script += ["run 0.2", "dump-state before.json"] + opening + ["run 0.5"]
    for _ in range(OPEN_SECONDS):
        script += fix_lines(second, cued) + ["run 1"]
        second += 1
    last_open = second - 1
    script += ["dump-state open.json"] + ending
    if not cued:
        # The command's last fix, at once, with nothing new from the receiver.
        script += ["run-until-fix 1 1", "dump-state after.json"]
    script += ["run 1"]
    for _ in range(3):
        script += fix_lines(second, cued) + ["run-until-fix", "run 1"]
        second += 1
    return script, last_open, second


def rmc_times(sentences):
    return [route.fields(s)[1] for s in sentences if s[3:6] == "RMC"]


def check(command, cued):
    name = "%s%s" % (command, " (old reader)" if cued else "")
    script, last_open, seconds = script_of(command, cued)
    args = ["--ais"] + ([] if cued else ["--nmea", "any"])
    folder, sent = route.run_navigator(route.tempfile.mkdtemp(), command + ("-old" if cued else ""), script, args)
    times = rmc_times(sent)
    expected = [utc(s) for s in range(seconds)]
    # The old receivers' reader takes no fix once the command has ended until the next one after
    # the command's last: that one is sent, and each of the rest once.
    if times != expected:
        lost = sorted(set(expected) - set(times))
        twice = sorted({t for t in times if times.count(t) > 1})
        failures.append("%s: the fixes sent are not each fix once, in order: lost %s, twice %s" % (name, lost, twice))
    kinds = {s[3:6] for s in sent}
    if not {"RMB", "APB", "XTE", "BWC", "RMC"} <= kinds:
        failures.append("%s: the route's sentences are not all sent: %s" % (name, sorted(kinds)))
    groups = route.groups_of(sent)
    if len(groups) != seconds:
        failures.append("%s: %d bursts for %d fixes" % (name, len(groups), seconds))
    load = lambda n: json.load(open(os.path.join(folder, n)))  # noqa: E731
    before, opened = load("before.json"), load("open.json")
    if opened["fixCount"] != before["fixCount"]:
        failures.append("%s: the main loop took fixes while the command was open" % name)
    if not cued:
        after = load("after.json")
        if after["fixCount"] != before["fixCount"] + 1:
            failures.append("%s: after the command %d fixes, expected one more than %d" % (
                name, after["fixCount"], before["fixCount"]))
        fix = after["Fix"]
        seconds_of = lambda d, m, s: d * 3600 + m * 60 + s  # noqa: E731
        got = (seconds_of(fix["lonDegrees"], fix["lonMinutes"], fix["lonSeconds"]),
               seconds_of(fix["latDegrees"], fix["latMinutes"], fix["latSeconds"]))
        want = (route.HOME[0] + last_open, route.HOME[1] + last_open)
        if got != want:
            failures.append("%s: the main loop's first fix after the command is at %s, not the command's last %s" % (
                name, got, want))
    print("%s: %d fixes sent, %d bursts" % (name, len(times), len(groups)))


def main():
    for command in COMMANDS:
        check(command, cued=False)
    for command in ("settings", "cursor"):
        check(command, cued=True)
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The steering output while the receiver goes on talking without a good fix.

The headless navigator sails the route KOBE with --nmea-out to a UDP port this test listens on.
Its receiver gives good fixes (with a magnetic variation), then says for six seconds that it has
no fix (RMC status V with mode N, GGA quality 0), then gives a good fix again, then sends only
satellites in view for six seconds (its last fix grows old), then a good fix again, then sends
nothing at all for six seconds (the serial time-out strikes at the fifth), then a good fix again.
Then:
- every good fix sends the route's sentences with status A, its RMC with the receiver's
  variation;
- while the receiver says it has no fix the route's sentences go out with status V and mode N
  about once a second, from its first word of it on; while the fix is older than 3 seconds the
  same, from the third second on, also while the receiver sends nothing at all (not first at its
  time-out); and back to A at the first good fix;
- Signal K's NMEA 0183 parser takes the void ones as void.

    steering_no_fix.py NAVIGATOR SOURCE_DIR
"""
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import steering_route as route  # noqa: E402

failures = route.failures


def rmc(utc, lon, lat, variation="7.0,W"):
    return route.sentence("GPRMC,%s,A,%s,%s,6.0,45.0,201226,%s,A" % (
        utc, route.angle(lat, 2, "N", "S"), route.angle(lon, 3, "E", "W"), variation))


def seconds_lines(lines, seconds):
    """Each second the lines, and a second of virtual time."""
    out = []
    for _ in range(seconds):
        out += ['send "%s"' % line for line in lines] + ["run 1"]
    return out


def bursts_of(sentences):
    """The bursts as the program sent them: each starts with an RMB."""
    bursts = []
    for s in sentences:
        if s[3:6] == "RMB" or not bursts:
            bursts.append([])
        bursts[-1].append(s)
    return bursts


def status_of(burst):
    statuses = {route.fields(s)[2 if s[3:6] == "RMC" else 1] for s in burst if s[3:6] != "BWC"}
    modes = {route.fields(s)[-1] for s in burst}
    if statuses == {"V"} and modes == {"N"}:
        return "V"
    if statuses == {"A"} and "N" not in modes:
        return "A"
    return "mixed %s %s" % (statuses, modes)


def main():
    home = route.HOME
    script = route.use_route_kobe()
    # Good fixes a few seconds of arc north-east of the home harbour, a second apart.
    for i in range(3):
        script += ['send "%s"' % rmc("0000%02d.00" % i, home[0] + 3 * i, home[1] + 3 * i), "run-until-fix"]
    script += ["run 1", "dump-state good.json"]
    no_fix = [route.sentence("GPRMC,000010.00,V,,,,,,,201226,,,N"), route.sentence("GPGGA,000010.00,,,,,0,00,99.9,,M,,M,,")]
    script += seconds_lines(no_fix, 6)
    script += ["dump-state void.json"]
    script += ['send "%s"' % rmc("000020.00", home[0] + 12, home[1] + 12), "run-until-fix", "run 1"]
    gsv = [route.sentence("GPGSV,1,1,02,01,40,083,,02,17,308,")]
    script += seconds_lines(gsv, 6)
    script += ['send "%s"' % rmc("000030.00", home[0] + 15, home[1] + 15), "run-until-fix", "run 1"]
    script += ["run 6"]
    script += ['send "%s"' % rmc("000040.00", home[0] + 18, home[1] + 18), "run-until-fix", "run 1.5"]
    folder, sent = route.run_navigator(route.tempfile.mkdtemp(), "no-fix", script, ["--nmea", "any"])

    bursts = bursts_of(sent)
    statuses = [status_of(b) for b in bursts]
    summary = "".join(s if len(s) == 1 else "?" for s in statuses)
    print("bursts, A for a good fix and V for a void one: %s" % summary)
    for b, s in zip(bursts, statuses):
        if len(s) > 1:
            failures.append("a burst neither good nor void: %s (%s)" % (b, s))
        if [x[3:6] for x in b] != ["RMB", "RMC", "APB", "XTE", "BWC"]:
            failures.append("a burst of %s" % [x[3:6] for x in b])
    # Three good fixes; six seconds of the receiver's "no fix": a void burst at each second;
    # a good fix; six seconds of an ageing fix: void from the third second on, once a second
    # (three to five bursts, by where the second falls); a good fix; six seconds of silence: void
    # from the third second on, at each second and at the time-out; a good fix.
    runs = []
    for s in summary:
        if runs and runs[-1][0] == s:
            runs[-1][1] += 1
        else:
            runs.append([s, 1])
    shape = [r[0] for r in runs]
    if shape != ["A", "V", "A", "V", "A", "V", "A"]:
        failures.append("the bursts went %s" % summary)
    else:
        if runs[0][1] != 3:
            failures.append("%d good bursts for 3 good fixes" % runs[0][1])
        if not 5 <= runs[1][1] <= 7:
            failures.append("%d void bursts in six seconds of 'no fix'" % runs[1][1])
        if runs[2][1] != 1 or runs[4][1] != 1 or runs[6][1] != 1:
            failures.append("a good fix sent %d, %d and %d bursts" % (runs[2][1], runs[4][1], runs[6][1]))
        if not 3 <= runs[3][1] <= 5:
            failures.append("%d void bursts while the fix aged from 3 to 7 seconds" % runs[3][1])
        if not 3 <= runs[5][1] <= 6:
            failures.append("%d void bursts in six seconds of silence" % runs[5][1])
    for b, s in zip(bursts, statuses):
        rmc_fields = route.fields(b[1])
        if s == "A" and rmc_fields[10:12] != ["7.0", "W"]:
            failures.append("the good fix's RMC without the receiver's variation: %s" % b[1])
    # The state dump's section is the last burst sent.
    void_state = json.load(open(os.path.join(folder, "void.json")))
    if [status_of(void_state.get("steering", []))] != ["V"]:
        failures.append("the state dump's steering section after the void seconds: %s" % void_state.get("steering"))
    # Signal K's parser on a void burst: APB and XTE are void, none is an error.
    voids = [b for b, s in zip(bursts, statuses) if s == "V"]
    if voids:
        parsed = route.signalk_deltas(voids[0])
        void = [p["sentence"][3:6] for p in parsed if "void" in p]
        errors = [p for p in parsed if "error" in p]
        if void != ["APB", "XTE"] or errors:
            failures.append("Signal K on a void burst: void %s, errors %s" % (void, errors))
        print("Signal K on a void burst: %s void" % " and ".join(void))
    for f in failures:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


main()

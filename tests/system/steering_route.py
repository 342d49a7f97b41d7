#!/usr/bin/env python3
"""The steering output of the whole program, sailing the three waypoints of the KOBE route.

A synthetic log (made here: $GPRMB and $GPRMC pairs, the ship weaving either side of each leg) is
sent to the headless navigator one fix at a time, with --nmea-out to a UDP port this test
listens on, and the state is dumped after every fix. Then:
- the sentences come as one group a fix, in their order, with the arrival burst at exactly the
  two fixes where the route step moved on, and the arrival flags at the final destination;
- Signal K's NMEA 0183 parser reads every sentence, and its cross-track error, bearing and
  distance to the next point agree with GeographicLib's GeodSolve on WGS-84 for the positions of
  the navigator's own state dump at the same fix, and the next point's position and the arrival
  with the state dump itself;
- when the receiver then falls silent, its time-out sends the route's sentences again with status
  V and mode N, which Signal K's parser takes as void;
- a second navigator, with the old receivers' reader, takes the first one's output sent as
  talker GP and plots the same track: the same fixes, the same track dots.

    steering_route.py NAVIGATOR SOURCE_DIR
"""
import json
import math
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
from functools import reduce

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "geodesy"))
import geodsolve  # noqa: E402

navigator, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
modules = os.path.join(os.path.dirname(os.path.abspath(navigator)), "signalk", "node_modules")
deltas_js = os.path.join(source_dir, "tests", "signalk", "deltas.js")
drive = os.path.join(source_dir, "tests", "scenarios", "drives", "route-kobe")

# The home harbour of the drive's settings (34 40.50 N, 135 31.58 E) is the start point; the
# route KOBE of slot 2 goes north-east to WP1, east to WP2 and south to WP3.
HOME = (487895, 124830)
WAYPOINTS = {1: (488062, 124997), 2: (488270, 124997), 3: (488270, 124830)}
ARRIVAL_KM = 0.5

failures = []


def fail(message):
    failures.append(message)


def checksum(body):
    return "%02X" % reduce(lambda a, c: a ^ ord(c), body, 0)


def sentence(body):
    return "$%s*%s" % (body, checksum(body))


def angle(seconds, degree_digits, positive, negative):
    # As a receiver gives it: minutes with two decimals, which hold every whole second.
    magnitude = abs(seconds)
    hundredths = round((magnitude % 3600) * 100 / 60)
    return "%0*d%05.2f,%s" % (degree_digits, magnitude // 3600, hundredths / 100, negative if seconds < 0 else positive)


def synthetic_track():
    """Fixes along the legs, 20 seconds of arc apart, 6 seconds to one side and then the other,
    each leg ending within the arrival circle of its waypoint."""
    points, side = [], 1
    legs = [(HOME, WAYPOINTS[1]), (WAYPOINTS[1], WAYPOINTS[2]), (WAYPOINTS[2], WAYPOINTS[3])]
    for origin, destination in legs:
        dx, dy = destination[0] - origin[0], destination[1] - origin[1]
        length = math.hypot(dx, dy)
        steps = int(length // 20)
        for i in range(1, steps + 1):
            along = i * 20
            if length - along < 10:
                break
            side = -side
            points.append((round(origin[0] + dx * along / length - dy / length * 6 * side),
                           round(origin[1] + dy * along / length + dx / length * 6 * side)))
        # In the circle, a little to the right of the leg.
        points.append((round(destination[0] - dx / length * 8 + dy / length * 5),
                       round(destination[1] - dy / length * 8 - dx / length * 5)))
    # Two more fixes at the final destination: the arrival again at each.
    points += [(WAYPOINTS[3][0] + 4, WAYPOINTS[3][1] - 6), (WAYPOINTS[3][0] - 3, WAYPOINTS[3][1] + 2)]
    log, previous = [], HOME
    for i, (lon, lat) in enumerate(points):
        course = (math.degrees(math.atan2(lon - previous[0], lat - previous[1])) + 360) % 360
        previous = (lon, lat)
        utc = "0000%02d.00" % (i * 2 % 60) if i < 30 else "0001%02d.00" % (i * 2 % 60)
        log.append(sentence("GPRMB,A,,,,,,,,,,,,A"))
        log.append(sentence("GPRMC,%s,A,%s,%s,6.0,%.1f,201226,,,A" % (
            utc, angle(lat, 2, "N", "S"), angle(lon, 3, "E", "W"), course)))
    return points, log


def run_navigator(work, name, script_lines, args):
    """Runs the headless navigator on a script in its own folder; what it sent over UDP, in order."""
    folder = os.path.join(work, name)
    os.makedirs(os.path.join(folder, "B"))
    shutil.copytree(drive, os.path.join(folder, "A"))
    with open(os.path.join(folder, "run.nav"), "w", encoding="utf-8") as script:
        script.write("\n".join(script_lines) + "\n")
    listener = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    # The headless run sends a minute's sentences in a moment; on a loaded machine this thread may
    # fall behind, and the datagrams wait for it in a buffer large enough for all of them.
    for option in (getattr(socket, "SO_RCVBUFFORCE", None), socket.SO_RCVBUF):
        try:
            listener.setsockopt(socket.SOL_SOCKET, option, 8 << 20)
            break
        except (OSError, TypeError):
            continue
    listener.bind(("127.0.0.1", 0))
    listener.settimeout(0.5)
    heard, done = [], threading.Event()

    def listen():
        while not done.is_set():
            try:
                heard.append(listener.recv(2048).decode("latin1"))
            except socket.timeout:
                pass

    thread = threading.Thread(target=listen)
    thread.start()
    port = listener.getsockname()[1]
    command = [navigator, "--headless", "--script", os.path.join(folder, "run.nav"), "--drive-a",
               os.path.join(folder, "A"), "--drive-b", os.path.join(folder, "B"),
               "--nmea-out", "udp:127.0.0.1:%d" % port] + args
    result = subprocess.run(command, capture_output=True, text=True, timeout=300)
    if result.returncode != 0:
        fail("%s: exit status %d: %s" % (name, result.returncode, result.stderr.strip()))
    # The last datagrams are on their way once the program has ended.
    threading.Event().wait(0.5)
    done.set()
    thread.join()
    # What the thread had not read yet.
    listener.setblocking(False)
    while True:
        try:
            heard.append(listener.recv(2048).decode("latin1"))
        except BlockingIOError:
            break
    listener.close()
    for datagram in heard:
        if not datagram.endswith("\r\n") or datagram.count("\r\n") != 1:
            fail("%s: a datagram that is not one sentence: %r" % (name, datagram))
    return folder, [d.rstrip("\r\n") for d in heard]


def use_route_kobe():
    # The home harbour as start point, then f3: slot 2 (KOBE), heading for WP-1.
    return ["key DOWN RETURN", "run 1", "key F3", "run 0.2", "key DOWN RETURN", "run 0.1", "key RETURN", "run 0.5"]


def fix_lines(lines, number):
    # The blank line stands for the line end of the sentence before, which the old receivers'
    # reader needs in front of its cue once it has opened the port afresh.
    out = ['send ""'] + ['send "%s"' % line for line in lines]
    return out + ["run-until-fix", "run 1.5", "dump-state fix%02d.json" % number]


def groups_of(sentences):
    """The sentences of each fix: RMC alone with no route; the leg's RMB, RMC, APB, XTE and BWC;
    and before them, on an arrival, the reached waypoint's RMB, APB, XTE and BWC."""
    groups, i = [], 0
    types = [s[3:6] for s in sentences]
    while i < len(sentences):
        if types[i] == "RMC":
            groups.append(sentences[i:i + 1])
            i += 1
            continue
        start = i
        if types[i:i + 4] == ["RMB", "APB", "XTE", "BWC"]:
            i += 4
        if types[i:i + 5] != ["RMB", "RMC", "APB", "XTE", "BWC"]:
            fail("sentences out of order at %d: %s" % (i, types[start:start + 9]))
            return groups
        i += 5
        groups.append(sentences[start:i])
    return groups


def fields(s):
    return s.split("*")[0].split(",")


def degrees(p):
    """(longitude, latitude) in seconds of arc as (latitude, longitude) in degrees."""
    return (p[1] / 3600, p[0] / 3600)


def side_to_steer(origin, destination, ship):
    # To the right of the leg's great circle the way back is to the left.
    xte, _ = geodsolve.cross_track(degrees(origin), degrees(destination), degrees(ship))
    return "L" if xte > 0 else "R"


def point(p):
    return (p["longitude"], p["latitude"])


def main():
    points, log = synthetic_track()
    work = tempfile.mkdtemp()
    try:
        pairs = [log[i:i + 2] for i in range(0, len(log), 2)]
        script = use_route_kobe()
        script.append("dump-page 1 before.png")
        for number, pair in enumerate(pairs, 1):
            script += fix_lines(pair, number)
        script.append("dump-page 1 after.png")
        # The receiver falls silent: after its time-out (5 s) the reader starts again.
        script.append("run 5.5")
        folder, sent = run_navigator(work, "first", script, [])
        states = [json.load(open(os.path.join(folder, "fix%02d.json" % n))) for n in range(1, len(pairs) + 1)]
        groups = groups_of(sent)
        if len(groups) != len(pairs) + 1:
            fail("%d groups of sentences for %d fixes and a time-out" % (len(groups), len(pairs)))
            return
        check_time_out(groups.pop())
        check_sequence(groups, states)
        check_with_signalk(groups, states)
        check_second_navigator(work, states, pairs, folder)
    finally:
        shutil.rmtree(work)
    for f in failures:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


def check_time_out(group):
    types = [s[3:6] for s in group]
    status = {s[3:6]: fields(s) for s in group}
    if types != ["RMB", "RMC", "APB", "XTE", "BWC"] or status["RMB"][1] != "V" or status["RMC"][2] != "V" or \
            status["APB"][1:3] != ["V", "V"] or status["XTE"][1:3] != ["V", "V"] or \
            any(fields(s)[-1] != "N" for s in group):
        fail("the time-out's sentences are not void: %s" % group)
    parsed = signalk_deltas(group)
    voids = [p["sentence"][3:6] for p in parsed if "void" in p]
    errors = [p for p in parsed if "error" in p]
    if voids != ["APB", "XTE"] or errors:
        fail("Signal K on the time-out's sentences: void %s, errors %s" % (voids, errors))
    print("receiver silent: its time-out sent %s with status V and mode N (Signal K: %s void)" % (
        " ".join(types), " and ".join(voids)))


def check_sequence(groups, states):
    before = 1
    switches, finals = 0, 0
    for n, (group, state) in enumerate(zip(groups, states), 1):
        route, ship = state["ActiveRoute"], point(state["ownShip"]["fixPosition"])
        after = route["nextIndex"]
        talkers = {s[1:3] for s in group}
        if talkers != {"EC"}:
            fail("fix %d: talkers %s" % (n, talkers))
        rmbs = [fields(s) for s in group if s[3:6] == "RMB"]
        if after == before + 1:
            switches += 1
            if len(group) != 9:
                fail("fix %d: the route moved on to WP%d but no arrival burst came: %s" % (n, after, group))
                continue
            reached, new = rmbs
            if reached[5] != "WP%d" % before or reached[13] != "A":
                fail("fix %d: the burst begins with %s, not WP%d's arrival" % (n, group[0], before))
            origin = WAYPOINTS[before]
            if new[4] != "WP%d" % before or new[5] != "WP%d" % after:
                fail("fix %d: the new leg is %s -> %s" % (n, new[4], new[5]))
            expected = side_to_steer(origin, WAYPOINTS[after], ship)
            for s in group[4:]:
                f = fields(s)
                side = {"RMB": f[3] if len(f) > 3 else None, "APB": f[4], "XTE": f[4]}.get(s[3:6])
                if side is not None and side != expected:
                    fail("fix %d: %s steers %s, the new leg wants %s" % (n, s, side, expected))
        else:
            if len(group) != 5:
                fail("fix %d: %d sentences without a switch" % (n, len(group)))
            at_final = after == route["count"] and state["leg"]["legDistance"] <= ARRIVAL_KM
            finals += at_final
            if rmbs and rmbs[-1][13] != ("A" if at_final else "V"):
                fail("fix %d: arrival flag %s, %.3f km from WP%d" % (n, rmbs[-1][13], state["leg"]["legDistance"], after))
        before = after
    if switches != 2:
        fail("%d switches to the next waypoint, not 2" % switches)
    if finals < 2:
        fail("the arrival at the final destination was sent at %d fixes" % finals)
    print("sequence: %d fixes, %d switches with their bursts, the final arrival at %d fixes" % (len(groups), switches, finals))


def signalk_deltas(sentences):
    env = dict(os.environ, SIGNALK_MODULES=modules)
    result = subprocess.run(["node", deltas_js], input="".join(s + "\r\n" for s in sentences), capture_output=True,
                            text=True, env=env, timeout=60)
    if result.returncode != 0:
        fail("deltas.js: %s" % result.stderr)
    return [json.loads(line) for line in result.stdout.splitlines()]


def values(delta):
    return {v["path"]: v["value"] for update in delta["updates"] for v in update["values"]}


def check_with_signalk(groups, states):
    every = [s for g in groups for s in g]
    parsed = signalk_deltas(every)
    if len(parsed) != len(every):
        fail("Signal K read %d of %d sentences" % (len(parsed), len(every)))
        return
    for p in parsed:
        if "delta" not in p or p["delta"] is None:
            fail("Signal K did not parse %s: %s" % (p["sentence"], p.get("error") or p.get("void")))
    worst = {"cross-track error m": 0, "distance m": 0, "bearing deg": 0, "next point deg": 0}
    index = 0
    for n, (group, state) in enumerate(zip(groups, states), 1):
        mine = parsed[index:index + len(group)]
        index += len(group)
        # The new leg's sentences: the last five of the group.
        rmb = values(mine[-5]["delta"])
        apb = values(mine[-3]["delta"])
        xte = values(mine[-2]["delta"])
        route, leg = state["ActiveRoute"], state["leg"]
        k = route["nextIndex"]
        ship = point(state["ownShip"]["fixPosition"])
        target = point(route["nextTarget"])
        origin = point(leg["startPoint"]) if k == 1 else point(route["waypoints"][k - 2])
        # The next point's position, its distance and bearing: the state dump's own figures.
        position = rmb["navigation.courseRhumbline.nextPoint.position"]
        off = max(abs(position["longitude"] - target[0] / 3600), abs(position["latitude"] - target[1] / 3600))
        worst["next point deg"] = max(worst["next point deg"], off)
        if off > 1e-6:
            fail("fix %d: next point %s, the state says %s" % (n, position, target))
        # Distance, bearings and cross-track error: GeodSolve's for the state's positions.
        g = geodsolve.leg_figures(degrees(origin), degrees(target), degrees(ship))
        distance = rmb["navigation.courseRhumbline.nextPoint.distance"]
        off = abs(distance - g["rangeNm"] * 1852)
        worst["distance m"] = max(worst["distance m"], off)
        if off > max(0.01, 0.001 * g["rangeNm"]) * 1852:
            fail("fix %d: distance %.1f m, GeodSolve says %.1f m" % (n, distance, g["rangeNm"] * 1852))
        for name, figures in (("RMB", rmb), ("APB", apb)):
            bearing = math.degrees(figures["navigation.courseRhumbline.nextPoint.bearingTrue"])
            off = abs((bearing - g["bearing"] + 540) % 360 - 180)
            worst["bearing deg"] = max(worst["bearing deg"], off)
            if off > 0.051:
                fail("fix %d: %s bearing %.1f, GeodSolve says %.3f" % (n, name, bearing, g["bearing"]))
        # Signal K counts the error positive when the way back is to the left, as GeodSolve's
        # figure is when the ship lies to the right of the leg.
        expected = g["xteNm"] * 1852
        for name, figures in (("RMB", rmb), ("APB", apb), ("XTE", xte)):
            got = figures["navigation.courseRhumbline.crossTrackError"]
            off = abs(got - expected)
            worst["cross-track error m"] = max(worst["cross-track error m"], off)
            if off > 0.0051 * 1852:
                fail("fix %d: %s cross-track error %.1f m, GeodSolve says %.1f m" % (n, name, got, expected))
        arrived = leg["legDistance"] <= ARRIVAL_KM
        if (apb["notifications.arrivalCircleEntered"] is not None) != arrived:
            fail("fix %d: arrival circle %s at %.3f km" % (n, apb["notifications.arrivalCircleEntered"], leg["legDistance"]))
        if len(group) == 9:
            reached = values(mine[1]["delta"])
            if reached["notifications.arrivalCircleEntered"] is None:
                fail("fix %d: the reached waypoint's APB has no arrival" % n)
    print("Signal K against GeodSolve and the state dump: %d sentences of %d fixes; largest differences: %s" % (
        len(every), len(groups), ", ".join("%s %.3g" % item for item in worst.items())))


def white_dots(png):
    """The white dots of a page dump, by ImageMagick."""
    raw = subprocess.run(["convert", png, "-colorspace", "gray", "-depth", "8", "gray:-"], capture_output=True,
                         check=True).stdout
    return {(i % 640, i // 640) for i, value in enumerate(raw) if value == 255}


def dot_of(state, position):
    # The chart's projection: 250, 200 is the centre's dot, spanKm x 1000 / 12000 seconds a dot.
    view = state["ChartView"]
    per_dot = view["spanKm"] * 1000 / 12000
    return (250 + (position[0] - view["centre"]["longitude"]) / per_dot,
            200 - (position[1] - view["centre"]["latitude"]) / per_dot)


def check_second_navigator(work, states, pairs, first_folder):
    # The first navigator again, sending as a GPS receiver would.
    script = use_route_kobe()
    for number, pair in enumerate(pairs, 1):
        script += fix_lines(pair, number)
    _, sent = run_navigator(work, "first-gp", script, ["--nmea-out-talker", "GP"])
    groups = groups_of(sent)
    # The second one starts at the same home harbour with no route and takes each fix's group
    # as it came.
    script = ["key DOWN RETURN", "run 1", "dump-page 1 before.png"]
    for number, group in enumerate(groups, 1):
        script += fix_lines(group, number)
    script.append("dump-page 1 after.png")
    folder, _ = run_navigator(work, "second", script, [])
    taken = [point(json.load(open(os.path.join(folder, "fix%02d.json" % n)))["ownShip"]["fixPosition"])
             for n in range(1, len(groups) + 1)]
    sailed = [point(s["ownShip"]["fixPosition"]) for s in states]
    if taken != sailed:
        fail("the second navigator's fixes %s differ from the first's %s" % (taken, sailed))
    # The track on the chart: what the second one drew since its first fix stands on the first
    # one's chart too, but where the first one's route step took a ring away around a reached
    # waypoint, over whatever the ring crossed.
    first_after = white_dots(os.path.join(first_folder, "after.png"))
    second_track = white_dots(os.path.join(folder, "after.png")) - white_dots(os.path.join(folder, "before.png"))
    rings = [dot_of(states[-1], w) for w in WAYPOINTS.values()]
    missing = [d for d in second_track - first_after if min(math.hypot(d[0] - r[0], d[1] - r[1]) for r in rings) > 7]
    first_track = first_after - white_dots(os.path.join(first_folder, "before.png"))
    if not second_track or missing or not first_track <= second_track | white_dots(os.path.join(folder, "before.png")):
        fail("the second navigator's track differs: %d dots, %d of them not on the first's chart %s; %d of the first's "
             "not on the second's" % (len(second_track), len(missing), missing[:5],
                                      len(first_track - second_track - white_dots(os.path.join(folder, "before.png")))))
    print("second navigator with the old receivers' reader: %d of %d fixes the same, the same %d track dots" % (
        sum(a == b for a, b in zip(taken, sailed)), len(sailed), len(second_track)))


if __name__ == "__main__":
    main()

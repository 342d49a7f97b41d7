# Attacks on the web view from a stranger on the boat's network, and what the plotter does meanwhile.
#   web_attacks.py attack NAME PORT SECONDS SOURCE   one attack from the address SOURCE (a process of
#                                                   its own, so that it never slows the measures)
#   web_attacks.py measure PID PORT DRIVE SECONDS [--json FILE] [--attacks A,B,...] [--no-checks]
#                          [--source ADDRESS]
#       runs each attack for SECONDS against the navigator PID serving its page on 127.0.0.1:PORT,
#       which reads a receiver that reports once a second (one_hertz.py feed) and records its track
#       on DRIVE every three seconds; prints a table of what it measured and ends with status 1 when
#       a goal is missed (unless --no-checks: the figures only).
# The attacks: a header flood (one request's header lines without end), a chunked flood (a key's
# body in chunks without end), 2,000 connections held open, slowloris (requests a byte at a time),
# 1,000 idle connections, and a page of another site whose name leads here (DNS rebinding).
# While each runs: the program's memory (within 10 MiB of its figure before), its descriptors, every
# fix (a viewer of the screen, connected before, sees the longitude change every second: no gap
# over 1.1 s), a real page (its address, script and style and the first picture of the screen, from
# 127.0.0.1) within 2 s; afterwards the same, and the track's records at their interval.
import argparse
import errno
import hashlib
import http.client
import json
import os
import resource
import selectors
import socket
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtools

ATTACKS = ["header-flood", "chunked-flood", "connections-2000", "slowloris", "idle-1000", "rebinding"]
BOX = (552, 96, 48, 16)  # the longitude row of the panel, which every fix changes


def connect(port, source, block=True):
    s = socket.socket()
    s.bind((source, 0))
    if block:
        s.settimeout(5)
        s.connect(("127.0.0.1", port))
    else:
        s.setblocking(False)
        try:
            s.connect(("127.0.0.1", port))
        except BlockingIOError:
            pass
    return s


def attack(name, port, seconds, source):
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))
    host = b"Host: 127.0.0.1:%d\r\n" % port
    end = time.monotonic() + seconds
    if name in ("header-flood", "chunked-flood"):
        # As fast as the program takes it; again whenever it closes the connection.
        while time.monotonic() < end:
            try:
                s = connect(port, source)
                if name == "header-flood":
                    s.sendall(b"GET / HTTP/1.1\r\n" + host)
                    line = b"X-Flood: " + b"x" * 100 + b"\r\n"
                    chunk = line * 100
                else:
                    s.sendall(b"POST /key HTTP/1.1\r\n" + host + b"Transfer-Encoding: chunked\r\n\r\n")
                    chunk = b"1000\r\n" + b"F" * 4096 + b"\r\n"
                    chunk *= 4
                while time.monotonic() < end:
                    s.sendall(chunk)
            except OSError:
                time.sleep(0.01)
            finally:
                try:
                    s.close()
                except Exception:
                    pass
        return
    if name == "rebinding":
        # A page of attacker.example, whose name now leads to 127.0.0.1, asks for the screen.
        answers = {}
        while time.monotonic() < end:
            try:
                s = connect(port, source)
                s.sendall(b"GET /screen HTTP/1.1\r\nHost: attacker.example:%d\r\n\r\n" % port)
                s.settimeout(2)
                status = s.recv(64).split(b" ")[1].decode()
                s.close()
            except (OSError, IndexError):
                status = "none"
            answers[status] = answers.get(status, 0) + 1
            time.sleep(0.01)
        print(json.dumps(answers))
        return
    # Many connections, held: re-opened whenever the program closes one.
    count = {"connections-2000": 2000, "slowloris": 300, "idle-1000": 1000}[name]
    selector = selectors.DefaultSelector()
    sockets = {}
    sent = {}

    def open_one():
        try:
            s = connect(port, source, block=False)
        except OSError:
            return
        sockets[s.fileno()] = s
        sent[s.fileno()] = 0
        selector.register(s, selectors.EVENT_READ)

    for _ in range(count):
        open_one()
    request = b"GET / HTTP/1.1\r\n" + host + b"X-Slow: " + b"x" * 4000 + b"\r\n\r\n"
    next_byte = time.monotonic()
    while time.monotonic() < end:
        for key, _ in selector.select(timeout=0.1):
            s = key.fileobj
            try:
                data = s.recv(65536)
            except OSError:
                data = b""
            if not data:
                selector.unregister(s)
                sockets.pop(s.fileno(), None)
                s.close()
        if name == "slowloris" and time.monotonic() >= next_byte:
            next_byte = time.monotonic() + 0.5
            for fd, s in list(sockets.items()):
                try:
                    s.send(request[sent[fd]:sent[fd] + 1])
                    sent[fd] += 1
                except OSError:
                    pass
        while len(sockets) < count and time.monotonic() < end:
            before = len(sockets)
            open_one()
            if len(sockets) == before:
                break
    for s in sockets.values():
        s.close()


def rss_kib(pid):
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def descriptors(pid):
    try:
        return len(os.listdir("/proc/%d/fd" % pid))
    except OSError:
        return 0


def page_load(port):
    """Seconds a real page takes from 127.0.0.1: its address, script and style, and the first
    picture of the screen; None when it does not load within 10 s."""
    start = time.monotonic()
    try:
        for path in ("/?token=x", "/page.js", "/page.css"):
            connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
            connection.request("GET", path)
            answer = connection.getresponse()
            answer.read()
            connection.close()
            if answer.status != 200:
                return None
        connection = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        connection.request("GET", "/screen")
        answer = connection.getresponse()
        if answer.status != 200:
            return None
        while time.monotonic() - start < 10:
            line = answer.fp.readline()
            if not line:
                return None
            if line.startswith(b"event: screen"):
                connection.close()
                return time.monotonic() - start
    except OSError:
        return None
    return None


class Watcher:
    """A viewer connected before the attacks: the times at which the program handed over each
    picture whose longitude row differs from the one before (one a fix)."""

    def __init__(self, port):
        self.fixes = []
        self.lock = threading.Lock()
        self.last = None
        self.viewer = webtools.Viewer(port, self.on_picture)

    def on_picture(self, viewer, picture):
        x, y, w, h = BOX
        digest = hashlib.md5(viewer.rgb_of_box(x, y, w, h)).hexdigest()
        if digest != self.last:
            self.last = digest
            with self.lock:
                self.fixes.append(picture["published"] / 1000.0)

    def between(self, start, end):
        with self.lock:
            return [t for t in self.fixes if start <= t <= end]


def phase(name, pid, port, watcher, seconds, source, attacker):
    """Measures while `name` runs (or nothing runs, for the figures before and after)."""
    process = None
    if attacker:
        process = subprocess.Popen([sys.executable, __file__, "attack", name, str(port), str(seconds), source],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    start_wall, start = time.time(), time.monotonic()
    rss, fds, loads = [], [], []
    next_load = start + 1
    while time.monotonic() - start < seconds:
        rss.append(rss_kib(pid))
        fds.append(descriptors(pid))
        if time.monotonic() >= next_load:
            loads.append(page_load(port))
            next_load = time.monotonic() + 1.5
        time.sleep(0.2)
    end_wall = time.time()
    output = ""
    if process:
        output = process.communicate(timeout=30)[0].decode().strip()
    fixes = watcher.between(start_wall + 0.5, end_wall)
    gaps = [b - a for a, b in zip(fixes, fixes[1:])]
    return {
        "attack": name,
        "rss_kib": max(rss), "rss_median_kib": sorted(rss)[len(rss) // 2], "descriptors": max(fds),
        "fixes": len(fixes), "longest_gap_s": round(max(gaps), 2) if gaps else None,
        "page_loads_s": [round(l, 2) if l is not None else None for l in loads],
        "attacker": output,
    }


def track_records(drive):
    """The feeder's seconds of the track's records (longitude 135 E plus a minute a second)."""
    files = [f for f in os.listdir(drive) if f.startswith("D") and f[1:].isdigit()]
    seconds = []
    for name in files:
        with open(os.path.join(drive, name), "rb") as track:
            for line in track.read().decode("ascii", "replace").split("\r\n"):
                if "," in line:
                    seconds.append((int(line.split(",")[0]) - 486000) // 60)
    return sorted(seconds)


def measure(arguments):
    pid, port = arguments.pid, arguments.port
    watcher = Watcher(port)
    time.sleep(2)
    rows = [phase("before", pid, port, watcher, arguments.seconds, "", False)]
    base = rows[0]["rss_median_kib"]
    for name in arguments.attacks.split(","):
        rows.append(phase(name, pid, port, watcher, arguments.seconds, arguments.source, True))
        time.sleep(1)
    rows.append(phase("after", pid, port, watcher, arguments.seconds, "", False))
    records = track_records(arguments.drive)
    steps = [b - a for a, b in zip(records, records[1:])]
    alive = os.path.exists("/proc/%d" % pid)
    print("memory before the attacks: %.1f MiB" % (base / 1024.0))
    print("%-17s %9s %6s %5s %8s %s" % ("attack", "RSS+ MiB", "fds", "fixes", "gap s", "page loads s"))
    failures = []
    for row in rows:
        grown = (row["rss_kib"] - base) / 1024.0
        loads = row["page_loads_s"]
        print("%-17s %9.1f %6d %5d %8s %s %s" % (row["attack"], grown, row["descriptors"], row["fixes"],
                                                row["longest_gap_s"], loads, row["attacker"]))
        what = row["attack"]
        if grown > arguments.memory_mib:
            failures.append("%s: memory grew by %.1f MiB" % (what, grown))
        if row["descriptors"] > 200:
            failures.append("%s: %d descriptors open" % (what, row["descriptors"]))
        if row["longest_gap_s"] is None or row["longest_gap_s"] > 1.1 or row["fixes"] < arguments.seconds - 2:
            failures.append("%s: %d fixes, the longest gap %s s" % (what, row["fixes"], row["longest_gap_s"]))
        if not loads or any(l is None or l > 2 for l in loads):
            failures.append("%s: page loads %s" % (what, loads))
        if what == "rebinding" and '"200"' in row["attacker"]:
            failures.append("rebinding: a page of another name was answered: %s" % row["attacker"])
    print("track records at feeder seconds %s..%s: %d, steps %s" % (
        records[0] if records else "-", records[-1] if records else "-", len(records), sorted(set(steps))))
    if not records or max(steps or [99]) > 4:
        failures.append("the track's records missed their interval: steps %s" % sorted(set(steps)))
    if not alive:
        failures.append("the navigator ended")
    if arguments.json:
        with open(arguments.json, "w") as out:
            json.dump({"rows": rows, "base_rss_kib": base, "track_steps": steps}, out)
    watcher.viewer.close()
    if failures and not arguments.no_checks:
        print("\n".join("FAIL: " + f for f in failures))
        sys.exit(1)


if sys.argv[1] == "attack":
    attack(sys.argv[2], int(sys.argv[3]), float(sys.argv[4]), sys.argv[5])
else:
    parser = argparse.ArgumentParser()
    parser.add_argument("mode")
    parser.add_argument("pid", type=int)
    parser.add_argument("port", type=int)
    parser.add_argument("drive")
    parser.add_argument("seconds", type=float)
    parser.add_argument("--json")
    parser.add_argument("--attacks", default=",".join(ATTACKS))
    parser.add_argument("--no-checks", action="store_true")
    parser.add_argument("--memory-mib", type=float, default=10, help="the growth of memory allowed")
    # The attacker's address: another machine of the network by default (127.0.0.2; the page
    # loads from 127.0.0.1), or the page's own.
    parser.add_argument("--source", default="127.0.0.2")
    measure(parser.parse_args())

#!/usr/bin/env python3
"""The steering output of the whole program under bad conditions.

The headless navigator takes fixes from UDP datagrams (a real source: its virtual clock follows
the real time its reads wait) and sends the route in use over TCP and a pseudo-terminal, while
50 clients read, one client connects and never reads, one disconnects in the middle of a line,
and the pseudo-terminal vanishes half way. The navigator must take every fix as fast as it comes,
drop the client that does not read (saying so), tell of the vanished device once, and end well;
the clients that read hear every sentence. Places that cannot be opened are usage errors at start.

    steering_bad_conditions.py NAVIGATOR SOURCE_DIR
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
from functools import reduce

navigator, source_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
drive = os.path.join(source_dir, "tests", "scenarios", "drives", "route-kobe")
modules = os.path.join(os.path.dirname(navigator), "signalk", "node_modules")
deltas_js = os.path.join(source_dir, "tests", "signalk", "deltas.js")
FIXES = 600
READERS = 50
failures = []


def fail(message):
    failures.append(message)


def sentence(body):
    return "$%s*%02X" % (body, reduce(lambda a, c: a ^ ord(c), body, 0))


def free_port(kind):
    s = socket.socket(socket.AF_INET, kind)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def connect(port, receive_buffer=None):
    for _ in range(200):
        client = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        if receive_buffer:
            client.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
        try:
            client.connect(("127.0.0.1", port))
            return client
        except OSError:
            client.close()
            time.sleep(0.05)
    raise SystemExit("the navigator's server never answered")


def usage_errors(folder):
    """A place that cannot be opened ends the program at start with exit status 2 and the reason."""
    busy = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    busy.bind(("127.0.0.1", 0))
    busy.listen()
    cases = [
        ("tcp:%d" % busy.getsockname()[1], "in use"),
        ("/dev/no-such-autopilot", "No such file"),
        (os.path.join(folder, "run.nav"), "not a serial device"),
        ("udp:no-such-host.invalid:10110", "cannot find"),
        ("udp:10110", "needs an address"),
        ("tcp:10110,,udp:127.0.0.1:1", "empty place"),
        ("autopilot", "no place"),
    ]
    for place, reason in cases:
        result = subprocess.run([navigator, "--headless", "--script", os.path.join(folder, "run.nav"),
                                 "--drive-a", os.path.join(folder, "A"), "--drive-b", os.path.join(folder, "B"),
                                 "--nmea-out", place], capture_output=True, text=True, timeout=30)
        if result.returncode != 2 or reason not in result.stderr or "--nmea-out" not in result.stderr:
            fail("--nmea-out %s: exit status %d, %r" % (place, result.returncode, result.stderr))
    busy.close()


def main():
    work = tempfile.mkdtemp()
    processes = []
    try:
        folder = work
        shutil.copytree(drive, os.path.join(folder, "A"))
        os.makedirs(os.path.join(folder, "B"))
        gps_port, out_port = free_port(socket.SOCK_DGRAM), free_port(socket.SOCK_STREAM)
        with open(os.path.join(folder, "run.nav"), "w") as script:
            script.write("\n".join([
                # The home harbour, then the route KOBE of slot 2, heading for WP-1.
                "key DOWN RETURN", "run 1", "key F3", "run 0.2", "key DOWN RETURN", "run 0.1", "key RETURN",
                "run 0.5", "run-until-fix %d 100000" % FIXES, "dump-state state.json", ""]))
        usage_errors(folder)

        navigator_end, reader_end = os.path.join(folder, "autopilot"), os.path.join(folder, "reader")
        socat = subprocess.Popen(["socat", "pty,raw,echo=0,link=" + navigator_end, "pty,raw,echo=0,link=" + reader_end],
                                 stderr=subprocess.DEVNULL)
        processes.append(socat)
        for _ in range(100):
            if os.path.exists(navigator_end) and os.path.exists(reader_end):
                break
            time.sleep(0.05)
        program = subprocess.Popen([navigator, "--headless", "--script", os.path.join(folder, "run.nav"),
                                    "--drive-a", os.path.join(folder, "A"), "--drive-b", os.path.join(folder, "B"),
                                    "--gps", "udp:127.0.0.1:%d" % gps_port, "--nmea", "any",
                                    "--nmea-out", "tcp:%d,%s@38400" % (out_port, navigator_end)],
                                   stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, cwd=folder)
        processes.append(program)

        readers = [connect(out_port) for _ in range(READERS)]
        heard = [bytearray() for _ in readers]
        stuck = connect(out_port, receive_buffer=4096)
        leaving = connect(out_port)
        done = threading.Event()

        def read_all():
            import selectors
            selector = selectors.DefaultSelector()
            for i, r in enumerate(readers):
                selector.register(r, selectors.EVENT_READ, i)
            selector.register(leaving, selectors.EVENT_READ, -1)
            left = False
            while not done.is_set() or selector.select(0.2):
                for key, _ in selector.select(0.2):
                    data = key.fileobj.recv(65536)
                    if key.data == -1:
                        # Half a line in, it goes.
                        if not left:
                            leaving.close()
                            selector.unregister(key.fileobj)
                            left = True
                        continue
                    if not data:
                        selector.unregister(key.fileobj)
                        continue
                    heard[key.data] += data

        thread = threading.Thread(target=read_all)
        thread.start()

        # The route is chosen while the navigator waits for its first fix; a read from a real
        # source lets virtual time pass as real time does, so its "run 1" takes a second.
        time.sleep(2.5)
        sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        started = time.monotonic()
        n = 0
        while program.poll() is None and time.monotonic() - started < 60:
            lat, lon = 124830 + n // 20, 487895 + n // 20
            body = "GPRMC,%02d%02d%02d.00,A,%02d%05.2f,N,%03d%05.2f,E,6.0,45.0,201226,,,A" % (
                n // 3600 % 24, n // 60 % 60, n % 60, lat // 3600, lat % 3600 / 60, lon // 3600, lon % 3600 / 60)
            sender.sendto((sentence(body) + "\r\n").encode(), ("127.0.0.1", gps_port))
            if n == 100:
                # The autopilot's cable is pulled out.
                socat.terminate()
            n += 1
            time.sleep(0.005)
        try:
            _, errors = program.communicate(timeout=60)
        except subprocess.TimeoutExpired:
            program.kill()
            _, errors = program.communicate()
            fail("the navigator did not end: it was held up")
        elapsed = time.monotonic() - started
        done.set()
        thread.join()
        stuck.close()

        if program.returncode != 0:
            fail("exit status %d: %s" % (program.returncode, errors.strip()))
        if errors.count("has gone") != 1:
            fail("the vanished device was told of %d times: %r" % (errors.count("has gone"), errors))
        if "dropped" not in errors:
            fail("the client that never reads was not dropped: %r" % errors)
        lengths = {len(h) for h in heard}
        streams = {bytes(h) for h in heard}
        if len(streams) != 1 or not next(iter(streams)):
            fail("the reading clients heard different things: %s bytes" % sorted(lengths))
        stream = next(iter(streams)).decode("latin1")
        lines = stream.split("\r\n")
        if lines[-1] != "" or stream.count("$ECRMC") < FIXES - 1:
            fail("%d fixes' RMC heard of %d, ending %r" % (stream.count("$ECRMC"), FIXES, lines[-1][-40:]))
        # What the readers heard over TCP is what Signal K's parser reads, every sentence of it.
        parsed = subprocess.run(["node", deltas_js], input=stream, capture_output=True, text=True, timeout=120,
                                env=dict(os.environ, SIGNALK_MODULES=modules)).stdout.splitlines()
        unread = [line for line in parsed if '"error"' in line or '"void"' in line]
        if len(parsed) != stream.count("\r\n") or unread:
            fail("Signal K read %d of %d sentences over TCP: %s" % (len(parsed) - len(unread), stream.count("\r\n"),
                                                                   unread[:3]))
        print("%d fixes in %.1f s with %d readers, one client that never read (dropped), one gone mid-line and "
              "a device that vanished; every reader heard the same %d bytes" % (FIXES, elapsed, READERS, len(stream)))
        print("standard error said: " + " | ".join(line for line in errors.splitlines() if "steering" in line))
    finally:
        for p in processes:
            if p.poll() is None:
                p.kill()
        shutil.rmtree(work)
    for f in failures:
        print("FAIL " + f)
    sys.exit(1 if failures else 0)


main()

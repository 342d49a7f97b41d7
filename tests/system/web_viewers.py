# Viewers of the web view's screen stream, for the tests and the benchmark: COUNT of them watch
# http://HOST:PORT/screen for SECONDS (each started again until the navigator answers) and print,
# as JSON, what each saw: its answer, its events, the time from each picture's hand-over to its
# arrival, and after each event the MD5 of the RGB of a box of the screen (the digest
# `convert PICTURE -crop BOX -depth 8 rgb:- | md5sum` gives of the same pixels).
#   web_viewers.py PORT COUNT SECONDS [--host HOST] [--box WxH+X+Y]
import argparse
import hashlib
import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import webtools

parser = argparse.ArgumentParser()
parser.add_argument("port", type=int)
parser.add_argument("count", type=int)
parser.add_argument("seconds", type=float)
parser.add_argument("--host", default="127.0.0.1")
parser.add_argument("--box", default="640x400+0+0")
arguments = parser.parse_args()
w, h, x, y = map(int, re.match(r"(\d+)x(\d+)\+(\d+)\+(\d+)$", arguments.box).groups())

# Each viewer in a process of its own, so that none waits for another's decoding.
if arguments.count > 1:
    children = [subprocess.Popen([sys.executable, __file__, str(arguments.port), "1", str(arguments.seconds),
                                  "--host", arguments.host, "--box", arguments.box], stdout=subprocess.PIPE)
                for _ in range(arguments.count)]
    seen = [json.loads(child.communicate()[0])["viewers"][0] for child in children]
    json.dump({"viewers": seen}, sys.stdout)
    print()
    sys.exit(0)

digests = {}


def on_picture(viewer, picture):
    digest = hashlib.md5(viewer.rgb_of_box(x, y, w, h)).hexdigest()
    seen = digests.setdefault(id(viewer), [])
    if not seen or seen[-1] != digest:
        seen.append(digest)


end = time.monotonic() + arguments.seconds
viewers = []
for _ in range(arguments.count):
    while True:
        viewer = webtools.Viewer(arguments.port, on_picture, host=arguments.host)
        viewer.ended.wait(0.2)
        if not viewer.ended.is_set() or time.monotonic() > end:
            break
        time.sleep(0.2)
    viewers.append(viewer)
time.sleep(max(0, end - time.monotonic()))
for viewer in viewers:
    viewer.close()
json.dump({"viewers": [{"status": v.status, "events": v.events, "latencies_ms": [round(l, 1) for l in v.latencies_ms],
                        "digests": digests.get(id(v), [])} for v in viewers]}, sys.stdout)
print()

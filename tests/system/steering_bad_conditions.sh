#!/usr/bin/env bash
# The steering output of the whole program with clients that do not read, clients that go, 50 at
# once, and an autopilot's serial line that vanishes; places that cannot be opened refused at start
# (steering_bad_conditions.py says how).
set -eu
exec python3 "$(dirname "$0")/steering_bad_conditions.py" "$1" "$2"

#!/usr/bin/env bash
# The steering output of the whole program along a route of three waypoints: the sequence of the
# sentences, Signal K's parser against the state dump, and a second navigator with the old
# receivers' reader on the first one's output (steering_route.py says how).
set -eu
exec python3 "$(dirname "$0")/steering_route.py" "$1" "$2"

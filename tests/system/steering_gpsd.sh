#!/usr/bin/env bash
# The steering output read by a real gpsd as a TCP source: good fixes with the receiver's
# variation, none while the output says status V (steering_gpsd.py says how).
set -eu
exec python3 "$(dirname "$0")/steering_gpsd.py" "$1" "$2"

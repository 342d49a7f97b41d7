#!/usr/bin/env bash
# The steering output while the receiver talks without a good fix: status V about once a second,
# back to A at the first good fix (steering_no_fix.py says how).
set -eu
exec python3 "$(dirname "$0")/steering_no_fix.py" "$1" "$2"

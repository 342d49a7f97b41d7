#!/usr/bin/env bash
# The steering output while a command is open for a minute: every fix's sentences sent once, in
# order, by either reader (steering_commands.py says how).
set -eu
exec python3 "$(dirname "$0")/steering_commands.py" "$1" "$2"

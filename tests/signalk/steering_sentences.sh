#!/usr/bin/env bash
# The steering sentences of a table of situations through Signal K's NMEA 0183 parser: over a
# pipe, and sent by the steering output's own places over TCP, UDP and a pseudo-terminal. Every
# sentence must arrive and parse, and the parser's figures must agree with the situation's.
set -eu
cases=$1
modules=$(cd "$2" && pwd)/node_modules
here=$(cd "$(dirname "$0")" && pwd)
export SIGNALK_MODULES=$modules
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

"$cases" > "$work/situations.json"
# GeodSolve's figures for every leg of them, which the parser's figures must agree with.
python3 "$here/../geodesy/check_steering.py" "$work/situations.json" --reference "$work/reference.json" > /dev/null
count=$(python3 -c "import json,sys; print(sum(len(json.loads(l)['sentences']) for l in open(sys.argv[1])))" "$work/situations.json")

check() {  # NAME DELTAS
  echo "$1:"
  node "$here/check_cases.js" "$work/situations.json" "$work/reference.json" "$2" || { echo "$1: the check failed"; exit 1; }
}

# A pipe.
python3 -c "import json,sys; [print(s, end='\r\n') for l in open(sys.argv[1]) for s in json.loads(l)['sentences']]" \
  "$work/situations.json" | node "$here/deltas.js" > "$work/pipe.json"
check pipe "$work/pipe.json"

free_port() { python3 -c "import socket,sys; s=socket.socket(socket.AF_INET, getattr(socket, sys.argv[1])); s.bind(('127.0.0.1',0)); print(s.getsockname()[1])" "$1"; }

# TCP: the reader connects to the navigator's server (trying until it is up).
port=$(free_port SOCK_STREAM)
node "$here/deltas.js" --count "$count" --timeout 20 "tcp:127.0.0.1:$port" > "$work/tcp.json" &
reader=$!; pids+=($reader)
"$cases" --send "tcp:$port" --wait 1.5 > /dev/null
wait "$reader"
check tcp "$work/tcp.json"

# UDP: the reader listens before anything is sent.
port=$(free_port SOCK_DGRAM)
node "$here/deltas.js" --count "$count" --timeout 20 "udp:$port" > "$work/udp.json" 2> "$work/udp.err" &
reader=$!; pids+=($reader)
for _ in $(seq 100); do grep -q listening "$work/udp.err" 2>/dev/null && break; sleep 0.1; done
"$cases" --send "udp:127.0.0.1:$port" --wait 0 > /dev/null
wait "$reader"
check udp "$work/udp.json"

# A pseudo-terminal at 38400 baud: socat makes the pair, the navigator writes to one end and the
# reader reads the other.
socat -d -d "pty,raw,echo=0,link=$work/navigator-end" "pty,raw,echo=0,link=$work/reader-end" 2> "$work/socat.err" &
pids+=($!)
for _ in $(seq 100); do [ -e "$work/navigator-end" ] && [ -e "$work/reader-end" ] && break; sleep 0.1; done
node "$here/deltas.js" --count "$count" --timeout 20 "$work/reader-end" > "$work/pty.json" &
reader=$!; pids+=($reader)
sleep 0.5
"$cases" --send "$work/navigator-end@38400" --wait 0 > /dev/null
wait "$reader"
check pty "$work/pty.json"

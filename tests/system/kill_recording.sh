#!/usr/bin/env bash
# A navigator killed outright (SIGKILL, as by a power cut) while it records its track leaves a track
# file of whole records only: every line "longitude,latitude" CR LF, none cut short.
#
#   kill_recording.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
pid=
stop_processes() { [ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; }
mkdir -p "$work/A" "$work/B"

# Recording at every fix: an interval of 0.01 minutes is 0.6 seconds.
printf '"OSAKA.HEX","x"," 34"," 38"," 0"," 135"," 22"," 0"," 0.01","Km","Kt"\r\n' >"$work/A/KANKYO.DAT"
# A receiver that sends each fix as a $GPRMB cue followed by its $GPRMC, for about three hours at
# 4800 baud: a vessel running north-east across Osaka Bay.
awk 'BEGIN {
  for (i = 0; i < 20000; ++i) {
    t = 9 * 3600 + i; lat = 38 + (i % 2000) * 0.001; lon = 22 + (i % 2000) * 0.001
    printf "$GPRMB,A,,,,,,,,,,,,A*00\r\n"
    printf "$GPRMC,%02d%02d%02d,A,34%05.2f,N,135%05.2f,E,5.0,45.0,201226,,*00\r\n",
      int(t / 3600), int(t / 60) % 60, t % 60, lat, lon
  }
}' >"$work/gps.nmea"
printf 'key DOWN RETURN\nrun 100000\n' >"$work/long.nav"

track=$work/A/D261220
check_track() {
  local round=$1
  if [ ! -s "$track" ]; then
    echo "round $round: no track file was written"
    return 1
  fi
  local bad
  bad=$(LC_ALL=C grep -n -v -E $'^[0-9]+,[0-9]+\r$' "$track" | head -n 3)
  if [ -n "$bad" ]; then
    echo "round $round: track file has broken lines:"
    echo "$bad" | cat -A
    return 1
  fi
  if [ "$(tail -c 2 "$track" | od -An -c | tr -d ' ')" != '\r\n' ]; then
    echo "round $round: the last record of the track file is cut short"
    tail -c 40 "$track" | cat -A
    return 1
  fi
  echo "round $round: $(wc -l <"$track") whole records"
}

# Several rounds, each killed at another moment, all appending to the same track file.
for round in 1 2 3 4 5; do
  before=$( [ -f "$track" ] && wc -l <"$track" || echo 0)
  "$navigator" --headless --script "$work/long.nav" --drive-a "$work/A" --drive-b "$work/B" \
    --gps "file:$work/gps.nmea" >"$work/out.txt" 2>&1 &
  pid=$!
  # Kill it once this round has written a number of records that differs from round to round, so
  # that the kill falls at another moment of the writing each time. The moment is taken from the
  # file itself, not from a sleep, as the virtual clock runs as fast as the machine allows.
  target=$((before + 5 + round * 37))
  for _ in $(seq 1 3000); do
    now=$( [ -f "$track" ] && wc -l <"$track" || echo 0)
    [ "$now" -ge "$target" ] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.01
  done
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "round $round: the navigator ended before it was killed:"
    cat "$work/out.txt"
    exit 1
  fi
  kill -9 "$pid"
  wait "$pid" 2>/dev/null
  pid=
  check_track "$round" || exit 1
  after=$(wc -l <"$track")
  if [ "$after" -le "$before" ]; then
    echo "round $round: no record was written"
    exit 1
  fi
done
exit 0

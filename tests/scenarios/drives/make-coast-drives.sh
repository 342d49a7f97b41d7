#!/usr/bin/env bash
# Remakes the coastline files of the coastline scenario drives (coast-*). All of them are drawn
# with the chart centred on the home harbour 34°40.50' N, 135°30.00' E = (487800, 124830) at the
# start span of 50 km, where one dot is 50000 / 12000 = 4.1667 seconds of arc.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
lc=487800
bc=124830

# Seconds of longitude and latitude of dot column x and dot row y.
lon_of() { local d=$(( ($1 - 250) * 50 )); echo $(( lc + (d >= 0 ? d + 6 : d - 6) / 12 )); }
lat_of() { local d=$(( (200 - $1) * 50 )); echo $(( bc + (d >= 0 ? d + 6 : d - 6) / 12 )); }
field() { printf "$(printf '\\x%02x\\x%02x\\x%02x' $(( $1 / 10000 )) $(( $1 / 100 % 100 )) $(( $1 % 100 )))"; }
# A record from seconds: lonA latA lonB latB.
record() { field "$1"; field "$2"; field "$3"; field "$4"; }
# A record from dots: xA yA xB yB.
dots() { record "$(lon_of "$1")" "$(lat_of "$2")" "$(lon_of "$3")" "$(lat_of "$4")"; }
# A record on the centre latitude that no window near the centre shows: end A far east.
miss() { record $((lc + 20000)) $bc $((lc + 20010)) $bc; }
misses() { local i; for ((i = 0; i < $1; ++i)); do miss; done; }

# The worked record from the centre one minute east, and a record far north that is not drawn.
printf '\x30\x4E\x00\x0C\x30\x1E\x30\x4E\x3C\x0C\x30\x1E' >"$here/coast-worked/MAP.HEX"
record $lc $((bc + 50000)) $((lc + 60)) $((bc + 50000)) >>"$here/coast-worked/MAP.HEX"

# Sorted from south to north: end A at x = 1 (drawn), end A at x = 0 (not drawn), end A at y = 0
# (not drawn).
{ dots 1 310 20 310; dots 0 300 20 300; dots 100 0 100 60; } >"$here/coast-edges/MAP.HEX"

# 201 records on the centre latitude: the search stops at its first read, record 101, a vertical
# line at x = 100 from y = 200 up to y = 150; all others are not drawn.
{ misses 100; dots 100 200 100 150; misses 100; } >"$here/coast-equal/MAP.HEX"

# 202 records on the centre latitude; the search stops at record 101, a vertical line at x = 300.
# Southwards 98 records are not drawn (100 down to 3), then record 2 is (x = 400). Northwards 100
# records are not drawn (102 to 201), so record 202 (x = 100) is never reached.
{ miss; dots 400 200 400 150; misses 98; dots 300 200 300 150; misses 100; dots 100 200 100 150; } \
  >"$here/coast-missrun/MAP.HEX"

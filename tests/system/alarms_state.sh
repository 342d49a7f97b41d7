#!/usr/bin/env bash
# dump-state's "alarms" and "bells" through the situations of tests/scenarios/alarms: each alarm
# with its kind, text, state, MMSI and position as the harness contract gives them; a ringing
# approach alarm "new", answered by Escape "answered" with the bell stopped; a silent dangerous
# target's "lost-target" at its last position with the place it is reckoned at; a SART's own
# alarm. Without an option that raises alarms there is no "alarms", and "bells" counts all the same.
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
for scenario in ghosting lost sart; do
  mkdir -p "$work/$scenario/A" "$work/$scenario/B"
  cp -r "$source_dir/tests/scenarios/drives/default/." "$work/$scenario/A/"
  cp "$source_dir/tests/scenarios/alarms/$scenario.nav" "$work/$scenario/"
  "$navigator" --headless --script "$work/$scenario/$scenario.nav" --drive-a "$work/$scenario/A" \
    --drive-b "$work/$scenario/B" --nmea any --ais || fail "$scenario ended with status $?"
done
mkdir -p "$work/plain/A" "$work/plain/B"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/plain/A/"
printf 'key RETURN\nsend "$GPRMC,090000,A,3440.000,N,13500.000,E,0.4,90.0,201226,,,A*45"\nrun-until-fix\ndump-state plain.json\n' \
  > "$work/plain/plain.nav"
"$navigator" --headless --script "$work/plain/plain.nav" --drive-a "$work/plain/A" --drive-b "$work/plain/B" --nmea any \
  || fail "the run without --ais ended with status $?"
python3 - "$work" <<'CHECK' || fail "see above"
import json, sys
work = sys.argv[1]
def load(scenario, name):
    return json.load(open("%s/%s/%s.json" % (work, scenario, name)))
problems = []
def check(name, got, expected):
    if got != expected:
        problems.append("%s: expected %r, got %r" % (name, expected, got))
crossing = {"longitude": 486073, "latitude": 124800}
ringing = load("ghosting", "ringing")
check("ringing bells", ringing["bells"], 6)
check("ringing alarms", [{k: a[k] for k in ("kind", "state", "mmsi", "position")} for a in ringing["alarms"]],
      [{"kind": "approach", "state": "new", "mmsi": 431000041, "position": crossing}])
check("ringing text", ringing["alarms"][0]["text"], "接近 431000041 CPA 0.00NM 6分後")
answered = load("ghosting", "answered")
check("answered bells", answered["bells"], 6)
check("answered state", [a["state"] for a in answered["alarms"]], ["answered"])
lost = load("lost", "lost")
check("lost alarms", [(a["kind"], a["state"], a["mmsi"], a["text"]) for a in lost["alarms"]],
      [("lost-target", "new", 431000041, "見失い 危険船 431000041")])
check("lost position", lost["alarms"][0].get("position"), crossing)
# 38 seconds west at 10 knots: 0.1 NM, 7.4 seconds of longitude at 34°40' N.
reckoned = lost["alarms"][0].get("reckonedPosition", {})
check("lost reckoned latitude", reckoned.get("latitude"), 124800)
if not 486064 <= reckoned.get("longitude", 0) <= 486067:
    problems.append("lost reckoned longitude %r, expected about 486065" % reckoned.get("longitude"))
check("lost target in the table", [t["lost"] for t in lost["ais"]["targets"]], [True])
sart = load("sart", "sart")
check("sart alarms", [(a["kind"], a["state"], a["mmsi"], a["text"], a["position"]) for a in sart["alarms"]],
      [("sart", "new", 970123456, "遭難信号 AIS-SART 970123456 SART ACTIVE", {"longitude": 486022, "latitude": 124830})])
plain = json.load(open("%s/plain/plain.json" % work))
check("plain alarms", "alarms" in plain, False)
check("plain bells", plain.get("bells"), 0)
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
CHECK
end_test

#!/usr/bin/env bash
# dump-state's "ais" with --ais: the targets sorted by MMSI, each with exactly the fields the
# harness contract names, values as the vessels sent them and null where they sent "not
# available"; without --ais no "ais", and with it nothing else of the dump changes. The sentences
# are those of tests/scenarios/ais (made_targets.py there made them).
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
cat > "$work/state.nav" <<'SCRIPT'
key RETURN
send "!AIVDM,1,1,,A,16K29hPP1Tab:b<Clrt00?wp0000,0*1A"
send "!AIVDM,1,1,,A,16K29h@P1Tab4f6Cn94725cp0000,0*18"
send "!AIVDM,2,1,1,A,56K29h@00000`77;?@0=8u=<E:0tpD00000000162P:334000:2khQ@00000,0*54"
send "!AIVDM,2,2,1,A,00000000000,2*25"
send "!AIVDM,1,1,,A,E>k60pBW7a:4@1:WdP000000000Dluqv9ri0000000v000,4*1F"
send "!AIVDM,1,1,,A,B52EpP@3wjJK?KTuHP3Q3wv40000,0*40"
send "!AIVDM,2,1,1,A,56K29l000000`7GKOP0pv10u<U@Ttp000000000U2P:334000:2khQ@00000,0*57"
send "!AIVDM,2,2,1,A,00000000000,2*25"
send "$GPRMC,090000,A,3440.000,N,13500.000,E,10.0,90.0,201226,,,A*70"
run-until-fix
send "$GPRMC,090001,A,3440.000,N,13500.003,E,10.0,90.0,201226,,,A*72"
run-until-fix
run 1
dump-state state.json
SCRIPT
for run in with without; do
  mkdir -p "$work/$run/A" "$work/$run/B"
  cp -r "$source_dir/tests/scenarios/drives/default/." "$work/$run/A/"
  cp "$work/state.nav" "$work/$run/"
  args=(--nmea any)
  [ "$run" = with ] && args+=(--ais)
  "$navigator" --headless --script "$work/$run/state.nav" --drive-a "$work/$run/A" --drive-b "$work/$run/B" \
    "${args[@]}" || fail "the run $run --ais ended with status $?"
done
python3 - "$work/with/state.json" "$work/without/state.json" <<'CHECK' || fail "see above"
import json, sys
with_ais, without_ais = (json.load(open(path)) for path in sys.argv[1:3])
problems = []
if "ais" in without_ais:
    problems.append("without --ais the dump has 'ais'")
# The alarms and the bell are the targets' own.
rest = {key: value for key, value in with_ais.items() if key not in ("ais", "alarms", "bells")}
without_ais = {key: value for key, value in without_ais.items() if key != "bells"}
if "bells" not in with_ais or "alarms" not in with_ais:
    problems.append("with --ais the dump lacks 'bells' or 'alarms'")
if rest != without_ais:
    problems.append("--ais changed other keys: %s" % sorted(k for k in rest if rest[k] != without_ais.get(k)))
fields = ["mmsi", "class", "longitude", "latitude", "speed", "course", "heading", "name", "lost", "cpaNm",
          "tcpaMinutes", "dangerous"]
expected = {
    # A class B vessel three miles west that sends no speed, course or heading: no approach.
    338000001: {"class": "B", "longitude": 80963511, "latitude": 20800000, "speed": None, "course": None,
                "heading": None, "name": "", "lost": False, "cpaNm": None, "tcpaMinutes": None,
                "dangerous": False},
    # Crossing ahead, dangerous; its heading of 181 is sent as such.
    431000001: {"class": "A", "longitude": 81012163, "latitude": 20810000, "speed": 100, "course": 1800,
                "heading": 181, "name": "CROSSER ONE", "lost": False, "dangerous": True},
    # Crossing 0.71 miles ahead, not dangerous; heading 511 is none.
    431000002: {"class": "A", "longitude": 81024326, "latitude": 20790000, "speed": 100, "course": 0,
                "heading": None, "name": "", "lost": False, "dangerous": False},
    # Static data only: a name and no position.
    431000016: {"class": "A", "longitude": None, "latitude": None, "speed": None, "course": None,
                "heading": None, "name": "NO POSITION", "lost": False, "cpaNm": None, "tcpaMinutes": None,
                "dangerous": False},
    # An aid to navigation: no approach is worked out for it.
    993100001: {"class": "aid", "longitude": 80993918, "latitude": 20800000, "speed": None, "course": None,
                "heading": None, "name": "NORTH BUOY", "lost": False, "cpaNm": None, "tcpaMinutes": None,
                "dangerous": False},
}
# The approaches as the relative motion gives them: minutes and miles.
approaches = {431000001: (0.0, 6.0), 431000002: (0.7071, 9.0)}
targets = with_ais.get("ais", {}).get("targets", [])
mmsis = [t.get("mmsi") for t in targets]
if mmsis != sorted(expected):
    problems.append("targets %s, expected %s in that order" % (mmsis, sorted(expected)))
for target in targets:
    if list(target) != fields:
        problems.append("%s has the fields %s" % (target.get("mmsi"), list(target)))
    for key, value in expected.get(target["mmsi"], {}).items():
        if target.get(key) != value:
            problems.append("%s: %s is %r, expected %r" % (target["mmsi"], key, target.get(key), value))
    if target["mmsi"] in approaches:
        cpa, tcpa = approaches[target["mmsi"]]
        got_cpa, got_tcpa = target["cpaNm"], target["tcpaMinutes"]
        if got_cpa is None or got_tcpa is None or abs(got_cpa - cpa) > 0.01 or abs(got_tcpa - tcpa) > 0.05:
            problems.append("%s: CPA %r NM in %r minutes, expected %s in %s" % (target["mmsi"], got_cpa, got_tcpa, cpa, tcpa))
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
CHECK
echo "ais_state: ok"

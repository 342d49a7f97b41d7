#!/usr/bin/env bash
# By night the dangerous target is the brightest thing among the targets: on a screenshot in the
# night palette the brightest dot round CROSSER ONE (dangerous, tests/scenarios/ais/crossing.nav)
# is brighter than any dot round 431000002 (not dangerous), which shows in the targets' own 187.
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@"
require_tools convert
mkdir -p "$work/A" "$work/B"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/A/"
cat > "$work/night.nav" <<'SCRIPT'
key RETURN
send "!AIVDM,1,1,,A,16K29h@P1Tab4f6Cn94725cp0000,0*18"
send "!AIVDM,1,1,,A,16K29hPP1Tab:b<Clrt00?wp0000,0*1A"
send "$GPRMC,090000,A,3440.000,N,13500.000,E,10.0,90.0,201226,,,A*70"
run-until-fix
send "$GPRMC,090001,A,3440.000,N,13500.003,E,10.0,90.0,201226,,,A*72"
run-until-fix
run 1
screenshot night.png
SCRIPT
"$navigator" --headless --script "$work/night.nav" --drive-a "$work/A" --drive-b "$work/B" --nmea any --ais \
  --palette night || fail "the run ended with status $?"
convert "$work/night.png" -depth 8 rgb:"$work/night.rgb" || fail "convert could not read the screenshot"
python3 - "$work/night.rgb" <<'CHECK' || fail "see above"
import sys
raw = open(sys.argv[1], "rb").read()
width = 640
def brightest(x0, y0, x1, y1):
    return max(raw[(y * width + x) * 3] for x in range(x0, x1 + 1) for y in range(y0, y1 + 1))
dangerous = brightest(256, 174, 280, 198)
other = brightest(281, 207, 295, 224)
print("night: brightest dot round the dangerous target %d, round the other %d" % (dangerous, other))
if not dangerous > other:
    print("the dangerous target is not the most visible")
    sys.exit(1)
CHECK
end_test

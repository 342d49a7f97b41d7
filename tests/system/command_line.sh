#!/usr/bin/env bash
# The navigator's command line: help and version, errors that say what was wrong (exit 2), and the
# default drives under $XDG_DATA_HOME, filled with the sample files only when first made.
# Usage: command_line.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on

"$navigator" --help >"$work/help" 2>&1 || fail "--help exited non-zero"
for option in --drive-a --drive-b --gps --baud --ais --ais-limits --scale --fullscreen F11 --follow --palette --demo --headless --script --clock --serial-timeout --config --no-config --help --version \
              /dev/ttyUSB0 file:PATH sim; do
  grep -q -- "$option" "$work/help" || fail "--help does not mention $option"
done
grep -q -- "--web \[ADDRESS:\]PORT" "$work/help" && grep -q -- "--web-token TOKEN" "$work/help" ||
  fail "--help does not tell --web and --web-token"
"$navigator" --version | grep -q '^navigator [0-9]' || fail "--version does not print the version"

printf 'abc\n' >"$work/short-token"
printf 'abcdefgh/ijklmnop\n' >"$work/slash-token"
# name | arguments | words the message must contain
while IFS='|' read -r name arguments words; do
  eval "args=($arguments)"
  "$navigator" "${args[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "$name: exit status $status, not 2"
  grep -q -- "$words" "$work/err" || fail "$name: the message does not say '$words': $(cat "$work/err")"
done <<'EOF'
unknown option|--frobnicate|unknown option '--frobnicate'
missing value|--drive-a|--drive-a needs a value
scale not a number|--scale two|--scale takes a whole number from 1 to 8
scale zero|--scale=0|--scale takes a whole number
scale too large|--scale 9|--scale takes a whole number
timeout not positive|--headless --script x.nav --serial-timeout 0|--serial-timeout takes a number
headless without script|--headless|--headless needs --script
script without headless|--script x.nav|--script is for --headless
value on a flag|--demo=yes|--demo takes no value
value left out before the next option|--gps --drive-a X|--gps needs a value (--drive-a is the next option)
speed factor not a number|--headless --script x.nav --gps file:LOG@abc|the speed factor 'abc' in 'file:LOG@abc' is not a number
unknown receiver form|--headless --script x.nav --gps bogus|'bogus' is no receiver: give a device path
receiver as a web address|--gps tcp://host:2947|write the host and port without //
baud not a number|--baud fast|--baud takes a speed in bits a second
baud zero|--baud=0|--baud takes a speed in bits a second
palette unknown|--palette red|--palette takes day, dusk or night, not 'red'
AIS limits without --ais|--ais-limits 1,20|--ais-limits is for --ais
AIS limits without the time|--ais --ais-limits 1|--ais-limits takes CPA_NM,TCPA_MIN
AIS limits not numbers|--ais --ais-limits one,two|--ais-limits takes CPA_NM,TCPA_MIN
AIS limit of no distance|--ais --ais-limits 0,12|--ais-limits takes CPA_NM,TCPA_MIN
AIS limit past a day|--ais --ais-limits 0.5,2000|--ais-limits takes CPA_NM,TCPA_MIN
web port too large|--web 65536|--web: the port in '65536' must be a number
web without a port|--web 0.0.0.0|--web: '0.0.0.0' names no port
web address unbracketed|--web ::1:8080|write an IPv6 address in brackets
web token on the command line|--web 8080 --web-token abcdefghijklmnop|--web-token on the command line shows the token to every user
web token file too short|--web 8080 --web-token-file "$work/short-token"|short-token: a token takes 16 to 128 characters
web token file not for an address|--web-token-file="$work/slash-token"|slash-token: a token takes letters, digits
web token file missing|--web-token-file "$work/none"|--web-token-file: cannot read
web token file a directory|--web-token-file /|--web-token-file: / is not a regular file
web host not a name|--web 8080 --web-host "boat local"|--web-host: 'boat local' is not a host name
GPX slot out of range|gpx import x.gpx --slot=13|--slot takes a destination slot from 1 to 12, not '13'
GPX option without its value|gpx import x.gpx --slot|gpx import: option --slot needs a value
GPX value left out before the next option|gpx import x.gpx --drive-a --slot 2|--drive-a needs a value (--slot is the next option)
GPX two files|gpx import a.gpx b.gpx --slot 1|gpx import: unexpected 'b.gpx'
GPX unknown option|gpx export DIR --frobnicate|gpx export: unknown option '--frobnicate'
EOF

# A token file that is a FIFO is refused at once: nothing waits for a writer.
mkfifo "$work/token-fifo"
timeout 5 "$navigator" --web 8080 --web-token-file "$work/token-fifo" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] && grep -q "is not a regular file" "$work/err" || fail "a FIFO as the token file: status $status: $(cat "$work/err")"

# The web page: the harness's hold for it needs --web, and an address in use is told (status 2),
# also when its holder lets others share the port (as another navigator would if it asked to).
printf 'serve-web 1\n' >"$work/serve.nav"
mkdir -p "$work/web/A" "$work/web/B"
cp "$source_dir/data/A/KANKYO.DAT" "$work/web/A/"
"$navigator" --headless --script "$work/serve.nav" --drive-a "$work/web/A" --drive-b "$work/web/B" >"$work/out" 2>"$work/err"
[ "$?" = 2 ] && grep -q "serve-web needs --web" "$work/err" || fail "serve-web without --web: $(cat "$work/err")"
python3 -c 'import socket, time
s = socket.socket(); s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEPORT, 1); s.bind(("127.0.0.1", 0)); s.listen(); print(s.getsockname()[1], flush=True); time.sleep(20)' >"$work/port" &
holder=$!
for i in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
"$navigator" --headless --script "$work/serve.nav" --web "127.0.0.1:$(cat "$work/port")" --drive-a "$work/web/A" \
  --drive-b "$work/web/B" >"$work/out" 2>"$work/err"
[ "$?" = 2 ] && grep -q "cannot listen on 127.0.0.1:$(cat "$work/port")" "$work/err" ||
  fail "a port in use is not told: $(cat "$work/err")"
kill "$holder" 2>/dev/null
"$navigator" -v | grep -q '^navigator [0-9]' || fail "-v does not print the version"

# A drive that is a file is no drive.
"$navigator" --headless --script x.nav --drive-a /etc/passwd >"$work/out" 2>"$work/err"
[ "$?" = 1 ] && grep -q -- "--drive-a /etc/passwd is not a directory" "$work/err" ||
  fail "a file as --drive-a is not reported as such: $(cat "$work/err")"

# A receiver device that cannot be opened is told once on standard error, and the run goes on.
mkdir -p "$work/dev/A" "$work/dev/B"
cp "$source_dir/data/A/KANKYO.DAT" "$work/dev/A/"
printf 'key DOWN RETURN\nrun 4\n' >"$work/device.nav"
"$navigator" --headless --script "$work/device.nav" --gps "$work/ttyNOPE" --serial-timeout 1 \
  --drive-a "$work/dev/A" --drive-b "$work/dev/B" >"$work/out" 2>"$work/err"
[ "$?" = 0 ] || fail "a missing receiver device ended the run: $(cat "$work/err")"
[ "$(grep -c "cannot open the receiver $work/ttyNOPE: No such file or directory" "$work/err")" = 1 ] ||
  fail "a missing receiver device is not told exactly once: $(cat "$work/err")"

# A settings file that is a directory is told by its own name, not as a receiver's problem.
mkdir -p "$work/dir/A/KANKYO.DAT" "$work/dir/B"
"$navigator" --headless --script "$work/device.nav" --gps sim --drive-a "$work/dir/A" --drive-b "$work/dir/B" \
  >"$work/out" 2>"$work/err"
[ "$?" = 3 ] && grep -q 'A:KANKYO.DAT' "$work/err" && ! grep -q -- '--gps' "$work/err" ||
  fail "KANKYO.DAT as a directory is not reported by its name: $(cat "$work/err")"

# The default drives: made and filled from data/ on the first run.
echo 'expect-text 7 5 "◆◆出発地点の選択◆◆"' >"$work/title.nav"
export XDG_DATA_HOME=$work/data
"$navigator" --headless --script "$work/title.nav" >"$work/first" 2>&1 || fail "first run on the default drives: $(cat "$work/first")"
cmp -s "$work/data/navigator/A/KANKYO.DAT" "$source_dir/data/A/KANKYO.DAT" ||
  fail "drive A: was not filled with the sample files on the first run"
[ -d "$work/data/navigator/B" ] || fail "drive B: was not made"
# A drive the user has emptied stays empty: no settings file, so the start fails with the report.
rm "$work/data/navigator/A/KANKYO.DAT"
"$navigator" --headless --script "$work/title.nav" >"$work/second" 2>&1
status=$?
[ "$status" = 3 ] || fail "an emptied drive A: was filled again (exit status $status)"
[ -e "$work/data/navigator/A/KANKYO.DAT" ] && fail "an emptied drive A: got the sample files again"

# A drive directory that does not exist is an error naming it.
"$navigator" --headless --script "$work/title.nav" --drive-a "$work/nowhere" >"$work/out" 2>"$work/err"
[ "$?" = 1 ] && grep -q "$work/nowhere" "$work/err" || fail "a missing --drive-a is not reported: $(cat "$work/err")"

# The demo without a display: its drives are kept under the state directory with what it recorded,
# and their path is told; nothing is left in the temporary folder but the screenshot it names. The
# next demo starts from a fresh copy of the samples.
mkdir -p "$work/tmp"
demo() {
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_STATE_HOME="$work/state" TMPDIR="$work/tmp" "$navigator" --demo \
    >"$work/demo.out" 2>"$work/demo.err" || fail "the demo failed: $(cat "$work/demo.err")"
}
demo
kept=$work/state/navigator/demo
grep -q "the demo's drives, with what it recorded, are in $kept " "$work/demo.out" ||
  fail "the demo does not tell where its drives are: $(cat "$work/demo.out")"
[ -f "$kept/A/KANKYO.DAT" ] && ls "$kept/A" | grep -q '^D[0-9]' || fail "the demo's drives were not kept with its track: $(ls "$kept/A" 2>&1)"
shot=$(sed -n "s/.*the demo's screen after a minute: //p" "$work/demo.out")
[ "$(ls "$work/tmp")" = "$(basename "$shot")" ] || fail "the temporary folder holds more than the screenshot: $(ls "$work/tmp")"
touch "$kept/A/EXTRA"
demo
[ -e "$kept/A/EXTRA" ] && fail "the next demo did not start from a fresh copy of the samples"

# A headless run says on standard error when its receiver is made up: the simulator or a recorded
# log; the script's receiver is the harness's own and says nothing.
printf 'run 1\n' >"$work/brief.nav"
printf '$GPRMB,A,,,,,,,,,,,,A\r\n' >"$work/log.nmea"
while IFS='|' read -r gps words; do
  "$navigator" --headless --script "$work/brief.nav" ${gps:+--gps "$gps"} --drive-a "$work/dev/A" --drive-b "$work/dev/B" \
    >"$work/out" 2>"$work/err" || fail "--gps '$gps': the run failed: $(cat "$work/err")"
  if [ -n "$words" ]; then
    grep -qF -- "$words" "$work/err" || fail "--gps '$gps': standard error does not say '$words': $(cat "$work/err")"
  elif [ -s "$work/err" ]; then
    fail "--gps '$gps': standard error says '$(cat "$work/err")'"
  fi
done <<EOF
sim|navigator: simulated receiver (not the vessel's position)
file:$work/log.nmea|navigator: replaying $work/log.nmea (not the vessel's position)
|
EOF

end_test
echo "command line: help, version, errors and default drives as documented"

#!/usr/bin/env bash
# Runs a fuzz target of tests/fuzz for SECONDS: tools/fuzz.sh TARGET SECONDS [libFuzzer options]
# TARGET is nmea, items, coastline, script, drives, program, ais, options (the options file),
# commandline (the option table), gpx (GPX import), sources (the framing of the gpsd, TCP and UDP
# receivers), webrequest (the web view's requests) or webkeys (its address, token and keys); "all" runs every target at once,
# each for SECONDS. The targets are built with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer in build-fuzz/. Each starts from the seeds (the real NMEA logs, the
# sample drives, the test scenarios) and from what earlier runs kept in build-fuzz/fuzz/corpus/.
# A finding is written to build-fuzz/fuzz/findings/ and makes the exit status 1; without clang the
# run is skipped with a message.
# More cores for one target: add -fork=N (libFuzzer runs N processes and goes on after a finding
# with -ignore_crashes=1).
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
targets=(nmea items coastline script drives program ais options commandline gpx sources webrequest webkeys)
if [ $# -lt 2 ]; then
  echo "usage: tools/fuzz.sh TARGET|all SECONDS [libFuzzer options]   (targets: ${targets[*]})" >&2
  exit 2
fi
target=$1 seconds=$2
shift 2
case " ${targets[*]} all " in *" $target "*) ;; *) echo "tools/fuzz.sh: no fuzz target '$target' (${targets[*]})" >&2; exit 2 ;; esac

if ! command -v clang++ >/dev/null 2>&1 ||
   ! ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1; then
  echo "skipped: fuzzing needs clang and libFuzzer (Debian packages clang-14 and libclang-rt-14-dev)"
  exit 0
fi

build=$top/build-fuzz
work=$build/fuzz
CXX=clang++ cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNAVIGATOR_FUZZ=ON >/dev/null
if [ "$target" = all ]; then
  cmake --build "$build" -j "$(nproc)" --target "${targets[@]/#/fuzz_}" >/dev/null
else
  cmake --build "$build" -j "$(nproc)" --target "fuzz_$target" >/dev/null
fi

# The seeds of a target, made afresh from the tree (the recorded logs of tests/data/nmea among them).
seed() {
  local name=$1 seeds=$work/seeds/$1 file i=0
  rm -rf "$seeds"
  mkdir -p "$seeds"
  case $name in
  nmea)
    # Slices of every log, each read by both rules (the first byte chooses).
    for file in "$top"/tests/data/nmea/*.{log,nmea,txt} "$top"/tests/scenarios/*/*.nmea; do
      [ -f "$file" ] || continue
      case $file in */SOURCES.md) continue ;; esac
      for offset in 0 20000 200000; do
        i=$((i + 1))
        { printf '\0'; tail -c +$((offset + 1)) "$file" | head -c 3000; } >"$seeds/log$i"
        { printf '\1'; tail -c +$((offset + 1)) "$file" | head -c 3000; } >"$seeds/any$i"
      done
    done ;;
  items)
    for file in "$top"/data/A/KANKYO.DAT "$top"/data/B/MAPINX.DAT "$top"/tests/scenarios/drives/*/* \
                "$top"/tests/scenarios/*/expected/*; do
      [ -f "$file" ] || continue
      case $file in *.HEX) continue ;; esac
      i=$((i + 1))
      { printf '\0'; head -c 4000 "$file"; } >"$seeds/items$i"
      { printf '\1'; head -c 4000 "$file"; } >"$seeds/lines$i"
    done ;;
  coastline)
    # The view: centre longitude and latitude (seconds of arc, 4 bytes little-endian each) and a
    # span; Osaka Bay at 50 km, then the sample and test coastlines.
    for file in "$top"/data/A/MAP.HEX "$top"/tests/scenarios/drives/*/MAP.HEX; do
      i=$((i + 1))
      { printf '\xb4\x71\x07\x00\x80\xe7\x01\x00\x05'; head -c 6000 "$file"; } >"$seeds/coast$i"
    done ;;
  script | program)
    for file in "$top"/tests/scenarios/*/*.nav; do
      i=$((i + 1))
      cp "$file" "$seeds/scenario$i.nav"
    done ;;
  ais)
    # Runs of the AIS sentences of every log in the tree that has them, and of made ones, with
    # own-ship fixes between.
    for file in "$top"/tests/data/nmea/*.{log,nmea,txt}; do
      [ -f "$file" ] || continue
      grep -aq 'VD[MO],' "$file" || continue
      for offset in 1 500 5000; do
        i=$((i + 1))
        { echo '#50.5 3.2 6.5 270'; grep -a 'VD[MO],' "$file" | tail -n +$offset | head -n 60; } >"$seeds/ais$i"
      done
    done
    if command -v python3 >/dev/null; then
      python3 "$top/tests/logs/made_ais.py" 200 >"$work/made_ais.nmea"
      for offset in 1 100 200 300; do
        i=$((i + 1))
        { echo '#-33.8 151.3 12 45'; tail -n +$offset "$work/made_ais.nmea" | head -n 60; } >"$seeds/ais$i"
      done
    fi ;;
  webrequest)
    # Requests of the page, the keys and the screen, and ones the door refuses.
    local host='Host: 127.0.0.1:8080\r\n'
    printf "GET / HTTP/1.1\r\n$host\r\n" >"$seeds/page"
    printf "GET /page.js HTTP/1.0\r\n${host}Accept: */*\r\n\r\n" >"$seeds/script"
    printf "GET /screen HTTP/1.1\r\nHost: boat.local:8080\r\n\r\n" >"$seeds/screen"
    printf "POST /key HTTP/1.1\r\n${host}Authorization: Bearer fuzz-token-0123456789\r\nContent-Length: 2\r\n\r\nF1" >"$seeds/key"
    printf "POST /key HTTP/1.1\r\n${host}Transfer-Encoding: chunked\r\n\r\n2\r\nF1\r\n0\r\n\r\n" >"$seeds/chunked"
    printf "GET /key HTTP/1.1\r\n${host}X: a\r\n b\r\n\r\n" >"$seeds/folded"
    printf "HEAD /favicon.ico HTTP/1.1\r\nHost: localhost:8080\r\nContent-Length: 0\r\n\r\n" >"$seeds/icon" ;;
  webkeys)
    printf '\0Bearer fuzz-token-0123456789' >"$seeds/bearer"
    printf '\1RETURN' >"$seeds/key"
    printf '\2fuzz-token-0123456789\r\nmore\n' >"$seeds/file"
    printf '\3[::1]:8080' >"$seeds/address"
    printf '\4boat.local,192.168.1.20,[fe80::1]' >"$seeds/hosts"
    printf '\5192.168.1.20:8080' >"$seeds/host"
    printf '\6POST /key HTTP/1.1\r\nHost: boat.local:8080\r\nContent-Length: 3\r\n\r\nF10' >"$seeds/request"
    printf '\7\1\1\1\1\1\1\1\1\1\1\1\1\377\377\377\377\1\1' >"$seeds/pace" ;;
  drives)
    printf '\x06DIR A:D* > A:TEMPF\n\x03A:TEMPF\n' >"$seeds/dir"
    printf '\x08MAPCPY.BAT COPY B:OSAKA.HEX A:MAP.HEX|IF EXIST A:MAP.HEX GOTO DONE|ECHO none|PAUSE|:DONE\n\x07A:MAP.HEX\n' >"$seeds/batch"
    printf '\x01D261219 1,2\r\n\x02D261219 3,4\r\n\x04D261219 DTITLE\n\x05a:dtitle\n\x03DTITLE\n' >"$seeds/files"
    printf '\x00D\xed\x40\n\x00SP261219.\x87\x90\n\x00B:..\\\\X\n\x00A:CON\n' >"$seeds/names" ;;
  options)
    printf '# the boat\ngps = /dev/ttyUSB0\nnmea = any\npalette = night\nscale = 2\n' >"$seeds/boat"
    printf '  demo = yes\n\tlimit = 0.5\n; old\n[boat]\nx\n' >"$seeds/odd"
    printf 'scale = 9\ndemo = maybe\nconfig = x\nhelp = on\n--gps = sim\n' >"$seeds/mistakes"
    printf 'gps = sim\r\nscale=3 ; inline\r\n\xef\xbb\xbfdemo = no\n' >"$seeds/ends" ;;
  commandline)
    printf -- '--gps\0sim\0--demo\0--slot=3\0FILE.gpx' >"$seeds/line"
    printf -- '--gps\0--demo\0--\0-h\0-\0--slot\00x10' >"$seeds/mistakes"
    printf -- '--config=a.conf\0--help\0--slot\01e1\0--demo=yes' >"$seeds/more" ;;
  gpx)
    local head='<?xml version="1.0" encoding="UTF-8"?>'
    printf '%s<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><metadata><name>Doc</name></metadata><rte><name>Kobe &amp; back</name><rtept lat="34.5" lon="135.25"/><rtept lat="-0.0002778" lon="-135.0001389"/></rte></gpx>' "$head" >"$seeds/route"
    printf '%s<gpx><rte/><wpt lat="1" lon="2"><name>a</name></wpt><wpt lat="3" lon="4"/><trk><name>T</name><trkseg><trkpt lat="1" lon="1"/></trkseg><trkseg/></trk></gpx>' "$head" >"$seeds/points"
    printf '<!DOCTYPE gpx [<!ENTITY a "aaaa">]><gpx><rte><name>&a;&a;</name><rtept lat="1" lon="2"/></rte></gpx>' >"$seeds/doctype"
    printf '<gpx><wpt lat=" +90.000" lon="-180"/><wpt lat="1e3" lon="0x10"/></gpx>' >"$seeds/numbers" ;;
  sources)
    # Slices of the logs in pieces, as each kind of source (the first byte) would receive them,
    # and gpsd's JSON among its NMEA.
    python3 - "$seeds" "$top"/tests/data/nmea/*.{log,nmea,txt} <<'EOF'
import sys
seeds, logs = sys.argv[1], sys.argv[2:]
for n, log in enumerate(logs):
    data = open(log, "rb").read()[:3000]
    for kind in range(3):
        out = bytearray([kind])
        for at in range(0, len(data), 200):
            piece = data[at:at + 200]
            out += bytes([len(piece)]) + piece
        open("%s/log%d-%d" % (seeds, n, kind), "wb").write(out)
json = b'{"class":"VERSION","release":"3.22"}\r\n$GPRMC,1*00\r\n{"class":"TPV"}\r'
open(seeds + "/gpsd", "wb").write(bytes([1, len(json)]) + json + bytes([255, 20]) + b"x" * 1535)
EOF
    ;;
  esac
  # Inputs kept in the tree (tests/fuzz/kept/TARGET/), such as the ones of a finding under study.
  if [ -d "$top/tests/fuzz/kept/$name" ]; then cp "$top/tests/fuzz/kept/$name"/* "$seeds/"; fi
}

# The findings of a target that are kept in build-fuzz/fuzz/findings/, one a line.
findings() { ls "$work/findings" 2>/dev/null | grep -E "^$1-(crash|leak|oom|timeout)-" || true; }

# Runs one target; prints its executions and whether it found anything.
run() {
  local name=$1 log=$work/logs/$1.log status=0
  shift
  seed "$name"
  mkdir -p "$work/corpus/$name" "$work/findings" "$work/logs"
  # With -fork and -ignore_crashes=1 libFuzzer goes on after a finding and ends with status 0:
  # what it found is told by the files it leaves (slow inputs are not findings).
  local before after
  before=$(findings "$name")
  "$build/tests/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 -close_fd_mask=3 \
      -artifact_prefix="$work/findings/$name-" "$@" "$work/corpus/$name" "$work/seeds/$name" >"$log" 2>&1 || status=$?
  after=$(findings "$name")
  [ "$status" != 0 ] || [ "$after" = "$before" ] || status=1
  local runs took
  runs=$(sed -n 's/^Done \([0-9]*\) runs.*/\1/p' "$log" | tail -n 1)
  # -runs=N may end the run before its time.
  took=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -n 1)
  [ -n "$runs" ] || runs=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
  if [ "$status" = 0 ]; then
    echo "fuzz $name: ${runs:-0} executions in ${took:-$seconds} s, no finding"
  else
    echo "fuzz $name: FINDING after ${runs:-0} executions (status $status); see $log and $work/findings/"
    grep -m 3 -E 'ERROR|SUMMARY|runtime error' "$log" | sed 's/^/  /'
  fi
  return "$status"
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$top/tests/sanitizers/lsan.supp}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
if [ "$target" != all ]; then
  run "$target" "$@"
  exit
fi
pids=()
for name in "${targets[@]}"; do
  run "$name" "$@" &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=$((failed + 1)); done
echo "fuzz: $((${#targets[@]} - failed)) passed, $failed failed"
[ "$failed" = 0 ]

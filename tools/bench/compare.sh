#!/usr/bin/env bash
# The navigator beside general tools of the field, on this machine, in one run, as a table of
# figures and ratios:
#   - the title screen in a window under Xvfb: CPU share, pictures a second and peak RSS, beside a
#     bare SDL window (tools/bench/bare_window.cpp) that redraws the same boxes at the same rate;
#   - exec to window mapped (the X map event) and to first pixels, beside the same bare window,
#     paired runs, the median of the pairs' ratios;
#   - the first pictures of the screens of f3, f6 and f8, from the key's press;
#   - navigating at one fix a second through a real pseudo-terminal, fed a byte per write (a UART
#     with low latency) and a sentence per write (a USB receiver): CPU share and peak RSS beside
#     `gpsd -N` fed the same way in interleaved runs, also per fix shown, the fixes that reached the
#     screen and the time from a fix's last byte to the changed pixels (tools/bench/xprobe.cpp
#     watches the window); and beside the bare window made to read the same lines and show two
#     frames a fix, as the navigator's own-ship symbol does (it comes with a fix and goes before the
#     next): the least a window that shows every fix so costs;
#   - the headless replay of the first 200,000 lines of the recorded logs, and of their RMC lines
#     alone, beside `gpsdecode` on the same lines, paired runs, median and spread; peak RSS of a
#     replay of all the logs (14.6 MB);
#   - the coastline drawing: records read, dots drawn and time per drawing of the sample file and of
#     a file of a wider area that coastimport made from the same shoreline data, compared only when
#     they leave the same dots;
#   - the steering output (--nmea-out): the making of a fix's sentences to the first byte at the
#     first of 10 TCP clients (tools/bench/steering_bench.cpp, in one process), and navigating at
#     1 Hz in the window with a route in use (--nmea any), with and without --nmea-out tcp and 10 clients
#     reading it, paired runs: the CPU share each way, their difference, and the time from a
#     fix's end on the pty (the CR of its RMC, where the reader has the line) to the first byte of
#     its sentences at a client;
#   - the web page (--web): navigating at 1 Hz in the window (--nmea any) without --web and with it
#     and 5 viewers of the screen stream (tests/system/web_viewers.py), paired runs: the CPU share
#     each way and their difference, the pictures of a row that every fix changes each viewer saw,
#     and the time from the window's picture to its arrival at a viewer;
#   - the drives: start to the title screen (headless) with ten years of daily tracks and marks on
#     drive A: (tools/bench/track_years.py) beside an empty drive A:, paired runs
#     (tools/bench/paired_runs.py), wall and CPU time; the kernel's own part of listing the ten
#     years (the folder's names, the size and date of each track file); and the open of a file that
#     is not there on a drive of 10 files and of 10,000 (tools/bench/drive_bench.cpp);
#   - the AIS decode of the 20,579 AIS sentences of avnav__nmea-20130630.log (tests/probe/aisdecode,
#     into the target table and printed as JSON lines) beside `gpsdecode -u` on the same lines,
#     paired runs of ten decodes each, median and spread of the pairs' ratios; and the navigator in
#     its window with 2,000 live targets, 100 AIS sentences and a fix a second, with --ais beside
#     without it (the CPU share and peak RSS the targets add).
#   - the anchor watch (--anchor): navigating at 1 Hz in the window (--nmea any) without it and with
#     a watch standing (taken up from A:ANCHOR.DAT, a 1000 m circle round the fixes), paired runs:
#     the CPU share each way and their ratio. The watch's work at a fix does not grow with the
#     night (its fixes' dots are placed once each), so a short night stands for a long one.
# Both readers are measured where a receiver is read: the original one and `--nmea any`.
# A missing tool skips its part with a message. Takes about seven minutes (--quick: about three).
#
#   tools/bench/compare.sh [--quick] [BUILD_DIR]       (default build/, made by scripts/build.sh)
#
# BENCH_PARTS="window replay coastline ais steering web drives anchor" chooses the parts (all eight by default); the replay
# and the AIS decode read the recorded logs of tests/data/nmea. BENCH_PARTS=pty runs the window's
# pseudo-terminal rows alone.
# The anchors are installed by `scripts/deps.sh --bench`.
set -u
top=$(cd "$(dirname "$0")/../.." && pwd)
source_dir=$top
runs=5 title_runs=5 title_seconds=20 startup_pairs=11 pty_pairs=3 fixes=30 steering_pairs=5 steering_fixes=60 web_pairs=5 web_fixes=40 anchor_pairs=5 anchor_fixes=40
if [ "${1:-}" = "--quick" ]; then
  runs=3 title_runs=1 title_seconds=8 startup_pairs=5 pty_pairs=1 fixes=15 steering_pairs=1 steering_fixes=20 web_pairs=3 web_fixes=20 anchor_pairs=3 anchor_fixes=20
  shift
fi
build=${1:-$top/build}
navigator=$build/navigator
nmea_dir=$top/tests/data/nmea

work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
table=$work/table
: >"$table"

say() { echo "compare: $*" >&2; }
have() { command -v "$1" >/dev/null 2>&1; }
# row FIGURE NAVIGATOR ANCHOR RATIO
row() { printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4" >>"$table"; }
value() { sed -n "s/^$1=//p" "$2" | head -n 1; }
# Median, lowest and highest of the numbers on standard input.
stats() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "- - -"; exit }
  m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'; }
median() { stats | cut -d' ' -f1; }
# The median, lowest and highest ratio of stats' line on standard input, as a table's ratio.
ratio_spread() { awk '{ printf "%.2fx (pairs %.2f-%.2f)", $1, $2, $3 }'; }
percent() { awk -v s="$1" 'BEGIN { printf "%.3f %%", s * 100 }'; }
# The runs of pair I in their order: as given on odd pairs, turned about on even ones, so that no
# run always comes first (a warm cache or a busy moment weighs on both alike).
turns() { local i=$1; shift; if [ $((i % 2)) -eq 0 ]; then printf '%s\n' "$@" | tac | tr '\n' ' '; else echo "$@"; fi; }
# The rise of CPU from each pair's run without to its run with (files of shares of a core, a line a
# run), kept in RISE_FILE, told as its median and spread.
rise_of_pairs() {  # WITH_FILE WITHOUT_FILE RISE_FILE
  paste "$1" "$2" | awk '{ print ($1 - $2) * 100 }' >"$3"
  stats <"$3" | awk '{ printf "rise %.3f %% of a core (pairs %.3f to %.3f)", $1, $2, $3 }'
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f MiB", k / 1024 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2fx", a / b; else print "-" }'; }
now_ns() { date +%s%N; }
# The median, lowest and highest of the ratios A/B of the pairs' FIGURE: A in $work/NAME_A.I, B in
# $work/NAME_B.I, for I of 1..PAIRS.
pair_ratios_of() {
  local i
  for i in $(seq "$4"); do
    awk -v a="$(value "$3" "$work/$1.$i")" -v b="$(value "$3" "$work/$2.$i" 2>/dev/null)" \
      'BEGIN { if (a != "" && b > 0) print a / b }'
  done | stats
}
# The same for the pairs $work/NAMEI.nav and $work/NAMEI.bare.
pair_ratios() {
  local i
  for i in $(seq "$3"); do
    awk -v a="$(value "$2" "$work/$1$i.nav")" -v b="$(value "$2" "$work/$1$i.bare")" \
      'BEGIN { if (a != "" && b > 0) print a / b }'
  done | stats
}

[ -x "$navigator" ] || { say "$navigator not found; build first (scripts/build.sh)"; exit 1; }
# Xvfb, and fresh drives: make_drives NAME makes $work/NAME/A and B anew at every call.
. "$top/tests/system/xvfb.inc"
# probe NAME: CMake builds the probe in the build folder and $work/NAME leads to it; a probe that
# does not build (its libraries are missing: scripts/deps.sh --bench) says why and fails.
probe() {
  [ -x "$work/$1" ] && return
  if cmake --build "$build" --target "$1" >"$work/cc.log" 2>&1 && [ -x "$build/tools/bench/$1" ]; then
    ln -s "$(realpath "$build/tools/bench/$1")" "$work/$1"
  else
    say "the probe $1 does not build:"
    grep -m 5 -i 'error' "$work/cc.log" >&2
    return 1
  fi
}

# --- the window: title screen, start-up, navigating through a pseudo-terminal.
window_part() {
  for tool in Xvfb xdotool; do
    have "$tool" || { say "skipped the window figures: $tool is not installed"; return; }
  done
  probe xprobe && probe bare_window || { say "skipped the window figures"; return; }
  start_xvfb

  say "title screen: $title_runs paired runs of $title_seconds s, navigator and bare SDL window"
  local i
  for i in $(seq "$title_runs"); do
    make_drives title
    "$work/xprobe" window 5 "$title_seconds" -- "$navigator" --gps sim --drive-a "$work/title/A" \
      --drive-b "$work/title/B" >"$work/title$i.nav"
    local size rate frame
    size=$(value window_size "$work/title$i.nav")
    rate=$(value frames_per_second "$work/title$i.nav")
    frame=$(value commonest_frame "$work/title$i.nav")
    "$work/xprobe" window 5 "$title_seconds" -- "$work/bare_window" "${size%x*}" "${size#*x}" "${rate:-10}" \
      "${frame:-0,0,16,16}" >"$work/title$i.bare"
  done
  local nav bare
  nav=$(cat "$work"/title*.nav | sed -n 's/^cpu_share=//p' | median)
  bare=$(cat "$work"/title*.bare | sed -n 's/^cpu_share=//p' | median)
  row "CPU, title screen in a window under Xvfb ($(value frames_per_second "$work/title1.nav") pictures/s, boxes $(value commonest_frame "$work/title1.nav")); the bare window is a plain SDL_WaitEventTimeout loop that makes more system calls: the navigator's own figure is the one to keep low" \
    "$(percent "$nav") of a core" "bare SDL window, same boxes and rate: $(percent "$bare")" \
    "$(pair_ratios title cpu_share "$title_runs" | ratio_spread)"
  local rss_title
  rss_title=$(cat "$work"/title*.nav | sed -n 's/^peak_rss_kib=//p' | median)
  row "peak RSS, title screen" "$(mib "$rss_title")" \
    "bare SDL window: $(mib "$(cat "$work"/title*.bare | sed -n 's/^peak_rss_kib=//p' | median)")" \
    "$(ratio "$rss_title" "$(cat "$work"/title*.bare | sed -n 's/^peak_rss_kib=//p' | median)")"

  # The start-up in short runs of its own, the bare window right after each navigator run (or
  # before it, every other pair), so that the two of a pair see the same machine.
  say "start-up: $startup_pairs paired runs, navigator and bare SDL window"
  for i in $(seq "$startup_pairs"); do
    local order
    order=$(turns "$i" nav bare)
    for program in $order; do
      if [ "$program" = nav ]; then
        make_drives start
        "$work/xprobe" window 0 0.5 -- "$navigator" --gps sim --drive-a "$work/start/A" --drive-b "$work/start/B" \
          >"$work/start$i.nav"
      else
        "$work/xprobe" window 0 0.5 -- "$work/bare_window" "${size%x*}" "${size#*x}" "${rate:-10}" \
          "${frame:-0,0,16,16}" >"$work/start$i.bare"
      fi
    done
  done
  row "exec to window mapped / first pixels (medians of $startup_pairs paired runs; ratio: the median of the pairs' ratios, their spread)" \
    "$(cat "$work"/start*.nav | sed -n 's/^mapped_ms=//p' | median) ms / $(cat "$work"/start*.nav | sed -n 's/^first_pixels_ms=//p' | median) ms" \
    "bare SDL window: $(cat "$work"/start*.bare | sed -n 's/^mapped_ms=//p' | median) ms / $(cat "$work"/start*.bare | sed -n 's/^first_pixels_ms=//p' | median) ms" \
    "$(pair_ratios start mapped_ms "$startup_pairs" | ratio_spread) / $(pair_ratios start first_pixels_ms "$startup_pairs" | ratio_spread)"

  # The first pictures of screens whose glyphs are drawn for the first time: f3's destinations,
  # f6's tracks and f8's settings, each pressed once while navigating, in runs of their own.
  say "the first pictures of the screens of f3, f6 and f8, $runs runs each"
  local key
  for key in F3 F6 F8; do
    for i in $(seq "$runs"); do
      make_drives keys
      "$work/xprobe" keys 3 --keys "Down Return" --probe "$key" -- "$navigator" --gps sim --drive-a "$work/keys/A" \
        --drive-b "$work/keys/B" >"$work/keys.$key.$i"
    done
    row "$key pressed while navigating, first use of its screen: to the first changed pixels / to the last change before a quiet half second (medians of $runs runs)" \
      "$(cat "$work"/keys.$key.* | sed -n "s/^key_${key}_1_first_ms=//p" | median) ms / $(cat "$work"/keys.$key.* |
        sed -n "s/^key_${key}_1_settled_ms=//p" | median | awk '{ if ($1 >= 5000) print "still changing after 5 s"; else print $1 " ms" }')" "-" "-"
  done

  pty_rows
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

# --- navigating through a pseudo-terminal beside gpsd -N and the bare window, both feeds and both readers (a part of
# the window's, and a part of its own to run alone).
pty_part() {
  for tool in Xvfb xdotool; do
    have "$tool" || { say "skipped the pseudo-terminal figures: $tool is not installed"; return; }
  done
  probe xprobe && probe bare_window || { say "skipped the pseudo-terminal figures"; return; }
  start_xvfb
  pty_rows
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

pty_rows() {
  local gpsd_port=29471 i
  have gpsd || say "gpsd is not installed: the pseudo-terminal runs have no anchor"
  local writes reader
  for writes in bytes sentences; do
    local fed="a byte per write"
    [ "$writes" = sentences ] && fed="a sentence per write"
    say "navigating, $fed: $pty_pairs interleaved runs of $fixes fixes at 1 Hz through a pseudo-terminal, both readers, gpsd -N and the bare window"
    for i in $(seq "$pty_pairs"); do
      local order
      order=$(turns "$i" original any gpsd bare)
      for reader in $order; do
        if [ "$reader" = gpsd ]; then
          have gpsd || continue
          "$work/xprobe" feed 8 "$fixes" --writes "$writes" -- gpsd -N -n -b -S "$gpsd_port" -F "$work/gpsd.sock" @PTY@ \
            >"$work/pty.gpsd.$writes.$i"
          continue
        fi
        if [ "$reader" = bare ]; then
          # The window of the navigator's size here (640 x 400 at twice the size), its boxes where
          # a fix changes the navigator's: the own-ship symbol and the position rows; shown at each
          # $GPRMC and cleared 0.9 s after it, when the navigator takes its symbol away.
          "$work/xprobe" feed 8 "$fixes" --writes "$writes" -- "$work/bare_window" --pty @PTY@ 0.9 1280 800 \
            "430,270,100,100;1120,128,160,64" >"$work/pty.bare.$writes.$i"
          continue
        fi
        local options=()
        [ "$reader" = any ] && options=(--nmea any)
        make_drives pty
        "$work/xprobe" pty 8 "$fixes" --keys "Down Return" --writes "$writes" -- "$navigator" --gps @PTY@ \
          "${options[@]}" --drive-a "$work/pty/A" --drive-b "$work/pty/B" >"$work/pty.$reader.$writes.$i"
      done
    done
    local gpsd_cpu=
    have gpsd && gpsd_cpu=$(cat "$work"/pty.gpsd.$writes.* | sed -n 's/^cpu_share=//p' | stats)
    for reader in original any; do
      local label="original reader"
      [ "$reader" = any ] && label="reader --nmea any"
      local cpu shown
      cpu=$(cat "$work"/pty.$reader.$writes.* | sed -n 's/^cpu_share=//p' | stats)
      # The share of the fixes sent that reached the screen, over all the runs.
      shown=$(cat "$work"/pty.$reader.$writes.* | awk -F= '$1 == "fixes_on_screen" { s += $2 } $1 == "fixes_sent" { n += $2 }
        END { if (n > 0) print s / n; else print 0 }')
      local anchor_text="no anchor (gpsd is not installed)" ratio_text="-" per_fix_anchor="-" per_fix_ratio="-"
      if [ -n "$gpsd_cpu" ]; then
        anchor_text=$(echo "$gpsd_cpu" | awk '{ printf "gpsd -N: %.3f %% (%.3f-%.3f)", $1 * 100, $2 * 100, $3 * 100 }')
        ratio_text="$(pair_ratios_of "pty.$reader.$writes" "pty.gpsd.$writes" cpu_share "$pty_pairs" | ratio_spread)"
        per_fix_anchor=$(echo "$gpsd_cpu" | awk '{ printf "gpsd -N, every fix: %.3f %%", $1 * 100 }')
        per_fix_ratio=$(echo "$cpu $gpsd_cpu" | awk -v s="$shown" '{ if (s > 0 && $4 > 0) printf "%.2fx", $1 / s / $4; else print "-" }')
      fi
      row "CPU, navigating at 1 Hz through a pty fed $fed, $label (median of $pty_pairs runs interleaved with gpsd's, lowest-highest)" \
        "$(echo "$cpu" | awk '{ printf "%.3f %% (%.3f-%.3f)", $1 * 100, $2 * 100, $3 * 100 }')" "$anchor_text" "$ratio_text"
      row "CPU per fix shown, fed $fed, $label (its CPU over the share of fixes it shows)" \
        "$(echo "$cpu" | awk -v s="$shown" '{ if (s > 0) printf "%.3f %% (%.0f %% of the fixes shown)", $1 / s * 100, s * 100; else print "-" }')" \
        "$per_fix_anchor" "$per_fix_ratio"
      row "last pty byte of a fix to changed pixels, fed $fed, $label (median; latest; below 0: shown before the line's last bytes)" \
        "$(cat "$work"/pty.$reader.$writes.* | sed -n 's/^latency_median_ms=//p' | median) ms; $(cat "$work"/pty.$reader.$writes.* | sed -n 's/^latency_max_ms=//p' | sort -g | tail -n 1) ms" "-" "-"
      row "CPU, navigating fed $fed, $label, against the bare window fed the same (medians of the same $pty_pairs interleaved runs; the pairs' ratios)" \
        "$(echo "$cpu" | awk '{ printf "%.3f %%", $1 * 100 }')" \
        "bare window: $(cat "$work"/pty.bare.$writes.* | sed -n 's/^cpu_share=//p' | median | awk '{ printf "%.3f %%", $1 * 100 }')" \
        "$(pair_ratios_of "pty.$reader.$writes" "pty.bare.$writes" cpu_share "$pty_pairs" | ratio_spread)"
      row "peak RSS, navigating, fed $fed, $label" "$(mib "$(cat "$work"/pty.$reader.$writes.* | sed -n 's/^peak_rss_kib=//p' | median)")" \
        "gpsd -N: $(mib "$(cat "$work"/pty.gpsd.$writes.* 2>/dev/null | sed -n 's/^peak_rss_kib=//p' | median)")" \
        "$(ratio "$(cat "$work"/pty.$reader.$writes.* | sed -n 's/^peak_rss_kib=//p' | median)" "$(cat "$work"/pty.gpsd.$writes.* 2>/dev/null | sed -n 's/^peak_rss_kib=//p' | median)")"
    done
    local bare_cpu bare_ratio="-" bare_anchor="no anchor (gpsd is not installed)"
    bare_cpu=$(cat "$work"/pty.bare.$writes.* | sed -n 's/^cpu_share=//p' | stats)
    if [ -n "$gpsd_cpu" ]; then
      bare_anchor=$(echo "$gpsd_cpu" | awk '{ printf "gpsd -N: %.3f %%", $1 * 100 }')
      bare_ratio="$(pair_ratios_of "pty.bare.$writes" "pty.gpsd.$writes" cpu_share "$pty_pairs" | ratio_spread)"
    fi
    row "CPU, the bare window fed $fed: it reads the lines and shows two frames a fix (boxes at each \$GPRMC, cleared 0.9 s later), the least a window that shows every fix so costs (median of $pty_pairs runs)" \
      "$(echo "$bare_cpu" | awk '{ printf "%.3f %% (%.3f-%.3f)", $1 * 100, $2 * 100, $3 * 100 }')" "$bare_anchor" "$bare_ratio"
  done
}

# --- the headless replay.
replay_part() {
  [ -d "$nmea_dir" ] || { say "skipped the replay: no recorded logs in $nmea_dir"; return; }
  local logs=("$nmea_dir"/*.nmea "$nmea_dir"/*.log "$nmea_dir"/*.txt)
  cat $(printf '%s\n' "${logs[@]}" | sort) >"$work/all.nmea"
  head -n 200000 "$work/all.nmea" >"$work/lines.nmea"
  # The replay runs until the log has been sent (480 bytes a virtual second) and a little more.
  replay_script() {
    printf 'key DOWN RETURN\nrun %d\ndump-state %s\n' $(($(stat -c %s "$1") / 480 + 30)) "$2" >"$3"
  }
  # The RMC lines alone, where the navigator and gpsdecode do the same work a fix (the original
  # reader, which takes an RMB line as its cue, shows no fix from them).
  grep -a 'RMC,' "$work/lines.nmea" >"$work/rmc.nmea"
  replay_script "$work/lines.nmea" "$work/state.json" "$work/lines.nav"
  replay_script "$work/rmc.nmea" "$work/state-rmc.json" "$work/rmc.nav"
  replay_script "$work/all.nmea" "$work/state-all.json" "$work/all.nav"
  replay() {  # LOG SCRIPT READER-OPTIONS...
    local log=$1 script=$2
    shift 2
    make_drives replay
    "$navigator" --headless --script "$script" --gps "file:$log" "$@" --drive-a "$work/replay/A" \
      --drive-b "$work/replay/B" >/dev/null 2>&1
  }
  local have_gpsdecode=yes
  have gpsdecode || { have_gpsdecode=; say "gpsdecode is not installed: the replay has no anchor"; }
  local reader input
  for reader in original any; do
    local options=() label="original reader"
    [ "$reader" = any ] && options=(--nmea any) label="reader --nmea any"
    for input in lines rmc; do
      local what="200,000 lines" state=$work/state.json
      [ "$input" = rmc ] && what="their $(wc -l <"$work/rmc.nmea") RMC lines alone" state=$work/state-rmc.json
      say "replay, $label: $runs paired runs of $what beside gpsdecode"
      : >"$work/nav.times"
      : >"$work/gpsdecode.times"
      local i start
      for i in $(seq "$runs"); do
        # Paired runs, the order swapped every time, so that neither always runs on a warm cache.
        local order
        order=$(turns "$i" nav gpsdecode)
        for program in $order; do
          start=$(now_ns)
          if [ "$program" = nav ]; then
            replay "$work/$input.nmea" "$work/$input.nav" "${options[@]}"
            echo $(($(now_ns) - start)) >>"$work/nav.times"
          elif [ -n "$have_gpsdecode" ]; then
            gpsdecode <"$work/$input.nmea" >/dev/null 2>&1
            echo $(($(now_ns) - start)) >>"$work/gpsdecode.times"
          fi
        done
    done
    local fixes_seen nav_stats gd_stats
    fixes_seen=$(sed -n 's/.*"fixCount": *\([0-9]*\).*/\1/p' "$state")
    read -r nav_med nav_low nav_high < <(awk '{ print $1 / 1e9 }' "$work/nav.times" | stats)
    nav_stats=$(printf '%.3f s (%.3f-%.3f), %s fixes' "$nav_med" "$nav_low" "$nav_high" "$fixes_seen")
    gd_stats=-
    local speed=-
    if [ -n "$have_gpsdecode" ]; then
      read -r gd_med gd_low gd_high < <(awk '{ print $1 / 1e9 }' "$work/gpsdecode.times" | stats)
      gd_stats=$(printf 'gpsdecode, which decodes every sentence and prints it as JSON: %.3f s (%.3f-%.3f)' "$gd_med" "$gd_low" "$gd_high")
      speed="navigator $(paste "$work/gpsdecode.times" "$work/nav.times" | awk '{ print $1 / $2 }' | stats |
        awk '{ printf "%.2fx as fast (pairs %.2f-%.2f)", $1, $2, $3 }')"
    fi
    row "headless replay, $what, wall, $label (median, lowest-highest)" "$nav_stats" "$gd_stats" "$speed"
    done
    local rss gd_rss=
    make_drives replay
    /usr/bin/time -o "$work/rss" -f '%M' "$navigator" --headless --script "$work/all.nav" --gps "file:$work/all.nmea" \
      "${options[@]}" --drive-a "$work/replay/A" --drive-b "$work/replay/B" >/dev/null 2>&1
    rss=$(tail -n 1 "$work/rss")
    if [ -n "$have_gpsdecode" ]; then
      /usr/bin/time -o "$work/rss" -f '%M' gpsdecode <"$work/all.nmea" >/dev/null 2>&1
      gd_rss=$(tail -n 1 "$work/rss")
    fi
    row "peak RSS, replay of all logs ($(stat -c %s "$work/all.nmea") bytes), $label, $(sed -n 's/.*"fixCount": *\([0-9]*\).*/\1/p' "$work/state-all.json") fixes" \
      "$(mib "$rss")" "gpsdecode: ${gd_rss:+$(mib "$gd_rss")}" "${gd_rss:+$(ratio "$rss" "$gd_rss")}"
  done
}

# --- the coastline drawing.
coastline_part() {
  have gmt || { say "skipped the coastline: gmt is not installed"; return; }
  probe coastline_bench || { say "skipped the coastline"; return; }
  # The sample Osaka Bay file, and the coast from Shikoku to Ise Bay from the same data (GSHHG at
  # high resolution), which coastimport splits into files that draw whole.
  say "coastline: importing 133-137.5 E, 33-35.5 N at high resolution"
  mkdir -p "$work/wide"
  (cd "$work" && gmt coast -R133/137.5/33/35.5 -Dh -W -M) >"$work/wide.txt"
  "$build/coastimport" -R 133/137.5/33/35.5 -o "$work/wide/W.HEX" "$work/wide.txt" 2>"$work/wide.log"
  # The view: span 5 km centred on the middle of the part that holds Osaka Bay's east shore
  # at 34.60 N, 135.40 E, if that part is wide enough for it, else the part's own size.
  local part
  part=$(sed -n 's/^coastimport: wrote \([^:]*\): .* area \([0-9.]*\)\/\([0-9.]*\)\/\([0-9.]*\)\/\([0-9.]*\);.*/\1 \2 \3 \4 \5/p' \
    "$work/wide.log" | awk '$2 <= 135.40 && 135.40 <= $3 && $4 <= 34.60 && 34.60 <= $5' | head -n 1)
  read -r file west east south north <<<"$part"
  [ -n "${file:-}" ] || { say "skipped the coastline: no part of the import holds Osaka Bay"; return; }
  local lon lat span
  lon=$(awk -v a="$west" -v b="$east" 'BEGIN { printf "%d", (a + b) / 2 * 3600 }')
  lat=$(awk -v a="$south" -v b="$north" 'BEGIN { printf "%d", (a + b) / 2 * 3600 }')
  # The window (span km tall, 1.25 span wide) inside the part and inside the sample's area.
  span=$(awk -v w="$west" -v e="$east" -v s="$south" -v n="$north" 'BEGIN {
    h = (n - s) * 111; x = (e - w) * 111 / 1.25; v = int((h < x ? h : x) * 0.9)
    if (v < 1) v = 1; if (v > 20) v = 20; print v }')
  "$work/coastline_bench" "$lon" "$lat" "$span" "$top/data/B/OSAKA.HEX" "$file" >"$work/coast.out"
  local sample wide
  sample=$(sed -n 1p "$work/coast.out")
  wide=$(sed -n 2p "$work/coast.out")
  field() { echo "$2" | tr ' ' '\n' | sed -n "s/^$1=//p"; }
  local compared="not the same dots: not compared"
  [ "$(field same_dots_as_first "$wide")" = yes ] &&
    compared=$(ratio "$(field median_us "$sample")" "$(field median_us "$wide")")
  row "coastline drawing at span $span km on $(awk -v a="$lat" -v b="$lon" 'BEGIN { printf "%.3f N %.3f E", a / 3600, b / 3600 }') (records read, dots, time per drawing)" \
    "sample OSAKA.HEX ($(field records_in_file "$sample") records): $(field records_read "$sample") read, $(field dots "$sample") dots, $(field median_us "$sample") us" \
    "part $(basename "$file") of $(grep -c ' wrote ' "$work/wide.log") made of the wider area ($(field records_in_file "$wide") records): $(field records_read "$wide") read, $(field dots "$wide") dots, $(field median_us "$wide") us" \
    "$compared"
}

# --- the steering output.
free_tcp_port() { python3 -c "import socket; s = socket.socket(); s.bind(('127.0.0.1', 0)); print(s.getsockname()[1])"; }

steering_part() {
  if probe steering_bench; then
    say "steering output: a fix's sentences to 10 TCP clients, 1000 times"
    "$work/steering_bench" 10 1000 "$(free_tcp_port)" >"$work/steering.out"
    row "steering output: making a fix's sentences to their first byte at a TCP client, 10 clients (median; latest of 1000)" \
      "$(value first_byte_median_us "$work/steering.out") us; $(value first_byte_max_us "$work/steering.out") us" \
      "all 10 clients hold them: $(value all_clients_median_us "$work/steering.out") us" "-"
    row "steering output: processor time of a fix's sentences made and sent to 10 TCP clients (share of a core at 1 Hz)" \
      "$(value cpu_per_fix_us "$work/steering.out") us ($(percent "$(value cpu_share_at_1hz "$work/steering.out")"))" "-" "-"
  else
    say "skipped the steering output's own figure"
  fi
  for tool in Xvfb xdotool; do
    have "$tool" || { say "skipped the steering output in the window: $tool is not installed"; return; }
  done
  probe xprobe || { say "skipped the steering output in the window"; return; }
  start_xvfb
  # A route of one waypoint, 2,200 seconds of arc east of where the fixes sail and a mile north;
  # the reader of receivers of today, which takes every fix of a receiver reporting once a second.
  say "steering output: $steering_pairs paired runs of $steering_fixes fixes at 1 Hz with a route in use, without and with --nmea-out tcp and 10 clients"
  local i
  : >"$work/steering.without"
  : >"$work/steering.with"
  for i in $(seq "$steering_pairs"); do
    local order
    order=$(turns "$i" without with)
    for mode in $order; do
      make_drives steering
      printf '"BENCH        "\r\n490000,124890\r\n' >"$work/steering/A/MOKU1"
      local port options=() clients=()
      port=$(free_tcp_port)
      [ "$mode" = with ] && options=(--nmea-out "tcp:$port") clients=(--clients "10:$port")
      "$work/xprobe" pty 8 "$steering_fixes" --keys "Down Return F3 Return Return" "${clients[@]}" -- "$navigator" \
        --gps @PTY@ --nmea any "${options[@]}" --drive-a "$work/steering/A" --drive-b "$work/steering/B" >"$work/steering.$mode.$i"
      value cpu_share "$work/steering.$mode.$i" >>"$work/steering.$mode"
    done
  done
  # Each pair's difference, so that a pair sees the same load of the machine both ways.
  local without with
  without=$(median <"$work/steering.without")
  with=$(median <"$work/steering.with")
  row "CPU, navigating at 1 Hz with a route, reader --nmea any, with / without --nmea-out and 10 TCP clients (medians of $steering_pairs paired runs)" \
    "$(percent "$with") with" "$(percent "$without") without" \
    "$(rise_of_pairs "$work/steering.with" "$work/steering.without" "$work/steering.rise")"
  local last=$work/steering.with.$steering_pairs
  row "end of a fix on the pty (its RMC's CR) to the first byte of its sentences at a TCP client (median; latest)" \
    "$(value steering_latency_median_ms "$last") ms; $(value steering_latency_max_ms "$last") ms" \
    "$(value steering_fixes "$last") of $steering_fixes fixes' sentences, $(value steering_bytes "$last") bytes to 10 clients" "-"
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

# --- the web page.
web_part() {
  for tool in Xvfb xdotool; do
    have "$tool" || { say "skipped the web page: $tool is not installed"; return; }
  done
  probe xprobe || { say "skipped the web page"; return; }
  start_xvfb
  say "web page: $web_pairs paired runs of $web_fixes fixes at 1 Hz, without --web and with it and 5 viewers"
  local i mode
  : >"$work/web.without"
  : >"$work/web.with"
  for i in $(seq "$web_pairs"); do
    local order
    order=$(turns "$i" without with)
    for mode in $order; do
      make_drives web
      local port options=() viewers=
      port=$(free_tcp_port)
      if [ "$mode" = with ]; then
        options=(--web "127.0.0.1:$port")
        # The viewers look for the page until the navigator serves it, and watch the panel's row of
        # the longitude, which every fix changes.
        python3 "$top/tests/system/web_viewers.py" "$port" 5 $((web_fixes + 12)) --box 140x16+500+96 \
          >"$work/web.viewers.$i" 2>/dev/null &
        viewers=$!
      fi
      "$work/xprobe" pty 8 "$web_fixes" --keys "Down Return" -- "$navigator" --gps @PTY@ --nmea any "${options[@]}" \
        --drive-a "$work/web/A" --drive-b "$work/web/B" >"$work/web.$mode.$i" 2>/dev/null
      value cpu_share "$work/web.$mode.$i" >>"$work/web.$mode"
      [ -n "$viewers" ] && wait "$viewers"
    done
  done
  row "CPU, navigating at 1 Hz in the window, reader --nmea any, with --web and 5 viewers / without --web (medians of $web_pairs paired runs)" \
    "$(percent "$(median <"$work/web.with")") with" "$(percent "$(median <"$work/web.without")") without" \
    "$(rise_of_pairs "$work/web.with" "$work/web.without" "$work/web.rise")"
  # What the viewers of the last pair saw: the pictures of the longitude row (one a fix), and the
  # time from the window's picture being handed over to its arrival at a viewer.
  python3 - "$work/web.viewers.$web_pairs" "$web_fixes" >"$work/web.seen" <<'PY'
import json, statistics, sys
viewers = json.load(open(sys.argv[1]))["viewers"]
pictures = [len(v["digests"]) for v in viewers]
latencies = sorted(l for v in viewers for l in v["latencies_ms"][1:])
print("fewest=%d" % min(pictures))
print("latency_median_ms=%.1f" % statistics.median(latencies))
print("latency_max_ms=%.1f" % latencies[-1])
PY
  row "web page, 5 viewers: pictures of the panel's longitude row each saw (fewest of the 5); fixes sent" \
    "$(value fewest "$work/web.seen") pictures" "$web_fixes fixes" "-"
  row "web page: the window's picture handed over to its arrival at a viewer (median; latest)" \
    "$(value latency_median_ms "$work/web.seen") ms; $(value latency_max_ms "$work/web.seen") ms" "-" "-"
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

# --- the AIS targets: the decode, and the program under a load of targets.
ais_part() {
  ais_decode
  ais_load
}

ais_decode() {
  local log=$nmea_dir/avnav__nmea-20130630.log decoder=$build/tests/aisdecode
  [ -f "$log" ] || { say "skipped the AIS decode: no $log"; return; }
  [ -x "$decoder" ] || { say "skipped the AIS decode: $decoder missing (scripts/build.sh aisdecode)"; return; }
  have gpsdecode || { say "skipped the AIS decode: gpsdecode is not installed"; return; }
  grep -a 'VD[MO],' "$log" >"$work/ais.nmea"
  local sentences
  sentences=$(wc -l <"$work/ais.nmea")
  # Ten decodes a run, so that a run lasts long enough for the clock; the order of the two
  # swapped every pair, so that neither always runs on a warm cache.
  ten() { local i; for i in 1 2 3 4 5 6 7 8 9 10; do "$@" <"$work/ais.nmea" >/dev/null; done; }
  local mode
  for mode in table json; do
    local options=(--table) label="into the target table"
    [ "$mode" = json ] && options=() label="printed as JSON lines"
    say "AIS decode, $label: $runs paired runs of ten decodes of $sentences sentences beside gpsdecode -u"
    : >"$work/ais.pairs"
    : >"$work/ais.nav"
    : >"$work/ais.gpsdecode"
    local i start nav gd
    for i in $(seq "$runs"); do
      local order
      order=$(turns "$i" nav gpsdecode)
      for program in $order; do
        start=$(now_ns)
        if [ "$program" = nav ]; then
          ten "$decoder" "${options[@]}"
          nav=$(($(now_ns) - start))
        else
          ten gpsdecode -u
          gd=$(($(now_ns) - start))
        fi
      done
      echo "$nav" >>"$work/ais.nav"
      echo "$gd" >>"$work/ais.gpsdecode"
      awk -v a="$gd" -v b="$nav" 'BEGIN { print a / b }' >>"$work/ais.pairs"
    done
    row "AIS decode, $sentences sentences of avnav__nmea-20130630.log, $label (wall per decode, median)" \
      "$(awk '{ print $1 / 1e10 }' "$work/ais.nav" | median | awk '{ printf "%.1f ms", $1 * 1000 }')" \
      "gpsdecode -u: $(awk '{ print $1 / 1e10 }' "$work/ais.gpsdecode" | median | awk '{ printf "%.1f ms", $1 * 1000 }')" \
      "$(stats <"$work/ais.pairs" | awk '{ printf "navigator %.2fx as fast (pairs %.2f-%.2f)", $1, $2, $3 }')"
  done
}

# 2,000 live targets, 100 AIS sentences a second and a fix a second through a pseudo-terminal, the
# navigator in its window under Xvfb with --ais and without it in paired runs: the CPU share and
# the peak RSS that the targets add (tools/bench/ais_load.py feeds and measures).
ais_load() {
  for tool in Xvfb xdotool python3; do
    have "$tool" || { say "skipped the AIS load: $tool is not installed"; return; }
  done
  start_xvfb
  local pairs=3 seconds=30
  [ "$runs" -lt 5 ] && pairs=1 seconds=15
  say "AIS load: $pairs paired runs of $seconds s, 2,000 targets at 100 sentences a second, with and without --ais"
  local i mode
  for i in $(seq "$pairs"); do
    local order
    order=$(turns "$i" with without)
    for mode in $order; do
      make_drives load
      local options=()
      [ "$mode" = with ] && options=(--ais)
      python3 "$top/tools/bench/ais_load.py" "$navigator" "$work/load/A" "$work/load/B" "${options[@]}" \
        --measure "$seconds" >"$work/load.$mode.$i" 2>>"$work/load.log"
    done
  done
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
  local cpu_with cpu_without rss_with rss_without added
  cpu_with=$(cat "$work"/load.with.* | sed -n 's/^cpu_share=//p' | median)
  cpu_without=$(cat "$work"/load.without.* | sed -n 's/^cpu_share=//p' | median)
  rss_with=$(cat "$work"/load.with.* | sed -n 's/^peak_rss_kib=//p' | median)
  rss_without=$(cat "$work"/load.without.* | sed -n 's/^peak_rss_kib=//p' | median)
  added=$(for i in $(seq "$pairs"); do
    awk -v a="$(value cpu_share "$work/load.with.$i")" -v b="$(value cpu_share "$work/load.without.$i")" \
      'BEGIN { if (a != "" && b != "") print a - b }'
  done | stats)
  row "2,000 live targets, 100 AIS sentences/s and a fix/s, window under Xvfb, reader --nmea any: CPU and peak RSS with --ais" \
    "$(percent "${cpu_with:-0}") of a core, $(mib "${rss_with:-0}")" \
    "without --ais: $(percent "${cpu_without:-0}"), $(mib "${rss_without:-0}")" \
    "$(echo "$added" | awk '{ printf "+%.3f %% of a core (pairs %.3f-%.3f)", $1 * 100, $2 * 100, $3 * 100 }'), +$(mib $((rss_with - rss_without)))"
}

# --- the drives.
drives_part() {
  have python3 || { say "skipped the drives: python3 is not installed"; return; }
  say "drives: ten years of daily tracks and marks on drive A: (tools/bench/track_years.py)"
  make_drives empty
  make_drives years
  "$top/tools/bench/track_years.py" "$work/years/A" || { say "skipped the drives: track_years.py failed"; return; }
  # With an empty script the run ends as soon as the program waits on the title screen.
  : >"$work/title.script"
  # A start takes some 20 to 40 ms, and a busy machine moves single runs by half of that: many
  # pairs, the median of each pair's ratio, and the CPU time beside the wall time (it does not count
  # the waits for the disk nor the time another program held the core).
  local pairs=$((runs * 8 + 1))
  say "drives: $pairs paired runs of the start to the title screen, ten years of tracks and an empty drive"
  local start=("$navigator" --headless --script "$work/title.script")
  "$top/tools/bench/paired_runs.py" "$pairs" "$work/drives" \
    -- "${start[@]}" --drive-a "$work/years/A" --drive-b "$work/years/B" \
    -- "${start[@]}" --drive-a "$work/empty/A" --drive-b "$work/empty/B" || { say "skipped the drives: a start failed"; return; }
  local years_wall empty_wall years_cpu empty_cpu
  years_wall=$(awk '{ print $1 / 1e6 }' "$work/drives.a" | median)
  empty_wall=$(awk '{ print $1 / 1e6 }' "$work/drives.b" | median)
  years_cpu=$(awk '{ print $2 / 1e6 }' "$work/drives.a" | median)
  empty_cpu=$(awk '{ print $2 / 1e6 }' "$work/drives.b" | median)
  local files="$(ls "$work/years/A" | grep -c '^D') D and $(ls "$work/years/A" | grep -c '^SP') SP files of 1,440 records"
  row "start to the title screen, headless, wall (median of $pairs paired runs), ten years of tracks on drive A: ($files)" \
    "$(printf '%.1f ms' "$years_wall")" "empty drive A: $(printf '%.1f ms' "$empty_wall")" \
    "$(paste "$work/drives.a" "$work/drives.b" | awk '{ print $1 / $3 }' | stats | ratio_spread)"
  row "start to the title screen, headless, CPU (user + system, median of the same $pairs pairs), ten years of tracks" \
    "$(printf '%.1f ms' "$years_cpu")" "empty drive A: $(printf '%.1f ms' "$empty_cpu")" \
    "$(paste "$work/drives.a" "$work/drives.b" | awk '{ print $2 / $4 }' | stats | ratio_spread)"
  probe drive_bench || { say "skipped the missing-file open"; return; }
  mkdir -p "$work/files10" "$work/files10000"
  (cd "$work/files10" && seq -f "D%05g" 10 | xargs touch)
  (cd "$work/files10000" && seq -f "D%05g" 10000 | xargs touch)
  "$work/drive_bench" "$work/files10" 1000 >"$work/open10"
  "$work/drive_bench" "$work/files10000" 1000 >"$work/open10000"
  "$work/drive_bench" "$work/years/A" 1 >"$work/open.years"
  # What the kernel takes for the names and dates that the listing of the track files shows,
  # whatever the program does with them: the least the ten years can add to the empty drive's CPU.
  local kernel_ms
  kernel_ms=$(awk -v r="$(value names_read_us "$work/open.years")" -v s="$(value d_files_stat_us "$work/open.years")" \
    'BEGIN { printf "%.1f", (r + s) / 1000 }')
  row "the kernel's part of listing the ten years (reading the $(value entries "$work/open.years") names of drive A:; one fstatat for each of its $(value d_files "$work/open.years") D files), plain calls, median of 5" \
    "$kernel_ms ms ($(value names_read_us "$work/open.years") + $(value d_files_stat_us "$work/open.years") us)" \
    "empty drive's CPU: $(printf '%.1f ms' "$empty_cpu")" \
    "$(awk -v k="$kernel_ms" -v e="$empty_cpu" 'BEGIN { printf "at least %.2fx", (e + k) / e }')"
  row "opening a file that is not there, on a drive of 10,000 files / of 10 files (median; latest of 1000 opens)" \
    "$(value missing_open_median_us "$work/open10000") us; $(value missing_open_max_us "$work/open10000") us" \
    "10 files: $(value missing_open_median_us "$work/open10") us; $(value missing_open_max_us "$work/open10") us" \
    "$(ratio "$(value missing_open_median_us "$work/open10000")" "$(value missing_open_median_us "$work/open10")")"
}

# --- the anchor watch.
anchor_part() {
  for tool in Xvfb xdotool; do
    have "$tool" || { say "skipped the anchor watch: $tool is not installed"; return; }
  done
  probe xprobe || { say "skipped the anchor watch"; return; }
  start_xvfb
  say "anchor watch: $anchor_pairs paired runs of $anchor_fixes fixes at 1 Hz, without --anchor and with a watch"
  local i mode
  : >"$work/anchor.without"
  : >"$work/anchor.with"
  for i in $(seq "$anchor_pairs"); do
    for mode in $(turns "$i" without with); do
      make_drives anchor
      local options=()
      if [ "$mode" = with ]; then
        options=(--anchor)
        # xprobe's fixes run east from 135 30' E a second of arc a fix: the anchor lies amid them.
        printf 'ANCHOR,34.675,135.505,1000,2026-12-21 09:00:00\r\n' >"$work/anchor/A/ANCHOR.DAT"
      fi
      "$work/xprobe" pty 8 "$anchor_fixes" --keys "Down Return" -- "$navigator" --gps @PTY@ --nmea any "${options[@]}" \
        --drive-a "$work/anchor/A" --drive-b "$work/anchor/B" >"$work/anchor.$mode.$i" 2>/dev/null
      value cpu_share "$work/anchor.$mode.$i" >>"$work/anchor.$mode"
    done
  done
  paste "$work/anchor.with" "$work/anchor.without" | awk '$2 > 0 { print $1 / $2 }' >"$work/anchor.ratios"
  row "CPU, navigating at 1 Hz in the window, reader --nmea any, with an anchor watch / without (medians of $anchor_pairs paired runs)" \
    "$(percent "$(median <"$work/anchor.with")") with" "$(percent "$(median <"$work/anchor.without")") without" \
    "$(stats <"$work/anchor.ratios" | ratio_spread)"
  kill "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

for part in ${BENCH_PARTS:-window replay coastline ais steering web drives anchor}; do
  "${part}_part"
done

echo
echo "navigator $(git -C "$top" describe --always --dirty 2>/dev/null) on $(uname -n), $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo
echo "| figure | navigator | anchor | ratio |"
echo "|---|---|---|---|"
cat "$table"

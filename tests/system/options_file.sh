#!/usr/bin/env bash
# The options file: the user's own ($XDG_CONFIG_HOME/navigator/navigator.conf) read by the program
# and not by the harness, another one named by --config, none with --no-config, the command line
# winning over it, and every mistake in it (an unknown name, a bad value, a line that is no option,
# a file that cannot be read) told with its file and line, ending with the usage status 2.
# Usage: options_file.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
require() { command -v "$1" >/dev/null 2>&1 || { echo "skipped: $1 is not installed (scripts/deps.sh --tests)"; exit 0; }; }
require convert

export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_STATE_HOME=$work/state XDG_DATA_HOME=$work/data
mkdir -p "$HOME" "$XDG_CONFIG_HOME/navigator"
user_file=$XDG_CONFIG_HOME/navigator/navigator.conf
# Without a display the program runs a minute of its demo headless and names its screenshot: the
# colour of the screen's white frame tells the palette in force.
frame_colour() {
  env -u DISPLAY -u WAYLAND_DISPLAY "$navigator" --demo "$@" >"$work/demo.out" 2>&1 || { echo "status $?"; return; }
  local shot
  shot=$(grep -o '/tmp/navigator-demo-[0-9]*\.png' "$work/demo.out")
  [ -f "$shot" ] || { echo "no screenshot"; return; }
  convert "$shot" -crop 1x1+639+200 -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
  rm -f "$shot"
}

"$navigator" --help | grep -q 'navigator/navigator.conf' || fail "--help does not name the options file"

# name | contents of the user's file | options | frame colour
while IFS='|' read -r name contents options colour; do
  rm -rf "$user_file"
  [ -n "$contents" ] && printf -- "$contents" >"$user_file"
  # shellcheck disable=SC2086
  got=$(frame_colour $options)
  [ "$got" = "$colour" ] || fail "$name: the frame is $got, not $colour ($(cat "$work/demo.out"))"
done <<'EOF'
no file|||255,255,255
the user's file|# Night watch\npalette = night\n||208,0,0
blanks, comments and indented lines|\n  ; sailing\n\tpalette   =   dusk\n# palette = night\n||153,153,153
the command line wins|palette = night\n|--palette dusk|153,153,153
no file with --no-config|palette = night\nscale = two\n|--no-config|255,255,255
the last of a name wins|palette = night\npalette = day\n||255,255,255
a flag said no|demo = no\npalette = night\n||208,0,0
EOF

# The harness reads the user's file only when --config names it: a broken one does not matter.
mkdir -p "$work/drives/A" "$work/drives/B"
cp -r "$source_dir/tests/scenarios/drives/default/." "$work/drives/A/"
echo 'run-until-text 7 5 "◆◆出発地点の選択◆◆" 10' >"$work/title.nav"
echo 'screenshot shot.png' >>"$work/title.nav"
printf 'scale = two\n' >"$user_file"
"$navigator" --headless --script "$work/title.nav" --drive-a "$work/drives/A" --drive-b "$work/drives/B" \
  >"$work/out" 2>&1 || fail "the harness read the user's options file: $(cat "$work/out")"
"$navigator" --help >/dev/null 2>&1 || fail "--help read the broken options file"
# With --config it reads that file: the drives and the palette come from it.
cat >"$work/boat.conf" <<EOF
# The drives of the boat, and the night palette.
drive-a = $work/drives/A
drive-b = $work/drives/B
palette = night
nmea = any
EOF
"$navigator" --headless --script "$work/title.nav" --config "$work/boat.conf" >"$work/out" 2>&1 ||
  fail "the harness did not run on the drives of --config's file: $(cat "$work/out")"
[ "$(convert "$work/shot.png" -crop 1x1+639+200 -format '%[fx:int(255*r)]' info: 2>/dev/null)" = 208 ] ||
  fail "the harness's screenshot is not in the palette of --config's file"

# Mistakes: name | contents of the file | words of the message (after the file's name)
printf "palette = %0250d\n" 0 >"$work/long"
while IFS='|' read -r name contents words; do
  if [ "$name" = "line too long" ]; then cp "$work/long" "$work/bad.conf"; else printf -- "$contents" >"$work/bad.conf"; fi
  "$navigator" --headless --script "$work/title.nav" --config "$work/bad.conf" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "$name: exit status $status, not 2"
  grep -qF -- "navigator: $work/bad.conf:$words" "$work/err" || fail "$name: the message does not say '$words': $(cat "$work/err")"
  grep -qF -- "Try 'navigator --help'." "$work/err" || fail "$name: the message does not point to --help"
done <<'EOF'
unknown name|gps = sim\nfrobnicate = 1\n|2: unknown option 'frobnicate'
a name with its dashes|--gps = sim\n|1: unknown option '--gps'
bad value|\n# the window\nscale = two\n|3: --scale takes a whole number from 1 to 8, not 'two'
bad receiver|gps = bogus\n|1: --gps: 'bogus' is no receiver
empty value|drive-a =\n|1: --drive-a needs a directory
flag with a value|demo = maybe\n|1: --demo takes no value: write 'demo = yes' (or no), not 'maybe'
the harness's own option|headless = yes\n|1: --headless is for the command line, not for the options file
the file's own option|config = other.conf\n|1: --config is for the command line
help|help = yes\n|1: --help is for the command line
no equals sign|palette = night\ngps sim\n|2: not an option: write one 'name = value' a line
a section|[boat]\npalette = night\n|1: the options file has no sections
line too long||1: the line is too long
the first mistake is told|scale = 9\nfrobnicate = 1\n|1: --scale takes a whole number
EOF

# Files that cannot be read: name | options | words of the message
mkdir -p "$work/folder.conf"
while IFS='|' read -r name options words; do
  eval "args=($options)"
  env -u DISPLAY -u WAYLAND_DISPLAY "$navigator" "${args[@]}" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "$name: exit status $status, not 2"
  grep -qF -- "$words" "$work/err" || fail "$name: the message does not say '$words': $(cat "$work/err")"
done <<EOF
--config names no file|--demo --config $work/none.conf|cannot read the options file $work/none.conf: No such file or directory
--config names a folder|--demo --config $work/folder.conf|cannot read the options file $work/folder.conf: Is a directory
both --config and --no-config|--demo --config $work/boat.conf --no-config|--config and --no-config exclude each other
EOF
# Files that are no options file: refused at once with status 2, read no further than 64 KiB and
# never waited for. name | the file | words of the message
mkfifo "$work/fifo.conf"
yes 'palette = night' | head -c 70000 >"$work/large.conf"
head -c 65000 /dev/zero | tr '\0' '#' >"$work/long-line.conf"
{ printf 'palette = night\n'; head -c 70000 /dev/zero | tr '\0' '#'; } >"$work/longer-line.conf"
printf 'palette = night\ngps = sim\0junk\n' >"$work/nul.conf"
while IFS='|' read -r name file words; do
  timeout 10 "$navigator" --headless --script "$work/title.nav" --drive-a "$work/drives/A" --drive-b "$work/drives/B" \
    --config "$file" >"$work/out" 2>"$work/err"
  status=$?
  [ "$status" = 2 ] || fail "$name: exit status $status, not 2 ($(head -c 300 "$work/err"))"
  grep -qF -- "$words" "$work/err" || fail "$name: the message does not say '$words': $(head -c 300 "$work/err")"
done <<EOF
a device without end|/dev/zero|cannot read the options file /dev/zero: it is no regular file
a FIFO no one writes|$work/fifo.conf|cannot read the options file $work/fifo.conf: it is no regular file
a file of 70,000 bytes of good lines|$work/large.conf|$work/large.conf: it is larger than 64 KiB
a line of 65,000 bytes|$work/long-line.conf|$work/long-line.conf:1: the line is too long
a line past the file's bound|$work/longer-line.conf|$work/longer-line.conf: it is larger than 64 KiB
a NUL byte|$work/nul.conf|$work/nul.conf:2: the line holds a NUL byte
EOF
# A user's own file that is a FIFO is refused as well, instead of holding the start.
rm -f "$user_file"
mkfifo "$user_file"
timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY "$navigator" --demo >"$work/out" 2>"$work/err"
[ "$?" = 2 ] && grep -qF "cannot read the options file $user_file: it is no regular file" "$work/err" ||
  fail "a user's options file that is a FIFO is not refused: $(cat "$work/err")"
rm -f "$user_file"
mkdir -p "$user_file"
env -u DISPLAY -u WAYLAND_DISPLAY "$navigator" --demo >"$work/out" 2>"$work/err"
[ "$?" = 2 ] && grep -qF "cannot read the options file $user_file: Is a directory" "$work/err" ||
  fail "a user's options file that cannot be read is not told: $(cat "$work/err")"
rmdir "$user_file"
printf 'gps = sim\nscale = two\n' >"$user_file"
env -u DISPLAY -u WAYLAND_DISPLAY "$navigator" --demo >"$work/out" 2>"$work/err"
[ "$?" = 2 ] && grep -qF "$user_file:2: --scale takes" "$work/err" ||
  fail "a mistake in the user's options file is not told: $(cat "$work/err")"

end_test
echo "options file: read, overridden, ignored and its mistakes told as documented"

#!/usr/bin/env bash
# `cmake --install` into a temporary folder (DESTDIR, under the build's prefix): the program, the
# sample drives and floppy under share/navigator, a menu entry that validates, the icon at the
# theme's sizes, and a manual page that renders and that man finds; then the installed program,
# with the source tree's samples out of its reach, fills a user's drives from its own samples at
# the first start and runs its demo headless.
# Usage: install.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
build=$(dirname "$navigator")
for tool in desktop-file-validate man identify; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed (scripts/deps.sh --tests)"; exit 0; }
done

prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ -n "$prefix" ] || { echo "FAIL: no install prefix in $build/CMakeCache.txt"; exit 1; }
DESTDIR=$work/root cmake --install "$build" >"$work/install.log" 2>&1 ||
  { echo "FAIL: cmake --install failed:"; cat "$work/install.log"; exit 1; }
root=$work/root$prefix

[ -x "$root/bin/navigator" ] || fail "no program at bin/navigator"
diff -r "$source_dir/data" "$root/share/navigator" >"$work/diff" || fail "share/navigator is not the sample drives: $(cat "$work/diff")"
for file in A/KANKYO.DAT A/MAP.HEX B/MAPINX.DAT; do
  [ -f "$root/share/navigator/$file" ] || fail "no share/navigator/$file"
done

entry=$root/share/applications/navigator.desktop
if [ -f "$entry" ]; then
  desktop-file-validate "$entry" >"$work/validate" 2>&1 || fail "the menu entry does not validate: $(cat "$work/validate")"
  grep -qE '^Categories=.*(Geography|Maps);' "$entry" || fail "the menu entry is in neither Geography nor Maps"
  grep -q '^Exec=navigator$' "$entry" || fail "the menu entry does not start the program"
  grep -q '^Icon=navigator$' "$entry" || fail "the menu entry does not name the icon"
else
  fail "no share/applications/navigator.desktop"
fi
for size in 16 22 24 32 48 64 128 256; do
  icon=$root/share/icons/hicolor/${size}x$size/apps/navigator.png
  [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x$size" ] || fail "no $size x $size PNG icon at $icon"
done
# The icon shows the own ship: white strokes on the black ground, in the blue frame.
colours=$(convert "$root/share/icons/hicolor/256x256/apps/navigator.png" -format '%[hex:p{128,2}] %[hex:p{30,128}]' info: 2>/dev/null)
[ "$colours" = "0000FF 000000" ] || fail "the icon has no blue frame around a black ground ($colours)"
[ "$(convert "$root/share/icons/hicolor/256x256/apps/navigator.png" -fill black +opaque white -format '%[fx:mean>0.05]' info:)" = 1 ] ||
  fail "the icon has hardly any white strokes"

manual=$root/share/man/man1/navigator.1
if [ -f "$manual" ]; then
  MANWIDTH=80 man -l "$manual" >"$work/manual.txt" 2>"$work/manual.err" || fail "man -l cannot render the manual page: $(cat "$work/manual.err")"
  [ -s "$work/manual.err" ] && fail "rendering the manual page warns: $(cat "$work/manual.err")"
  for words in 'navigator - GPS navigation plotter' '--gps SOURCE' '--palette NAME' '--no-config' 'navigator.conf' 'FILES'; do
    grep -qF -- "$words" "$work/manual.txt" || fail "the manual page does not say '$words'"
  done
  # The manual tells the receiver's search as --help and the README do: no fallback on the simulator.
  tr -s ' \n' '  ' <"$work/manual.txt" >"$work/manual.flat"
  grep -qF 'when neither is plugged in' "$work/manual.flat" && fail "the manual page claims a fallback on the simulator"
  grep -qF 'It never falls back on the' "$work/manual.flat" && grep -qF 'runs only when asked for' "$work/manual.flat" ||
    fail "the manual page does not say that the simulator runs only when asked for"
  # man finds the page by name in the prefix's manual folder, as `man navigator` does in /usr/local.
  [ "$(MANPATH=$root/share/man man -w navigator 2>/dev/null)" = "$manual" ] || fail "man -w navigator does not find the installed page"
else
  fail "no share/man/man1/navigator.1"
fi

# The installed program finds the samples beside it: one more file there shows they are its own,
# not the source tree's (which the build names too).
echo "installed" >"$root/share/navigator/A/INSTALL.TXT"
unset NAVIGATOR_DATA_DIR
export HOME=$work/home XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
echo 'run-until-text 7 5 "◆◆出発地点の選択◆◆" 10' >"$work/title.nav"
env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/navigator" --headless --script "$work/title.nav" >"$work/first.out" 2>&1 ||
  fail "the installed program's first start failed: $(cat "$work/first.out")"
[ -f "$work/data/navigator/A/INSTALL.TXT" ] && cmp -s "$work/data/navigator/A/KANKYO.DAT" "$source_dir/data/A/KANKYO.DAT" ||
  fail "the first start did not fill drive A: from share/navigator (it holds: $(ls "$work/data/navigator/A" 2>&1))"
[ -f "$work/data/navigator/B/MAPINX.DAT" ] || fail "the first start did not fill drive B: from share/navigator"

env -u DISPLAY -u WAYLAND_DISPLAY "$root/bin/navigator" --headless --demo >"$work/demo.out" 2>&1 ||
  fail "the installed program's headless demo failed: $(cat "$work/demo.out")"
shot=$(grep -o '/tmp/navigator-demo-[0-9]*\.png' "$work/demo.out")
[ -n "$shot" ] && [ "$(identify -format '%wx%h' "$shot" 2>/dev/null)" = 640x400 ] ||
  fail "the headless demo wrote no screenshot: $(cat "$work/demo.out")"
[ -n "$shot" ] && rm -f "$shot"
[ -f "$work/state/navigator/demo/A/INSTALL.TXT" ] || fail "the demo's drives are not made from share/navigator"

end_test
echo "install: program, samples, menu entry, icon and manual page in place; the installed demo runs"

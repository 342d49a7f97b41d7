#!/usr/bin/env bash
# The web view's server is the module navigator-web.so beside the program, loaded only for --web:
# a run without --web maps neither it nor the HTTP library nor GnuTLS; a run with --web maps it;
# a program whose module is missing says so on one line and ends with the status of a --web that
# cannot start (2); and an installed program finds its module where the installation put it.
# Usage: web_module.sh NAVIGATOR SOURCE_DIR
set -u
. "$2/tests/system/xvfb.inc"
begin_test "$@" go-on
failure_logs="err"

mkdir -p "$work/A" "$work/B"
cp "$source_dir/data/A/KANKYO.DAT" "$work/A/"
server_libraries='navigator-web\.so|libmicrohttpd|libgnutls'

# Without --web: the program waits for its script on a pipe with every library of its start loaded.
mkfifo "$work/script"
"$navigator" --headless --script "$work/script" --drive-a "$work/A" --drive-b "$work/B" >"$work/out" 2>"$work/err" &
program_pid=$!
for i in $(seq 100); do
  [ "$(cat "/proc/$program_pid/wchan" 2>/dev/null)" = wait_for_partner ] && break
  sleep 0.05
done
cp "/proc/$program_pid/maps" "$work/maps"
grep -q 'libc\.so' "$work/maps" || fail "the program's libraries were not seen: $(head -3 "$work/maps")"
grep -E "$server_libraries" "$work/maps" && fail "a run without --web maps the web view's server"
echo "run 1" >"$work/script"
wait "$program_pid" || fail "the run without --web ended with status $?"
program_pid=

# With --web: the server and its library are there while the page is served.
printf 'serve-web 5\n' >"$work/serve.nav"
printf 'serve-web 1\n' >"$work/brief.nav"
"$navigator" --headless --script "$work/serve.nav" --web 127.0.0.1:0 --drive-a "$work/A" --drive-b "$work/B" \
  >"$work/out" 2>"$work/err" &
program_pid=$!
for i in $(seq 100); do
  grep -q 'the screen on a phone' "$work/err" && break
  sleep 0.05
done
grep -q 'the screen on a phone' "$work/err" || fail "the web view did not start"
grep -q 'navigator-web\.so' "/proc/$program_pid/maps" && grep -q 'libmicrohttpd' "/proc/$program_pid/maps" ||
  fail "the web view serves without its module mapped"
kill "$program_pid"
wait "$program_pid" 2>/dev/null
program_pid=

# A program without its module: --web cannot start, and the rest of the program is unchanged.
mkdir "$work/alone"
cp "$navigator" "$work/alone/navigator"
"$work/alone/navigator" --headless --script "$work/brief.nav" --web 127.0.0.1:0 --drive-a "$work/A" \
  --drive-b "$work/B" >"$work/out" 2>"$work/err"
status=$?
[ "$status" = 2 ] && [ "$(wc -l <"$work/err")" = 1 ] &&
  grep -q "^navigator: --web: the web view's server navigator-web.so is missing beside $work/alone/navigator" "$work/err" ||
  fail "a missing module is not told on one line with status 2 (status $status)"
# An installed program finds its module where the installation put it.
build=$(dirname "$navigator")
DESTDIR=$work/root cmake --install "$build" >"$work/install.log" 2>&1 || fail "cmake --install failed: $(cat "$work/install.log")"
installed=$(find "$work/root" -path '*/bin/navigator')
[ -n "$installed" ] && "$installed" --headless --script "$work/brief.nav" --web 127.0.0.1:0 --drive-a "$work/A" --drive-b "$work/B" \
  >"$work/out" 2>"$work/err" && grep -q 'the screen on a phone' "$work/err" || fail "the installed program does not serve --web"
printf 'run 1\n' >"$work/run.nav"
"$work/alone/navigator" --headless --script "$work/run.nav" --drive-a "$work/A" --drive-b "$work/B" >"$work/out" 2>"$work/err" ||
  fail "without its module the program does not run without --web"
end_test

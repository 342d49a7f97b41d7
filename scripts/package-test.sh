#!/usr/bin/env bash
# Builds the Debian package as a packager does (a copy of the tree, its build dependencies from
# debian/control, `dpkg-buildpackage -us -uc -b` with Debian's flags and the package's own tests),
# lints it (no lintian error), checks the program's hardening, then installs it with apt in a
# throw-away Debian 12 root made by debootstrap, runs its demo there without a display and its web
# view on loopback, removes it and checks that nothing of it is left. Needs root and Debian's
# package registry; the root and the package are made in a temporary folder that goes at the end.
# NAVIGATOR_DEBIAN_MIRROR names another mirror than deb.debian.org.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
mirror=${NAVIGATOR_DEBIAN_MIRROR:-http://deb.debian.org/debian}
[ "$(id -u)" -eq 0 ] || { echo "package-test: needs root (debootstrap, chroot)"; exit 2; }
"$top/scripts/deps.sh" --package

work=$(mktemp -d /tmp/navigator-package.XXXXXX)
root=$work/root
cleanup() {
  if mountpoint -q "$root/proc" 2>/dev/null; then umount "$root/proc" || umount -l "$root/proc"; fi
  rm -rf "$work"
}
trap cleanup EXIT
step() { echo "package-test: $*"; }
fail() { echo "package-test: FAIL: $*"; exit 1; }

step "copying the tree to $work/navigator"
mkdir "$work/navigator"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$top" && git ls-files -co --exclude-standard -z | tar -cf - --null -T -) | tar -xf - -C "$work/navigator"
else
  tar -C "$top" --exclude='./build*' --exclude=./debian/build -cf - . | tar -xf - -C "$work/navigator"
fi
cd "$work/navigator"
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  step "installing the build dependencies of debian/control"
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 build-dep -y --no-install-recommends ./ >"$work/build-dep.log" 2>&1 ||
    { apt-get -o DPkg::Lock::Timeout=600 update >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 build-dep -y --no-install-recommends ./ >"$work/build-dep.log" 2>&1; } ||
    { cat "$work/build-dep.log"; fail "the build dependencies cannot be installed"; }
fi

step "dpkg-buildpackage -us -uc -b"
DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b >"$work/build.log" 2>&1 ||
  { tail -60 "$work/build.log"; fail "dpkg-buildpackage failed"; }
grep -E '^(100% tests passed|[0-9]+% tests passed)' "$work/build.log" || fail "the package's build ran no test"
version=$(dpkg-parsechangelog -S Version)
deb=$work/navigator_${version}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
[ -f "$deb" ] || fail "no $deb"
project_version=$(sed -n 's/^project(navigator VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
[ "$version" = "$project_version" ] || fail "debian/changelog says $version, CMakeLists.txt $project_version"

step "lintian"
lint=0
lintian --pedantic --fail-on error "$work"/navigator_*.changes >"$work/lintian.log" 2>&1 || lint=$?
grep -v 'running with root privileges' "$work/lintian.log" || true
[ "$lint" -eq 0 ] || fail "lintian reports an error"

step "hardening-check"
mkdir "$work/extracted"
dpkg-deb -x "$deb" "$work/extracted"
# Control-flow protection is not among the flags of Debian 12's dpkg-buildflags.
hardening-check --nocfprotection "$work/extracted/usr/bin/navigator" || fail "hardening-check finds a flag missing"

step "debootstrap of Debian 12 in $root"
for try in 1 2; do
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 && break
  [ "$try" -eq 2 ] && { tail -20 "$work/debootstrap.log"; fail "debootstrap failed"; }
  rm -rf "$root"
done
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
cp "$deb" "$root/tmp/"
in_root apt-get update >"$work/apt.log" 2>&1 || { cat "$work/apt.log"; fail "apt-get update in the root failed"; }

step "apt install ./$(basename "$deb")"
in_root sh -c "cd /tmp && apt-get install -y ./$(basename "$deb")" >"$work/install.log" 2>&1 ||
  { tail -30 "$work/install.log"; fail "apt cannot install the package"; }
grep -E '^(Need to get|After this operation)' "$work/install.log" | sed 's/^/package-test:   /'

step "navigator --demo, without a display"
in_root sh -c 'cd /root && timeout 300 navigator --demo' >"$work/demo.log" 2>&1 ||
  { cat "$work/demo.log"; fail "navigator --demo failed in the root"; }
shot=$(grep -o '/tmp/navigator-demo-[0-9]*\.png' "$work/demo.log" | head -1)
[ -n "$shot" ] && [ -s "$root$shot" ] || { cat "$work/demo.log"; fail "the demo wrote no screenshot"; }
in_root navigator --version | grep -qx "navigator $version" || fail "the installed program is not version $version"
# The web view's server, from the program's own library folder, serves on a free loopback port.
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
printf 'run 1\n' >"$root/tmp/web.nav"
in_root sh -c "cd /root && timeout 60 navigator --headless --script /tmp/web.nav --web 127.0.0.1:$port" >"$work/web.log" 2>&1 &&
  grep -q "http://127.0.0.1:$port/?token=" "$work/web.log" || { cat "$work/web.log"; fail "the installed program cannot serve its web view"; }

step "apt remove navigator"
in_root dpkg -L navigator >"$work/files"
in_root apt-get remove -y navigator >"$work/remove.log" 2>&1 || { cat "$work/remove.log"; fail "apt cannot remove the package"; }
status=$(in_root dpkg-query -W -f='${db:Status-Status}' navigator 2>/dev/null || true)
[ "$status" = "not-installed" ] || [ -z "$status" ] || fail "after apt remove the package is $status"
left=()
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  [ -e "$root$path" ] || [ -L "$root$path" ] || continue
  # A folder that other packages share (/usr/share/icons/hicolor/...) stays, as it should.
  [ -d "$root$path" ] && [ ! -L "$root$path" ] && in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done <"$work/files"
[ ${#left[@]} -eq 0 ] || fail "apt remove left behind: ${left[*]}"

echo "package-test: built, linted, hardened, installed, run and removed: $(basename "$deb")"
